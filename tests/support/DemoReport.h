#pragma once
#include "report/Report.h"

#include <memory>

// A grouped list report over generated sales lines, for the report tests and the report
// benchmark.

namespace testsupport {

// Generated sales lines, `rowsPerCustomer` per customer in customer order:
// CustomerNo, CustomerName, InvoiceNo, InvoiceDate, ItemNo, ItemDescription,
// Quantity (double), UnitPrice and Amount (Money).
std::unique_ptr<report::VectorSource> demoSalesRows(int rowCount, int rowsPerCustomer = 25);

// The sales lines listed by customer: title, column header on every page, a
// customer heading, one line per sale, the customer's line count and total,
// the grand total, and a continuation heading on the pages where a customer
// goes on from the page before. Shows what a list report of the modules
// looks like on the engine.
class DemoSalesList : public report::Report
{
public:
    explicit DemoSalesList(report::RowSource *rows);

    report::Group *customer = nullptr;
    report::Aggregate *customerLines = nullptr;
    report::Aggregate *customerTotal = nullptr;
    report::Aggregate *grandTotal = nullptr;
};

} // namespace testsupport

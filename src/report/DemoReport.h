#pragma once
#include "report/Report.h"

#include <memory>

namespace report {

// Generated sales lines, `rowsPerCustomer` per customer in customer order:
// CustomerNo, CustomerName, InvoiceNo, InvoiceDate, ItemNo, ItemDescription,
// Quantity (double), UnitPrice and Amount (Money).
std::unique_ptr<VectorSource> demoSalesRows(int rowCount, int rowsPerCustomer = 25);

// The sales lines listed by customer: title, column header on every page, a
// customer heading, one line per sale, the customer's line count and total,
// the grand total, and a continuation heading on the pages where a customer
// goes on from the page before. Shows what a list report of the modules
// looks like on the engine.
class DemoSalesList : public Report
{
public:
    explicit DemoSalesList(RowSource *rows);

    Group *customer = nullptr;
    Aggregate *customerLines = nullptr;
    Aggregate *customerTotal = nullptr;
    Aggregate *grandTotal = nullptr;
};

} // namespace report

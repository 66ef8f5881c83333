#pragma once
#include "report/Report.h"
#include "report/RowSource.h"
#include "store/Database.h"

#include <QString>

#include <memory>
#include <vector>

namespace sales {

// The company heading of a printed sales invoice, read from the company's settings row.
struct InvoiceCompanyHeading
{
    QString name; // CompanyName
    QString address; // AddressLine1[, AddressLine2][, AddressLine3]
    QString phone; // "电话: " + Phone, empty without a telephone
    QString footerFirst; // CompanyName[ + five spaces + TaxNo]
    QString footerSecond; // the address, three spaces, the telephone text

    // Read from the "Company" row of `db` (every text empty when there is none). Throws
    // store::Error.
    static InvoiceCompanyHeading read(store::Database &db);
    static InvoiceCompanyHeading from(const QString &companyName, const QString &addressLine1,
        const QString &addressLine2, const QString &addressLine3, const QString &phone,
        const QString &taxNo);
};

// TrptARInvoice: the printed sales invoice, A4 portrait, one invoice after another in the order
// given. Every invoice starts on a page of its own with its full heading (company, the title
// "销售单据", number, date, warehouse, order number, customer, column headings), then its lines
// and its footer ("小计", "单据总计"). A page on which an invoice goes on from the page before
// repeats the heading with "页 " and the invoice's own page number; every page ends with the
// company's name (and tax number) and its address and telephone. Nothing prints for no invoice.
//
// The rows are read when the report is made: the invoices with their customer and warehouse, the
// lines with their items, `ExtAmount` = round2(Quantity × UnitPrice) and the override
// description before the item's. Throws store::Error.
class TrptARInvoice : public report::Report
{
public:
    TrptARInvoice(const store::DatabasePtr &db, const std::vector<qint64> &invoices);
    ~TrptARInvoice() override;

    const InvoiceCompanyHeading &heading() const { return heading_; }
    int invoiceCount() const { return invoices_.rowCount(); }
    int lineCount() const { return lines_.rowCount(); }

    // The promotional lines under the product name.
    static const QStringList &promotionLines();

private:
    void load(store::Database &db, const std::vector<qint64> &invoices);
    void build();

    InvoiceCompanyHeading heading_;
    report::VectorSource invoices_;
    report::VectorSource lines_;
};

} // namespace sales

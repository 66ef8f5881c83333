#pragma once
#include "report/Report.h"
#include "report/RowSource.h"
#include "sales/ARInvoiceReport.h"
#include "store/Database.h"

#include <QString>

#include <vector>

namespace retail {

// Worked out for each printed retail invoice from its stored fields and its buyer.
struct RetailInvoiceTexts
{
    // The buyer's address below its first line: city line = City[, StateProv][ + five spaces +
    // ZipCode]; with an AddressLine2: {AddressLine2, city line, Country}, else {city line,
    // Country, ""}. The ship-to address likewise.
    static std::array<QString, 3> addressLines(const QString &line2, const QString &city,
        const QString &state, const QString &zip, const QString &country);
    // "条款: " then "C.O.D." for a cash-on-delivery invoice; otherwise the discount ("2% 10   ")
    // when DiscPC > 0, then "净 " + NetDays, or "零售单据" when NetDays is 0.
    static QString terms(bool cod, double discPC, const QVariant &discDays, int netDays);
    // Description " @ " rate "%" when the rate is above 0, else the description alone.
    static QString taxDescription(const QString &description, double rate);
    // Those of the first three letters of `lineCodes` that equal tax 1's or tax 2's code, in
    // their order.
    static QString applicableTaxCodes(
        const QString &lineCodes, const QString &tax1Code, const QString &tax2Code);
};

// TrptARInvoicePOS: the printed retail invoice, A4 portrait, one invoice after another in the
// order given (an invoice given several times prints that many times, each a whole invoice).
// Each invoice starts a page with its full heading: the company block (moved right of the logo
// "Korvantainvlogo.bmp" when the company directory has it), the title ("税单" / "单据" for the
// Australian style by the buyer's tax number, else "销售单据"), the "销售" and "送货地址" boxes
// ("同上" without a ship-to name and address), number, warehouse, order number, description,
// date and the column captions (time-sheet captions for a time invoice). Then its lines (17
// high; a job line 34, a later job 40), its footer (the buyer's message, "税费小计", the taxes
// with amounts only when not 0, "单据总计", currency, terms) and the company's invoice message
// when it has one. A page on which an invoice goes on repeats the heading with "页 " + n; every
// page ends with the company's two footer lines.
//
// The rows are read when the report is made; the printing dialog never prints a run without
// invoices (the engine would still lay out an empty page). Throws store::Error.
class TrptARInvoicePOS : public report::Report
{
public:
    // `companyDir`: where the logo file lies; empty for none.
    TrptARInvoicePOS(const store::DatabasePtr &db, const std::vector<qint64> &invoices,
        const QString &companyDir = {});
    ~TrptARInvoicePOS() override;

    const sales::InvoiceCompanyHeading &heading() const { return heading_; }
    bool hasLogo() const { return !logo_.isNull(); }
    int invoiceCount() const { return invoices_.rowCount(); }
    int lineCount() const { return lines_.rowCount(); }

    static QString logoFileName(); // "Korvantainvlogo.bmp"

private:
    void load(store::Database &db, const std::vector<qint64> &invoices);
    void build();
    void addHeading(report::Band &band, const QString &prefix);

    sales::InvoiceCompanyHeading heading_;
    bool australian_ = false;
    QString invoiceMessage_;
    QImage logo_;
    report::VectorSource invoices_;
    report::VectorSource lines_;
};

} // namespace retail

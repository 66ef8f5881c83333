/*
 * Prints the vendor list from a query of its own, leaving the window's current row alone. The
 * criteria become SQL in vendorReportSql; the constructor opens that query, wraps it as the row
 * source and lays out the columns.
 */
#include "payables/VendorsReport.h"

#include "report/DatasetSource.h"
#include "report/ListFrame.h"
#include "report/Report.h"
#include "store/Query.h"

namespace payables {

QStringList vendorReportSql(const VendorReportCriteria &c)
{
    QString select = QStringLiteral("SELECT * FROM Vendor");
    if (c.filtered) {
        // The true condition lets each later one start with AND: currency 3 alone gives WHERE (1 =
        // 1) AND (CurrencyID = 3).
        select += QStringLiteral(" WHERE (1 = 1)");
        if (c.suspended)
            select += *c.suspended ? QStringLiteral(" AND (Suspended = true)")
                                   : QStringLiteral(" AND (Suspended = false)");
        if (c.currencyId > 0)
            select += QStringLiteral(" AND (CurrencyID = %1)").arg(c.currencyId);
    }
    return { select,
        c.byName ? QStringLiteral("ORDER BY VendorName") : QStringLiteral("ORDER BY VendorNo") };
}

TrptVendors::TrptVendors(const store::DatabasePtr &db, const VendorReportCriteria &criteria)
    : query_(std::make_unique<store::Query>(db))
{
    // Left edge and width leave gaps of 4: 84 + 240 + 4 = 328.
    static const report::ListColumn columns[] = {
        { "供应商编号", "VendorNo", 0, 80 },
        { "名称", "VendorName", 84, 240 },
        { "电话", "Phone", 328, 120 },
        { "备注", "Notes", 452, 266 },
    };
    qryVendor = query_.get();
    qryVendor->setObjectName(QStringLiteral("qryVendor"));
    qryVendor->setSql(vendorReportSql(criteria));
    qryVendor->open();
    // rows_ refers to the query and is declared after it, so it is destroyed first.
    rows_ = std::make_unique<report::DatasetSource>(*qryVendor);
    setSource(rows_.get());
    font = report::reportFont(9);
    report::addStandardListFrame(*this, QStringLiteral("供应商"), columns);
    report::stretchListField(report::addListDetail(*this, columns), QStringLiteral("Notes"));
}

TrptVendors::~TrptVendors() = default;

} // namespace payables

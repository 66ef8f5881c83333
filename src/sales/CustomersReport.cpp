/*
 * Prints the customer list from one query on Customer. customerReportSql turns the criteria into
 * SQL text; the TrptCustomers constructor opens that query, wraps it in a row source and lays out
 * the columns over it. The query therefore runs during construction, before anything is printed.
 */
#include "sales/CustomersReport.h"

#include "report/DatasetSource.h"
#include "report/ListFrame.h"
#include "report/Page.h"
#include "report/Report.h"
#include "store/Query.h"

namespace sales {

QStringList customerReportSql(const CustomerReportCriteria &c)
{
    QString select = QStringLiteral("SELECT * FROM Customer");
    if (c.filtered) {
        // The always true condition lets each later one start with AND, whichever are set:
        // salesman 3 and suspended false give WHERE (1 = 1) AND (SalesmanID = 3) AND (Suspended =
        // false).
        select += QStringLiteral(" WHERE (1 = 1)");
        if (c.salesmanId)
            select += QStringLiteral(" AND (SalesmanID = %1)").arg(*c.salesmanId);
        if (c.customerTypeId)
            select += QStringLiteral(" AND (CustomerTypeID = %1)").arg(*c.customerTypeId);
        if (c.currencyId)
            select += QStringLiteral(" AND (CurrencyID = %1)").arg(*c.currencyId);
        // Tests whether a choice was made, not its value; an unset choice lists both kinds.
        if (c.suspended)
            select += *c.suspended ? QStringLiteral(" AND (Suspended = true)")
                                   : QStringLiteral(" AND (Suspended = false)");
    }
    return { select,
        c.byName ? QStringLiteral("ORDER BY CustomerName")
                 : QStringLiteral("ORDER BY CustomerNo") };
}

TrptCustomers::TrptCustomers(const store::DatabasePtr &db, const CustomerReportCriteria &criteria)
    : query_(std::make_unique<store::Query>(db))
{
    static const report::ListColumn columns[] = {
        { "客户编号", "CustomerNo", 0, 80 },
        { "名称", "CustomerName", 84, 240 },
        { "电话", "Phone", 328, 120 },
        { "备注", "Notes", 452, 266 },
    };
    qryCustomer = query_.get();
    qryCustomer->setObjectName(QStringLiteral("qryCustomer"));
    qryCustomer->setSql(customerReportSql(criteria));
    qryCustomer->open();
    rows_ = std::make_unique<report::DatasetSource>(*qryCustomer);
    setSource(rows_.get());
    font = report::reportFont(9);
    report::addStandardListFrame(*this, QStringLiteral("客户"), columns);
    stretchListField(report::addListDetail(*this, columns), QStringLiteral("Notes"));
}

// Defined here because the header only forward declares store::Query, which unique_ptr must see
// whole to delete. rows_ is destroyed first, before the query it reads.
TrptCustomers::~TrptCustomers() = default;

} // namespace sales

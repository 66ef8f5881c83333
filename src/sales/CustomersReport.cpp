#include "sales/CustomersReport.h"

#include "report/DatasetSource.h"
#include "report/ListFrame.h"
#include "report/Page.h"
#include "report/Report.h"
#include "sales/PartyWindows.h"
#include "store/Query.h"

namespace sales {

QStringList customerReportSql(const CustomerReportCriteria &c)
{
    return partyReportSql(customerWindows(), c);
}

QStringList partyReportSql(const PartyWindows &w, const CustomerReportCriteria &c)
{
    QString select = QStringLiteral("SELECT * FROM ") + w.table;
    if (c.filtered) {
        select += QStringLiteral(" WHERE (1 = 1)");
        if (c.salesmanId)
            select += QStringLiteral(" AND (SalesmanID = %1)").arg(*c.salesmanId);
        if (c.customerTypeId)
            select += QStringLiteral(" AND (%1 = %2)").arg(w.typeField).arg(*c.customerTypeId);
        if (c.currencyId)
            select += QStringLiteral(" AND (CurrencyID = %1)").arg(*c.currencyId);
        if (c.suspended)
            select += *c.suspended ? QStringLiteral(" AND (Suspended = true)")
                                   : QStringLiteral(" AND (Suspended = false)");
    }
    return { select, QStringLiteral("ORDER BY ") + (c.byName ? w.nameField : w.numberField) };
}

TrptCustomers::TrptCustomers(const store::DatabasePtr &db, const CustomerReportCriteria &criteria)
    : TrptCustomers(customerWindows(), db, criteria)
{ }

TrptCustomers::TrptCustomers(const PartyWindows &family, const store::DatabasePtr &db,
    const CustomerReportCriteria &criteria)
    : query_(std::make_unique<store::Query>(db))
{
    numberField_ = family.numberField.toLatin1();
    nameField_ = family.nameField.toLatin1();
    const report::ListColumn columns[] = {
        { "客户编号", numberField_.constData(), 0, 80 },
        { "名称", nameField_.constData(), 84, 240 },
        { "电话", "Phone", 328, 120 },
        { "备注", "Notes", 452, 266 },
    };
    qryCustomer = query_.get();
    qryCustomer->setObjectName(QStringLiteral("qry") + family.table);
    qryCustomer->setSql(partyReportSql(family, criteria));
    qryCustomer->open();
    rows_ = std::make_unique<report::DatasetSource>(*qryCustomer);
    setSource(rows_.get());
    font = report::reportFont(9);
    report::addStandardListFrame(*this, QStringLiteral("客户"), columns);
    stretchListField(report::addListDetail(*this, columns), QStringLiteral("Notes"));
}

TrptCustomers::~TrptCustomers() = default;

} // namespace sales

/*
 * Prints the salesmen as a column list: a query supplies the sorted rows, a calculated field adds
 * the joined name, and a DatasetSource feeds them to the report.
 */
#include "sales/SalesmenReport.h"

#include "report/DatasetSource.h"
#include "report/ListFrame.h"
#include "report/Page.h"
#include "report/Report.h"
#include "sales/CustomersReport.h"
#include "sales/SalesmanRecord.h"
#include "store/Query.h"

namespace sales {

QStringList salesmenReportSql()
{
    // Sorting puts the last name first and ignores case, though the printed name starts with the
    // first name: "Ann" and "Lee" sort as "LEEANN" but print as "Ann Lee".
    return { QStringLiteral(
                 "SELECT S.*, UPPER(LastName + FirstName) UpperFullName FROM Salesman S"),
        QStringLiteral("ORDER BY UpperFullName") };
}

TrptSalesmen::TrptSalesmen(const store::DatabasePtr &db)
    : query_(std::make_unique<store::Query>(db))
{
    // Each column starts 4 units after the previous one ends: 0 + 160 + 4 = 164, then 164 + 120 +
    // 4 = 288. Changing a width means moving the columns after it.
    static const report::ListColumn columns[] = {
        { "名称", "FullName", 0, 160 },
        { "职务", "JobTitle", 164, 120 },
        { "电话", "BusinessPhone", 288, 110 },
        { "分机", "BusinessPhoneExt", 402, 60 },
        { "备注", "Notes", 466, 252 },
    };
    qrySalesman = query_.get();
    qrySalesman->setObjectName(QStringLiteral("qrySalesman"));
    qrySalesman->setSql(salesmenReportSql());
    // FullName is not in the SELECT, so the field and its hook are set up before the query opens.
    qrySalesman->addCalcField(QStringLiteral("FullName"), store::FieldType::Text, 60);
    qrySalesman->hooks.calcFields = [](store::Dataset &row) {
        row.fieldByName(QStringLiteral("FullName"))->setAsString(salesmanFullName(row));
    };
    qrySalesman->open();
    rows_ = std::make_unique<report::DatasetSource>(*qrySalesman);
    setSource(rows_.get());
    font = report::reportFont(9);
    report::addStandardListFrame(*this, QStringLiteral("销售员"), columns);
    stretchListField(report::addListDetail(*this, columns), QStringLiteral("Notes"));
}

TrptSalesmen::~TrptSalesmen() = default;

} // namespace sales

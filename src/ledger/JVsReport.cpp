/*
 * Builds the printed voucher list on a table of its own, opened with the index and filter the
 * caller passes in. The constructor readies and opens that table, wraps it as the report's row
 * source and lays out the page from one column table. Two helpers, for filter text and period
 * text, stand outside the class.
 */
#include "ledger/JVsReport.h"

#include "report/ListFrame.h"
#include "store/SchemaLookup.h"
#include "store/Table.h"
namespace ledger {

// Turns filter text into a where clause with its values kept apart. Field names are resolved
// through the table's definition; without one, an empty resolver is passed.
store::FilterSql tableFilter(const store::Table &table, const QString &text)
{
    const store::TableDef *def = table.definition();
    return store::parseFilter(
        text, def ? store::tableFilterResolver(*def) : store::FilterResolver {});
}

// Period 3 of 2024 gives 3/2024: the period is not padded, the year is filled to four digits. If
// either is null the text is empty.
QString periodText(const store::Dataset &jv)
{
    const store::Field *year = jv.fieldByName(QStringLiteral("GLYear"));
    const store::Field *period = jv.fieldByName(QStringLiteral("GLPeriod"));
    if (year->isNull() || period->isNull())
        return {};
    return QStringLiteral("%1/%2")
        .arg(period->asInteger())
        .arg(year->asInteger(), 4, 10, QLatin1Char('0'));
}

namespace {

    const int kLeft = Qt::AlignLeft | Qt::AlignVCenter;
    const int kRight = Qt::AlignRight | Qt::AlignVCenter;
    const int kCentre = Qt::AlignHCenter | Qt::AlignVCenter;

    // Each row holds heading, field, left edge, width, alignment and an optional format. Heading
    // and detail are both laid out from it, which keeps them in line; a column's left plus width
    // should stay below the next left, as 190 + 100 does before 298.
    const report::ListColumn kColumns[] = {
        { "编号", "JVNumber", 0, 56, kRight },
        { "来源", "Source", 62, 62, kLeft },
        { "类别", "TransType", 126, 62, kLeft },
        { "金额", "JVAmount", 190, 100, kRight, "#,###,##0.00#;(#,###,##0.00#)" },
        { "日期", "TransDate", 298, 66, kLeft, "dd mmm yy" },
        { "摘要", "TransDescription", 368, 236, kLeft },
        { "月份", "Periodppyyyy", 608, 62, kLeft },
        { "登帐", "Posted", 672, 46, kCentre, "是;否" },
    };

} // namespace

TrptJVs::TrptJVs(const store::DatabasePtr &db, const QString &indexName, const QString &filterText,
    bool filtered)
    : table_(std::make_unique<store::Table>(db, QStringLiteral("JV")))
{
    tblJV = table_.get();
    tblJV->setObjectName(QStringLiteral("tblJV"));
    tblJV->setReadOnly(true);
    tblJV->setIndexName(indexName);
    // Added before the table is opened, and needed by the Periodppyyyy entry of kColumns.
    tblJV->addCalcField(QStringLiteral("Periodppyyyy"), store::FieldType::Text, 7);
    tblJV->hooks.calcFields = [](store::Dataset &ds) {
        ds.fieldByName(QStringLiteral("Periodppyyyy"))->setAsString(ledger::periodText(ds));
    };
    if (!filterText.trimmed().isEmpty()) {
        const store::FilterSql where = ledger::tableFilter(*tblJV, filterText);
        tblJV->setFilterWhere(where.where, where.values);
    }
    // Blank filter text switches filtering off even if the caller asks for it, since no condition
    // was set above.
    tblJV->setFiltered(filtered && !filterText.trimmed().isEmpty());
    tblJV->open();
    rows_ = std::make_unique<report::DatasetSource>(*tblJV);
    setSource(rows_.get());

    font = report::reportFont(9);
    report::addStandardListFrame(*this, QStringLiteral("分类账凭证"), kColumns);
    report::addListDetail(*this, kColumns);
}

TrptJVs::~TrptJVs() = default;

} // namespace ledger

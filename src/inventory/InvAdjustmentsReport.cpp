/*
 * Prints the count list from its own read-only tables, so the window's table keeps its row. The
 * constructor opens the warehouses, then the counts with their computed fields, applies the
 * filter, wraps the table as row source and lays out the frame and detail from kColumns. The list
 * window uses countPeriodText too, so both show a period alike.
 */
#include "inventory/InvAdjustmentsReport.h"

#include "report/ListFrame.h"
#include "store/Table.h"

namespace inventory {

namespace {

    const int kLeft = Qt::AlignLeft | Qt::AlignVCenter;
    const int kCentre = Qt::AlignHCenter | Qt::AlignVCenter;

    // Left edge and width leave a gap of 6 between columns: the date starts at 70 and is 80 wide,
    // so the description starts at 156.
    const report::ListColumn kColumns[] = {
        { "月份", "Periodppyyyy", 0, 64, kLeft },
        { "日期", "AdjDate", 70, 80, kLeft, "dd mmm yy" },
        { "摘要", "AdjDescription", 156, 300, kLeft },
        { "仓库门市", "WarehouseName", 462, 180, kLeft },
        { "登帐", "Posted", 648, 60, kCentre, "是;否" },
    };

} // namespace

QString countPeriodText(const store::Dataset &count)
{
    const store::Field *year = count.fieldByName(QStringLiteral("GLYear"));
    const store::Field *period = count.fieldByName(QStringLiteral("GLPeriod"));
    if (year->isNull() || period->isNull())
        return {};
    // Only the year is padded: period 3 of year 24 gives 3/0024.
    return QStringLiteral("%1/%2")
        .arg(period->asInteger())
        .arg(year->asInteger(), 4, 10, QLatin1Char('0'));
}

TrptInvAdjustments::TrptInvAdjustments(
    const store::DatabasePtr &db, const QString &filterText, bool filtered)
    : warehouses_(std::make_unique<store::Table>(db, QStringLiteral("Warehse")))
    , table_(std::make_unique<store::Table>(db, QStringLiteral("IAdjust")))
{
    warehouses_->setReadOnly(true);
    warehouses_->open();
    tblIAdjust = table_.get();
    tblIAdjust->setObjectName(QStringLiteral("tblIAdjust"));
    tblIAdjust->setReadOnly(true);
    tblIAdjust->setIndexName(QStringLiteral("PeriodDateDESC"));
    tblIAdjust->addCalcField(QStringLiteral("Periodppyyyy"), store::FieldType::Text, 7);
    tblIAdjust->hooks.calcFields = [](store::Dataset &ds) {
        ds.fieldByName(QStringLiteral("Periodppyyyy"))->setAsString(countPeriodText(ds));
    };
    tblIAdjust->addLookupField(QStringLiteral("WarehouseName"), store::FieldType::Text, 20,
        QStringLiteral("WarehouseID"), warehouses_.get(), QStringLiteral("WarehouseID"),
        QStringLiteral("WarehouseName"));
    tblIAdjust->open();
    tblIAdjust->setFilter(filterText);
    // A blank text switches filtering off even when the caller asks for it, so the counts are then
    // printed unfiltered.
    tblIAdjust->setFiltered(filtered && !filterText.trimmed().isEmpty());
    rows_ = std::make_unique<report::DatasetSource>(*tblIAdjust);
    setSource(rows_.get());

    font = report::reportFont(9);
    report::addStandardListFrame(*this, QStringLiteral("库存盘点"), kColumns);
    report::addListDetail(*this, kColumns);
}

// Members are destroyed in reverse order of declaration: the row source before the table it reads,
// and that table before the warehouses it looks names up in.
TrptInvAdjustments::~TrptInvAdjustments() = default;

} // namespace inventory

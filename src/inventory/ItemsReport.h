#pragma once
#include "store/Database.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

namespace report {
class PreparedReport;
}

namespace inventory {

// What the printed item list (TrptItems) takes: every item by name or by number, or, while the
// filter dialog's filter is on, the items of its criteria.
struct ItemReportCriteria
{
    bool byName = false;
    bool filtered = false;
    std::optional<bool> suspended; // 是: true, 否: false, 全部: nothing
    std::optional<qint64> typeId; // one type (0 is a type like any other)
};

// The report's query text.
QString itemReportSql(const ItemReportCriteria &criteria);
// TrptItems on A4: title "商品", the column heads, one line per item, the foot.
std::shared_ptr<report::PreparedReport> prepareItemList(const store::DatabasePtr &db,
    const ItemReportCriteria &criteria, const QDateTime &printTime = {});

} // namespace inventory

/*
 * Prints one line per item type, although the query still returns one row per item. Each row is
 * valued by the ValueReport base under its own cost, then summed in the type group's footer, which
 * is the visible line. The costs have to be applied per item before adding up, so the query cannot
 * group by type alone.
 */
#include "inventory/ValueByTypeReport.h"

namespace inventory {

namespace {

    const int kLeft = Qt::AlignLeft | Qt::AlignVCenter;
    const int kRight = Qt::AlignRight | Qt::AlignVCenter;

    const report::ListColumn kColumns[] = {
        { "类别", "TypeName", 0, 300, kLeft },
        { "价值", "ItemValue", 560, 158, kRight },
    };

    // Ordered by the type's key after its name, so two types of one name never interleave.
    QStringList storedSql()
    {
        return { QStringLiteral("SELECT B.ItemID, Sum(B.QtyOnHand) ItemQtyOnHand, I.ItemTypeID, "
                                "I.StandardCost, I.WgtAvgCost, T.TypeName"),
            QStringLiteral("FROM IBalance B LEFT OUTER JOIN Item I ON B.ItemID = I.ItemID LEFT "
                           "OUTER JOIN ItemType T ON I.ItemTypeID = T.ItemTypeID"),
            QString(),
            QStringLiteral("GROUP BY B.ItemID, I.ItemTypeID, I.StandardCost, I.WgtAvgCost, "
                           "T.TypeName"),
            QStringLiteral("ORDER BY T.TypeName, I.ItemTypeID") };
    }

} // namespace

TrptValueByType::TrptValueByType(const store::DatabasePtr &db)
    : ValueReport(db, ValueReportKind::ByType, storedSql(), false, kColumns, true)
{
    report::Group &type = addTypeGroup(0, report::listLineHeight);
    // The item rows print nothing; they only feed the sums.
    addDetail({}, nullptr, 0);
    type.footer.addField(QStringLiteral("TypeName"), report::listCell(kColumns[0]))
        .named(QStringLiteral("TypeName"));
    // The empty caption adds no label, as the type's name already fills that cell, and y 0 puts
    // the sum on the name's own line.
    addValueSum(type.footer, QStringLiteral("TypeValue"), QString(), kColumns[0], kColumns[1],
        report::Aggregate::perGroup(type), 0);
    addSummary(kColumns[0], kColumns[1]);
}

} // namespace inventory

// The type-tree routines every list with a type tree filters with: the shape read from rows,
// the names and keys below a type, the filter texts and the cycle test.
#include "core/TypeTree.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using core::TypeTree;

// 0 配件 ─┬ 2 轮胎 ── 4 冬季胎
//         └ 3 灯具
// 1 整机 (parent: itself)   5 孤儿 (parent 99: no such type)   6 无父 (null parent)
// 7 and 8 name each other as parent.
TypeTree sample()
{
    return TypeTree::fromRows({ { 2, 0, "轮胎" }, { 0, 0, "配件" }, { 3, 0, "灯具" },
        { 4, 2, "冬季胎" }, { 1, 1, "整机" }, { 5, 99, "孤儿" }, { 6, std::nullopt, "无父" },
        { 7, 8, "甲" }, { 8, 7, "乙" } });
}

TEST(TypeTreeRoutines, TopLevelAreOwnParentsMissingParentsNullParentsAndLoops)
{
    const TypeTree tree = sample();
    QList<qint64> top;
    for (int i : tree.topLevel())
        top << tree.nodes()[i].key;
    std::sort(top.begin(), top.end());
    EXPECT_EQ(top, (QList<qint64> { 0, 1, 5, 6, 7, 8 }));
    EXPECT_EQ(tree.nextKey(), 9);
    EXPECT_EQ(TypeTree::fromRows({}).nextKey(), 0);
}

TEST(TypeTreeRoutines, CollectSubTypesGivesEachChildsNamesBelowItFirst)
{
    const TypeTree tree = sample();
    // Siblings in name order: 灯具 before 轮胎 (by code point here, as the index compares).
    const QStringList expected
        = QString::compare(QStringLiteral("灯具"), QStringLiteral("轮胎"), Qt::CaseInsensitive) < 0
        ? QStringList { "灯具", "冬季胎", "轮胎" }
        : QStringList { "冬季胎", "轮胎", "灯具" };
    EXPECT_EQ(core::CollectSubTypes(tree, 0), expected);
    EXPECT_TRUE(core::CollectSubTypes(tree, 4).isEmpty());
    EXPECT_TRUE(core::CollectSubTypes(tree, 42).isEmpty());
    QList<qint64> below = tree.subtreeKeys(0);
    std::sort(below.begin(), below.end());
    EXPECT_EQ(below, (QList<qint64> { 0, 2, 3, 4 }));
}

struct CycleCase
{
    const char *name;
    qint64 key;
    qint64 newParent;
    bool cycle;
};

class ParentIsDescendantTest : public ::testing::TestWithParam<CycleCase>
{
};

TEST_P(ParentIsDescendantTest, TrueOnlyForANodeBelowTheType)
{
    const CycleCase &c = GetParam();
    EXPECT_EQ(core::ParentIsDescendant(sample(), c.key, c.newParent), c.cycle);
}

INSTANTIATE_TEST_SUITE_P(Moves, ParentIsDescendantTest,
    ::testing::Values(CycleCase { "OntoGrandchild", 0, 4, true },
        CycleCase { "OntoChild", 0, 2, true }, CycleCase { "OntoItself", 0, 0, false },
        CycleCase { "OntoParent", 4, 2, false }, CycleCase { "OntoSibling", 2, 3, false },
        CycleCase { "OntoMissing", 0, 42, false }, CycleCase { "MissingType", 42, 0, false },
        CycleCase { "UpToTopOfType0", 2, 0, false }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TypeTreeRoutines, FilterTexts)
{
    EXPECT_EQ(core::BuildTypeNameFilter({ "O'Brien", "零件" }, "TypeName"),
        QStringLiteral("TypeName='O''Brien' or TypeName='零件'"));
    EXPECT_EQ(core::BuildTypeIDFilter({ 0, 3 }, "ItemTypeID"),
        QStringLiteral("ItemTypeID<>null and ItemTypeID in (0, 3)"));
}

TEST(TypeTreeRoutines, RefusalTextsWithAndWithoutAReason)
{
    EXPECT_EQ(core::typeRefusalText("有客户", QStringLiteral("零件")),
        QStringLiteral("无法删除！'零件'...\r有客户"));
    EXPECT_EQ(
        core::typeRefusalText("", QStringLiteral("零件")), QStringLiteral("无法删除！'零件'..."));
    EXPECT_EQ(core::typeRefusalText(nullptr, QStringLiteral("零件")),
        QStringLiteral("无法删除！'零件'..."));
}

} // namespace

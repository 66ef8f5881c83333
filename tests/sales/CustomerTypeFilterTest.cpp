// The customer type tree as the customer list filters by it: the order of the names below a
// type, the cycle test, and the descendant filter (names first, then keys) applied to the
// customers.
#include "SalesFixture.h"
#include "sales/CustomerTypes.h"
#include "store/Table.h"

#include <algorithm>

namespace {

using core::TypeTree;

// 0 零售                        (a leaf; type 0 is a type like any other)
// 1 华北 ─┬ 2 北京 ─┬ 4 朝阳
//         │         └ 5 海淀
//         └ 3 天津
// 6 华东 ── 7 上海 ── 8 北京     (named as type 2)
// 9 O'Brien's ── 10 Kelly's
// Each type N has the customer "C<N>"; "CN" has no type.
class CustomerTypeTree : public salestest::SalesFixture
{
protected:
    void SetUp() override
    {
        const struct
        {
            qint64 key;
            const char *name;
            QVariant parent;
        } types[] = { { 0, "零售", {} }, { 1, "华北", {} }, { 2, "北京", 1 }, { 3, "天津", 1 },
            { 4, "朝阳", 2 }, { 5, "海淀", 2 }, { 6, "华东", {} }, { 7, "上海", 6 },
            { 8, "北京", 7 }, { 9, "O'Brien's", {} }, { 10, "Kelly's", 9 } };
        for (const auto &t : types) {
            addCustomerType(t.key, QString::fromUtf8(t.name), t.parent);
            addCustomer(100 + t.key, QStringLiteral("C%1").arg(t.key), t.key);
        }
        addCustomer(99, QStringLiteral("CN"));
    }

    TypeTree tree() const { return TypeTree::load(*db(), sales::customerTypeKind()); }
};

struct CollectCase
{
    const char *name;
    qint64 key;
    QStringList names;
};

class CollectSubTypesTest : public CustomerTypeTree,
                            public ::testing::WithParamInterface<CollectCase>
{
};

TEST_P(CollectSubTypesTest, EachChildsNamesBelowItComeBeforeItsOwn)
{
    EXPECT_EQ(core::CollectSubTypes(tree(), GetParam().key), GetParam().names);
}

// Siblings in name order, as the tree shows them: 北京 before 天津, 朝阳 before 海淀 (by code
// point).
INSTANTIATE_TEST_SUITE_P(Branches, CollectSubTypesTest,
    ::testing::Values(CollectCase { "ThreeLevels", 1, { "朝阳", "海淀", "北京", "天津" } },
        CollectCase { "TwoLevels", 6, { "北京", "上海" } }, CollectCase { "Leaf", 5, {} },
        CollectCase { "TypeZero", 0, {} }, CollectCase { "Missing", 42, {} }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CustomerTypeTree, TopLevelTypesKeepANullParent)
{
    const TypeTree t = tree();
    QList<qint64> top;
    for (int i : t.topLevel())
        top << t.nodes()[i].key;
    std::sort(top.begin(), top.end());
    EXPECT_EQ(top, (QList<qint64> { 0, 1, 6, 9 }));
    EXPECT_EQ(t.nextKey(), 11);
}

struct CycleCase
{
    const char *name;
    qint64 key;
    qint64 newParent;
    bool cycle;
};

class CustomerTypeCycleTest : public CustomerTypeTree,
                              public ::testing::WithParamInterface<CycleCase>
{
};

TEST_P(CustomerTypeCycleTest, TrueOnlyForANodeBelowTheType)
{
    const CycleCase &c = GetParam();
    EXPECT_EQ(core::ParentIsDescendant(tree(), c.key, c.newParent), c.cycle);
}

INSTANTIATE_TEST_SUITE_P(Moves, CustomerTypeCycleTest,
    ::testing::Values(CycleCase { "OntoGrandchild", 1, 4, true },
        CycleCase { "OntoChild", 1, 2, true }, CycleCase { "OntoItself", 1, 1, false },
        CycleCase { "OntoParent", 4, 2, false }, CycleCase { "OntoOtherBranch", 2, 8, false },
        CycleCase { "OntoTypeZero", 1, 0, false }, CycleCase { "TypeZeroOntoOther", 0, 4, false },
        CycleCase { "OntoMissing", 1, 42, false }, CycleCase { "MissingType", 42, 1, false }),
    [](const auto &info) { return std::string(info.param.name); });

struct BranchCase
{
    const char *name;
    qint64 key;
    QStringList customers; // by number
};

class DescendantFilterTest : public CustomerTypeTree,
                             public ::testing::WithParamInterface<BranchCase>
{
};

TEST_P(DescendantFilterTest, ShowsTheCustomersOfTheTypesBearingTheBranchsNames)
{
    store::Table types(db(), QStringLiteral("CusType"));
    types.setReadOnly(true);
    types.open();
    store::Table customers(db(), QStringLiteral("Customer"));
    customers.setIndexName(QStringLiteral("CustomerNo1"));
    customers.open();
    customers.setFilter(
        core::typeBranchFilter(sales::customerTypeKind(), tree(), GetParam().key, types));
    customers.setFiltered(true);
    customers.refresh();
    QStringList shown;
    for (customers.first(); !customers.eof(); customers.next())
        shown << customers.fieldByName(QStringLiteral("CustomerNo"))->asString();
    EXPECT_EQ(shown, GetParam().customers);
}

INSTANTIATE_TEST_SUITE_P(Clicks, DescendantFilterTest,
    ::testing::Values(
        // 北京 under 华东 bears a name of the branch, so it comes too.
        BranchCase { "ThreeLevels", 1, { "C1", "C2", "C3", "C4", "C5", "C8" } },
        BranchCase { "Leaf", 5, { "C5" } },
        // Only the names of its own branch: the children of the other 北京 stay out.
        BranchCase { "SameNameElsewhere", 8, { "C2", "C8" } },
        // A customer without a type is not one of type 0.
        BranchCase { "TypeZero", 0, { "C0" } }, BranchCase { "QuotesInNames", 9, { "C10", "C9" } },
        BranchCase { "MissingType", 42, {} }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

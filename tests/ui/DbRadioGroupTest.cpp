// The radio group bound to a field: a value shows as its item, no item for a value it lacks,
// a click writes the item's value.
#include "ui/DbRadioGroup.h"
#include "DbFixture.h"
#include "store/Table.h"

#include <QRadioButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

class DbRadioGroupTest : public dbtest::DbFixture
{
protected:
    void SetUp() override
    {
        // The rows cover a value that has an item (2), no value at all (NULL), and a value without
        // an item (9).
        sql("INSERT INTO ItemType (ItemTypeID, TypeName, CostingMethod) VALUES (1, '配件', 2),"
            " (2, '油品', NULL), (3, '杂项', 9)");
        types = std::make_unique<store::Table>(db(), QStringLiteral("ItemType"));
        types->open();
        source = std::make_unique<ui::DataSource>(types.get());
        // Captions and values are paired by position: item 0 stands for 1 and item 1 for 2. The
        // stored number is thus never the item index itself.
        group = std::make_unique<ui::DbRadioGroup>(source.get(), QStringLiteral("CostingMethod"),
            QStringLiteral("成本计算"),
            QStringList { QStringLiteral("移动平均"), QStringLiteral("标准成本") },
            QVariantList { 1, 2 });
    }

    // Reverse destruction removes the group before the source and the source before the table,
    // whose raw pointers they were given.
    std::unique_ptr<store::Table> types;
    std::unique_ptr<ui::DataSource> source;
    std::unique_ptr<ui::DbRadioGroup> group;
};

TEST_F(DbRadioGroupTest, ShowsTheItemOfTheValue)
{
    // Type 1 comes first so that a button is checked before the two rows that must clear it. With
    // item -1 the comparison in the inner loop is false for each button, so none may stay checked.
    struct
    {
        int key;
        int item;
    } const rows[] = { { 1, 1 }, { 2, -1 }, { 3, -1 } };
    for (const auto &row : rows) {
        ASSERT_TRUE(types->locate(QStringLiteral("ItemTypeID"), { row.key }));
        EXPECT_EQ(group->itemIndex(), row.item) << "type " << row.key;
        for (int i = 0; i < group->count(); ++i)
            EXPECT_EQ(group->button(i)->isChecked(), i == row.item);
    }
}

TEST_F(DbRadioGroupTest, AClickWritesTheItemsValue)
{
    ASSERT_TRUE(types->locate(QStringLiteral("ItemTypeID"), { 2 }));
    // Starts from NULL, with no button checked. The click opens an edit and changes the field
    // only; the stored row follows with post().
    group->button(0)->click();
    EXPECT_EQ(types->state(), store::DatasetState::Edit);
    EXPECT_EQ(types->fieldByName(QStringLiteral("CostingMethod"))->asInteger(), 1);
    types->post();
    EXPECT_EQ(scalar(QStringLiteral("SELECT CostingMethod FROM ItemType WHERE ItemTypeID = 2")), 1);
    EXPECT_EQ(group->itemIndex(), 0);
}

TEST_F(DbRadioGroupTest, AReadOnlyTableTakesNoClick)
{
    // The read-only setting is changed while the table is closed, then it is reopened.
    types->close();
    types->setReadOnly(true);
    types->open();
    ASSERT_TRUE(types->locate(QStringLiteral("ItemTypeID"), { 1 }));
    group->button(0)->click();
    EXPECT_EQ(types->state(), store::DatasetState::Browse);
    // A radio button checks itself when clicked, so the group has to bring back the item of the
    // unchanged value 2.
    EXPECT_EQ(group->itemIndex(), 1);
}

} // namespace

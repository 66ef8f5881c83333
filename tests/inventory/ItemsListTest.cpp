// The item list: the type tree's filter (by key, type 0 included, items without a type never
// under it), the filter dialog, the find dialog, the delete guard over every column naming an
// item, and the printed list.
#include "InventoryFixture.h"
#include "core/Registry.h"
#include "core/WindowCommands.h"
#include "inventory/ItemDrill.h"
#include "inventory/ItemRecord.h"
#include "inventory/ItemsFilterForm.h"
#include "inventory/ItemsFindForm.h"
#include "inventory/ItemsForm.h"
#include "inventory/ItemsReport.h"
#include "report/Page.h"
#include "store/Table.h"
#include "support/MessageScript.h"
#include "ui/DbGrid.h"
#include "ui/DbTree.h"
#include "ui/Errors.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include <set>

namespace {

using inventorytest::InventoryFixture;

// The tests share one small stock of types and items, laid out so that each filter gives a
// different set of keys. Type 0 is in use, two types have the same name in different branches, and
// item 14 has no type. Tests act on the list or its dialogs through their handlers and then
// compare the item keys left in the list's table.
class ItemsListTest : public InventoryFixture
{
protected:
    // 0 配件 ─ 2 轮胎 ─ 3 冬季胎;  1 整机 ─ 4 轮胎 (same name, another branch)
    void SetUp() override
    {
        InventoryFixture::SetUp();
        addType(0, "配件");
        addType(1, "整机");
        addType(2, "轮胎", 0);
        addType(3, "冬季胎", 2);
        addType(4, "轮胎", 1);
        addItem(10, "1001", "螺丝", 0);
        addItem(11, "1002", "外胎", 2);
        addItem(12, "1003", "雪地胎", 3);
        addItem(13, "1004", "拖拉机胎", 4);
        addItem(14, "1005", "无类别", {});
        // Item 10 is the only suspended item and the only one given a pinyin code here; the
        // suspension and pinyin checks below depend on that.
        db()->exec("UPDATE Item SET ItemDescriptionPinYin = 'LS', Suspended = 1 WHERE ItemID = 10");
    }
    inventory::TfrmItems *open()
    {
        auto *list = new inventory::TfrmItems(db());
        list->FormShow();
        return list;
    }
    // This walks the list's own table and leaves it at the end, so a test that needs a current
    // item must locate it afterwards.
    static std::set<qint64> shown(inventory::TfrmItems *list)
    {
        std::set<qint64> ids;
        for (list->tblItem->first(); !list->tblItem->eof(); list->tblItem->next())
            ids.insert(list->tblItem->fieldByName("ItemID")->asInteger());
        return ids;
    }
    // Selecting an index in code does not make Qt emit a click, so the handler is called by hand
    // after the selection it reads.
    void clickType(inventory::TfrmItems *list, qint64 type)
    {
        list->DBTreeView1->setCurrentIndex(list->DBTreeView1->treeModel()->indexOfKey(type));
        list->DBTreeView1Click();
    }
};

TEST_F(ItemsListTest, MoneyShowsInTheCurrencyFormat)
{
    // Money is stored as a whole number of ten-thousandths: 12345675000 is 1,234,567.50, and
    // 3309480 is 330.948, shown rounded as 330.95. A zero is shown as 0.00, not left blank.
    db()->exec("UPDATE Item SET UnitPrice = 12345675000, WgtAvgCost = 3309480, StandardCost = 0"
               " WHERE ItemID = 11");
    auto *list = open();
    const QAbstractItemModel *model = list->DBGrid1->model();
    QStringList money;
    // The row is found by its item number in the first column, so the list's sort order does not
    // matter.
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->data(model->index(row, 0)).toString() != "1002")
            continue;
        for (int column = 6; column <= 8; ++column)
            money << model->data(model->index(row, column)).toString();
    }
    EXPECT_EQ(money, (QStringList { "1,234,567.50", "330.95", "0.00" }));
    delete list;
}

TEST_F(ItemsListTest, ATypeClickShowsItsItemsAndThoseBelowByKeyType0Included)
{
    auto *list = open();
    EXPECT_EQ(shown(list).size(), 5u);
    clickType(list, 0);
    // Type 0 brings in types 2 and 3 below it. Item 14, whose type is null, must not be taken for
    // type 0.
    EXPECT_EQ(shown(list), (std::set<qint64> { 10, 11, 12 }));
    clickType(list, 2);
    EXPECT_EQ(shown(list), (std::set<qint64> { 11, 12 })); // not the 轮胎 of 整机
    // Types 2 and 4 are both called 轮胎; a filter by name would have shown items 11 and 13
    // together.
    clickType(list, 4);
    EXPECT_EQ(shown(list), (std::set<qint64> { 13 }));
    // Choosing in the tree is not the dialog's filter, so the title carries no 〖筛选〗 mark.
    EXPECT_EQ(list->windowTitle(), QStringLiteral("商品"));
    delete list;
}

TEST_F(ItemsListTest, TheFilterDialogTakesOneTypeType0IncludedAndSuspension)
{
    auto *list = open();
    auto &dialog = inventory::TfrmItemsFilter::instance(db());
    dialog.setList(list);
    dialog.FormShow();
    // No choice is an empty optional, which keeps it apart from the choice of type 0 made next.
    EXPECT_FALSE(dialog.typeChoice());
    dialog.setTypeChoice(0);
    dialog.btnOKClick();
    EXPECT_TRUE(list->mnuFilter->isChecked());
    EXPECT_EQ(list->windowTitle(), QStringLiteral("商品〖筛选〗"));
    // Unlike a click in the tree, the dialog takes the one type exactly, so items 11 and 12 of the
    // types below 0 are left out.
    EXPECT_EQ(shown(list), (std::set<qint64> { 10 }));

    dialog.FormShow(); // shows no type again
    EXPECT_FALSE(dialog.typeChoice());
    dialog.optSuspendedNo->setChecked(true);
    dialog.btnOKClick();
    // The earlier choice of type 0 no longer counts; only the suspended item 10 is missing, and
    // item 14 without a type is back.
    EXPECT_EQ(shown(list), (std::set<qint64> { 11, 12, 13, 14 }));

    dialog.FormShow();
    dialog.btnResetClick();
    dialog.btnOKClick();
    EXPECT_FALSE(list->mnuFilter->isChecked());
    EXPECT_EQ(shown(list).size(), 5u);
    delete list;
}

TEST_F(ItemsListTest, FindPutsTheListOnTheItemOrSaysItIsNotThere)
{
    auto *list = open();
    auto &find = inventory::TfrmItemsFind::instance(db());
    // The dialog learns from this window name which list it works for.
    find.CallerName = QStringLiteral("frmItems");
    find.editItem->setText(QStringLiteral("1003"));
    find.editItemChanged();
    EXPECT_EQ(find.chosenItem(), 12);
    EXPECT_TRUE(ui::guarded([&] { find.btnOKClick(); }));
    EXPECT_EQ(list->currentItem(), 12);

    // Pinyin: exact, letter case counting.
    find.editPinYinItem->setText(QStringLiteral("ls"));
    find.editPinYinItemChanged();
    // The code on record is LS, so ls matches nothing, and the item 12 chosen before must be
    // cleared and not kept.
    EXPECT_FALSE(find.chosenItem());
    find.editPinYinItem->setText(QStringLiteral("LS"));
    find.editPinYinItemChanged();
    EXPECT_EQ(find.chosenItem(), 10);
    // A match by pinyin also fills in the item number, so both fields describe the same item.
    EXPECT_EQ(find.editItem->text(), QStringLiteral("1001"));

    // An item the tree hides from the list.
    clickType(list, 1);
    testsupport::MessageScript script;
    // Type 1 shows only item 13, through type 4. Item 10 exists but is hidden, so the message
    // gives its description as not found in the list.
    EXPECT_FALSE(ui::guarded([&] { find.btnOKClick(); }));
    EXPECT_EQ(script.lastMessage().text, QStringLiteral("'螺丝' 未找到"));
    find.btnCancelClick();

    find.editItem->setText(QStringLiteral("9999"));
    // The change handler is not called this time, so OK itself has to look up the typed number. No
    // item has it, and the message quotes the number instead of a description.
    EXPECT_FALSE(ui::guarded([&] { find.btnOKClick(); }));
    EXPECT_EQ(script.lastMessage().text, QStringLiteral("商品编号 '9999' 未找到"));
    find.btnCancelClick();
    delete list;
}

// The cases come from the guard's own list, so an entry added to itemUses() is tested without a
// change here.
class ItemUseTest : public ItemsListTest, public ::testing::WithParamInterface<inventory::ItemUse>
{
};

TEST_P(ItemUseTest, BlocksTheDeletionUntilTheReferenceIsGone)
{
    addRow(QLatin1String(GetParam().table), { { "ItemID", 11 } });
    auto *list = open();
    ASSERT_TRUE(list->locateItem(11));
    {
        testsupport::MessageScript script;
        script.answer(ui::Button::Ok);
        // The question comes before the check for uses: one Ok is spent on it, and then the
        // refusal with the table's own reason follows.
        EXPECT_FALSE(ui::guarded([&] { list->mnuDeleteClick(); }));
        EXPECT_EQ(script.asked().front().message.text, QStringLiteral("删除 '1002: 外胎'?"));
        EXPECT_EQ(script.lastMessage().text,
            QStringLiteral("无法删除 '1002: 外胎'...\r") + QString::fromUtf8(GetParam().reason));
    }
    EXPECT_EQ(rowCount("Item"), 5);
    db()->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(GetParam().table)));
    // The table is reloaded and the item located again, so that the second attempt starts from the
    // current data on item 11.
    list->tblItem->refresh();
    ASSERT_TRUE(list->locateItem(11));
    testsupport::MessageScript script;
    script.answer(ui::Button::Ok);
    EXPECT_TRUE(ui::guarded([&] { list->mnuDeleteClick(); }));
    EXPECT_EQ(rowCount("Item"), 4);
    delete list;
}

INSTANTIATE_TEST_SUITE_P(Guards, ItemUseTest, ::testing::ValuesIn(inventory::itemUses()),
    [](const auto &info) { return std::string(info.param.table); });

// Each schema column called ItemID must have its table in itemUses(). Without this, a new table
// could refer to items that the list still lets the user delete.
TEST(ItemUsage, EveryColumnNamingAnItemIsChecked)
{
    std::set<QString> checked;
    for (const inventory::ItemUse &use : inventory::itemUses())
        checked.insert(QLatin1String(use.table) + QStringLiteral(".ItemID"));
    for (const QString &column :
        inventorytest::columnsNamed({ QStringLiteral("ItemID") }, QStringLiteral("Item")))
        EXPECT_TRUE(checked.count(column)) << "not checked: " << column.toStdString();
}

TEST(ItemReport, QueryFollowsTheOrderAndTheFilterDialog)
{
    using inventory::ItemReportCriteria;
    EXPECT_EQ(
        inventory::itemReportSql({}), QStringLiteral("SELECT Item.* FROM Item\nORDER BY ItemNo"));
    ItemReportCriteria c;
    c.byName = true;
    // The always true (1 = 1) lets each condition be joined with AND whichever others are set.
    // Type 0 must still give a condition of its own, since only an empty typeId means all types.
    c.filtered = true;
    c.suspended = true;
    c.typeId = 0;
    EXPECT_EQ(inventory::itemReportSql(c),
        QStringLiteral("SELECT Item.* FROM Item WHERE (1 = 1) AND (Suspended = 1) AND (ItemTypeID "
                       "= 0)\nORDER BY ItemDescription"));
}

TEST_F(ItemsListTest, ThePrintedListTakesType0LikeAnyOtherType)
{
    inventory::ItemReportCriteria c;
    c.filtered = true;
    c.typeId = 0;
    const auto pages = inventory::prepareItemList(db(), c);
    ASSERT_EQ(pages->pageCount(), 1);
    EXPECT_EQ(pages->page(0).itemNamed(QStringLiteral("lblTitle"))->text, QStringLiteral("商品"));
    EXPECT_TRUE(pages->page(0).hasText(QStringLiteral("螺丝")));
    // Item 14 has a null type, which no comparison with 0 matches. Item 11 belongs to type 2 and
    // is left out because the report does not go down the tree.
    EXPECT_FALSE(pages->page(0).hasText(QStringLiteral("无类别")));
    EXPECT_FALSE(pages->page(0).hasText(QStringLiteral("外胎")));
}

} // namespace

namespace {

// A stock window as the totals and history will be: it is told which item to show.
class FakeDrillWindow : public QWidget, public inventory::ItemDrillWindow
{
public:
    void showItemOnly(qint64 itemId) override { shown = itemId; }
    // The window is made by the registered factory and the test has no pointer to it, so the key
    // is kept in a static. It starts at -1 because 0 would be a real item.
    static inline qint64 shown = -1;
};

TEST_F(ItemsListTest, DrillsGoThroughTheRegistryToTheStockWindows)
{
    auto *list = open();
    ASSERT_TRUE(list->locateItem(12));
    {
        testsupport::MessageScript script;
        list->mnuTotalsClick();
        // With no stock window registered the drill must end in a message; the history below works
        // only once its window name is known.
        EXPECT_EQ(script.lastMessage().text, core::notAvailableText());
    }
    // The registration is held in a local for the rest of the test, so the factory is in place
    // when the drill asks for the window.
    const core::Registration history = core::registry().registerWindow(
        QStringLiteral("frmInvHistory"), [] { return new FakeDrillWindow; });
    list->mnuHistoryClick();
    EXPECT_EQ(FakeDrillWindow::shown, 12);
    delete list;
}

} // namespace

namespace {

TEST_F(ItemsListTest, CancellingTheFilterDialogPutsBackWhatItShowed)
{
    auto *list = open();
    auto &dialog = inventory::TfrmItemsFilter::instance(db());
    dialog.setList(list);
    dialog.FormShow();
    dialog.optSuspendedNo->setChecked(true);
    dialog.btnOKClick();
    dialog.FormShow();
    dialog.setTypeChoice(1);
    dialog.optSuspendedYes->setChecked(true);
    dialog.reject(); // Escape
    // Cancelling goes back to the state last confirmed with OK, with no type and not suspended,
    // and not to an empty dialog. Type 1 and the other option are forgotten.
    EXPECT_FALSE(dialog.typeChoice());
    EXPECT_TRUE(dialog.optSuspendedNo->isChecked());
    EXPECT_EQ(shown(list), (std::set<qint64> { 11, 12, 13, 14 }));
    // The dialog comes from instance() and is not deleted with the list, so its choices are
    // cleared here.
    dialog.btnResetClick();
    delete list;
}

} // namespace

// The stock totals and the stock history: every balance row (a negative one, one whose item is
// gone) in both of the totals' ways of reading, the type tree by key, sort and refresh keeping
// the filter, the filter dialogs, the drills between the item list, the totals and the history,
// the history's order and source command, and the printed reports.
#include "InventoryFixture.h"
#include "core/ModuleContext.h"
#include "core/Registry.h"
#include "core/WindowCommands.h"
#include "inventory/InvHistoryFilterForm.h"
#include "inventory/InvHistoryForm.h"
#include "inventory/InvHistoryReport.h"
#include "inventory/InvTotalsFilterForm.h"
#include "inventory/InvTotalsForm.h"
#include "inventory/InvTotalsReport.h"
#include "inventory/InventoryModule.h"
#include "inventory/ItemsFindForm.h"
#include "inventory/ItemsForm.h"
#include "inventory/StockTotalsQuery.h"
#include "report/Page.h"
#include "store/Table.h"
#include "support/MessageScript.h"
#include "ui/DbGrid.h"
#include "ui/DbTree.h"
#include "ui/Errors.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPointer>
#include <QToolTip>

#include <optional>

namespace {

using inventorytest::InventoryFixture;

// One row of the totals as the grid shows it.
struct Shown
{
    // Empty for a balance row whose item is gone, since there is no item to take a number from;
    // withOrphan expects exactly that.
    QString number;
    QString warehouse;
    double quantity;
    // Quantities compare as exact doubles, which holds here because the tests use only small whole
    // numbers.
    bool operator==(const Shown &) const = default;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the same
// namespace as Shown. With it, a failed list comparison prints readable rows instead of raw bytes.
void PrintTo(const Shown &s, std::ostream *os)
{
    *os << "(" << s.number.toStdString() << ", " << s.warehouse.toStdString() << ", " << s.quantity
        << ")";
}

// Shared data for the stock tests: five types in two branches, four items and five balances in two
// warehouses. Expected lists and counts further down are worked out from these rows, so a change
// to SetUp changes them too.
class StockWindowsTest : public InventoryFixture
{
protected:
    // 0 配件 ─ 2 O'Brien ─ 3 冬季胎;  1 整机 ─ 4 O'Brien (same name, another branch)
    void SetUp() override
    {
        InventoryFixture::SetUp();
        addType(0, "配件");
        addType(1, "整机");
        // The last argument is the parent's key. Types 2 and 4 share a name that also holds an
        // apostrophe, so only selection by key can tell their branches apart.
        addType(2, "O'Brien", 0);
        addType(3, "冬季胎", 2);
        addType(4, "O'Brien", 1);
        // The last argument is the item's type key, so each of the types 0, 2, 3 and 4 has one
        // item of its own.
        addItem(10, "1001", "Screw", 0);
        addItem(11, "1002", "Tyre", 2);
        addItem(12, "1003", "anchor", 3);
        addItem(13, "1004", "Belt", 4);
        addRow("Warehse", { { "WarehouseID", 1 }, { "WarehouseName", "主仓库" } });
        addRow("Warehse", { { "WarehouseID", 2 }, { "WarehouseName", "门市" } });
        // Item 10 is the only one stocked in both warehouses, so its two rows show whether the
        // warehouse settles the order within one item number.
        balance(10, 1, 5);
        balance(10, 2, -2);
        balance(11, 1, 3);
        balance(12, 2, 7);
        balance(13, 1, 1);
    }
    // Adds one balance row and does not check that the item exists, which addOrphan relies on for
    // item 99.
    void balance(qint64 item, qint64 warehouse, double quantity)
    {
        addRow("IBalance",
            { { "ItemID", item }, { "WarehouseID", warehouse }, { "QtyOnHand", quantity } });
    }
    // A balance row whose item was deleted long ago.
    void addOrphan() { balance(99, 1, 4); }

    // Calls the show handler directly, as the tests read the window's dataset and not its picture
    // on screen. The caller owns the returned window and deletes it.
    inventory::TfrmInvTotals *openTotals()
    {
        auto *totals = new inventory::TfrmInvTotals(db());
        totals->FormShow();
        return totals;
    }
    // Reads the list through the window's own dataset, so the cursor is left past the last row. A
    // test that cares about the current row must check it before calling this, or locate the row
    // again afterwards.
    static std::vector<Shown> rows(inventory::TfrmInvTotals *totals)
    {
        std::vector<Shown> out;
        store::Dataset &q = *totals->qryIBalance;
        for (q.first(); !q.eof(); q.next())
            out.push_back(
                { q.fieldByName("ItemNo")->asString(), q.fieldByName("WarehouseName")->asString(),
                    q.fieldByName("QtyOnHand")->asFloat() });
        return out;
    }
    // The click handler takes no argument, so the node has to be made current before it is called.
    static void clickType(inventory::TfrmInvTotals *totals, qint64 type)
    {
        totals->DBTreeView1->setCurrentIndex(totals->DBTreeView1->treeModel()->indexOfKey(type));
        totals->DBTreeView1Click();
    }
    // keyField names the column that receives key, because each kind of movement keeps its
    // document's key in a different field. The description becomes the word followed by the id,
    // such as 盘点2, which lets the report tests look for a single movement.
    void movement(qint64 id, const QString &word, int year, int period, const QString &date,
        qint64 item, qint64 warehouse, double quantity, const char *keyField, qint64 key)
    {
        addRow("IHist",
            { { "IHistID", id }, { "TransType", word }, { "GLYear", year }, { "GLPeriod", period },
                { "TransDate", date }, { "ItemID", item }, { "WarehouseID", warehouse },
                { "Quantity", quantity }, { "TransDescription", word + QString::number(id) },
                { QString::fromLatin1(keyField), key } });
    }
};

// The totals read the same rows, in the same order, whether they page from the tables or (with a
// balance row whose item is gone) run as a snapshot.
class StockTotalsModes : public StockWindowsTest, public ::testing::WithParamInterface<bool>
{
protected:
    // The parameter is true for the runs whose data includes the row without an item.
    bool orphan() const { return GetParam(); }
    void SetUp() override
    {
        // The base rows go in first, and the orphan then makes six balances out of five.
        StockWindowsTest::SetUp();
        if (orphan())
            addOrphan();
    }
    // Adapts an expected list to the mode: the orphan's empty number and name put it first in
    // either sort order. It sits in warehouse 1, so this also fits lists filtered to that
    // warehouse, but not lists narrowed to a type or an item.
    std::vector<Shown> withOrphan(std::vector<Shown> rows) const
    {
        if (orphan())
            rows.insert(rows.begin(), Shown { "", "主仓库", 4 });
        return rows;
    }
};

// The lambda turns the parameter into the test name's suffix, so a failure tells which way of
// reading broke.
INSTANTIATE_TEST_SUITE_P(Modes, StockTotalsModes, ::testing::Values(false, true),
    [](const auto &info) { return info.param ? "WithGoneItem" : "Paged"; });

TEST_P(StockTotalsModes, EveryBalanceRowShowsByItemNumberThenWarehouse)
{
    auto *totals = openTotals();
    // A single balance row without an item is enough to turn paging off for the whole list.
    EXPECT_EQ(totals->qryIBalance->isPaged(), !orphan());
    EXPECT_EQ(totals->windowTitle(), QStringLiteral("库存汇总"));
    // Item number comes first and warehouse second: 1001 appears for warehouse 1 and then for
    // warehouse 2, with the negative quantity kept.
    EXPECT_EQ(rows(totals),
        withOrphan({ { "1001", "主仓库", 5 }, { "1001", "门市", -2 }, { "1002", "主仓库", 3 },
            { "1003", "门市", 7 }, { "1004", "主仓库", 1 } }));
    EXPECT_EQ(totals->qryIBalance->recordCount(), orphan() ? 6 : 5);
    delete totals;
}

TEST_P(StockTotalsModes, SortByNameThenRefreshKeepsSortFilterAndRow)
{
    auto *totals = openTotals();
    auto &dialog = totals->filterDialog();
    // Choosing a warehouse only fills the dialog; the OK click below is what applies it to the
    // list.
    dialog.SetWarehouseID(1);
    dialog.btnOKClick();
    EXPECT_TRUE(totals->mnuFilter->isChecked());
    EXPECT_EQ(totals->windowTitle(), QStringLiteral("库存汇总〖筛选〗"));
    totals->mnuSortDescriptionClick();
    // Belt, Screw, Tyre.
    const std::vector<Shown> byName
        = withOrphan({ { "1004", "主仓库", 1 }, { "1001", "主仓库", 5 }, { "1002", "主仓库", 3 } });
    EXPECT_EQ(rows(totals), byName);
    // Tyre is the last row by name, so a refresh that fell back to the first row would be noticed.
    ASSERT_TRUE(totals->locateItem(11));
    totals->mnuRefreshClick();
    // Checked before rows is called again, because that call moves the cursor.
    EXPECT_EQ(totals->currentRow()->itemId, 11);
    EXPECT_EQ(rows(totals), byName);
    EXPECT_TRUE(totals->mnuSortDescription->isChecked());
    // Warehouse 1 holds items 10, 11 and 13, which makes three rows, and the orphan is a fourth.
    EXPECT_EQ(totals->qryIBalance->recordCount(), orphan() ? 4 : 3);
    // Changing the sort must leave the warehouse filter in force, so the same rows come back in
    // number order.
    totals->mnuSortItemnoClick();
    EXPECT_EQ(rows(totals),
        withOrphan({ { "1001", "主仓库", 5 }, { "1002", "主仓库", 3 }, { "1004", "主仓库", 1 } }));
    delete totals;
}

TEST_P(StockTotalsModes, ATypeClickShowsTheBranchByKeyAndLeavesTheMark)
{
    auto *totals = openTotals();
    // Type 3 holds only item 12, which is stocked only in warehouse 2, so one row is left. The
    // orphan has no item and so no type, which is why these lists do not go through withOrphan.
    clickType(totals, 3); // a leaf
    EXPECT_EQ(rows(totals), (std::vector<Shown> { { "1003", "门市", 7 } }));
    // Key 0 is a real type here and must not be taken for no choice. Its branch is types 0, 2 and
    // 3, so items 10, 11 and 12 give four rows.
    clickType(totals, 0); // the root of a branch, type 0 included
    EXPECT_EQ(rows(totals),
        (std::vector<Shown> { { "1001", "主仓库", 5 }, { "1001", "门市", -2 },
            { "1002", "主仓库", 3 }, { "1003", "门市", 7 } }));
    // Only item 13 may show; Tyre, under the type of the same name in the other branch, must stay
    // out.
    clickType(totals, 4); // the other O'Brien
    EXPECT_EQ(rows(totals), (std::vector<Shown> { { "1004", "主仓库", 1 } }));
    EXPECT_EQ(totals->qryIBalance->recordCount(), 1);
    // The mark and the title suffix belong to the dialog's filter, so narrowing by the tree
    // changes neither.
    EXPECT_FALSE(totals->mnuFilter->isChecked());
    EXPECT_EQ(totals->windowTitle(), QStringLiteral("库存汇总"));
    // Printing with the mark off prints every balance.
    inventory::TrptInvTotals rpt(db(), totals->qryIBalance->sql(), QString());
    rpt.prepare();
    // Screw is of type 0, outside the type 4 branch clicked last, so finding it shows that the
    // tree's choice did not reach the report.
    EXPECT_TRUE(rpt.pages()->page(0).hasText(QStringLiteral("Screw")));
    delete totals;
}

TEST_F(StockWindowsTest, TheFindDialogPutsTheTotalsOnTheItemsFirstRow)
{
    auto *totals = openTotals();
    auto &find = inventory::TfrmItemsFind::instance(db());
    // The find dialog is shared between windows, and this name tells it which one OK should move.
    find.CallerName = QStringLiteral("frmInvTotals");
    find.chooseItem(10);
    find.btnOKClick();
    EXPECT_EQ(totals->currentRow()->itemId, 10);
    // Item 10 has rows in warehouses 1 and 2, and the one in warehouse 1 comes first in the list.
    EXPECT_EQ(totals->currentRow()->warehouseId, 1);
    // An item the filter hides is not found, and the list stays.
    totals->applyStockFilter(QStringLiteral("(WarehouseID = 2)"));
    find.CallerName = QStringLiteral("frmInvTotals");
    // Item 11 is stocked only in warehouse 1, so the filter on warehouse 2 leaves it no row to
    // land on.
    find.chooseItem(11);
    EXPECT_THROW(find.btnOKClick(), ui::UserError);
    // The dialog comes from instance and is not deleted here, so the test dismisses it after the
    // refused OK.
    find.reject();
    delete totals;
}

// The two filter dialogs: their words for a number that is no item's, and what OK makes of the
// choices.
TEST_F(StockWindowsTest, FilterDialogsRefuseAnUnknownNumberAndFilterByKeys)
{
    auto *totals = openTotals();
    auto *history = new inventory::TfrmInvHistory(db());
    // Pairs each dialog with its own refusal, as the two end in different words.
    struct Case
    {
        inventory::StockFilterDialog *dialog;
        const char *refusal;
    } cases[] = {
        { &totals->filterDialog(), "商品编号 'x' 未找到" },
        { &history->filterDialog(), "商品编号 'x' 不存在" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dialog->objectName().toStdString());
        c.dialog->editItemNo->setText(QStringLiteral("x"));
        // Setting the text from code sends no key event, so the handler that looks up the number
        // is called by hand.
        c.dialog->editItemNoKeyUp();
        // A plain try block is used because the message itself is compared, not just the
        // exception's type.
        try {
            c.dialog->btnOKClick();
            ADD_FAILURE() << "no refusal";
        } catch (const ui::UserError &e) {
            EXPECT_EQ(e.text(), QString::fromUtf8(c.refusal));
        }
        // An unknown number leaves no item chosen, which is different from choosing item 0.
        EXPECT_EQ(c.dialog->SelectedItemID(), std::nullopt);
        c.dialog->editItemNo->setText(QStringLiteral("1002"));
        c.dialog->editItemNoKeyUp();
        // Number 1002 belongs to item 11, and the lookup also brings the name box to Tyre.
        EXPECT_EQ(c.dialog->SelectedItemID(), 11);
        EXPECT_EQ(c.dialog->cboItem->currentText(), QStringLiteral("Tyre"));
        c.dialog->SetWarehouseID(1);
        EXPECT_EQ(c.dialog->filterText(), QStringLiteral("(ItemID = 11) AND (WarehouseID = 1)"));
        c.dialog->btnOKClick();
        // Reset comes after OK and clears only the dialog's fields. The checks after the loop rely
        // on this: both windows still hold the filter that OK applied.
        c.dialog->btnResetClick();
        EXPECT_EQ(c.dialog->editItemNo->text(), QString());
        EXPECT_EQ(c.dialog->filterText(), QString());
    }
    // Item 11 in warehouse 1 is a single balance row, still filtered although the dialog was
    // reset.
    EXPECT_EQ(rows(totals), (std::vector<Shown> { { "1002", "主仓库", 3 } }));
    EXPECT_TRUE(history->mnuFilter->isChecked());
    EXPECT_EQ(history->tblIHist->filter(), QStringLiteral("(ItemID = 11) AND (WarehouseID = 1)"));
    // OK with nothing chosen drops the filter and the mark.
    totals->filterDialog().btnOKClick();
    EXPECT_FALSE(totals->mnuFilter->isChecked());
    // With no choices left, all five balances return.
    EXPECT_EQ(rows(totals).size(), 5u);
    delete history;
    delete totals;
}

// Adds the module's registrations, which the drills use to open one stock window from another and
// find it by name.
class StockDrills : public StockWindowsTest
{
protected:
    void SetUp() override
    {
        StockWindowsTest::SetUp();
        // The lambda asks the fixture for its database at each call instead of keeping a copy of
        // the answer.
        context.setCompanySource([this] { return db(); });
        inventory::registerModule(context);
    }
    void TearDown() override
    {
        // Registrations are withdrawn before the base tears down, because the company source
        // reaches back into this fixture.
        context.withdrawRegistrations();
        StockWindowsTest::TearDown();
    }
    // A member, because windows are given its address and it has to outlast the body of the test.
    core::ModuleContext context;
};

TEST_F(StockDrills, TheTotalsHistoryCommandShowsThatItemInThatWarehouse)
{
    movement(1, "进货", 2024, 1, "2024-01-05", 10, 1, 8, "ReceiptID", 1);
    movement(2, "进货", 2024, 1, "2024-01-06", 10, 2, 2, "ReceiptID", 2);
    movement(3, "盘点", 2024, 2, "2024-02-01", 10, 2, -4, "AdjustmentID", 1);
    auto *totals = openTotals();
    totals->setContext(&context); // as the module's factory gives it
    // Both keys are needed: the item alone would also match its row in warehouse 1. The drill
    // takes its keys from the row found here.
    ASSERT_TRUE(totals->qryIBalance->locate("ItemID;WarehouseID", { 10, 2 }));
    totals->mnuHistoryClick();
    auto *history = dynamic_cast<inventory::TfrmInvHistory *>(core::findWindow(u"frmInvHistory"));
    // The cast gives null both when no such window is open and when it is of another class, so the
    // test stops here before using it.
    ASSERT_NE(history, nullptr);
    EXPECT_TRUE(history->isVisible());
    EXPECT_TRUE(history->mnuFilter->isChecked());
    EXPECT_EQ(history->windowTitle(), QStringLiteral("历史记录〖筛选〗"));
    // Movements 2 and 3 are in warehouse 2; movement 1 is of the same item but in warehouse 1.
    EXPECT_EQ(history->tblIHist->recordCount(), 2);
    auto &dialog = history->filterDialog();
    // The drill also fills in the history's dialog, so opening it later shows the filter that is
    // in force.
    EXPECT_EQ(dialog.SelectedItemID(), 10);
    EXPECT_EQ(dialog.editItemNo->text(), QStringLiteral("1001"));
    EXPECT_EQ(dialog.SelectedWarehouseID(), 2);

    // Without the right nothing opens again.
    history->close();
    // Refuses every request and checks on the way which right the command asks for.
    context.setCheckSecurity([](const QString &right, const QString &) {
        EXPECT_EQ(right, QStringLiteral("InvHistory"));
        return false;
    });
    totals->mnuHistoryClick();
    // The closed window still exists and is only hidden, so the same pointer can show that the
    // refused command did not bring it back.
    EXPECT_FALSE(history->isVisible());
    delete totals;
}

TEST_F(StockDrills, AnEmptyListDrillsToItem0InWarehouse0)
{
    // With no balances there is no current row to take keys from.
    db()->exec("DELETE FROM IBalance");
    movement(1, "进货", 2024, 1, "2024-01-05", 10, 1, 8, "ReceiptID", 1);
    auto *totals = openTotals();
    totals->mnuHistoryClick();
    auto *history = dynamic_cast<inventory::TfrmInvHistory *>(core::findWindow(u"frmInvHistory"));
    ASSERT_NE(history, nullptr);
    // Both keys fall to 0 instead of the filter being dropped, so the history shows nothing rather
    // than every movement.
    EXPECT_EQ(history->tblIHist->filter(), QStringLiteral("(ItemID = 0) AND (WarehouseID = 0)"));
    EXPECT_TRUE(history->tblIHist->isEmpty());
    testsupport::MessageScript script;
    // On an empty history the source command has no row to follow and must stay silent.
    history->mnuSourceClick();
    EXPECT_TRUE(script.asked().empty());
    delete totals;
}

TEST_F(StockDrills, TheItemListDrillsIntoTheRealStockWindows)
{
    movement(1, "进货", 2024, 1, "2024-01-05", 10, 1, 8, "ReceiptID", 1);
    movement(2, "进货", 2024, 1, "2024-01-05", 11, 1, 3, "ReceiptID", 1);
    auto *items = new inventory::TfrmItems(db());
    ASSERT_TRUE(items->locateItem(10));
    items->mnuTotalsClick();
    auto *totals = dynamic_cast<inventory::TfrmInvTotals *>(core::findWindow(u"frmInvTotals"));
    ASSERT_NE(totals, nullptr);
    // The item list passes only the item, so its rows in both warehouses show.
    EXPECT_EQ(
        rows(totals), (std::vector<Shown> { { "1001", "主仓库", 5 }, { "1001", "门市", -2 } }));
    EXPECT_TRUE(totals->mnuFilter->isChecked());
    EXPECT_EQ(totals->filterDialog().SelectedItemID(), 10);
    items->mnuHistoryClick();
    auto *history = dynamic_cast<inventory::TfrmInvHistory *>(core::findWindow(u"frmInvHistory"));
    ASSERT_NE(history, nullptr);
    // Movement 2 carries the same receipt key but is of item 11, so one row is left.
    EXPECT_EQ(history->tblIHist->recordCount(), 1);
    EXPECT_EQ(history->windowTitle(), QStringLiteral("历史记录〖筛选〗"));
    delete items;
}

TEST_F(StockWindowsTest, TheHistoryListsNewestPeriodFirst)
{
    // Dates and periods disagree on purpose: movement 4 is dated January 2024 but booked in period
    // 12 of 2023, and movement 3 is dated February but booked in period 3.
    movement(1, "进货", 2024, 1, "2024-01-05", 10, 1, 5, "ReceiptID", 1);
    movement(2, "进退货", 2024, 1, "2024-01-20", 10, 1, 3, "ReceiptID", 7);
    movement(3, "盘点", 2024, 3, "2024-02-28", 10, 1, -2, "AdjustmentID", 4);
    movement(4, "销售", 2023, 12, "2024-01-02", 11, 2, 1, "ARInvoiceID", 9);
    movement(5, "进货", 2024, 1, "2024-01-20", 11, 2, 6, "ReceiptID", 2);
    auto *history = new inventory::TfrmInvHistory(db());
    history->FormShow();
    // Without a filter the title ends in a space, and the comparison includes it.
    EXPECT_EQ(history->windowTitle(), QStringLiteral("历史记录 "));
    std::vector<qint64> order;
    store::Table &t = *history->tblIHist;
    for (t.first(); !t.eof(); t.next())
        order.push_back(t.fieldByName("IHistID")->asLargeInt());
    // Year and period come first, newest on top: 3 is in 3/2024, then 5, 2 and 1 in 1/2024, then 4
    // in 12/2023. Within 1/2024 the later date leads, and 5 precedes 2 on the same date by its
    // higher id.
    EXPECT_EQ(order, (std::vector<qint64> { 3, 5, 2, 1, 4 }));
    // The loop ended past the last row, so the cursor goes back before fields are read.
    t.first();
    EXPECT_EQ(t.fieldByName("Periodppyyyy")->asString(), QStringLiteral("3/2024"));
    EXPECT_EQ(t.fieldByName("ItemNo")->asString(), QStringLiteral("1001"));
    EXPECT_EQ(t.fieldByName("WarehouseName")->asString(), QStringLiteral("主仓库"));
    EXPECT_EQ(t.fieldByName("Quantity")->asFloat(), -2);
    delete history;
}

// A return's description is wider than its column: hovering shows it whole; a short one that the
// column shows needs no tooltip.
TEST_F(StockWindowsTest, AHistoryDescriptionCutByItsColumnShowsWholeInItsTooltip)
{
    movement(1, "进退货", 2024, 1, "2024-01-20", 10, 1, 3, "ReceiptID", 7);
    movement(2, "进货", 2024, 1, "2024-01-05", 10, 1, 5, "ReceiptID", 1);
    const QString whole = QStringLiteral("进货退货单: 1234567890   进货单: 1234567890");
    db()->exec(
        QStringLiteral("UPDATE IHist SET TransDescription = ? WHERE IHistID = 1"), { whole });
    auto *history = new inventory::TfrmInvHistory(db());
    history->FormShow();
    // The window is really shown here, as the tooltip depends on the laid-out width of the column.
    history->show();
    ui::DbGrid *grid = history->DBGrid1;
    int column = -1;
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        // The column is found by its heading, so moving columns in the grid does not break the
        // test.
        if (grid->model()->headerData(c, Qt::Horizontal).toString() == QStringLiteral("交易摘要"))
            column = c;
    }
    ASSERT_GE(column, 0);
    // Imitates hovering: sends the viewport a help event at the cell's centre and returns the
    // tooltip's text, or an empty string when none is up.
    const auto tooltipAt = [&](int row) {
        const QModelIndex cell = grid->model()->index(row, column);
        // A cell scrolled out of view would have a rectangle outside the viewport, and the event
        // would miss it.
        grid->scrollTo(cell);
        const QPoint at = grid->visualRect(cell).center();
        QHelpEvent help(QEvent::ToolTip, at, grid->viewport()->mapToGlobal(at));
        QApplication::sendEvent(grid->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    // Newest first: the receipt below the return. (A tooltip shown stays up a moment after it is
    // hidden, so the one without comes first.)
    EXPECT_EQ(tooltipAt(1), QString());
    EXPECT_EQ(tooltipAt(0), whole);
    // Tooltips are shared by the whole application, so this one is taken down before the next
    // test.
    QToolTip::hideText();
    delete history;
}

// The source command by movement word: the registry's opener of the word gets the key of the
// row's field; a word without a route opens nothing and says nothing; a word whose module is not
// there yet says so.
TEST_F(StockWindowsTest, TheSourceCommandOpensTheDocumentOfEachWord)
{
    // One movement word, the field that holds its document's key, and whether the command has a
    // route for it.
    struct Case
    {
        const char *word;
        const char *keyField;
        bool routed;
    } cases[] = {
        { "进货", "ReceiptID", true },
        { "进退货", "ReceiptID", true },
        { "盘点", "AdjustmentID", true },
        { "销售", "ARInvoiceID", true },
        { "零售", "ARInvoicePOSID", true },
        { "POS", "ARInvoicePOSPAYID", true },
        { "现款销售", "ARInvoicePAYID", true },
        { "退货", "UNARInvoiceID", false },
        { "换货", "UNARExInvoiceID", false },
    };
    auto *history = new inventory::TfrmInvHistory(db());
    qint64 id = 0;
    for (const Case &c : cases) {
        const QString word = QString::fromUtf8(c.word);
        SCOPED_TRACE(c.word);
        ++id;
        // The key is 100 more than the movement's id, so passing the wrong number shows: the first
        // case must open 101, not 1.
        movement(id, word, 2024, 1, "2024-01-05", 10, 1, 1, c.keyField, 100 + id);
        // Applied after the insert, so that the window's list includes the new movement before it
        // is located.
        history->applyStockFilter(QStringLiteral("(ItemID = 10)"));
        ASSERT_TRUE(history->tblIHist->locate("IHistID", { id }));

        std::optional<int> opened;
        // An opener is registered even for the words without a route, so an empty result there
        // means the command did not call it, not that none existed.
        core::Registration opener = core::registry().registerDocumentOpener(
            word, QString(), [&](qint64 key) { opened = int(key); });
        testsupport::MessageScript script;
        history->mnuSourceClick();
        EXPECT_EQ(opened, c.routed ? std::optional<int>(int(100 + id)) : std::nullopt);
        EXPECT_TRUE(script.asked().empty());

        // No opener for the word: the module is not available yet.
        opener.withdraw();
        // The same row again, now with no opener: a routed word must answer with the message, and
        // an unrouted one must remain silent.
        history->mnuSourceClick();
        if (c.routed)
            EXPECT_EQ(script.lastMessage().text, core::notAvailableText());
        else
            EXPECT_TRUE(script.asked().empty());
    }
    delete history;
}

TEST_P(StockTotalsModes, TheTotalsReportPrintsTheListsRowsInItsOrderAndFilter)
{
    auto *totals = openTotals();
    totals->mnuSortDescriptionClick();
    totals->applyStockFilter(QStringLiteral("(WarehouseID = 1)"));
    // The report receives the list's own query and filter, so the order chosen in the window
    // carries over to paper.
    inventory::TrptInvTotals rpt(db(), totals->qryIBalance->sql(), totals->qryIBalance->filter());
    rpt.prepare();
    const auto pages = rpt.pages();
    ASSERT_EQ(pages->pageCount(), 1);
    const report::Page &page = pages->page(0);
    EXPECT_EQ(page.itemNamed(QStringLiteral("lblTitle"))->text, QStringLiteral("库存汇总"));
    for (const char *head : { "商品编号", "名称", "仓库门市", "现存数量" })
        EXPECT_TRUE(page.hasText(QString::fromUtf8(head))) << head;
    const QStringList texts = page.textList();
    // Gives a text's position among the page's texts, or -1 when it is absent, so comparing
    // positions compares the printed order.
    const auto at = [&](const char *text) { return texts.indexOf(QString::fromUtf8(text)); };
    EXPECT_LT(at("Belt"), at("Screw"));
    EXPECT_LT(at("Screw"), at("Tyre"));
    EXPECT_EQ(at("anchor"), -1); // in the other warehouse
    // Narrower than high: the totals print in portrait.
    EXPECT_LT(page.size.width(), page.size.height());
    delete totals;
}

TEST_F(StockWindowsTest, TheHistoryReportPrintsTheFilteredMovementsNewestFirstInLandscape)
{
    movement(1, "进货", 2024, 1, "2024-01-05", 10, 1, 5, "ReceiptID", 1);
    movement(2, "盘点", 2024, 3, "2024-03-02", 10, 1, -2, "AdjustmentID", 4);
    movement(3, "进货", 2024, 2, "2024-02-01", 11, 1, 6, "ReceiptID", 2);
    // Unlike the totals report, this one is given only a filter, and its order does not come from
    // a window.
    inventory::TrptInvHistory rpt(db(), QStringLiteral("(ItemID = 10)"));
    rpt.prepare();
    const auto pages = rpt.pages();
    ASSERT_EQ(pages->pageCount(), 1);
    const report::Page &page = pages->page(0);
    EXPECT_EQ(page.itemNamed(QStringLiteral("lblTitle"))->text, QStringLiteral("历史记录"));
    for (const char *head :
        { "月份", "日期", "商品编号", "名称", "类别", "数量", "单位进价", "仓库门市", "摘要" })
        EXPECT_TRUE(page.hasText(QString::fromUtf8(head))) << head;
    EXPECT_GT(page.size.width(), page.size.height());
    const QStringList texts = page.textList();
    // Movement 2 is in period 3 and movement 1 in period 1, so the count prints above the receipt.
    EXPECT_LT(texts.indexOf(QStringLiteral("盘点2")), texts.indexOf(QStringLiteral("进货1")));
    // Movement 3 is of item 11, which the filter leaves out.
    EXPECT_EQ(texts.indexOf(QStringLiteral("进货3")), -1);
    EXPECT_TRUE(page.hasText(QStringLiteral("3/2024")));
}

} // namespace

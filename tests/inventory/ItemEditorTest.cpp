// The item editor: numbers and keys from ItemCtl, the company's default accounts, the checks in
// order, the account rows' refusals, a counter that cannot be had, and closing untouched.
#include "InventoryFixture.h"
#include "core/ModuleContext.h"
#include "core/WindowCommands.h"
#include "inventory/InventoryModule.h"
#include "inventory/ItemForm.h"
#include "inventory/ItemRecord.h"
#include "inventory/ItemsForm.h"
#include "ledger/AccountWindows.h"
#include "ledger/GLAccountsForm.h"
#include "store/Table.h"
#include "support/MessageScript.h"
#include "ui/AccountEntryRow.h"
#include "ui/DbEdit.h"
#include "ui/Errors.h"
#include "ui/FormRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <sqlite3.h>

#include <map>

namespace {

using inventorytest::InventoryFixture;

// Drives the item editor against a test database, through its buttons, keystrokes, handlers and
// save method, and calls the record check on its own as well. SetUp puts three accounts in the
// chart, and the tests use their ids 1, 2 and 3 as the sales, cost and stock accounts. Tests for
// new items let the editor take its number and key first, then change fields or boxes and save. A
// refusal shows up as ui::UserError when SaveRecord is called directly, and as false when the OK
// handler runs inside ui::guarded.
class ItemEditorTest : public InventoryFixture
{
protected:
    void SetUp() override
    {
        InventoryFixture::SetUp();
        // Only the first pair spells out its type; the braced ones after it take the same type
        // from it.
        for (auto [id, number] : { std::pair { 1, "4101" }, { 2, "5401" }, { 3, "1243" } })
            addRow("GLAccnt",
                { { "GLAccountID", id }, { "GLAccount", number }, { "AccountName", number },
                    { "AccountType", 1 } });
    }
    // NewRecord fills in the number, the key and the default accounts, so rows these depend on,
    // such as Company, must be added before this call. The caller ends the editor, either by
    // saving or by discarding the changes and deleting it.
    inventory::TfrmItem *newItem()
    {
        auto *editor = new inventory::TfrmItem(db());
        editor->NewRecord();
        return editor;
    }
    // Writes to the record's field directly, with no keystrokes in a box, so it cannot stand in
    // for tests about typed text.
    void set(inventory::TfrmItem *editor, const char *field, const QVariant &value)
    {
        editor->tblItem->fieldByName(QLatin1String(field))->setValue(value);
    }
};

TEST_F(ItemEditorTest, ANewItemTakesItsNumbersAndTheCompanysDefaultAccounts)
{
    addRow("Company",
        { { "DfltSalesGLAccountID", 1 }, { "DfltCOGSGLAccountID", QVariant() },
            { "DfltInventoryGLAccountID", 3 } });
    auto *editor = newItem();
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("新商品"));
    // 1001 and 10000 are what an empty ItemCtl yields.
    EXPECT_EQ(editor->tblItem->fieldByName("ItemNo")->asString(), QStringLiteral("1001"));
    EXPECT_EQ(editor->tblItem->fieldByName("ItemID")->asInteger(), 10000);
    EXPECT_EQ(editor->tblItem->fieldByName("SalesGLAccountID")->asInteger(), 1);
    // The company has no default cost account, and that must stay null: 0 would count as a key and
    // be looked up in the chart.
    EXPECT_TRUE(editor->tblItem->fieldByName("COGSGLAccountID")->isNull());
    EXPECT_EQ(editor->tblItem->fieldByName("InventoryGLAccountID")->asInteger(), 3);
    EXPECT_EQ(editor->rowSalesGLAccount->edit()->text(), QStringLiteral("4101"));
    set(editor, "ItemDescription", "螺丝");
    // The title follows the description while the item is still unsaved.
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("螺丝"));
    set(editor, "COGSGLAccountID", 2);
    // Account 2 had to be filled in first, because the default stock account 3 without a cost
    // account is refused.
    EXPECT_TRUE(ui::guarded([&] { editor->btnOKClick(); }));
    EXPECT_EQ(
        scalar("SELECT ItemNo FROM Item WHERE ItemID = 10000").toString(), QStringLiteral("1001"));
    EXPECT_EQ(scalar("SELECT Suspended FROM Item").toInt(), 0);
    settle();
}

// The item list hands the editor it opens the context the list was made in, and the editor's
// account buttons open the chart through it: its rights check is asked, and the chart it makes
// keeps the same context.
TEST_F(ItemEditorTest, TheAccountButtonsOpenTheChartThroughTheContextOfTheList)
{
    QStringList asked;
    // The rights check reads this by reference, so one context can refuse the first click and
    // allow the second.
    bool allowed = false;
    core::ModuleContext context([this] { return db(); },
        [&](const QString &right, const QString &description) {
            asked << right + QLatin1Char(' ') + description;
            return allowed;
        });
    // Both registrations must come before the list is asked for, since findOrCreateWindow knows it
    // only by its name.
    ledger::registerAccountWindows(context);
    inventory::registerModule(context);
    auto *list = dynamic_cast<inventory::TfrmItems *>(core::findOrCreateWindow(u"frmItems"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->context(), &context);
    // The list creates the editor here, not newItem, so that the context has to travel from list
    // to editor; the test then finds the form in the registry.
    list->mnuNewClick();
    auto *editor = ui::formRegistry().find<inventory::TfrmItem>(u"frmItem");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->context(), &context);
    set(editor, "COGSGLAccountID", 2);

    testsupport::MessageScript script;
    editor->rowCOGSGLAccount->button()->click();
    // The check gets the right's name and its description, joined here by a space. A refusal
    // leaves no chart in the registry.
    EXPECT_EQ(asked, QStringList { QStringLiteral("GLAccounts 科目") });
    EXPECT_EQ(ui::formRegistry().find(u"frmGLAccounts"), nullptr);

    allowed = true;
    editor->rowCOGSGLAccount->button()->click();
    auto *chart = ui::formRegistry().find<ledger::TfrmGLAccounts>(u"frmGLAccounts");
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(chart->isVisible());
    // The chart opens on the account the row holds, which is the 2 set above.
    EXPECT_EQ(chart->currentAccountId(), std::optional<qint64>(2));
    EXPECT_EQ(chart->context(), &context);
    EXPECT_TRUE(script.messages().empty());
    editor->discardChanges();
}

// One departure from an otherwise valid item, with the refusal it must cause.
struct CheckCase
{
    const char *name;
    // Laid over the valid values by field name; a null value empties the field.
    std::map<QString, QVariant> changes;
    const char *message;
    // Object name of the box the refusal must point to.
    const char *focus;
    // Tab that must be in front afterwards: 0 holds the number and name boxes, 1 the account
    // boxes.
    int page;
};

class ItemCheckTest : public ItemEditorTest, public ::testing::WithParamInterface<CheckCase>
{
};

// Starts from values that would pass, applies the case's changes and saves. For NoNumber the
// defaults have no ItemNo entry, so the change adds one, and it wipes the number NewRecord had
// taken.
TEST_P(ItemCheckTest, TheFirstFailingCheckRefusesWithItsMessageAndFocus)
{
    const CheckCase &c = GetParam();
    auto *editor = newItem();
    std::map<QString, QVariant> values = { { "ItemDescription", "螺丝" }, { "SalesGLAccountID", 1 },
        { "COGSGLAccountID", 2 }, { "InventoryGLAccountID", 3 } };
    for (const auto &[field, value] : c.changes)
        values[field] = value;
    for (const auto &[field, value] : values)
        set(editor, field.toLatin1().constData(), value);
    try {
        // Called without ui::guarded so that the exception itself reaches the test and its text
        // and focus widget can be read.
        editor->SaveRecord();
        ADD_FAILURE() << "stored";
    } catch (const ui::UserError &e) {
        EXPECT_EQ(e.text(), QString::fromUtf8(c.message));
        ASSERT_TRUE(e.focusWidget());
        EXPECT_EQ(e.focusWidget()->objectName(), QLatin1String(c.focus));
        EXPECT_EQ(editor->PageControl1->currentIndex(), c.page);
    }
    EXPECT_EQ(rowCount("Item"), 0);
    editor->discardChanges();
    delete editor;
}

// Cost and stock accounts are required only as a pair: either one alone is refused, while an item
// with neither can be stored. The sales account is required even when both others are present.
INSTANTIATE_TEST_SUITE_P(Checks, ItemCheckTest,
    ::testing::Values(CheckCase { "NoNumber", { { "ItemNo", QVariant() } },
                          "字段 '商品编号' 必须输入数值！", "editItemNo", 0 },
        CheckCase { "NoName", { { "ItemDescription", QVariant() } },
            "字段 '商品名称' 必须输入数值！", "editItemDescription", 0 },
        CheckCase { "NoSalesAccountEvenWithTheOthers", { { "SalesGLAccountID", QVariant() } },
            "字段 '销售额科目' 必须输入数值！", "editSalesGLAccount", 1 },
        CheckCase { "StockWithoutCost", { { "COGSGLAccountID", QVariant() } },
            "字段 '销货成本科目' 必须输入数值如果'库存科目' 已输入", "editCOGSGLAccount", 1 },
        CheckCase { "CostWithoutStock", { { "InventoryGLAccountID", QVariant() } },
            "字段 '存货科目' 必须输入数值如果'售出商品成本科目' 已输入", "editInventoryGLAccount",
            1 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ItemEditorTest, AMissingSalesAccountAndAccountsThatAreGoneAreRefused)
{
    store::Table item(db(), "Item");
    item.open();
    // Each call appends a valid record, overwrites one field, runs the check and cancels. Nothing
    // is stored, so the calls cannot influence one another.
    const auto check = [&](const char *field, const QVariant &value) {
        item.append();
        for (const auto &[f, v] : std::map<QString, QVariant> { { "ItemNo", "1" },
                 { "ItemDescription", "螺丝" }, { "SalesGLAccountID", 1 }, { "COGSGLAccountID", 2 },
                 { "InventoryGLAccountID", 3 } })
            item.fieldByName(f)->setValue(v);
        item.fieldByName(QLatin1String(field))->setValue(value);
        // Must run before the cancel, while the appended record is still the current one.
        const auto failure = inventory::checkItem(*db(), item);
        item.cancel();
        return failure ? failure->message : QString();
    };
    EXPECT_EQ(
        check("SalesGLAccountID", QVariant()), QStringLiteral("字段 '销售额科目' 必须输入数值！"));
    // The passing case: it shows that the other values are acceptable, so the refusals below come
    // from the changed account alone.
    EXPECT_EQ(check("ItemNo", "2"), QString());
    // 0 is a key: it is looked up like any other, and this chart has no account 0.
    for (const char *field : { "SalesGLAccountID", "COGSGLAccountID", "InventoryGLAccountID" }) {
        EXPECT_EQ(check(field, 77), QStringLiteral("科目不存在!")) << field;
        EXPECT_EQ(check(field, 0), QStringLiteral("科目不存在!")) << field;
    }
}

// Text in a number box is refused under the caption the user reads beside the box.
TEST_F(ItemEditorTest, TextInANumberBoxIsRefusedUnderTheBoxsCaption)
{
    auto *editor = newItem();
    // The boxes need a visible form to take the focus and the keystrokes.
    editor->show();
    set(editor, "ItemDescription", "螺丝");
    for (const auto &[box, caption] : { std::pair { editor->editUnitPrice, "单位售价" },
             std::pair { editor->editStandardCost, "标准成本" } }) {
        box->setFocus();
        // Typing then replaces whatever the box shows, so the message quotes exactly 'abc'.
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("abc"));
        try {
            editor->SaveRecord();
            ADD_FAILURE() << "stored";
        } catch (const ui::UserError &e) {
            EXPECT_EQ(e.text(), QStringLiteral("'abc' 不是字段 '%1' 的有效值").arg(caption));
            EXPECT_EQ(e.focusWidget(), box);
        }
        // Takes the bad text back; otherwise the first box would still be refused when the second
        // one's turn comes.
        QTest::keyClick(box, Qt::Key_Escape);
    }
    editor->discardChanges();
    delete editor;
}

TEST_F(ItemEditorTest, AnUnknownTypedNumberIsRefusedWithTheRowsOwnEnding)
{
    auto *editor = newItem();
    // The sales row's message ends without an exclamation mark, the other two end with one.
    const std::pair<ui::AccountEntryRow *, const char *> rows[] = {
        { editor->rowSalesGLAccount, "科目 '9999' 未找到" },
        { editor->rowCOGSGLAccount, "科目 '9999' 未找到!" },
        { editor->rowInventoryGLAccount, "科目 '9999' 未找到!" },
    };
    for (const auto &[row, message] : rows) {
        row->edit()->setText(QStringLiteral("9999"));
        try {
            // setText only fills the box; this call looks the number up.
            row->numberEntered();
            ADD_FAILURE() << "accepted";
        } catch (const ui::UserError &e) {
            EXPECT_EQ(e.text(), QString::fromUtf8(message));
        }
        // A refusal must leave the row usable: 5401 then resolves to account id 2.
        row->edit()->setText(QStringLiteral("5401"));
        row->numberEntered();
        EXPECT_EQ(row->key(), 2);
    }
    editor->discardChanges();
    delete editor;
}

TEST_F(ItemEditorTest, ANumberOfAnotherItemIsAcceptedAndTheModelTakesEightBytes)
{
    // Already holds 1001, the number the new item is about to get. Only the key has to be unique,
    // so both rows end up stored.
    addItem(5, "1001", "旧商品");
    auto *editor = newItem();
    // The limit counts bytes, not characters, so a Chinese character uses up more than one of the
    // eight.
    EXPECT_EQ(editor->editXingHao->maxBytes(), 8);
    set(editor, "ItemDescription", "螺丝");
    set(editor, "SalesGLAccountID", 1);
    EXPECT_TRUE(ui::guarded([&] { editor->btnOKClick(); }));
    EXPECT_EQ(scalar("SELECT count(*) FROM Item WHERE ItemNo = '1001'").toInt(), 2);
    settle();
}

TEST_F(ItemEditorTest, ClosingAnUntouchedNewItemAsksNothingAndStoresNothing)
{
    // The number and key filled in here do not count as changes by the user, so closing has
    // nothing to ask about.
    auto *editor = newItem();
    testsupport::MessageScript script;
    editor->close();
    settle();
    EXPECT_TRUE(script.asked().empty());
    EXPECT_EQ(rowCount("Item"), 0);
}

TEST_F(ItemEditorTest, TheAverageCostIsLockedUntilUnticked)
{
    auto *editor = newItem();
    EXPECT_TRUE(editor->chkReadOnly->isChecked());
    EXPECT_TRUE(editor->editWgtAvgCost->isReadOnly());
    EXPECT_TRUE(editor->editWgtAvgCost->styleSheet().contains("silver"));
    editor->chkReadOnly->setChecked(false);
    // setChecked does not emit clicked, so the handler is called by hand.
    editor->chkReadOnlyClick();
    EXPECT_FALSE(editor->editWgtAvgCost->isReadOnly());
    EXPECT_TRUE(editor->editWgtAvgCost->styleSheet().isEmpty());
    editor->discardChanges();
    delete editor;
}

TEST_F(ItemEditorTest, AnItemIsNeverStoredWithoutItsKey)
{
    SKIP_ON_SERVER("holds the lock through a SQLite connection of its own");
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(db()->filePath().toUtf8().constData(), &other), SQLITE_OK);
    // Takes SQLite's write lock, so the editor's connection can still read but cannot advance the
    // counter. It must be held before newItem, which makes the first attempt.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // Keeps the wait for the lock short.
    db()->setBusyTimeout(10);
    auto *editor = newItem();
    // The counter could not be had: no number, no key; the user types a number.
    EXPECT_TRUE(editor->tblItem->fieldByName("ItemNo")->isNull());
    EXPECT_TRUE(editor->tblItem->fieldByName("ItemID")->isNull());
    set(editor, "ItemNo", "A-1");
    set(editor, "ItemDescription", "螺丝");
    set(editor, "SalesGLAccountID", 1);
    {
        testsupport::MessageScript script;
        // Saving tries for a key again and fails while the lock is held; a number typed by the
        // user does not replace the key.
        EXPECT_FALSE(ui::guarded([&] { editor->btnOKClick(); }));
        EXPECT_EQ(script.lastMessage().text, inventory::itemKeyUnavailableText());
    }
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(rowCount("Item"), 0);
    // The same editor can save once the lock is gone: it gets key 10000 now and keeps the typed
    // A-1.
    EXPECT_TRUE(ui::guarded([&] { editor->btnOKClick(); }));
    EXPECT_EQ(scalar("SELECT ItemID FROM Item WHERE ItemNo = 'A-1'").toInt(), 10000);
    settle();
}

} // namespace

namespace {

TEST_F(ItemEditorTest, TheTypeBoxShowsAncestorsAndDeleteClearsTheType)
{
    // Type 0 is a real type and the parent of type 1, so the box shows both names joined by a dot.
    addType(0, "配件");
    addType(1, "轮胎", 0);
    addItem(5, "1001", "外胎", 1);
    auto *editor = new inventory::TfrmItem(db());
    ASSERT_TRUE(editor->EditRecord(5));
    EXPECT_EQ(editor->DBLookUpTreeView1->currentText(), QStringLiteral("配件.轮胎"));
    QTest::keyClick(editor->DBLookUpTreeView1, Qt::Key_Delete);
    // Clearing has to write null, because 0 would mean the type added above.
    EXPECT_TRUE(editor->tblItem->fieldByName("ItemTypeID")->isNull());
    EXPECT_EQ(editor->DBLookUpTreeView1->currentIndex(), -1);
    editor->discardChanges();
    delete editor;
}

} // namespace

// The receipt and return editors: numbering and defaults, the checks of a line and of the header
// in their order, Cancel, posted documents, typed items and years.
#include "ReceiptFixture.h"

#include "core/DateText.h"
#include "core/ListWindow.h"
#include "core/ModuleContext.h"
#include "inventory/ItemSearchForm.h"
#include "inventory/ReceiptForm.h"
#include "inventory/StockPosting.h"
#include "store/Table.h"
#include "support/MessageScript.h"
#include "ui/DbDateEdit.h"
#include "ui/DbGrid.h"
#include "ui/DbLookupCombo.h"
#include "ui/Errors.h"
#include "ui/ListForm.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <utility>

namespace {

using inventory::purchaseReceipts;
using inventory::purchaseReturns;
using inventory::ReceiptEditor;
using inventorytest::CompanyPeriods;

// Gives each test an open period, an active vendor V1, a suspended vendor V2, one warehouse, two
// usable items (10 is A, 11 is B) and a suspended item S. The tests mostly drive the editor
// through its datasets and click methods without showing it; those that type with the keyboard
// show the window first.
class ReceiptForm : public inventorytest::ReceiptFixture
{
protected:
    void SetUp() override
    {
        // Today is pinned so that the default receipt date, 15 March 2024, can be compared exactly
        // and falls in the company's default period 3/2024.
        core::setTodayOverride(QDate(2024, 3, 15));
        setPeriods(CompanyPeriods {});
        addVendor(1, "V1");
        addVendor(2, "V2", std::nullopt, true);
        addWarehouse(1, QStringLiteral("主仓库门市"));
        addStockItem(10, "A");
        addStockItem(11, "B");
        // addStockItem() writes Suspended as 0, so the suspended item needs a row of its own.
        addRow("Item",
            { { "ItemID", 12 }, { "ItemNo", "S" }, { "ItemDescription", "暂停" },
                { "SalesGLAccountID", 1 }, { "Suspended", 1 } });
    }

    void TearDown() override
    {
        // The override is not held by the fixture object, so without this it would carry over into
        // later tests.
        core::setTodayOverride({});
        ReceiptFixture::TearDown();
    }

    static void setVendor(ReceiptEditor &form, qint64 vendor)
    {
        // setText() does not emit editingFinished, so the signal is sent by hand to make the
        // editor look the number up. The number is built from the id, which works because SetUp()
        // names vendor 1 V1.
        form.editVendorNo->setText(QStringLiteral("V%1").arg(vendor));
        emit form.editVendorNo->editingFinished();
    }

    // Posting runs the line checks, so a refused value throws out of this helper. The cost is in
    // ten-thousandths: 45000 is 4.5.
    static void addLine(ReceiptEditor &form, qint64 item, double quantity, qint64 costRaw)
    {
        form.lines()->append();
        form.lines()->fieldByName("ItemID")->setAsInteger(item);
        form.lines()->fieldByName("QtyReceived")->setAsFloat(quantity);
        form.lines()->fieldByName("UnitCost")->setAsMoney(Money::fromRaw(costRaw));
        form.lines()->post();
    }

    // A stored, unposted receipt with two lines, opened in a new editor.
    QPointer<inventory::TfrmInvReceipt> storedReceipt()
    {
        // The editor is created on the heap and handed out in a QPointer, which turns null if
        // closing the editor deletes it.
        addDocument(purchaseReceipts(), 5, "1001", 1, 1, { { 10, 2, 10000 }, { 11, 3, 20000 } });
        auto *form = new inventory::TfrmInvReceipt(db());
        EXPECT_TRUE(form->openReceipt(5));
        return form;
    }

    // Reads the lines from the database, not from the editor's dataset, so a test sees what has
    // really been stored.
    QVariantList linesOf(const QString &table, qint64 id)
    {
        QVariantList rows;
        // A table name other than IRecDet is taken for the return lines, whose key is UnReceiptID.
        store::Statement st = db()->prepare(
            QStringLiteral("SELECT Seq, ItemID, QtyReceived, UnitCost FROM %1 WHERE %2 = ?"
                           " ORDER BY Seq")
                .arg(table, table == "IRecDet" ? "ReceiptID" : "UnReceiptID"));
        st.bind(1, id);
        while (st.step()) {
            // The row is wrapped in a QVariant because appending a plain QVariantList would join
            // its four values to the outer list instead of adding one row.
            rows.append(
                QVariant(QVariantList { st.column(0), st.column(1), st.column(2), st.column(3) }));
        }
        return rows;
    }
};

TEST_F(ReceiptForm, NewReceiptsAndReturnsShareTheCounterAndTakeTheDefaults)
{
    inventory::TfrmInvReceipt receipt(db());
    receipt.newReceipt();
    EXPECT_EQ(receipt.objectName(), "frmInvReceipt");
    EXPECT_EQ(receipt.header()->objectName(), "tblIReceipt");
    // The first key is 0, so 0 is a real document id here and must not be read as "no document".
    EXPECT_EQ(receipt.header()->fieldByName("ReceiptID")->asLargeInt(), 0);
    EXPECT_EQ(receipt.header()->fieldByName("ReceiptNo")->asString(), "1001");
    EXPECT_EQ(receipt.header()->fieldByName("ReceiptDate")->asDate(), QDate(2024, 3, 15));
    EXPECT_EQ(receipt.header()->fieldByName("GLYear")->asInteger(), 2024);
    EXPECT_EQ(receipt.header()->fieldByName("GLPeriod")->asInteger(), 3);
    EXPECT_FALSE(receipt.header()->fieldByName("Posted")->asBool());
    // The title calls the document new until a vendor is set, and only then shows its number.
    EXPECT_EQ(receipt.windowTitle(), "新进货单");
    setVendor(receipt, 1);
    EXPECT_EQ(receipt.windowTitle(), "进货单 1001");

    inventory::TfrmUnInvReceipt ret(db());
    ret.newReceipt();
    EXPECT_EQ(ret.objectName(), "frmUnInvReceipt");
    // The return gets key 1 and number 1002 although the receipt above was never confirmed with
    // OK: both are taken when a document is started, from counters the two families share.
    EXPECT_EQ(ret.header()->fieldByName("UnReceiptID")->asLargeInt(), 1);
    EXPECT_EQ(ret.header()->fieldByName("ReceiptNo")->asString(), "1002");
    EXPECT_EQ(ret.windowTitle(), "新进货退货单");
    EXPECT_NE(ret.findChild<QLineEdit *>("editiReceiptNo"), nullptr);
}

// After a refusal the same line stays open, so each step corrects just one value and the next
// post() stops at the following check: quantity, then item, then unit cost.
TEST_F(ReceiptForm, ALineIsCheckedInOrder)
{
    inventory::TfrmInvReceipt form(db());
    form.newReceipt();
    store::Table *lines = form.lines();
    const QString again = "\r保存变化或者按下 Esc 键取消操作";
    lines->append();
    EXPECT_EQ(refusal([&] { lines->post(); }), "字段 '数量' 必须输入数值..." + again);
    lines->fieldByName("QtyReceived")->setAsFloat(-2);
    EXPECT_EQ(refusal([&] { lines->post(); }), "字段 '数量' 不能小于0..." + again);
    // 0 passes the quantity check: the next check is the item's.
    lines->fieldByName("QtyReceived")->setAsFloat(0);
    EXPECT_EQ(refusal([&] { lines->post(); }), "字段 '商品编号' 必须输入数值..." + again);
    lines->fieldByName("QtyReceived")->setAsFloat(2);
    EXPECT_EQ(refusal([&] { lines->post(); }), "字段 '商品编号' 必须输入数值..." + again);
    // An unknown or suspended item is refused when it is assigned, before post(), and with a
    // different text from the one post() gives.
    EXPECT_EQ(refusal([&] { lines->fieldByName("ItemID")->setAsInteger(99); }),
        "商品未找到...\r请按 Esc 键取消或者输入一个不同的商品编号");
    EXPECT_EQ(refusal([&] { lines->fieldByName("ItemID")->setAsInteger(12); }), "商品已经暂停");
    lines->fieldByName("ItemID")->setAsInteger(11);
    // The item is deleted after its assignment was accepted, so only the check in post() can
    // notice that it is gone.
    db()->exec("DELETE FROM Item WHERE ItemID = 11");
    EXPECT_EQ(refusal([&] { lines->post(); }), "商品未找到..." + again);
    lines->fieldByName("ItemID")->setAsInteger(10);
    EXPECT_EQ(refusal([&] { lines->post(); }), "字段 '单价' 必须输入数值..." + again);
    // One ten-thousandth below zero is the smallest negative cost; zero itself is accepted two
    // steps later.
    lines->fieldByName("UnitCost")->setAsMoney(Money::fromRaw(-1));
    EXPECT_EQ(refusal([&] { lines->post(); }), "字段 '单价' 不能小于0..." + again);
    lines->fieldByName("UnitCost")->setAsMoney(Money());
    EXPECT_EQ(refusal([&] { lines->post(); }), "");
    // The line is in the table under key 0 as soon as it is posted, before the receipt itself is
    // saved.
    EXPECT_EQ(linesOf("IRecDet", 0).size(), 1);
}

// Each step removes the cause of the previous refusal, so the next message shows which check
// follows. Reordering the checks in the editor breaks this sequence.
TEST_F(ReceiptForm, TheHeaderIsCheckedInOrder)
{
    testsupport::MessageScript script;
    setPeriods(CompanyPeriods { .fiscalYear = 0 });
    QPointer<inventory::TfrmInvReceipt> form = new inventory::TfrmInvReceipt(db());
    form->newReceipt();
    const auto save = [&] { return refusal([&] { form->btnOKClick(); }); };

    EXPECT_EQ(save(), "字段 '供应商' 必须输入数值");
    setVendor(*form, 1);
    EXPECT_EQ(save(), "当前会计年度未定义...\r请查看 \"你的公司\"");
    // The receipt keeps period 3/2024 from newReceipt(), which now lies before fiscal year 2025.
    setPeriods(CompanyPeriods { .fiscalYear = 2025 });
    EXPECT_EQ(save(), "月份超前于当前会计年度 \r定义于 \"你的公司\"");
    setPeriods(CompanyPeriods { .allowedFromPeriod = 4 });
    EXPECT_EQ(save(), "月份不在允许范围 \r定义于 \"你的公司\"");
    setPeriods(CompanyPeriods { .expectedFromYear = 2024, .expectedFromPeriod = 4 });
    // Leaving the expected range only asks a question, whose answer has to be queued before the
    // click. Cancel ends in ui::Abort rather than a UserError, so save() cannot be used here.
    script.answer(ui::Button::Cancel);
    EXPECT_THROW(form->btnOKClick(), ui::Abort);
    EXPECT_EQ(script.lastMessage().text, "月份不在期望的范围 \r定义于 \"你的公司\".");
    EXPECT_EQ(script.lastMessage().caption, "警告");
    // The default periods come back first, or the warning would be asked again before the vendor
    // check.
    setPeriods(CompanyPeriods {});
    // The header still holds vendor 1, so the refusal shows that saving looks the vendor up again
    // and does not rely on the earlier entry.
    db()->exec("DELETE FROM Vendor WHERE VendorID = 1");
    EXPECT_EQ(save(), "供应商编号不存在");
    addVendor(1, "V1");
    EXPECT_EQ(save(), "仓库门市不存在");
    form->cboWarehouse->field()->setAsInteger(1);
    EXPECT_EQ(save(), "未输入商品记录！");
    addLine(*form, 10, 5, 45000);
    EXPECT_EQ(save(), "");
    // A successful save closes the editor; whether it has been deleted by now or only hidden, both
    // count as closed.
    EXPECT_TRUE(form.isNull() || !form->isVisible());
    EXPECT_EQ(scalar("SELECT ReceiptNo FROM IReceipt WHERE ReceiptID = 0").toString(), "1001");
}

TEST_F(ReceiptForm, TheReturnEditorSpeaksOfItsAccountingPeriod)
{
    // The allowed range starts in April while the new return takes March. The return names the
    // period 会计期间 where the receipt says 月份, for the range check and for the typed year alike.
    setPeriods(CompanyPeriods { .allowedFromPeriod = 4 });
    inventory::TfrmUnInvReceipt form(db());
    form.newReceipt();
    setVendor(form, 1);
    EXPECT_EQ(refusal([&] { form.btnOKClick(); }), "会计期间不在允许范围 \r定义于 \"你的公司\"");
    EXPECT_EQ(refusal([&] { form.header()->fieldByName("GLYear")->setEditText("123"); }),
        "会计期间不合法...\r输入年份必须是2位数");
}

TEST_F(ReceiptForm, ASuspendedVendorIsRefusedByNumber)
{
    testsupport::MessageScript script;
    inventory::TfrmInvReceipt form(db());
    form.newReceipt();
    form.editVendorNo->setText("V2");
    emit form.editVendorNo->editingFinished();
    // A refusal raised by leaving the number box is shown as a message, so it is read from the
    // script. The drop-down's assignment further down throws instead and is read with refusal().
    EXPECT_EQ(script.lastMessage().text, "供应商编号 'V2' 已经暂停");
    form.editVendorNo->setText("V9");
    emit form.editVendorNo->editingFinished();
    EXPECT_EQ(script.lastMessage().text, "供应商编号 'V9' 未找到");
    EXPECT_TRUE(form.header()->fieldByName("VendorID")->isNull());
    // Chosen in the drop-down.
    EXPECT_EQ(refusal([&] { form.cboVendor->field()->setAsInteger(2); }),
        "供应商 'V2: 供应商V2' 已经被暂停");
}

TEST_F(ReceiptForm, CancelPutsBackTheLinesAsTheyWere)
{
    QPointer<inventory::TfrmInvReceipt> form = storedReceipt();
    const QVariantList before = linesOf("IRecDet", 5);
    // One line is deleted, one added and one changed, so Cancel has to undo each kind of edit.
    form->lines()->first();
    form->lines()->deleteRecord();
    addLine(*form, 10, 7, 70000);
    form->lines()->first();
    form->lines()->edit();
    form->lines()->fieldByName("QtyReceived")->setAsFloat(9);
    form->lines()->post();
    // The edits have already reached the table by now, so Cancel must restore the old rows;
    // dropping unsaved changes in memory would not be enough.
    EXPECT_NE(linesOf("IRecDet", 5), before);
    form->btnCancelClick();
    EXPECT_EQ(linesOf("IRecDet", 5), before);
}

TEST_F(ReceiptForm, APostedReceiptCannotChangeAndSaysNothing)
{
    testsupport::MessageScript script;
    addDocument(purchaseReceipts(), 5, "1001", 1, 1, { { 10, 2, 10000 } });
    inventory::postDocument(*db(), purchaseReceipts(), 5);
    inventory::TfrmInvReceipt form(db());
    ASSERT_TRUE(form.openReceipt(5));
    // The form is never shown, so isVisible() would be false in any case; isVisibleTo() tells
    // whether the label would appear with its form.
    EXPECT_TRUE(form.lblPosted->isVisibleTo(&form));
    EXPECT_TRUE(form.DBGrid1->isReadOnly());
    // ui::Abort stops the change without a text, which is why the script must have received no
    // message.
    EXPECT_THROW(form.header()->edit(), ui::Abort);
    EXPECT_THROW(form.lines()->append(), ui::Abort);
    EXPECT_TRUE(script.messages().empty());
    EXPECT_FALSE(form.hasPendingChanges());
}

TEST_F(ReceiptForm, AnItemIsTypedByNumberOrPicked)
{
    inventory::TfrmInvReceipt form(db());
    form.newReceipt();
    form.lines()->append();
    // Edit text is the item's number, while the field stores its id: typing B stores 11, and
    // displayText() turns 11 back into B.
    form.lines()->fieldByName("ItemID")->setEditText("B");
    EXPECT_EQ(form.lines()->fieldByName("ItemID")->asLargeInt(), 11);
    EXPECT_EQ(form.lines()->fieldByName("ItemID")->displayText(), "B");
    EXPECT_EQ(form.lines()->fieldByName("ItemDescription")->asString(), "商品B");
    EXPECT_EQ(refusal([&] { form.lines()->fieldByName("ItemID")->setEditText("ZZ"); }),
        "商品未找到...\r请按 Esc 键取消或者输入一个不同的商品编号");
    // The item column asks the "item" picker of the editor's context.
    core::ModuleContext context([this] { return db(); });
    // Starts at a value that is no item's id, so the comparison with 11 fails if the picker is
    // never called or is given no current item.
    std::optional<qint64> offered = -1;
    context.setPicker(inventory::itemPickerKind(),
        [&](std::optional<qint64> current, QWidget *) -> std::optional<qint64> {
            offered = current;
            return 10;
        });
    form.setContext(&context);
    form.pickLineItem();
    EXPECT_EQ(offered, 11);
    EXPECT_EQ(form.lines()->fieldByName("ItemID")->asLargeInt(), 10);
}

// The vendor button opens the vendor list of payables (a stand-in here, found through the
// registry) unfiltered and put on the receipt's vendor.
TEST_F(ReceiptForm, TheVendorButtonOpensTheVendorListOnTheVendor)
{
    // Records the calls it receives as text, in order, so the test can compare the sequence and
    // the arguments together.
    struct VendorList : ui::ListForm, core::ListWindow
    {
        VendorList()
            : ui::ListForm(QStringLiteral("frmVendors"))
        { }
        void FormShow() override { }
        void setDatasetFiltered(const QString &name, bool filtered) override
        {
            calls << QStringLiteral("filtered %1 %2").arg(name).arg(filtered);
        }
        bool locateRecord(
            const QString &name, const QString &keyField, std::optional<qint64> key) override
        {
            // A missing key is written as -1, which keeps it apart from a real vendor id.
            calls << QStringLiteral("locate %1 %2 %3").arg(name, keyField).arg(key.value_or(-1));
            return true;
        }
        QStringList calls;
    };
    core::ModuleContext context([this] { return db(); });
    QStringList rights;
    // Grants the right but notes its name, to show that the button asks for it once before opening
    // the list.
    context.setCheckSecurity([&](const QString &right, const QString &) {
        rights << right;
        return true;
    });
    QPointer<VendorList> vendors;
    context.registerWindow(QStringLiteral("frmVendors"), [&] {
        vendors = new VendorList;
        return vendors.data();
    });
    inventory::TfrmInvReceipt form(db());
    form.setContext(&context);
    form.newReceipt();
    setVendor(form, 1);
    form.btnVendorClick();
    ASSERT_FALSE(vendors.isNull());
    EXPECT_EQ(rights, QStringList { "Vendors" });
    // The filter is lifted before the vendor is located, since a filtered list could hide the
    // record being looked for. The 0 is the false passed as `filtered`.
    EXPECT_EQ(
        vendors->calls, (QStringList { "filtered tblVendor 0", "locate tblVendor VendorID 1" }));
    delete vendors.data();
}

// Enter goes along the line's editable columns and on to a new line, whose item column opens
// the item search.
TEST_F(ReceiptForm, LinesAreEnteredFromTheKeyboard)
{
    testsupport::MessageScript script;
    int searches = 0;
    core::ModuleContext context([this] { return db(); });
    context.setPicker(inventory::itemPickerKind(),
        [&](std::optional<qint64>, QWidget *) -> std::optional<qint64> {
            // The search is counted and then left without a choice.
            ++searches;
            return std::nullopt;
        });
    QPointer<inventory::TfrmInvReceipt> form = new inventory::TfrmInvReceipt(db());
    form->setContext(&context);
    form->newReceipt();
    form->show();
    // Key presses go to the focused widget, and focus needs an active window, so the form is shown
    // and activated before a box takes the focus.
    QApplication::setActiveWindow(form);
    form->cboSalesman->setFocus();
    QTest::keyClick(form->cboSalesman, Qt::Key_PageDown);
    ASSERT_TRUE(form->DBGrid1->hasFocus());
    ASSERT_EQ(form->lines()->state(), store::DatasetState::Insert);
    // The keys go to whatever has the focus at that moment, looked up again for each one, because
    // typing in a cell can move the focus from the grid to the cell's own editor.
    const auto typeInCell = [&](const char *text) {
        for (const char *c = text; *c; ++c)
            QTest::keyClick(QApplication::focusWidget(), *c);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    };
    typeInCell("B");
    EXPECT_EQ(form->DBGrid1->currentIndex().column(), ReceiptEditor::colUnitCost);
    typeInCell("2.5");
    EXPECT_EQ(form->DBGrid1->currentIndex().column(), ReceiptEditor::colQuantity);
    typeInCell("4");
    // Lets queued events run before the stored line and the newly started one are examined.
    QCoreApplication::processEvents();
    const QVariantList stored = linesOf("IRecDet", 0);
    ASSERT_EQ(stored.size(), 1);
    // The cost typed as 2.5 is stored in ten-thousandths, 25000, and the item typed as B as its id
    // 11.
    EXPECT_EQ(stored[0].toList(), (QVariantList { 1, 11, 4.0, 25000 }));
    EXPECT_EQ(form->lines()->state(), store::DatasetState::Insert) << "the next line is started";
    EXPECT_EQ(form->DBGrid1->currentIndex().column(), ReceiptEditor::colItemNo);
    EXPECT_EQ(searches, 1) << "its item column opened the search";
    delete form;
}

// Text in a number box or a number cell is refused under the caption the user reads: the box's
// label, the column's title.
TEST_F(ReceiptForm, TextInANumberBoxOrCellIsRefusedUnderItsCaption)
{
    QPointer<inventory::TfrmInvReceipt> form = new inventory::TfrmInvReceipt(db());
    form->newReceipt();
    form->show();
    setVendor(*form, 1);

    form->lines()->append();
    const QModelIndex cell = form->DBGrid1->model()->index(
        form->DBGrid1->currentIndex().row(), ReceiptEditor::colQuantity);
    {
        testsupport::MessageScript script;
        // The model reports the bad text by returning false and showing a message; nothing is
        // thrown.
        EXPECT_FALSE(form->DBGrid1->model()->setData(cell, QStringLiteral("abc")));
        EXPECT_EQ(script.lastMessage().text, "'abc' 不是字段 '进货数量' 的有效值");
    }
    // The unfinished line is dropped so that the click on OK below meets only the header's bad
    // text.
    form->lines()->cancel();

    form->editGLPeriod->setFocus();
    form->editGLPeriod->selectAll();
    QTest::keyClicks(form->editGLPeriod, QStringLiteral("x"));
    // The box keeps the typed x until OK writes it to the field, and the refusal is thrown at that
    // point.
    EXPECT_EQ(refusal([&] { form->btnOKClick(); }), "'x' 不是字段 '月份' 的有效值");
    // Escape discards the bad text before the form is deleted.
    QTest::keyClick(form->editGLPeriod, Qt::Key_Escape);
    delete form;
}

TEST_F(ReceiptForm, TheYearIsTypedAsTwoDigits)
{
    inventory::TfrmInvReceipt form(db());
    form.newReceipt();
    store::Field *year = form.header()->fieldByName("GLYear");
    // The century follows from the two digits: 07 becomes 2007 but 50 becomes 1950, so the turn
    // lies above 07 and no later than 50.
    year->setEditText("07");
    EXPECT_EQ(year->asInteger(), 2007);
    year->setEditText("50");
    EXPECT_EQ(year->asInteger(), 1950);
    EXPECT_EQ(refusal([&] { year->setEditText("123"); }), "月份不合法...\r输入年份必须是2位数");
}

// The date box's mask holds the separators, so digits alone are a whole date; a date typed with
// separators is read as well.
TEST_F(ReceiptForm, TheDateIsTypedAsDigitsOrWithSeparators)
{
    inventory::TfrmInvReceipt form(db());
    form.newReceipt();
    for (const auto &[typed, date] : { std::pair { "20261215", QDate(2026, 12, 15) },
             std::pair { "2027-1-3", QDate(2027, 1, 3) } }) {
        form.editReceiptDate->setText(QString::fromLatin1(typed));
        // setText() does not emit textEdited, so the signal is sent by hand to make the text count
        // as typed; updateRecord() then moves it into the field.
        emit form.editReceiptDate->textEdited(form.editReceiptDate->text());
        form.editReceiptDate->updateRecord();
        EXPECT_EQ(form.header()->fieldByName("ReceiptDate")->asDate(), date) << typed;
    }
}

TEST_F(ReceiptForm, AKeyTakenMeanwhileGivesTheNumberMessage)
{
    inventory::TfrmInvReceipt form(db());
    form.newReceipt();
    setVendor(form, 1);
    form.cboWarehouse->field()->setAsInteger(1);
    addLine(form, 10, 1, 10000);
    // Another row takes key 0 after newReceipt() has already given it to this editor. The clash is
    // in the key alone, as the numbers X and 1001 differ, yet it is reported as a number that
    // already exists.
    db()->exec("INSERT INTO IReceipt (ReceiptID, ReceiptNo) VALUES (0, 'X')");
    EXPECT_EQ(refusal([&] { form.btnOKClick(); }), "该入库单编号已经存在");
}

} // namespace

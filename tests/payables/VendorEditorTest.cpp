// The vendor editor: numbering of a new vendor, the checks before saving in order with their
// focus, the currency lock, the e-mail cut, the contacts tab and the contact form.
#include "PayablesFixture.h"

#include "core/ModuleContext.h"
#include "core/PartyNumbers.h"
#include "payables/VContactForm.h"
#include "payables/Vendor.h"
#include "payables/VendorForm.h"
#include "store/AutoInc.h"
#include "store/Table.h"
#include "support/MessageScript.h"
#include "ui/DbEdit.h"
#include "ui/DbGrid.h"
#include "ui/DbLookupCombo.h"
#include "ui/Errors.h"
#include "ui/FormRegistry.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

using payablestest::PayablesFixture;
using ui::Button;

// Stands in for a user typing: setText() alone doesn't emit textEdited, so the signal is sent by
// hand, and updateRecord() then writes the text to the field without waiting for the focus to
// leave the box.
void typeInto(ui::DbEdit *edit, const QString &text)
{
    edit->setText(text);
    emit edit->textEdited(text);
    edit->updateRecord();
}

store::Field *field(payables::TfrmVendor *editor, const char *name)
{
    return editor->tblVendor->fieldByName(QLatin1String(name));
}

// Gives the tests a company whose default currency is 2 and makes editors on new or stored
// vendors. Editors still open at the end are left to the fixture's TearDown.
class VendorEditorTest : public PayablesFixture
{
protected:
    void SetUp() override
    {
        db()->exec(
            QStringLiteral("INSERT INTO Company (CompanyNo, DefaultCurrencyID) VALUES (1, 2)"));
        addCurrencies();
        context.setCompanySource([this] { return db(); });
    }

    // The record is only started, not stored, but its number and key are already taken from the
    // counter. EXPECT is used because ASSERT can't stand in a function that returns a value.
    payables::TfrmVendor *newEditor()
    {
        auto *editor = new payables::TfrmVendor(context, db());
        EXPECT_TRUE(editor->NewRecord());
        return editor;
    }
    payables::TfrmVendor *editorOn(qint64 id)
    {
        auto *editor = new payables::TfrmVendor(context, db());
        EXPECT_TRUE(editor->EditRecord(id));
        return editor;
    }
    core::ModuleContext context;
};

TEST_F(VendorEditorTest, ANewVendorIsNumberedWithItsDefaultsAndTheFormAsDesigned)
{
    payables::TfrmVendor *editor = newEditor();
    EXPECT_EQ(field(editor, "VendorNo")->asString(), QStringLiteral("1001"));
    EXPECT_EQ(field(editor, "VendorID")->asLargeInt(), 10000);
    EXPECT_EQ(field(editor, "CurrencyID")->asLargeInt(), 2);
    EXPECT_FALSE(field(editor, "Suspended")->asBool());
    EXPECT_TRUE(field(editor, "DiscPC")->isNull());
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("新供应商"));
    typeInto(editor->editVendorName, QStringLiteral("华"));
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("华"));
    QStringList tabs;
    for (int i = 0; i < editor->PageControl1->count(); ++i)
        tabs << editor->PageControl1->tabText(i);
    EXPECT_EQ(tabs, (QStringList { "地址", "条款", "联系人", "备注" }));
    // isHidden() is used since nothing is visible before show(); it tells a widget hidden on
    // purpose from one whose window isn't shown yet.
    EXPECT_TRUE(editor->grpTerms->isHidden());
    EXPECT_TRUE(editor->btnPhone->isHidden());
    editor->show();
    EXPECT_EQ(editor->PageControl1->currentIndex(), 0);
    EXPECT_EQ(editor->focusWidget(), editor->editVendorNo);

    // Without a company default the currency stays empty and must be chosen.
    db()->exec(QStringLiteral("UPDATE Company SET DefaultCurrencyID = 0"));
    // The first editor is still open and unsaved, so the second window gets the suffix _1 and the
    // next number, 1002: a number is used up when it is given out, not when the vendor is saved.
    payables::TfrmVendor *second = newEditor();
    EXPECT_EQ(second->objectName(), QStringLiteral("frmVendor_1"));
    EXPECT_EQ(field(second, "VendorNo")->asString(), QStringLiteral("1002"));
    EXPECT_TRUE(field(second, "CurrencyID")->isNull());
}

// Checks what is given out and what the counter holds afterwards, which is one more than the value
// given. Numbers run from 1001 to 10000000; a stored number outside that range starts again at
// 1001, so both 7 and 10000001 give 1001. The key has no such floor: 20 is given out as 20, while
// 0 or a missing row gives 10000.
TEST_F(VendorEditorTest, NumbersFromTheCounterInEachState)
{
    const struct
    {
        const char *name;
        QVariant nextNo, nextId; // null row: no counter row at all
        const char *number;
        qint64 id;
        qint64 heldNo, heldId;
    } cases[] = {
        { "Empty", {}, {}, "1001", 10000, 1002, 10001 },
        { "BelowTheFloor", 7, 20, "1001", 20, 1002, 21 },
        { "AtTheCeiling", 10000000, 10000, "10000000", 10000, 10000001, 10001 },
        { "AboveTheCeiling", 10000001, 0, "1001", 10000, 1002, 10001 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        db()->exec(QStringLiteral("DELETE FROM VendCtl"));
        if (c.nextNo.isValid())
            db()->exec(QStringLiteral("INSERT INTO VendCtl (NextVendorNo, NextVendorID) "
                                      "VALUES (?, ?)"),
                { c.nextNo, c.nextId });
        const core::PartyNo got = core::AllocatePartyNo(*db(), payables::vendorFamily());
        EXPECT_EQ(got.number, QString::fromUtf8(c.number));
        EXPECT_EQ(got.id, c.id);
        EXPECT_EQ(
            scalar(QStringLiteral("SELECT NextVendorNo FROM VendCtl")).toLongLong(), c.heldNo);
        EXPECT_EQ(
            scalar(QStringLiteral("SELECT NextVendorID FROM VendCtl")).toLongLong(), c.heldId);
        EXPECT_EQ(rowCount(QStringLiteral("VendCtl")), 1);
    }
}

// One way to spoil a new vendor that could otherwise be saved, with the refusal it must meet: the
// message, the object name of the box that gets the focus and the index of its tab.
struct SaveCase
{
    const char *name;
    std::function<void(payables::TfrmVendor *)> change;
    const char *message;
    const char *focus;
    int page;
};

// GoogleTest finds this by argument lookup, so it has to be in the namespace of SaveCase; without
// it a failing case would be printed as raw bytes.
void PrintTo(const SaveCase &c, std::ostream *os)
{
    *os << c.name;
}

class VendorSaveChecks : public VendorEditorTest, public ::testing::WithParamInterface<SaveCase>
{
};

// The number and the currency come as defaults and the name is typed, so the record is complete
// until the case's change spoils it. A refusal leaves the record in insert state, with the form
// still open for correcting it.
TEST_P(VendorSaveChecks, RefuseInOrderWithTheFocusOnTheField)
{
    const SaveCase &c = GetParam();
    payables::TfrmVendor *editor = newEditor();
    editor->show();
    typeInto(editor->editVendorName, QStringLiteral("华星贸易"));
    c.change(editor);
    testsupport::MessageScript script;
    editor->btnOK->click();
    EXPECT_EQ(script.lastMessage().text, QString::fromUtf8(c.message));
    EXPECT_EQ(editor->focusWidget()->objectName(), QLatin1String(c.focus));
    EXPECT_EQ(editor->PageControl1->currentIndex(), c.page);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->tblVendor->state(), store::DatasetState::Insert);
    // Only the clash's own row is stored.
    EXPECT_EQ(rowCount(QStringLiteral("Vendor")), QByteArray(c.name) == "KeyTakenMeanwhile");
}

// The first two cases carry two faults at once, and the message shows which check comes first: the
// number or the name before the currency. An empty currency and 0 get the same message, while 77,
// a key not in Currency, gets its own. The currency box is on the second tab, so the editor has to
// turn to that page as well.
INSTANTIATE_TEST_SUITE_P(Checks, VendorSaveChecks,
    ::testing::Values(SaveCase { "NoNumberBeforeNoCurrency",
                          [](auto *e) {
                              typeInto(e->editVendorNo, QString());
                              field(e, "CurrencyID")->clear();
                          },
                          "字段 '供应商编号' 必须输入数值", "editVendorNo", 0 },
        SaveCase { "NoNameBeforeMissingCurrency",
            [](auto *e) {
                typeInto(e->editVendorName, QString());
                field(e, "CurrencyID")->setAsInteger(77);
            },
            "字段 '供应商名称' 必须输入数值", "editVendorName", 0 },
        SaveCase { "NoCurrency", [](auto *e) { field(e, "CurrencyID")->clear(); },
            "字段 '货币' 必须输入数值", "cboCurrency", 1 },
        SaveCase { "CurrencyZero", [](auto *e) { field(e, "CurrencyID")->setAsInteger(0); },
            "字段 '货币' 必须输入数值", "cboCurrency", 1 },
        SaveCase { "MissingCurrency", [](auto *e) { field(e, "CurrencyID")->setAsInteger(77); },
            "货币不存在", "cboCurrency", 1 },
        SaveCase { "KeyTakenMeanwhile",
            [](auto *e) {
                // 10000 is the key the open editor was given when its record began; taking it now
                // makes the clash come up at the save.
                e->tblVendor->database()->exec(
                    QStringLiteral("INSERT INTO Vendor (VendorID, VendorNo) VALUES (10000, 'x')"));
            },
            "供应商编号已经存在", "editVendorNo", 0 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(VendorEditorTest, ASavedVendorKeepsItsEntriesWithTheEMailCut)
{
    payables::TfrmVendor *editor = newEditor();
    editor->show();
    typeInto(editor->editVendorName, QStringLiteral("华星"));
    typeInto(editor->editEMail, QString(35, QLatin1Char('a')));
    typeInto(editor->editZipCode, QStringLiteral("ab1"));
    editor->btnOK->click();
    settle();
    EXPECT_EQ(scalar(QStringLiteral("SELECT EMail FROM Vendor WHERE VendorID = 10000")),
        QString(30, QLatin1Char('a')));
    EXPECT_EQ(scalar(QStringLiteral("SELECT ZipCode FROM Vendor WHERE VendorID = 10000")), "AB1");
    EXPECT_EQ(scalar(QStringLiteral("SELECT Suspended FROM Vendor WHERE VendorID = 10000")), 0);
}

// A vendor's currency can't change once an invoice names it, posted or not; cheques alone don't
// lock it. The invoice rows have the key 0, so the lock must go by whether a row exists and not by
// its key.
TEST_F(VendorEditorTest, CurrencyIsLockedByPayableInvoicesOnly)
{
    const struct
    {
        const char *name;
        const char *rows;
        bool locked;
    } cases[] = {
        { "PostedInvoice", "INSERT INTO APInv (APInvoiceID, VendorID, Posted) VALUES (0, 5, 1)",
            true },
        { "UnpostedInvoice", "INSERT INTO APInv (APInvoiceID, VendorID, Posted) VALUES (0, 5, 0)",
            true },
        { "ChequesOnly", "INSERT INTO APCheq (ChequeID, VendorID) VALUES (1, 5)", false },
        { "Nothing", "", false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        db()->exec(QStringLiteral("DELETE FROM APInv"));
        db()->exec(QStringLiteral("DELETE FROM APCheq"));
        db()->exec(QStringLiteral("DELETE FROM Vendor"));
        addVendor(5, QStringLiteral("1001"), QStringLiteral("甲"), 1);
        if (*c.rows)
            db()->exec(QString::fromUtf8(c.rows));
        payables::TfrmVendor *editor = editorOn(5);
        testsupport::MessageScript script;
        ui::guarded([&] {
            editor->tblVendor->edit();
            field(editor, "CurrencyID")->setAsInteger(2);
        });
        if (c.locked) {
            EXPECT_EQ(script.lastMessage().text, "货币不能改变... \r单据已经存在");
            EXPECT_EQ(field(editor, "CurrencyID")->asLargeInt(), 1);
        } else {
            EXPECT_TRUE(script.messages().empty());
            EXPECT_EQ(field(editor, "CurrencyID")->asLargeInt(), 2);
        }
        editor->tblVendor->cancel();
        delete editor;
    }
    // A new vendor is never locked: its key names nothing yet, whatever the rows say.
    db()->exec(QStringLiteral("INSERT INTO APInv (APInvoiceID, VendorID) VALUES (9, 10000)"));
    // This vendor gets key 10000, the one the invoice row above names, so a check by key alone
    // would find a document and lock the currency.
    payables::TfrmVendor *editor = newEditor();
    testsupport::MessageScript script;
    field(editor, "CurrencyID")->setAsInteger(1);
    EXPECT_TRUE(script.messages().empty());
}

// No leaves the vendor unsaved and opens no contact form. Yes saves it first, since a contact row
// carries its vendor's key, and then opens the form for that vendor.
TEST_F(VendorEditorTest, TheContactQuestionSavesTheNewVendorOnlyOnYes)
{
    payables::TfrmVendor *editor = newEditor();
    editor->show();
    typeInto(editor->editVendorName, QStringLiteral("华星"));
    {
        // The answer is queued before the click because the question is asked within it.
        testsupport::MessageScript script;
        script.answer(Button::No);
        editor->btnNew->click();
        ASSERT_EQ(script.messages().size(), 1u);
        EXPECT_EQ(
            script.lastMessage().text, "在输入联系人之前新供应商资料必须先保存...\r现在就保存吗?");
    }
    EXPECT_EQ(rowCount(QStringLiteral("Vendor")), 0);
    EXPECT_FALSE(ui::formRegistry().find<QWidget>(u"frmVContact"));
    {
        testsupport::MessageScript script;
        script.answer(Button::Yes);
        editor->btnNew->click();
    }
    EXPECT_EQ(rowCount(QStringLiteral("Vendor")), 1);
    auto *contact = ui::formRegistry().find<payables::TfrmVContact>(u"frmVContact");
    ASSERT_TRUE(contact);
    EXPECT_EQ(contact->windowTitle(), "新联系人 隶属于 华星");
    EXPECT_EQ(contact->PartyID, 10000);
}

// The same clash as on OK, but with a different message; it comes after the question, so it is the
// last one. The focus goes to the number and no contact form opens.
TEST_F(VendorEditorTest, AKeyClashOnTheContactQuestionHasItsOwnWords)
{
    payables::TfrmVendor *editor = newEditor();
    editor->show();
    typeInto(editor->editVendorName, QStringLiteral("华星"));
    db()->exec(QStringLiteral("INSERT INTO Vendor (VendorID, VendorNo) VALUES (10000, 'x')"));
    testsupport::MessageScript script;
    script.answer(Button::Yes);
    editor->btnNew->click();
    EXPECT_EQ(script.lastMessage().text, "供应商编号已存在");
    EXPECT_EQ(editor->focusWidget(), editor->editVendorNo);
    EXPECT_FALSE(ui::formRegistry().find<QWidget>(u"frmVContact"));
}

// First and last name are joined with one blank, which is left out when either is empty: "Li" and
// "王" give "Li 王", while "Li" alone has no blank at its end. One of the two is enough to save;
// with neither, the form refuses and puts the focus on the first name.
TEST_F(VendorEditorTest, ContactNamesAndTheirRefusal)
{
    addVendor(5, QStringLiteral("1001"), QStringLiteral("甲"));
    const struct
    {
        const char *first, *last, *fullName;
    } cases[] = {
        { "Li", "", "Li" },
        { "", "王", "王" },
        { "Li", "王", "Li 王" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fullName);
        auto *contact = new payables::TfrmVContact(db());
        contact->PartyName = QStringLiteral("甲");
        contact->PartyID = 5;
        contact->NewContact();
        contact->show();
        typeInto(contact->editFirstName, QString::fromUtf8(c.first));
        typeInto(contact->editLastName, QString::fromUtf8(c.last));
        EXPECT_EQ(contact->FullName(), QString::fromUtf8(c.fullName));
        EXPECT_EQ(contact->windowTitle(), QString::fromUtf8(c.fullName) + " 隶属于 甲");
        contact->btnOK->click();
        settle();
    }
    EXPECT_EQ(rowCount(QStringLiteral("VContact")), 3);

    auto *empty = new payables::TfrmVContact(db());
    empty->PartyName = QStringLiteral("甲");
    empty->PartyID = 5;
    empty->NewContact();
    empty->show();
    EXPECT_EQ(empty->windowTitle(), "新联系人 隶属于 甲");
    EXPECT_EQ(empty->mnuWordWrap->text(), "Word Wrap");
    EXPECT_EQ(empty->PageControl1->tabText(0), "概述");
    testsupport::MessageScript script;
    empty->btnOK->click();
    EXPECT_EQ(script.lastMessage().text, "字段 '联系人名称' 必须属于数值");
    EXPECT_EQ(empty->focusWidget(), empty->editFirstName);
    EXPECT_EQ(rowCount(QStringLiteral("VContact")), 3);
}

// Two editors show vendor 5 and one shows vendor 6. Saving a contact of vendor 5 must bring the
// new row into both of the first two and make it current there, while the third stays on its own
// contact 2.
TEST_F(VendorEditorTest, ASavedContactPositionsEveryEditorOfItsVendorOnly)
{
    addVendor(5, QStringLiteral("1001"), QStringLiteral("甲"));
    addVendor(6, QStringLiteral("1002"), QStringLiteral("乙"));
    db()->exec(QStringLiteral("INSERT INTO VContact (VendorID, ContactID, LastName) VALUES "
                              "(5, 1, '张'), (6, 2, '赵')"));
    // The contacts above were inserted with keys of their own, so the counter is set to the
    // highest, 2, to keep the new contact's key from meeting one of them.
    store::setLastAutoInc(*db(), QStringLiteral("VContact"), 2);
    payables::TfrmVendor *first = editorOn(5);
    payables::TfrmVendor *second = editorOn(5);
    payables::TfrmVendor *other = editorOn(6);
    EXPECT_EQ(first->objectName(), "frmVendor");
    EXPECT_EQ(second->objectName(), "frmVendor_1");
    auto *contact = new payables::TfrmVContact(db());
    contact->PartyName = QStringLiteral("甲");
    contact->PartyID = 5;
    contact->NewContact();
    contact->show();
    typeInto(contact->editLastName, QStringLiteral("阿"));
    contact->btnOK->click();
    const qint64 added
        = scalar(QStringLiteral("SELECT ContactID FROM VContact WHERE LastName = '阿'"))
              .toLongLong();
    // No settle() comes before this: the editors have to be up to date when the click returns.
    for (payables::TfrmVendor *editor : { first, second }) {
        EXPECT_EQ(editor->tblVContact->recordCount(), 2);
        EXPECT_EQ(
            editor->tblVContact->fieldByName(QStringLiteral("ContactID"))->asLargeInt(), added);
    }
    EXPECT_EQ(other->tblVContact->recordCount(), 1);
    EXPECT_EQ(other->tblVContact->fieldByName(QStringLiteral("ContactID"))->asLargeInt(), 2);
}

// The two answers are used in order, one for each click: Cancel keeps the contact and Ok deletes
// it. The question names the contact by first and last name.
TEST_F(VendorEditorTest, DeletingAContactAsksWithItsName)
{
    addVendor(5, QStringLiteral("1001"), QStringLiteral("甲"));
    db()->exec(QStringLiteral("INSERT INTO VContact (VendorID, ContactID, FirstName, LastName) "
                              "VALUES (5, 1, 'Li', '张')"));
    payables::TfrmVendor *editor = editorOn(5);
    testsupport::MessageScript script;
    script.answer(Button::Cancel);
    script.answer(Button::Ok);
    editor->btnDelete->click();
    EXPECT_EQ(rowCount(QStringLiteral("VContact")), 1);
    editor->btnDelete->click();
    EXPECT_EQ(script.lastMessage().text, "删除 'Li 张'?");
    EXPECT_EQ(rowCount(QStringLiteral("VContact")), 0);
}

} // namespace

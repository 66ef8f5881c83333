// The buyer editor: the customer editor on the buyer tables, its own counter, the checks in the
// buyer's words, the currency lock over the retail documents, the type on the address tab, the
// salesmen read with their tab and the contacts of its copies.
#include "RetailFixture.h"

#include "core/ModuleContext.h"
#include "retail/BContactForm.h"
#include "retail/BuyerEditor.h"
#include "store/AutoInc.h"
#include "store/Table.h"
#include "support/MessageScript.h"
#include "ui/DbEdit.h"
#include "ui/DbGrid.h"
#include "ui/Errors.h"
#include "ui/FormRegistry.h"

#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// QLineEdit::setText does not emit textEdited, so the signal is raised by hand to make the edit
// look typed in. updateRecord then hands the text to the field without waiting for the focus to
// leave.
void typeIntoBuyer(ui::DbEdit *edit, const QString &text)
{
    edit->setText(text);
    emit edit->textEdited(text);
    edit->updateRecord();
}

// The editor's members keep the customer names, so the buyer's fields are reached through
// tblCustomer although that table's object name is tblBuyer.
store::Field *buyerField(retail::TfrmBuyer *editor, const char *name)
{
    return editor->tblCustomer->fieldByName(QLatin1String(name));
}

class BuyerEditorTest : public retailtest::RetailFixture
{
protected:
    // Types 0 and 3 are the two entries the type box is expected to list. The company source is a
    // callback, so the context asks for the database when it needs it and not here.
    void SetUp() override
    {
        addMasters();
        addBuyerType(0, QStringLiteral("散客"));
        addBuyerType(3, QStringLiteral("会员"));
        context.setCompanySource([this] { return db(); });
    }

    // Opens an editor on a fresh record, which already takes a number and a key from the buyer
    // counter. EXPECT is used because a gtest ASSERT cannot stand in a function that returns a
    // value.
    retail::TfrmBuyer *newEditor()
    {
        auto *editor = new retail::TfrmBuyer(context, db());
        EXPECT_TRUE(editor->NewRecord());
        return editor;
    }
    // Loads an existing buyer. The table is not in edit state afterwards, so a test that writes a
    // field calls edit() first.
    retail::TfrmBuyer *editorOn(qint64 id)
    {
        auto *editor = new retail::TfrmBuyer(context, db());
        EXPECT_TRUE(editor->EditRecord(id));
        return editor;
    }
    core::ModuleContext context;
};

TEST_F(BuyerEditorTest, AnEmptyBuyerCounterStartsAt1001WhateverTheOtherCountersHold)
{
    // The other two counters hold values far from 1001 and 10000. A number borrowed from either
    // would show at once, and so would a counter moved by mistake.
    db()->exec(QStringLiteral("INSERT INTO CustCtl (NextCustomerNo, NextCustomerID) "
                              "VALUES (5000, 70000)"));
    db()->exec(
        QStringLiteral("INSERT INTO VendCtl (NextVendorNo, NextVendorID) VALUES (6000, 80000)"));
    retail::TfrmBuyer *editor = newEditor();
    EXPECT_EQ(editor->objectName(), QStringLiteral("frmBuyer"));
    EXPECT_EQ(buyerField(editor, "BuyerNo")->asString(), QStringLiteral("1001"));
    // Number and key run separately: on an empty counter the number starts at 1001 and the key at
    // 10000. Later tests rely on 10000 being the first new buyer's key.
    EXPECT_EQ(buyerField(editor, "BuyerID")->asLargeInt(), 10000);
    EXPECT_EQ(buyerField(editor, "CurrencyID")->asLargeInt(), 2);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("新顾客"));
    // The counter moves when the editor opens, before anything is saved: 1001 is taken, so 1002 is
    // next.
    EXPECT_EQ(scalar(QStringLiteral("SELECT NextBuyerNo FROM BuyerCtl")).toLongLong(), 1002);
    EXPECT_EQ(scalar(QStringLiteral("SELECT NextCustomerNo FROM CustCtl")).toLongLong(), 5000);
    EXPECT_EQ(scalar(QStringLiteral("SELECT NextVendorNo FROM VendCtl")).toLongLong(), 6000);
    // The first editor is still open, so the second copy gets the suffix _1 to keep the object
    // names distinct.
    EXPECT_EQ(newEditor()->objectName(), QStringLiteral("frmBuyer_1"));
}

TEST_F(BuyerEditorTest, TheTypeStandsOnTheAddressTabAndTheSalesmenComeWithTheirTab)
{
    retail::TfrmBuyer *editor = newEditor();
    editor->show();
    // The object names follow the buyer while the members keep the customer names. The focus
    // checks further down compare these object names.
    EXPECT_EQ(editor->tblCustomer->objectName(), QStringLiteral("tblBuyer"));
    EXPECT_EQ(editor->editCustomerNo->objectName(), QStringLiteral("editBuyerNo"));
    EXPECT_EQ(editor->cboCustomerType->objectName(), QStringLiteral("cboBuyerType"));
    EXPECT_EQ(editor->btnCustomerType->objectName(), QStringLiteral("btnBuyerType"));
    QWidget *address = editor->findChild<QWidget *>(QStringLiteral("tabAddress"));
    // isAncestorOf looks through the whole widget tree, so the box may sit in a nested panel and
    // still count as being on the address tab.
    EXPECT_TRUE(address->isAncestorOf(editor->cboCustomerType));
    EXPECT_EQ(editor->cboCustomerType->count(), 2);
    EXPECT_EQ(editor->grdContacts->model()->headerData(0, Qt::Horizontal).toString(),
        QStringLiteral("姓名"));

    // Showing the editor does not open the salesmen. The table opens when its tab becomes the
    // current page, which the next step brings about.
    EXPECT_FALSE(editor->tblSalesman->isOpen());
    editor->PageControl1->setCurrentWidget(
        editor->findChild<QWidget *>(QStringLiteral("tabSales")));
    EXPECT_TRUE(editor->tblSalesman->isOpen());
}

// One way to spoil a new buyer that could otherwise be saved. The change runs just before OK;
// message is the expected UTF-8 text and focus the object name of the widget that must hold the
// focus afterwards.
struct BuyerSaveCase
{
    const char *name;
    std::function<void(retail::TfrmBuyer *)> change;
    const char *message;
    const char *focus;
};

// gtest finds this by argument lookup and prints the case by name in a failure instead of dumping
// the struct's bytes.
void PrintTo(const BuyerSaveCase &c, std::ostream *os)
{
    *os << c.name;
}

class BuyerSaveChecks : public BuyerEditorTest, public ::testing::WithParamInterface<BuyerSaveCase>
{
};

TEST_P(BuyerSaveChecks, RefuseInTheBuyersWordsWithTheFocusOnTheField)
{
    const BuyerSaveCase &c = GetParam();
    retail::TfrmBuyer *editor = newEditor();
    editor->show();
    // The name is filled in first so that the case's own change is the one thing wrong with the
    // record. NoName undoes exactly this step.
    typeIntoBuyer(editor->editCustomerName, QStringLiteral("张三"));
    c.change(editor);
    // The script has to exist before the click, since it catches the message that the click brings
    // up.
    testsupport::MessageScript script;
    editor->btnOK->click();
    EXPECT_EQ(script.lastMessage().text, QString::fromUtf8(c.message));
    EXPECT_EQ(editor->focusWidget()->objectName(), QLatin1String(c.focus));
    // A refused save leaves the record in insert state, so the user can correct the field and
    // press OK again without losing what was typed.
    EXPECT_EQ(editor->tblCustomer->state(), store::DatasetState::Insert);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM Buyer WHERE BuyerName = '张三'")).toInt(), 0);
}

// The generic lambdas get their parameter type from the std::function in the struct. The last
// argument turns the case name into the test's suffix, so names must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Checks, BuyerSaveChecks,
    ::testing::Values(
        BuyerSaveCase { "NoNumber", [](auto *e) { typeIntoBuyer(e->editCustomerNo, QString()); },
            "字段 '顾客编号' 必须输入数值", "editBuyerNo" },
        BuyerSaveCase { "NoName", [](auto *e) { typeIntoBuyer(e->editCustomerName, QString()); },
            "字段 '顾客姓名' 必须输入数值", "editBuyerName" },
        BuyerSaveCase { "NoCurrency", [](auto *e) { buyerField(e, "CurrencyID")->clear(); },
            "字段 '货币' 必须输入数值", "cboCurrency" },
        // A salesman removed after it was chosen.
        BuyerSaveCase { "SalesmanGone",
            [](auto *e) {
                // The choice comes before the delete, so the reference is broken by the time OK
                // checks it.
                buyerField(e, "SalesmanID")->setAsInteger(4);
                // The delete goes through the editor's own database, so the check at saving sees
                // the row gone.
                e->tblCustomer->database()->exec(
                    QStringLiteral("DELETE FROM Salesman WHERE SalesmanID = 4"));
            },
            "员工不存在", "cboSalesman" },
        BuyerSaveCase { "MissingType",
            [](auto *e) { buyerField(e, "BuyerTypeID")->setAsInteger(98); }, "顾客类型不存在",
            "cboBuyerType" },
        BuyerSaveCase { "KeyTakenMeanwhile",
            [](auto *e) {
                // 10000 is the key this editor took when it opened on the empty counter. The row
                // inserted here has the number 'x', not 1001, so it is the key that clashes, and
                // the refusal still speaks of the buyer number.
                e->tblCustomer->database()->exec(
                    QStringLiteral("INSERT INTO Buyer (BuyerID, BuyerNo) VALUES (10000, 'x')"));
            },
            "顾客编号已经存在", "editBuyerNo" }),
    [](const auto &info) { return std::string(info.param.name); });

// A document naming buyer 20 and the editor through which a currency change is tried. With
// newBuyer set the document still names buyer 20 but the editor stands on another, unsaved buyer.
struct BuyerLockCase
{
    const char *name;
    const char *document; // table of the document naming the buyer; empty: none
    bool newBuyer;
    bool refused;
};

void PrintTo(const BuyerLockCase &c, std::ostream *os)
{
    *os << c.name;
}

class BuyerCurrencyLock : public BuyerEditorTest,
                          public ::testing::WithParamInterface<BuyerLockCase>
{
};

// The lock acts when the field is written, not at saving: the assignment itself throws and the
// test never presses OK.
TEST_P(BuyerCurrencyLock, ABuyerWithRetailDocumentsKeepsItsCurrency)
{
    const BuyerLockCase &c = GetParam();
    // Buyer 20 exists in all cases, so they differ in the document and the editor alone.
    addBuyer(20, QStringLiteral("20"));
    if (*c.document)
        db()->exec(
            QStringLiteral("INSERT INTO %1 (BuyerID) VALUES (20)").arg(QLatin1String(c.document)));
    retail::TfrmBuyer *editor = c.newBuyer ? newEditor() : editorOn(20);
    // A new record is in insert state already and takes writes. A loaded one has to be put into
    // edit state first.
    if (!c.newBuyer)
        editor->tblCustomer->edit();
    store::Field *currency = buyerField(editor, "CurrencyID");
    const qint64 before = currency->asLargeInt();
    try {
        // Picks the other one of currencies 1 and 2, so the write is a real change whatever the
        // buyer started with.
        currency->setAsInteger(before == 1 ? 2 : 1);
        EXPECT_FALSE(c.refused) << "the change went through";
    } catch (const ui::UserError &e) {
        // An exception in a case that should pass is caught here too, and this line then reports
        // it.
        EXPECT_TRUE(c.refused);
        EXPECT_EQ(e.text(), QStringLiteral("货币不能更改... \r单据已经存在"));
        // The refusal must leave the old currency in the field, otherwise a later save would still
        // store the change.
        EXPECT_EQ(currency->asLargeInt(), before);
    }
}

// The first three cases put one row in one table each, which shows that any of these tables is
// enough for the lock. NewBuyer has an invoice in the table too, but for buyer 20, so the new
// buyer's currency stays free.
INSTANTIATE_TEST_SUITE_P(Documents, BuyerCurrencyLock,
    ::testing::Values(BuyerLockCase { "RetailInvoice", "ARInvPOS", false, true },
        BuyerLockCase { "CashTicket", "ARInvPOSPAY", false, true },
        BuyerLockCase { "RetailReceipt", "ARPmtPOS", false, true },
        BuyerLockCase { "None", "", false, false },
        BuyerLockCase { "NewBuyer", "ARInvPOS", true, false }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(BuyerEditorTest, ASavedContactPositionsTheEditorsOfItsBuyerOnly)
{
    addBuyer(20, QStringLiteral("20"));
    addBuyer(21, QStringLiteral("21"));
    db()->exec(QStringLiteral("INSERT INTO BContact (BuyerID, ContactID, LastName) VALUES "
                              "(20, 1, '甲'), (21, 2, '乙')"));
    // The contacts above were inserted with keys of their own choosing, 1 and 2. The counter is
    // moved to 2 so that the next key handed out cannot collide with them.
    store::setLastAutoInc(*db(), QStringLiteral("BContact"), 2);
    retail::TfrmBuyer *first = editorOn(20);
    // Two editors on buyer 20 and one on buyer 21: the second must follow a contact saved from the
    // first, the third must not.
    retail::TfrmBuyer *second = editorOn(20);
    retail::TfrmBuyer *other = editorOn(21);
    EXPECT_EQ(second->objectName(), QStringLiteral("frmBuyer_1"));

    first->btnNew->click();
    // The contact form opens as a window of its own, so the test gets hold of it through the
    // registry by its form name.
    auto *contact = ui::formRegistry().find<retail::TfrmBContact>(u"frmBContact");
    ASSERT_NE(contact, nullptr);
    EXPECT_EQ(contact->windowTitle(), QStringLiteral("新联系人属于 顾客20"));
    typeIntoBuyer(contact->editFirstName, QStringLiteral("王"));
    typeIntoBuyer(contact->editLastName, QStringLiteral("小明"));
    contact->btnOK->click();

    // The key is read back by the new first name, so the test does not depend on which key the
    // counter gave.
    const qint64 saved
        = scalar(QStringLiteral("SELECT ContactID FROM BContact WHERE FirstName = '王'"))
              .toLongLong();
    EXPECT_EQ(scalar(QStringLiteral("SELECT BuyerID FROM BContact WHERE ContactID = ?"), { saved })
                  .toLongLong(),
        20);
    for (retail::TfrmBuyer *editor : { first, second })
        EXPECT_EQ(
            editor->tblCContact->fieldByName(QStringLiteral("ContactID"))->asLargeInt(), saved)
            << editor->objectName().toStdString();
    // The editor of buyer 21 keeps its place on contact 2.
    EXPECT_EQ(other->tblCContact->fieldByName(QStringLiteral("ContactID"))->asLargeInt(), 2);

    // Deleting asks with the full-width question mark.
    testsupport::MessageScript script;
    script.answer(ui::Button::Ok);
    // The save placed this editor on the new contact, so that is the one deleted: three rows
    // become two. The question shows first name, space, last name.
    second->btnDelete->click();
    EXPECT_EQ(script.lastMessage().text, QStringLiteral("删除 '王 小明'？"));
    EXPECT_EQ(rowCount(QStringLiteral("BContact")), 2);
}

TEST_F(BuyerEditorTest, AContactForAnUnsavedBuyerAsksInTheCustomerWords)
{
    retail::TfrmBuyer *editor = newEditor();
    typeIntoBuyer(editor->editCustomerName, QStringLiteral("张三"));
    testsupport::MessageScript script;
    // Yes saves the buyer and carries on with the contact, all within the one click on the button.
    script.answer(ui::Button::Yes);
    editor->btnNew->click();
    EXPECT_EQ(script.lastMessage().text,
        QStringLiteral("输入联系人之前必须先保存新客户资料...\r现在就保存吗?"));
    // The table was empty before, so one row proves that the answer saved the buyer.
    EXPECT_EQ(rowCount(QStringLiteral("Buyer")), 1);
    auto *contact = ui::formRegistry().find<retail::TfrmBContact>(u"frmBContact");
    ASSERT_NE(contact, nullptr);
    // The contact is tied to the key the editor took on opening, which is the first one of an
    // empty counter.
    EXPECT_EQ(contact->PartyID, std::optional<qint64>(10000));
    // A contact without a name is refused; closing a changed one asks the contact question.
    script.answer(ui::Button::Cancel);
    // Typing marks the contact as changed, and that is what makes close() ask. The Cancel queued
    // above keeps the form open, so its OK button can still be pressed afterwards.
    typeIntoBuyer(contact->editJobTitle, QStringLiteral("经理"));
    contact->close();
    EXPECT_EQ(script.lastMessage().text, QStringLiteral("需要保存改变吗?"));
    contact->btnOK->click();
    EXPECT_EQ(script.lastMessage().text, QStringLiteral("字段 '联系人名称' 必须输入数值"));
}

} // namespace

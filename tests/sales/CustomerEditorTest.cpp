// The customer editor: numbering of a new customer, the checks before saving in order with their
// focus, the currency lock, the web page, e-mail and ZIP entries, the contacts tab and the list
// put on the saved customer.
#include "SalesFixture.h"

#include "core/ListWindow.h"
#include "core/ModuleContext.h"
#include "core/PartyNumbers.h"
#include "core/WebPage.h"
#include "sales/CContactForm.h"
#include "sales/Customer.h"
#include "sales/CustomerEditor.h"
#include "store/AutoInc.h"
#include "store/LockError.h"
#include "store/Table.h"
#include "support/MessageScript.h"
#include "support/OtherCopyLocks.h"
#include "ui/DbEdit.h"
#include "ui/DbGrid.h"
#include "ui/DbLookupCombo.h"
#include "ui/Errors.h"
#include "ui/FormRegistry.h"
#include "ui/ListForm.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

using salestest::SalesFixture;

// These tests drive the customer editor as a user would: they type into its edits, click its
// buttons and read back the table, the focus, the title and the messages. The fixture first stores
// a company with its currencies, a salesman and two customer types, because saving checks the
// references of a customer against them. Typing needs three steps here: setText alone does not
// emit textEdited, so the signal is sent by hand, and updateRecord then passes the text to the
// field. Contact windows and further editors are found through the form registry or opened side by
// side.
void typeInto(ui::DbEdit *edit, const QString &text)
{
    edit->setText(text);
    emit edit->textEdited(text);
    edit->updateRecord();
}

store::Field *field(sales::TfrmCustomer *editor, const char *name)
{
    return editor->tblCustomer->fieldByName(QLatin1String(name));
}

class CustomerEditorTest : public SalesFixture
{
protected:
    void SetUp() override
    {
        // The default currency is 2 and not the first one, so a new customer that shows 2 must
        // have taken it from the company.
        db()->exec(
            QStringLiteral("INSERT INTO Company (CompanyNo, DefaultCurrencyID) VALUES (1, 2)"));
        db()->exec(QStringLiteral(
            "INSERT INTO Currency (CurrencyID, CurrencyName, APGLAccountID, APDiscGLAccountID, "
            "ARGLAccountID, ARDiscGLAccountID) VALUES "
            "(1, '人民币', 1, 1, 1, 1), (2, '美元', 1, 1, 1, 1)"));
        db()->exec(QStringLiteral(
            "INSERT INTO Salesman (SalesmanID, LastName, FirstName) VALUES (4, '伟', '王')"));
        // A type with key 0 is stored on purpose of the checks below: it is a valid choice,
        // whereas a currency of 0 counts as none.
        addCustomerType(0, QStringLiteral("批发"));
        addCustomerType(3, QStringLiteral("零售"));
        context.setCompanySource([this] { return db(); });
    }

    // EXPECT and not ASSERT, because ASSERT can only be used in functions that return void. The
    // editor comes back in insert state, with its number and key already assigned.
    sales::TfrmCustomer *newEditor()
    {
        auto *editor = new sales::TfrmCustomer(context, db());
        EXPECT_TRUE(editor->NewRecord());
        return editor;
    }
    sales::TfrmCustomer *editorOn(qint64 id)
    {
        auto *editor = new sales::TfrmCustomer(context, db());
        EXPECT_TRUE(editor->EditRecord(id));
        return editor;
    }
    core::ModuleContext context;
};

TEST_F(CustomerEditorTest, ANewCustomerIsNumberedAndGetsTheFamilyDefaults)
{
    sales::TfrmCustomer *editor = newEditor();
    EXPECT_EQ(field(editor, "CustomerNo")->asString(), QStringLiteral("1001"));
    EXPECT_EQ(field(editor, "CustomerID")->asLargeInt(), 10000);
    EXPECT_EQ(field(editor, "CurrencyID")->asLargeInt(), 2);
    EXPECT_FALSE(field(editor, "COD")->asBool());
    EXPECT_FALSE(field(editor, "Suspended")->asBool());
    EXPECT_TRUE(field(editor, "PrintStatement")->asBool());
    EXPECT_TRUE(field(editor, "AllowBackorders")->asBool());
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("新客户"));
    // The counter moves on when the editor opens and not when the customer is saved. The second
    // editor therefore gets 1002 although 1001 is still unsaved.
    EXPECT_EQ(scalar(QStringLiteral("SELECT NextCustomerNo FROM CustCtl")).toLongLong(), 1002);

    // Without a company default the currency stays empty and must be chosen.
    db()->exec(QStringLiteral("UPDATE Company SET DefaultCurrencyID = 0"));
    sales::TfrmCustomer *second = newEditor();
    // The first editor is still open, so the second one gets a suffix to keep the object names
    // distinct.
    EXPECT_EQ(second->objectName(), QStringLiteral("frmCustomer_1"));
    EXPECT_EQ(field(second, "CustomerNo")->asString(), QStringLiteral("1002"));
    EXPECT_TRUE(field(second, "CurrencyID")->isNull());
}

TEST_F(CustomerEditorTest, AHeldCounterShowsTheLockMessageAndStartsNoCustomer)
{
    testsupport::OtherCopyLocks other(dir());
    ASSERT_TRUE(other.tryLockTable(u"CustCtl", store::LockMode::Exclusive));
    // A short wait, so that the held lock is reported quickly instead of after the normal timeout.
    db()->setBusyTimeout(50);
    testsupport::MessageScript script;
    // Built directly, since newEditor expects NewRecord to succeed.
    auto *editor = new sales::TfrmCustomer(context, db());
    EXPECT_FALSE(editor->NewRecord());
    EXPECT_EQ(script.lastMessage().text, store::LockError::forTable("CustCtl").text());
    EXPECT_EQ(editor->tblCustomer->state(), store::DatasetState::Browse);
    // The failed attempt must not have created the counter row either.
    EXPECT_EQ(rowCount(QStringLiteral("CustCtl")), 0);
}

struct SaveCase
{
    const char *name;
    // Spoils a new customer that already has a name. Where two faults are set at once, the message
    // shows which check comes first.
    std::function<void(sales::TfrmCustomer *)> change;
    const char *message;
    const char *focus;
    int page;
};

void PrintTo(const SaveCase &c, std::ostream *os)
{
    *os << c.name;
}

class CustomerSaveChecks : public CustomerEditorTest, public ::testing::WithParamInterface<SaveCase>
{
};

TEST_P(CustomerSaveChecks, RefuseInOrderWithTheFocusOnTheField)
{
    const SaveCase &c = GetParam();
    sales::TfrmCustomer *editor = newEditor();
    editor->show();
    // Entered before the change, so that a case which needs an empty name can still remove it.
    typeInto(editor->editCustomerName, QStringLiteral("华星贸易"));
    c.change(editor);
    testsupport::MessageScript script;
    editor->btnOK->click();
    EXPECT_EQ(script.lastMessage().text, QString::fromUtf8(c.message));
    EXPECT_EQ(editor->focusWidget()->objectName(), QLatin1String(c.focus));
    EXPECT_EQ(editor->PageControl1->currentIndex(), c.page);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->tblCustomer->state(), store::DatasetState::Insert);
    // Counts by name and not all rows, because the case with the taken key inserts a customer of
    // its own.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM Customer WHERE CustomerName = '华星贸易'"))
            .toInt(),
        0);
}

// Together the cases fix the order: number, name, currency entered, salesman exists, type exists,
// currency exists. The currency is thus looked at twice. An empty one or 0 is refused before the
// salesman and type are looked up, an unknown one such as 77 only after them.
INSTANTIATE_TEST_SUITE_P(Checks, CustomerSaveChecks,
    ::testing::Values(
        SaveCase { "NoNumber", [](auto *e) { typeInto(e->editCustomerNo, QString()); },
            "字段 '客户编号' 必须输入数值", "editCustomerNo", 0 },
        SaveCase { "NoNameBeforeMissingSalesman",
            [](auto *e) {
                typeInto(e->editCustomerName, QString());
                field(e, "SalesmanID")->setAsInteger(99);
            },
            "字段 '客户姓名' 必须输入数值", "editCustomerName", 0 },
        SaveCase { "NoCurrency", [](auto *e) { field(e, "CurrencyID")->clear(); },
            "字段 '货币' 必须输入数值", "cboCurrency", 2 },
        SaveCase { "CurrencyZeroBeforeMissingType",
            [](auto *e) {
                field(e, "CurrencyID")->setAsInteger(0);
                field(e, "CustomerTypeID")->setAsInteger(99);
            },
            "字段 '货币' 必须输入数值", "cboCurrency", 2 },
        SaveCase { "MissingSalesmanBeforeMissingType",
            [](auto *e) {
                field(e, "SalesmanID")->setAsInteger(99);
                field(e, "CustomerTypeID")->setAsInteger(99);
            },
            "销售员不存在", "cboSalesman", 3 },
        SaveCase { "MissingTypeBeforeMissingCurrency",
            [](auto *e) {
                field(e, "CustomerTypeID")->setAsInteger(98);
                field(e, "CurrencyID")->setAsInteger(77);
            },
            "客户类型不存在", "cboCustomerType", 3 },
        SaveCase { "MissingCurrency", [](auto *e) { field(e, "CurrencyID")->setAsInteger(77); },
            "货币不存在", "cboCurrency", 2 },
        SaveCase { "KeyTakenMeanwhile",
            [](auto *e) {
                // 10000 is the key the first new customer received on opening. Another row takes
                // it before the save, so the conflict can only be noticed when saving.
                e->tblCustomer->database()->exec(QStringLiteral(
                    "INSERT INTO Customer (CustomerID, CustomerNo) VALUES (10000, 'x')"));
            },
            "客户编号已经存在", "editCustomerNo", 0 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CustomerEditorTest, ASavedCustomerKeepsItsEntriesAndPutsTheListOnIt)
{
    // A customer list standing in for frmCustomers: the editor reaches it through the registry.
    struct List : ui::ListForm, core::ListWindow
    {
        explicit List(const store::DatabasePtr &db)
            : ui::ListForm(QStringLiteral("frmCustomers"))
        {
            table = new store::Table(db, QStringLiteral("Customer"), this);
            table->setObjectName(QStringLiteral("tblCustomer"));
            table->open();
        }
        // Showing the list would put it on its first row. The position on the new customer checked
        // at the end therefore has to come from the editor's save.
        void FormShow() override { table->first(); }
        store::Table *table;
    };
    addCustomer(1, QStringLiteral("7"));
    auto *list = new List(db());

    QStringList opened;
    // The opener is replaced for the whole program and the old one kept, so that the button clicks
    // record their addresses and start nothing.
    const core::AddressOpener previous
        = core::setAddressOpener([&](const QString &address) { opened << address; });
    sales::TfrmCustomer *editor = newEditor();
    typeInto(editor->editCustomerName, QStringLiteral("华星贸易"));
    typeInto(editor->editZipCode, QStringLiteral("ab12"));
    typeInto(editor->editShipToZipCode, QStringLiteral("cd34"));
    typeInto(editor->editWebPage, QStringLiteral("http://www.huaxing.example"));
    // Longer than the field takes. The first 30 characters end two letters after the at sign, and
    // that cut form is what the mail button opens and the table stores.
    typeInto(editor->editEMail, QStringLiteral("sales.department.of.huaxing@mail.example"));
    field(editor, "CustomerTypeID")->setAsInteger(0);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("华星贸易"));
    // A button is enabled once its entry has content; no phone was typed, so that one stays off.
    EXPECT_TRUE(editor->btnWebPage->isEnabled());
    EXPECT_FALSE(editor->btnPhone->isEnabled());
    editor->btnWebPage->click();
    editor->btnEmail->click();
    // Put back as soon as the clicks are done, because the replacement refers to a list local to
    // this test.
    core::setAddressOpener(previous);
    EXPECT_EQ(opened,
        (QStringList { QStringLiteral("http://www.huaxing.example"),
            QStringLiteral("mailto:sales.department.of.huaxing@ma") }));
    editor->btnOK->click();

    // Both ZIP codes were typed in small letters and are stored in capitals. The web page loses
    // its http prefix in the table, while the address opened above has it.
    EXPECT_EQ(scalar(QStringLiteral("SELECT ZipCode || ShipToZipCode || WebPage FROM Customer "
                                    "WHERE CustomerID = 10000"))
                  .toString(),
        QStringLiteral("AB12CD34www.huaxing.example"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT EMail FROM Customer WHERE CustomerID = 10000"))
                  .toString()
                  .size(),
        30);
    EXPECT_EQ(scalar(QStringLiteral("SELECT CustomerTypeID FROM Customer WHERE CustomerID = 10000"))
                  .toLongLong(),
        0);
    // The list was opened when only customer 1 existed, so it also had to take in the new row
    // before it could stand on it.
    EXPECT_EQ(list->table->fieldByName(QStringLiteral("CustomerID"))->asLargeInt(), 10000);
}

struct LockCase
{
    const char *name;
    // For a new customer the document still names customer 20, which shows that documents of other
    // customers do not lock the currency.
    const char *document; // table of the document naming the customer; empty: none
    bool newCustomer;
    bool refused;
};

void PrintTo(const LockCase &c, std::ostream *os)
{
    *os << c.name;
}

class CurrencyLock : public CustomerEditorTest, public ::testing::WithParamInterface<LockCase>
{
};

TEST_P(CurrencyLock, ACustomerWithDocumentsKeepsItsCurrency)
{
    const LockCase &c = GetParam();
    addCustomer(20, QStringLiteral("20"));
    if (*c.document) {
        // A table name cannot be bound as a parameter, so it is put into the text; it comes only
        // from the constants below.
        db()->exec(QStringLiteral("INSERT INTO %1 (CustomerID) VALUES (20)")
                       .arg(QLatin1String(c.document)));
    }
    sales::TfrmCustomer *editor = c.newCustomer ? newEditor() : editorOn(20);
    // A stored customer is opened for browsing and must be put in edit state before a field can be
    // set. A new one is in insert state already.
    if (!c.newCustomer)
        editor->tblCustomer->edit();
    store::Field *currency = field(editor, "CurrencyID");
    const qint64 before = currency->asLargeInt();
    try {
        // Picks whichever of the two currencies is not set, so the assignment is a real change in
        // every case.
        currency->setAsInteger(before == 1 ? 2 : 1);
        EXPECT_FALSE(c.refused) << "the change went through";
    } catch (const ui::UserError &e) {
        EXPECT_TRUE(c.refused);
        EXPECT_EQ(e.text(), QStringLiteral("货币不能更改... \r单据已经存在"));
        // The refusal comes from setting the field, before any save, and the field has to keep its
        // old value.
        EXPECT_EQ(currency->asLargeInt(), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Documents, CurrencyLock,
    ::testing::Values(LockCase { "Invoice", "ARInv", false, true },
        LockCase { "CashSale", "ARInvPAY", false, true },
        LockCase { "Receipt", "ARPmt", false, true },
        LockCase { "CustomerReturn", "UnARInv", false, true },
        LockCase { "None", "", false, false }, LockCase { "NewCustomer", "ARInv", true, false }),
    [](const auto &info) { return std::string(info.param.name); });

// The contact needs the key of a stored customer. No must leave everything as it was, with the
// customer still in insert state and no contact window. Yes saves first and then opens the contact
// for key 10000.
TEST_F(CustomerEditorTest, AContactForAnUnsavedCustomerWaitsForTheCustomer)
{
    sales::TfrmCustomer *editor = newEditor();
    typeInto(editor->editCustomerName, QStringLiteral("华星贸易"));
    testsupport::MessageScript script;
    script.answer(ui::Button::No);
    editor->btnNew->click();
    EXPECT_EQ(script.lastMessage().text,
        QStringLiteral("输入联系人之前必须先保存新客户资料...\r现在就保存吗?"));
    EXPECT_EQ(editor->tblCustomer->state(), store::DatasetState::Insert);
    EXPECT_EQ(rowCount(QStringLiteral("Customer")), 0);
    EXPECT_EQ(rowCount(QStringLiteral("CContact")), 0);
    EXPECT_EQ(ui::formRegistry().find(u"frmCContact"), nullptr);

    // Yes saves the customer first and opens the contact for it.
    script.answer(ui::Button::Yes);
    editor->btnNew->click();
    EXPECT_EQ(rowCount(QStringLiteral("Customer")), 1);
    auto *contact = ui::formRegistry().find<sales::TfrmCContact>(u"frmCContact");
    ASSERT_NE(contact, nullptr);
    EXPECT_EQ(contact->windowTitle(), QStringLiteral("新联系人属于 华星贸易"));
    EXPECT_EQ(contact->PartyID, std::optional<qint64>(10000));
}

TEST_F(CustomerEditorTest, ASavedContactPositionsBothEditorsOfItsCustomerOnly)
{
    addCustomer(20, QStringLiteral("20"));
    addCustomer(21, QStringLiteral("21"));
    db()->exec(QStringLiteral("INSERT INTO CContact (CustomerID, ContactID, LastName) VALUES "
                              "(20, 1, '甲'), (21, 2, '乙')"));
    // The two contacts were inserted past the counter, so it is set to 2 by hand. Otherwise the
    // next contact could be given a key that is already taken.
    store::setLastAutoInc(*db(), QStringLiteral("CContact"), 2);
    // Two editors stand on the same customer and a third on another one. A saved contact has to
    // reach both of the first two, not just the one whose button opened it.
    sales::TfrmCustomer *first = editorOn(20);
    sales::TfrmCustomer *second = editorOn(20);
    sales::TfrmCustomer *other = editorOn(21);

    first->btnNew->click();
    auto *contact = ui::formRegistry().find<sales::TfrmCContact>(u"frmCContact");
    ASSERT_NE(contact, nullptr);
    typeInto(contact->editFirstName, QStringLiteral("王"));
    typeInto(contact->editLastName, QStringLiteral("小明"));
    contact->btnOK->click();

    // The key is read back from the table, so the test does not depend on how the next number is
    // chosen.
    const qint64 saved
        = scalar(QStringLiteral("SELECT ContactID FROM CContact WHERE FirstName = '王'"))
              .toLongLong();
    for (sales::TfrmCustomer *editor : { first, second }) {
        EXPECT_EQ(
            editor->tblCContact->fieldByName(QStringLiteral("ContactID"))->asLargeInt(), saved)
            << editor->objectName().toStdString();
    }
    // Customer 21 has only contact 2, and its editor must not be moved by a contact of customer
    // 20.
    EXPECT_EQ(other->tblCContact->fieldByName(QStringLiteral("ContactID"))->asLargeInt(), 2);

    // Deleting asks with the contact's full name.
    testsupport::MessageScript script;
    script.answer(ui::Button::Ok);
    // Deletes through the second editor, which stands on the new contact only because the save
    // moved it there. The name in the question is FirstName, a space and LastName, and the two
    // contacts inserted at the start remain.
    second->btnDelete->click();
    EXPECT_EQ(script.lastMessage().text, QStringLiteral("删除 '王 小明'?"));
    EXPECT_EQ(rowCount(QStringLiteral("CContact")), 2);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM CContact WHERE FirstName = '王'")).toInt(), 0);
}

} // namespace

namespace {

// The same change is closed twice. Cancel keeps the window open with the edit still pending, which
// is why the second close asks again and Yes has something to store.
TEST_F(CustomerEditorTest, ClosingAChangedCustomerAsksTheEditorsOwnQuestion)
{
    addCustomer(20, QStringLiteral("20"));
    sales::TfrmCustomer *editor = editorOn(20);
    // The window is shown first, so that its visibility after Cancel says something about the
    // refused close.
    editor->show();
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("客户20"));
    typeInto(editor->editCustomerName, QStringLiteral("华星贸易"));
    testsupport::MessageScript script;
    script.answer(ui::Button::Cancel);
    editor->close();
    EXPECT_EQ(script.lastMessage().text, QStringLiteral("要保存改变吗?"));
    EXPECT_EQ(script.lastMessage().buttons, ui::Button::Yes | ui::Button::No | ui::Button::Cancel);
    EXPECT_TRUE(editor->isVisible());
    script.answer(ui::Button::Yes);
    editor->close();
    EXPECT_EQ(scalar(QStringLiteral("SELECT CustomerName FROM Customer WHERE CustomerID = 20"))
                  .toString(),
        QStringLiteral("华星贸易"));
}

} // namespace

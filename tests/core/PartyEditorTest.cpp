// The party editor frame on a small test family over the customer tables: the type box over the
// type tree, the contact grid's keys and pop-up, and the buttons that open a list at the party's
// choice. The families' own editors (vendors, customers, buyers) are tested in their modules.
#include "core/PartyEditor.h"
#include "core/ListWindow.h"
#include "core/ModuleContext.h"
#include "core/TypeTree.h"
#include "store/Table.h"
#include "support/CompanyFixture.h"
#include "support/MessageScript.h"
#include "ui/DbGrid.h"
#include "ui/FormRegistry.h"
#include "ui/ListForm.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// The editor family keeps the address of this object, so it is a static that lives until the
// program ends; a local would leave that pointer dangling. The same holds for testTypes().
const core::PartyFamily &testNumbering()
{
    static const core::PartyFamily family { QStringLiteral("CustCtl"),
        QStringLiteral("NextCustomerNo"), QStringLiteral("NextCustomerID"),
        QStringLiteral("Customer"), QStringLiteral("CustomerNo"), QStringLiteral("CustomerID"),
        nullptr };
    return family;
}

// Designated initialisers must follow the order in which the struct declares its members. Top
// types have a null parent in this family, as the rows of SetUp show, and topIsOwnKey is false to
// match.
const core::TypeTreeKind &testTypes()
{
    static const core::TypeTreeKind kind { .table = "CusType",
        .keyField = "CustomerTypeID",
        .parentField = "CT_parent",
        .nameField = "TypeName",
        .nameIndex = "TypeName1",
        .topIsOwnKey = false,
        .formName = "frmTestTypes",
        .caption = "类型",
        .helpContext = 0,
        .newName = "新建分类",
        .childSuffix = "->子类",
        .helpItem = "",
        .helpText = "",
        .uses = {},
        .copiedFields = {},
        .reportTitle = "",
        .reportSql = "" };
    return kind;
}

// The first name is the one under which the tests look up the contact form in the registry; the
// last repeats the form name of the editor in partyTestFamily().
const core::ContactFamily &testContacts()
{
    static const core::ContactFamily family { QStringLiteral("frmTestContact"),
        QStringLiteral("联系人"), QStringLiteral("CContact"), QStringLiteral("CustomerID"),
        QStringLiteral("frmTestParty") };
    return family;
}

// Returned by value, but numbering and types inside it are pointers to the statics above. The
// table, key and field names have to agree with the customer tables that SetUp fills.
core::PartyEditorFamily partyTestFamily()
{
    core::PartyEditorFamily f;
    f.formName = QStringLiteral("frmTestParty");
    f.caption = QStringLiteral("单位");
    f.newCaption = QStringLiteral("新单位");
    f.table = QStringLiteral("Customer");
    f.keyField = QStringLiteral("CustomerID");
    f.numberField = QStringLiteral("CustomerNo");
    f.nameField = QStringLiteral("CustomerName");
    f.typeField = QStringLiteral("CustomerTypeID");
    f.numbering = &testNumbering();
    f.types = &testTypes();
    // "tblCusType" is the object name MasterList gives its table for CusType. The closing false
    // makes this a master list, which is positioned but not unfiltered.
    f.typeList
        = { QStringLiteral("TestTypes"), QStringLiteral("类型"), QStringLiteral("frmTestTypes"),
              QStringLiteral("tblCusType"), QStringLiteral("CustomerTypeID"), QString(), false };
    // Every party counts as having no documents, so nothing in these tests depends on invoices.
    f.documentCount = [](store::Database &, qint64) { return qint64(0); };
    f.numberExistsText = QStringLiteral("编号已经存在");
    f.contactTable = QStringLiteral("CContact");
    f.contactIndex = QStringLiteral("CustomerIDFullName");
    f.contactSaveQuestion = QStringLiteral("先保存?");
    f.contactDeleteMark = QStringLiteral("?");
    // The editor opens contacts through this function; a new form is made on each call.
    f.makeContactForm
        = [](const store::DatabasePtr &db) { return new core::ContactForm(testContacts(), db); };
    return f;
}

// The smallest family editor: the address rows with the type, the currency, contacts, notes.
class TestPartyEditor : public core::PartyEditor
{
public:
    // The pages come first because the rows are built as their children, and finishForm comes
    // last, once all pages are filled. Each layout is made with its page as parent, which then
    // owns it.
    TestPartyEditor(core::ModuleContext &context, const store::DatabasePtr &db)
        : core::PartyEditor(partyTestFamily(), context, db)
    {
        QWidget *tabAddress = addPage("tabAddress", "地址");
        QWidget *tabTerms = addPage("tabTerms", "条款");
        QWidget *tabContacts = addPage("tabContacts", "联系人");
        QWidget *tabNotes = addPage("tabNotes", "备注");
        auto *address = new QFormLayout(tabAddress);
        makeAddressRows(address, tabAddress, {});
        address->addRow(QStringLiteral("类型"), makeTypeRow(tabAddress));
        auto *terms = new QFormLayout(tabTerms);
        terms->addRow(QStringLiteral("货币"), makeCurrencyRow(tabTerms));
        makeContactsTab(tabContacts);
        makeNotesTab(tabNotes);
        finishForm(400, 300);
    }
    using core::PartyEditor::party;
    using core::PartyEditor::typeBox;
    using core::PartyEditor::typeButton;

protected:
    // Accepts any record, so no check of a family's own gets in the way of the tests.
    void checkRecord() override { }
};

// A master list standing in for the type tree and the currencies.
class MasterList : public ui::ListForm, public core::ListWindow
{
public:
    MasterList(const QString &name, const store::DatabasePtr &db, const QString &table)
        : ui::ListForm(name)
    {
        rows = new store::Table(db, table, this);
        // The name is built from the table: CusType gives tblCusType and Currency gives
        // tblCurrency. A list is opened at a record by this name, so it must stay in step with the
        // family's typeList.
        rows->setObjectName(QStringLiteral("tbl") + table);
        rows->open();
    }
    // Starts the list on its first row; the row the button test expects has to be found after
    // that.
    void FormShow() override { rows->first(); }
    store::Table *rows;
};

class PartyEditorTest : public testsupport::CompanyFixture
{
protected:
    void SetUp() override
    {
        // 批发 with 华东 below it, and 零售; type 0 is a type like any other.
        db()->exec(QStringLiteral("INSERT INTO CusType (CustomerTypeID, CT_parent, TypeName) "
                                  "VALUES (0, NULL, '批发'), (5, 0, '华东'), (3, NULL, '零售')"));
        // Two currencies, so that customer 20 can use the second and the currency button has
        // somewhere to go other than the first key.
        db()->exec(QStringLiteral(
            "INSERT INTO Currency (CurrencyID, CurrencyName, APGLAccountID, APDiscGLAccountID, "
            "ARGLAccountID, ARDiscGLAccountID) VALUES "
            "(1, '人民币', 1, 1, 1, 1), (2, '美元', 1, 1, 1, 1)"));
        // Customer 20 has type 5, a child in the tree, and currency 2. Customer 21 has type 77,
        // which no row of CusType holds, to try the box with an unknown type.
        db()->exec(QStringLiteral("INSERT INTO Customer (CustomerID, CustomerNo, CustomerName, "
                                  "CustomerTypeID, CurrencyID) VALUES "
                                  "(20, '20', '甲', 5, 2), (21, '21', '乙', 77, 1)"));
        context.setCompanySource([this] { return db(); });
        // Every right is granted, so the buttons are never stopped by the check.
        context.setCheckSecurity([](const QString &, const QString &) { return true; });
    }
    void TearDown() override
    {
        // QPointers are used because deleting one window can delete another in the list; such an
        // entry turns null and its delete does nothing.
        QList<QPointer<QWidget>> windows;
        for (QWidget *w : ui::formRegistry().windows())
            windows.append(w);
        for (const QPointer<QWidget> &w : windows)
            delete w.data();
        // Comes after the windows are gone and before the fixture is, since the registered
        // functions capture this.
        context.withdrawRegistrations();
    }
    // Uses EXPECT and not ASSERT because ASSERT can only be used in a function that returns
    // nothing. If the record does not open, the test fails but goes on with the editor.
    TestPartyEditor *editorOn(qint64 id)
    {
        auto *editor = new TestPartyEditor(context, db());
        EXPECT_TRUE(editor->EditRecord(id));
        return editor;
    }
    // Reads the key as a 64-bit number from the table's current row, so the caller must have put
    // the table on the row it means.
    static qint64 fieldKey(store::Table *table, const char *field)
    {
        return table->fieldByName(QLatin1String(field))->asLargeInt();
    }
    core::ModuleContext context;
};

TEST_F(PartyEditorTest, TheTypeBoxListsTheTreeAndSetsOrClearsThePartysType)
{
    TestPartyEditor *editor = editorOn(20);
    QComboBox *box = editor->typeBox();
    EXPECT_EQ(box->objectName(), "cboCustomerType");
    EXPECT_EQ(editor->typeButton()->objectName(), "btnCustomerType");
    QStringList shown;
    for (int i = 0; i < box->count(); ++i)
        shown << box->itemText(i);
    // The order is that of the tree and not of the keys, which would run 0, 3, 5: a child follows
    // its parent directly and shows the path to it, joined with a dot.
    EXPECT_EQ(shown, (QStringList { "批发", "批发.华东", "零售" }));
    EXPECT_EQ(box->currentText(), "批发.华东");

    // Choosing puts the row into editing; type 0 is kept as 0, not taken for none.
    emit box->activated(0);
    // Qt sends activated when the user picks an entry and not when code changes the index, so the
    // signal is raised by hand above. Entry 0 is 批发, whose key is also 0.
    EXPECT_EQ(editor->party()->state(), store::DatasetState::Edit);
    // Null is ruled out before the value is compared, so that the 0 on the next line is known to
    // be a stored key.
    EXPECT_FALSE(editor->party()->fieldByName(QStringLiteral("CustomerTypeID"))->isNull());
    EXPECT_EQ(fieldKey(editor->party(), "CustomerTypeID"), 0);

    // Delete clears the type; the key is taken by the editor, not the box.
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    // The key event is handed straight to the preview, without an event loop. True means the
    // editor has used the key.
    EXPECT_TRUE(editor->keyPreview(box, &del));
    EXPECT_TRUE(editor->party()->fieldByName(QStringLiteral("CustomerTypeID"))->isNull());
    // An index of -1 is how a combo box says that nothing is chosen.
    EXPECT_EQ(box->currentIndex(), -1);

    // The box follows the row: a type the tree does not hold shows none.
    editor->discardChanges();
    // Both the choice of 批发 and the clearing were unsaved, so discarding them brings back the
    // stored type 5.
    EXPECT_EQ(box->currentText(), "批发.华东");
    // The same editor is moved to the other customer; the box must drop its old choice, since 77
    // is not in the tree.
    EXPECT_TRUE(editor->EditRecord(21));
    EXPECT_EQ(box->currentIndex(), -1);
}

TEST_F(PartyEditorTest, TheContactGridEditsOnEnterAndItsPopUpFollowsTheContact)
{
    db()->exec(QStringLiteral(
        "INSERT INTO CContact (CustomerID, ContactID, LastName, BusinessPhone, EMail) VALUES "
        "(21, 1, '张', '123', NULL), (21, 2, '李', NULL, 'li@example.com')"));
    TestPartyEditor *editor = editorOn(21);
    // Moves the grid to a contact and returns whether the phone and the mail entries of the pop-up
    // are enabled, in that order.
    const auto contactOn = [&](qint64 id) {
        editor->locateContact(id);
        return std::pair(editor->popPhone->isEnabled(), editor->popEmail->isEnabled());
    };
    // Contact 1 has a phone and no mail address, contact 2 the reverse, so each move must switch
    // one entry on and the other off.
    EXPECT_EQ(contactOn(1), std::pair(true, false));
    EXPECT_EQ(contactOn(2), std::pair(false, true));

    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // The grid is still on contact 2 from the last move, so that is the contact the form has to
    // open on.
    EXPECT_TRUE(editor->keyPreview(editor->grdContacts, &enter));
    // Enter in this grid edits the contact, so it must not also move the focus on to the next
    // control.
    EXPECT_FALSE(editor->entersMoveFocus(editor->grdContacts));
    auto *contact = ui::formRegistry().find<core::ContactForm>(u"frmTestContact");
    ASSERT_TRUE(contact);
    EXPECT_EQ(fieldKey(contact->tblContact, "ContactID"), 2);
    EXPECT_EQ(contact->PartyName, "乙");
    // Deleted so that the search further down can only find the form opened by the second editor.
    delete contact;

    // Edit on a party without contacts starts a new one for the party, nothing asked.
    TestPartyEditor *empty = editorOn(20);
    EXPECT_FALSE(empty->popPhone->isEnabled());
    // In place before the click, so that the save question, if it came up, would be recorded and
    // fail the next check.
    testsupport::MessageScript script;
    empty->btnEdit->click();
    EXPECT_TRUE(script.messages().empty());
    contact = ui::formRegistry().find<core::ContactForm>(u"frmTestContact");
    ASSERT_TRUE(contact);
    // Insert means a new row has been begun but not yet written; the form already carries the
    // party's key, 20.
    EXPECT_EQ(contact->tblContact->state(), store::DatasetState::Insert);
    EXPECT_EQ(contact->PartyID, std::optional<qint64>(20));
}

TEST_F(PartyEditorTest, TheTypeAndCurrencyButtonsOpenTheirListsAtThePartysChoice)
{
    // The expected keys are the type and currency SetUp gives customer 20. The two lists differ
    // only in form, table and key field, so one loop serves both.
    const struct
    {
        const char *name;
        const char *form;
        const char *table;
        const char *keyField;
        qint64 expected;
    } cases[] = {
        { "Type", "frmTestTypes", "CusType", "CustomerTypeID", 5 },
        { "Currency", "frmCurrencies", "Currency", "CurrencyID", 2 },
    };
    TestPartyEditor *editor = editorOn(20);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString form = QLatin1String(c.form);
        const QString table = QLatin1String(c.table);
        // form and table are copied into the function because they end with this round of the loop
        // while the context keeps the registration until TearDown.
        context.registerWindow(form, [=, this] { return new MasterList(form, db(), table); });
        // Wrapped in QByteArray so that the text is compared; == on two char pointers would
        // compare addresses.
        QPushButton *button
            = QByteArray(c.name) == "Type" ? editor->typeButton() : editor->btnCurrency;
        button->click();
        auto *list = ui::formRegistry().find<MasterList>(form);
        // Asserted because the next line goes through the pointer; a null here means the button
        // opened no list under that name.
        ASSERT_TRUE(list);
        EXPECT_EQ(fieldKey(list->rows, c.keyField), c.expected);
    }
}

} // namespace

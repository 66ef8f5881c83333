// The contact form over one family's contact table (vendors' VContact here): names, caption,
// the refusal of a nameless contact, and the saved contact positioning every open editor of its
// party.
#include "core/ContactForm.h"
#include "store/Table.h"
#include "support/CompanyFixture.h"
#include "support/MessageScript.h"
#include "ui/DbEdit.h"
#include "ui/Form.h"
#include "ui/FormRegistry.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

// Drives the contact form against a company database and checks its captions, its refusals, what
// it saves and which other windows it notifies. The family returned here tells the form which
// table, key field and editor name to use. Most tests get a form on a new record from newContact()
// and fill it through type(), while MessageScript supplies answers and records the messages shown.
// Forms and editors are created with new and left to TearDown(), which deletes the windows still
// registered.
const core::ContactFamily &vendorContacts()
{
    static const core::ContactFamily family { QStringLiteral("frmVContact"),
        QStringLiteral("供应商联系人"), QStringLiteral("VContact"), QStringLiteral("VendorID"),
        QStringLiteral("frmVendor") };
    return family;
}

// Stands in for a party editor: the party it shows and the contact its grid was put on.
class PartyEditor : public ui::Form, public core::ContactEditorWindow
{
public:
    // The name decides whether a saved contact reaches this window, so tests pass it in; an empty
    // party stands for an editor whose party is not saved yet.
    PartyEditor(const QString &name, std::optional<qint64> party)
        : ui::Form(name)
        , party_(party)
    { }
    std::optional<qint64> currentPartyId() const override { return party_; }
    void locateContact(qint64 contactId) override { located = contactId; }
    // Stays empty until locateContact() is called, so a window that was never notified differs
    // from one put on some contact id.
    std::optional<qint64> located;

private:
    std::optional<qint64> party_;
};

class ContactFormTest : public testsupport::CompanyFixture
{
protected:
    void TearDown() override
    {
        // The windows are copied out first, so the registry's list is not walked while they are
        // being deleted. Deleting one window may take another with it; its QPointer is then null
        // and the delete does nothing.
        QList<QPointer<QWidget>> windows;
        for (QWidget *w : ui::formRegistry().windows())
            windows.append(w);
        for (const QPointer<QWidget> &w : windows)
            delete w.data();
    }
    core::ContactForm *newContact(qint64 party)
    {
        auto *form = new core::ContactForm(vendorContacts(), db());
        // The party is filled in before NewContact(), so the new record and its caption can
        // already use it.
        form->PartyName = QStringLiteral("华星贸易");
        form->PartyID = party;
        form->NewContact();
        return form;
    }
    static void type(ui::DbEdit *edit, const QString &text)
    {
        edit->setText(text);
        // setText() does not emit textEdited as real typing does, so the signal is sent by hand;
        // updateRecord() then hands the text on to the record.
        emit edit->textEdited(text);
        edit->updateRecord();
    }
};

TEST(ContactFullName, JoinsTheNamesThatAreFilled)
{
    // The space belongs only between two filled names; a single name stands without one before or
    // after it.
    const struct
    {
        const char *first, *last, *full;
    } cases[] = {
        { "王", "小明", "王 小明" },
        { "", "小明", "小明" },
        { "王", "", "王" },
        { "", "", "" },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(core::contactFullName(QString::fromUtf8(c.first), QString::fromUtf8(c.last)),
            QString::fromUtf8(c.full));
    }
}

TEST_F(ContactFormTest, ANewContactIsCaptionedForItsPartyUntilItHasAName)
{
    core::ContactForm *form = newContact(40);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("新联系人属于 华星贸易"));
    // The last name is typed first on purpose: the first name, typed later, must still be put in
    // front of it.
    type(form->editLastName, QStringLiteral("小明"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("小明 属于 华星贸易"));
    type(form->editFirstName, QStringLiteral("王"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("王 小明 属于 华星贸易"));
    // The button follows its field: disabled while there is no address, enabled once one is typed.
    // No mobile number is ever typed, so that button stays disabled.
    EXPECT_FALSE(form->btnEmail->isEnabled());
    type(form->editEMail, QStringLiteral("wang@example.cn"));
    EXPECT_TRUE(form->btnEmail->isEnabled());
    EXPECT_FALSE(form->btnCellular->isEnabled());
}

TEST_F(ContactFormTest, AContactWithoutANameIsRefusedOnTheFamilyName)
{
    core::ContactForm *form = newContact(40);
    // Fills a field other than the names, so the refusal is due to the missing name and not to an
    // empty record.
    type(form->editJobTitle, QStringLiteral("经理"));
    form->show();
    // Set up before the click, because the message appears while click() is still running.
    testsupport::MessageScript script;
    form->btnOK->click();
    EXPECT_EQ(script.lastMessage().text, QStringLiteral("字段 '联系人名称' 必须输入数值"));
    // A refusal keeps the form open with the cursor in the first name field, and no row is
    // written.
    EXPECT_EQ(form->focusWidget(), form->editFirstName);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(rowCount(QStringLiteral("VContact")), 0);
}

TEST_F(ContactFormTest, SavingPositionsEveryOpenEditorOfItsPartyAndNoOther)
{
    auto *first = new PartyEditor(ui::formRegistry().uniqueName(QStringLiteral("frmVendor")), 40);
    auto *second = new PartyEditor(ui::formRegistry().uniqueName(QStringLiteral("frmVendor")), 40);
    // Has the right window name but another party, so only the party id can rule it out.
    auto *other = new PartyEditor(ui::formRegistry().uniqueName(QStringLiteral("frmVendor")), 41);
    auto *unsaved
        = new PartyEditor(ui::formRegistry().uniqueName(QStringLiteral("frmVendor")), std::nullopt);
    // This window and the next show party 40, so only their names can rule them out. "frmVendorX"
    // starts like the editor's name, which shows that a plain prefix test would match too much.
    auto *list = new PartyEditor(QStringLiteral("frmVendors"), 40);
    auto *elsewhere = new PartyEditor(QStringLiteral("frmVendorX"), 40);
    // Makes sure that the second editor really carries a numbered name, since the form has to find
    // such windows too.
    ASSERT_EQ(second->objectName(), QStringLiteral("frmVendor_1"));

    core::ContactForm *form = newContact(40);
    // A name is needed here, or the form would refuse to save.
    type(form->editFirstName, QStringLiteral("李"));
    type(form->editBusinessPhone, QStringLiteral("010-5555"));
    form->btnOK->click();

    const QVariant saved
        = scalar(QStringLiteral("SELECT ContactID FROM VContact WHERE VendorID = 40"));
    // Checked first, because a null value would turn into 0 in the comparisons below.
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(first->located, saved.toLongLong());
    EXPECT_EQ(second->located, saved.toLongLong());
    EXPECT_EQ(other->located, std::nullopt);
    EXPECT_EQ(unsaved->located, std::nullopt);
    EXPECT_EQ(list->located, std::nullopt) << "the party list is never matched";
    EXPECT_EQ(elsewhere->located, std::nullopt);
    EXPECT_EQ(scalar(QStringLiteral("SELECT BusinessPhone FROM VContact")).toString(),
        QStringLiteral("010-5555"));
}

// A family's own words reach the labels, the caption, the refusal, the question and the pop-up.
TEST_F(ContactFormTest, AFamilysOwnWordsReplaceTheDefaults)
{
    // Works on a copy, so the family shared with the other tests keeps its own words.
    static const core::ContactFamily worded = [] {
        core::ContactFamily f = vendorContacts();
        f.words.generalTab = QStringLiteral("概述");
        f.words.captionJoin = QStringLiteral(" 隶属于 ");
        f.words.newCaption = QStringLiteral("新联系人 隶属于 ");
        f.words.noNameRefusal = QStringLiteral("没有名字");
        f.words.saveQuestion = QStringLiteral("存吗?");
        f.words.wordWrapItem = QStringLiteral("Word Wrap");
        return f;
    }();
    auto *form = new core::ContactForm(worded, db());
    form->PartyName = QStringLiteral("甲");
    form->PartyID = 1;
    form->NewContact();
    form->show();
    EXPECT_EQ(form->windowTitle(), "新联系人 隶属于 甲");
    EXPECT_EQ(form->PageControl1->tabText(0), "概述");
    EXPECT_EQ(form->mnuWordWrap->text(), "Word Wrap");
    testsupport::MessageScript script;
    // No name has been typed yet, so this click brings up the refusal; the form stays open for the
    // steps below.
    form->btnOK->click();
    EXPECT_EQ(script.lastMessage().text, "没有名字");
    type(form->editLastName, QStringLiteral("王"));
    EXPECT_EQ(form->windowTitle(), "王 隶属于 甲");
    // The answer is queued before close(), which asks its question before it returns.
    script.answer(ui::Button::Cancel);
    form->close();
    EXPECT_EQ(script.lastMessage().text, "存吗?");
}

TEST_F(ContactFormTest, ClosingAChangedContactAsksItsOwnQuestion)
{
    // Inserted by SQL, so that EditContact() has an existing row to load.
    db()->exec(QStringLiteral(
        "INSERT INTO VContact (VendorID, ContactID, FirstName) VALUES (40, 3, '赵')"));
    auto *form = new core::ContactForm(vendorContacts(), db());
    form->PartyName = QStringLiteral("华星贸易");
    ASSERT_TRUE(form->EditContact(3));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("赵 属于 华星贸易"));
    form->show();
    // Typed after loading, so the record counts as changed and closing has something to ask about.
    type(form->editLastName, QStringLiteral("云"));
    testsupport::MessageScript script;
    script.answer(ui::Button::No);
    form->close();
    EXPECT_EQ(script.lastMessage().text, QStringLiteral("需要保存改变吗?"));
    // Answering No drops the edit: the column is still empty, although the form already held the
    // new last name.
    EXPECT_EQ(scalar(QStringLiteral("SELECT LastName FROM VContact")).toString(), QString());
}

} // namespace

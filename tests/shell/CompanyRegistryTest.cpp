// The company chooser and the registry editor: their sorted lists, the
// type-ahead of the name box, opening the chosen company, and editing the
// registry.
#include "CompanyTestSupport.h"
#include "sample/SampleCompanyMinimal.h"
#include "shell/GettingStartedForm.h"
#include "shell/OrganizeCompaniesForm.h"
#include "shell/SelectCompanyForm.h"
#include "support/MessageScript.h"
#include "support/QtPrinters.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using testsupport::companyRows;

// Base for the tests of both dialogs. gtest builds a new fixture for each test, so each starts
// with its own program directory and empty call log. The functions from `shell.host()` capture
// `shell` by pointer, so dialogs built on them must not outlive the fixture.
class Registry : public ::testing::Test
{
protected:
    // Registers each name on its own empty company folder.
    void registerCompanies(const QStringList &names)
    {
        // The folder is the name with a "c" in front, so "A" lands in "cA". These folders hold
        // real company tables, which the host's openCompany demands through isCompanyDirectory;
        // tests that register "/x" need just the name.
        for (const QString &name : names)
            shell.registerCompany(name, shell.makeCompany(QStringLiteral("c") + name));
    }
    static QStringList items(const QListWidget *list)
    {
        QStringList all;
        for (int i = 0; i < list->count(); ++i)
            all << list->item(i)->text();
        return all;
    }
    static QString current(const QListWidget *list)
    {
        // With no current item this gives an empty string, so a comparison fails plainly instead
        // of dereferencing null.
        return list->currentItem() ? list->currentItem()->text() : QString();
    }
    // Types `keys` into `edit`: characters as typed, and ↑ ↓ ⌫ for Up, Down
    // and Backspace.
    static void type(QLineEdit *edit, const QString &keys)
    {
        for (const QChar c : keys) {
            // The arrow and ⌫ signs must be tested first: they lie above 127 and would otherwise
            // be sent as text by the last branch. That branch exists because keyClick takes a
            // char, which cannot hold a character such as 甲, so the text goes along in the key
            // event itself.
            if (c == u'↑')
                QTest::keyClick(edit, Qt::Key_Up);
            else if (c == u'↓')
                QTest::keyClick(edit, Qt::Key_Down);
            else if (c == u'⌫')
                QTest::keyClick(edit, Qt::Key_Backspace);
            else if (c.unicode() < 128)
                QTest::keyClick(edit, char(c.unicode()));
            else
                QTest::sendKeyEvent(
                    QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }

    testsupport::CompanyShell shell;
    testsupport::MessageScript script;
};

TEST_F(Registry, ListsAreSortedWithoutRegardToCase)
{
    // Registered out of order and in mixed case. A sort by character code would put both
    // capitalised names first: Alpha, Gamma, alpine, beta.
    for (const char *name : { "beta", "Gamma", "alpine", "Alpha" })
        shell.registerCompany(QString::fromUtf8(name), QStringLiteral("/x"));
    shell::TfrmSelectCompany chooser(shell.host());
    shell::TfrmOrganizeCompanies editor(shell.host());
    // Without regard to case, "Alpha" precedes "alpine" because h comes before i in the third
    // place, and "beta" comes before "Gamma".
    const QStringList sorted = { "Alpha", "alpine", "beta", "Gamma" };
    EXPECT_EQ(items(chooser.lboCompanies), sorted);
    EXPECT_EQ(items(editor.lboCompanies), sorted);
    // Both dialogs start on the first sorted entry, already when constructed; neither has been
    // shown here.
    EXPECT_EQ(chooser.editCompany->text(), "Alpha");
    EXPECT_EQ(current(editor.lboCompanies), "Alpha");
}

// --- The type-ahead ---------------------------------------------------------

struct TypeAheadCase
{
    const char *name;
    // Written in the notation of Registry::type, as UTF-8, and sent to a box that starts out with
    // "Alpha".
    const char *keys;
    const char *text; // the name box afterwards
    const char *selectedText; // its selected part
    const char *listed; // the list's selection
};

// gtest finds this overload by argument lookup and prints the case's name in failure reports, not
// the raw bytes of the struct.
void PrintTo(const TypeAheadCase &c, std::ostream *os)
{
    *os << c.name;
}

class TypeAhead : public Registry, public ::testing::WithParamInterface<TypeAheadCase>
{
};

TEST_P(TypeAhead, FindsTheFirstNameWithThePrefix)
{
    const TypeAheadCase &c = GetParam();
    // The directory plays no part here, so all five share one. The list order is Alpha, alpine,
    // beta, Gamma, 甲公司, which the arrow-key cases count on.
    for (const char *name : { "beta", "Gamma", "alpine", "Alpha", "甲公司" })
        shell.registerCompany(QString::fromUtf8(name), QStringLiteral("/x"));
    shell::TfrmSelectCompany chooser(shell.host());
    chooser.show();
    type(chooser.editCompany, QString::fromUtf8(c.keys));
    EXPECT_EQ(chooser.editCompany->text(), QString::fromUtf8(c.text));
    EXPECT_EQ(chooser.editCompany->selectedText(), QString::fromUtf8(c.selectedText));
    EXPECT_EQ(current(chooser.lboCompanies), QString::fromUtf8(c.listed));
}

// After a match the box takes the registered spelling and selects what was not typed: "BE" gives
// "beta" with "ta" selected. "alpi" stays on Alpha through "alp" and moves to alpine with the i.
// In "bx" the x would replace the selected "eta", but "bx" starts no name, so box and selection
// stay as they were. "g⌫" first completes to Gamma, then deletes the selected "amma"; the list
// keeps Gamma. Two Downs go from Alpha over alpine to beta, and six are more than the four steps
// to the end.
INSTANTIATE_TEST_SUITE_P(Keys, TypeAhead,
    ::testing::Values(TypeAheadCase { "Letter", "b", "beta", "eta", "beta" },
        TypeAheadCase { "UpperCaseMatchesLower", "BE", "beta", "ta", "beta" },
        TypeAheadCase { "LongerPrefix", "alpi", "alpine", "ne", "alpine" },
        TypeAheadCase { "NoMatchIsSwallowed", "x", "Alpha", "Alpha", "Alpha" },
        TypeAheadCase { "NoMatchAfterAMatch", "bx", "beta", "eta", "beta" },
        TypeAheadCase { "Chinese", "甲", "甲公司", "公司", "甲公司" },
        TypeAheadCase { "BackspaceEditsTheBox", "g⌫", "G", "", "Gamma" },
        TypeAheadCase { "Down", "↓↓", "beta", "beta", "beta" },
        TypeAheadCase { "UpStopsAtTheTop", "↑", "Alpha", "Alpha", "Alpha" },
        TypeAheadCase { "DownStopsAtTheEnd", "↓↓↓↓↓↓", "甲公司", "甲公司", "甲公司" }),
    [](const auto &info) { return std::string(info.param.name); });

// --- The chooser -------------------------------------------------------------

TEST_F(Registry, ChooserRefusesOKWithoutASelection)
{
    // Nothing is registered, so there is no entry to preselect. The form is shown without a modal
    // loop, which lets the test look at it right after the click.
    shell::TfrmSelectCompany chooser(shell.host());
    chooser.show();
    chooser.btnOK->click();
    EXPECT_EQ(script.lastMessage().text, "未选择帐套");
    EXPECT_TRUE(chooser.isVisible());
}

// An empty company opens, logs in, enables the modules and gets the wizard
// with its display name; the chooser hides first.
TEST_F(Registry, ChooserOpensTheChosenCompany)
{
    registerCompanies({ "甲公司", "乙公司" });
    // Read back from the registry, so the comparisons below check the directory stored under this
    // name.
    const QString dir = shell.settings().companyDirectory(QStringLiteral("乙公司"));
    // Set by the first handler for use in the second, which runs while runSelectCompany is still
    // on the stack.
    shell::TfrmSelectCompany *shown = nullptr;
    // Handlers have to be queued before runSelectCompany, which does not return until its dialogs
    // are done.
    script.dialogOf<shell::TfrmSelectCompany>([&](shell::TfrmSelectCompany &c) {
        shown = &c;
        type(c.editCompany, QStringLiteral("乙"));
        c.btnOK->click();
    });
    script.dialogOf<shell::TfrmGettingStarted>([&](shell::TfrmGettingStarted &w) {
        EXPECT_FALSE(shown->isVisible());
        EXPECT_EQ(w.editCompanyName->text(), "乙公司");
        w.reject();
    });
    const shell::CompanyChoice chosen = shell::runSelectCompany(shell.host(), nullptr);
    // Rejecting the wizard does not take back the choice: the company stays open and the result is
    // accepted.
    EXPECT_TRUE(chosen.accepted());
    EXPECT_EQ(chosen.name, "乙公司");
    EXPECT_EQ(chosen.directory, dir);
    EXPECT_EQ(shell.calls, QStringList({ "open 乙公司 " + dir, "login", "menus on" }));
}

TEST_F(Registry, ChooserFailedOpenDisablesTheModules)
{
    // The folder is never created, so the host would refuse it even with openSucceeds left true;
    // both conditions are needed for an open to succeed.
    shell.registerCompany(QStringLiteral("甲"), shell.path(QStringLiteral("不在")));
    shell.openSucceeds = false;
    // No name is typed, since the single entry is preselected.
    script.dialogOf<shell::TfrmSelectCompany>(
        [](shell::TfrmSelectCompany &c) { c.btnOK->click(); });
    EXPECT_FALSE(shell::runSelectCompany(shell.host(), nullptr).accepted());
    EXPECT_EQ(shell.calls.last(), "menus off");
}

TEST_F(Registry, ChooserCreatesAMissingSampleCompany)
{
    // Registers the sample entry while its company does not exist yet, so OK in the chooser leads
    // to the creation dialog first.
    shell.settings().ensureSampleCompany(shell.programDir());
    script.dialogOf<shell::TfrmSelectCompany>(
        [](shell::TfrmSelectCompany &c) { c.btnOK->click(); });
    script.dialogOf<shell::TfrmCompanyDatabase>([](shell::TfrmCompanyDatabase &d) {
        EXPECT_EQ(d.windowTitle(), "创建演示帐套");
        d.btnOK->click();
    });
    // Queued ahead of the run, because the question comes up inside runSelectCompany.
    script.answer(ui::Button::Yes);
    EXPECT_TRUE(shell::runSelectCompany(shell.host(), nullptr).accepted());
    const QString dir = shell::KorvantaSettings::sampleCompanyDirectory(shell.programDir());
    // The "reload" between open and login sets this path apart from opening an ordinary empty
    // company, and no wizard is scripted.
    EXPECT_EQ(shell.calls, QStringList({ "open 演示帐套 " + dir, "reload", "login", "menus on" }));
    // One row in Company shows that the sample data was written, not just empty tables.
    EXPECT_EQ(companyRows(dir, "Company"), 1);
}

// --- The registry editor -------------------------------------------------------

TEST_F(Registry, EditorWithoutCompaniesOffersOnlyNew)
{
    shell::TfrmOrganizeCompanies editor(shell.host());
    EXPECT_TRUE(editor.btnNew->isEnabled());
    EXPECT_FALSE(editor.btnEdit->isEnabled());
    EXPECT_FALSE(editor.btnDelete->isEnabled());
    script.dialog([](QDialog &d) { d.close(); });
    // Closing the editor with nothing changed gives false; the tests below that delete, rename,
    // add or create get true.
    EXPECT_FALSE(shell::runOrganizeCompanies(shell.host(), nullptr));
}

// However the sample entry gets selected, it cannot be deleted.
TEST_F(Registry, EditorNeverDeletesTheSampleEntry)
{
    shell.registerCompany(QStringLiteral("演示帐套"), QStringLiteral("/x"));
    shell.registerCompany(QStringLiteral("Alpha"), QStringLiteral("/y"));
    shell::TfrmOrganizeCompanies editor(shell.host());
    editor.show();
    // An assertion that stops the test, since the steps below rely on Alpha being current and the
    // sample entry standing right after it.
    ASSERT_EQ(current(editor.lboCompanies), "Alpha");
    EXPECT_TRUE(editor.btnDelete->isEnabled());
    type(editor.editCompany, QStringLiteral("↓"));
    EXPECT_FALSE(editor.btnDelete->isEnabled());
    type(editor.editCompany, QStringLiteral("a"));
    EXPECT_TRUE(editor.btnDelete->isEnabled());
    // Five Backspaces empty the box however much of "Alpha" is selected, so 演 is matched as a
    // first character.
    type(editor.editCompany, QStringLiteral("⌫⌫⌫⌫⌫演"));
    EXPECT_EQ(current(editor.lboCompanies), "演示帐套");
    EXPECT_FALSE(editor.btnDelete->isEnabled());
    // Selects through the list and not the box, the remaining way to change the entry; Delete must
    // follow this too.
    editor.lboCompanies->setCurrentRow(0);
    EXPECT_TRUE(editor.btnDelete->isEnabled());
}

TEST_F(Registry, EditorDeletesEntriesButNotTheirFolders)
{
    registerCompanies({ "A", "B", "C" });
    // Taken now because the name no longer leads to the folder once its entry is deleted.
    const QString folderC = shell.settings().companyDirectory(QStringLiteral("C"));
    script.dialogOf<shell::TfrmOrganizeCompanies>([&](shell::TfrmOrganizeCompanies &e) {
        e.lboCompanies->setCurrentRow(1);
        // Cancel comes first to show that the list is untouched until the question is confirmed;
        // the same row B is then deleted with Ok.
        script.answer(ui::Button::Cancel);
        e.btnDelete->click();
        EXPECT_EQ(items(e.lboCompanies), QStringList({ "A", "B", "C" }));

        script.answer(ui::Button::Ok);
        e.btnDelete->click();
        EXPECT_EQ(script.lastMessage().text, "删除帐套快捷方式 'B'?");
        EXPECT_EQ(current(e.lboCompanies), "C") << "the entry now at the same place";
        EXPECT_EQ(e.editCompany->selectedText(), "C");

        // C is now the last of A and C, so no entry moves up into its place and the selection
        // falls back to A.
        script.answer(ui::Button::Ok);
        e.btnDelete->click();
        EXPECT_EQ(current(e.lboCompanies), "A") << "the one before the last";

        script.answer(ui::Button::Ok);
        e.btnDelete->click();
        EXPECT_EQ(e.lboCompanies->count(), 0);
        EXPECT_TRUE(e.editCompany->text().isEmpty());
        e.btnClose->click();
    });
    EXPECT_TRUE(shell::runOrganizeCompanies(shell.host(), nullptr));
    EXPECT_TRUE(shell.settings().companyNames().isEmpty());
    // Deleting removes the registry entry; the folder must still be a valid company.
    EXPECT_TRUE(store::isCompanyDirectory(folderC));
}

TEST_F(Registry, EditorRenamesAndAddsEntriesInItsList)
{
    registerCompanies({ "甲", "乙" });
    const QString dir = shell.settings().companyDirectory(QStringLiteral("甲"));
    script.dialogOf<shell::TfrmOrganizeCompanies>([&](shell::TfrmOrganizeCompanies &e) {
        // The row is looked up by name, so the test does not depend on how the two Chinese names
        // sort.
        e.lboCompanies->setCurrentRow(int(items(e.lboCompanies).indexOf("甲")));
        // Nested handlers are queued inside the editor's handler, just before the click that opens
        // their dialog, as that click blocks until the dialog closes.
        script.dialogOf<shell::TfrmCompanyDatabase>([&](shell::TfrmCompanyDatabase &d) {
            EXPECT_EQ(d.windowTitle(), "编辑帐套信息");
            EXPECT_EQ(d.editDatabase->text(), dir);
            d.editCompanyName->setText(QStringLiteral("丙"));
            d.btnOK->click();
        });
        e.btnEdit->click();
        EXPECT_EQ(current(e.lboCompanies), "丙");
        EXPECT_EQ(e.editCompany->text(), "丙");

        script.dialogOf<shell::TfrmCompanyDatabase>([&](shell::TfrmCompanyDatabase &d) {
            EXPECT_EQ(d.windowTitle(), "增加新帐套");
            d.editCompanyName->setText(QStringLiteral("丁"));
            // The folder already belongs to 丙, the entry renamed above, which brings up the
            // question answered with Yes below.
            d.editDatabase->setText(dir);
            d.btnOK->click();
        });
        script.answer(ui::Button::Yes); // a second name for the same company
        script.dialogOf<shell::TfrmGettingStarted>(
            [](shell::TfrmGettingStarted &w) { w.reject(); });
        e.btnNew->click();
        EXPECT_EQ(current(e.lboCompanies), "丁");
        EXPECT_EQ(e.lboCompanies->count(), 3);
        e.close();
    });
    EXPECT_TRUE(shell::runOrganizeCompanies(shell.host(), nullptr));
    // Read from the settings file after the editor has closed. 甲 must be gone, so the rename moved
    // the entry and did not copy it; 丙 and 丁 share one folder.
    const shell::KorvantaSettings settings = shell.settings();
    EXPECT_EQ(settings.companyDirectory(QStringLiteral("丙")), dir);
    EXPECT_EQ(settings.companyDirectory(QStringLiteral("丁")), dir);
    EXPECT_TRUE(settings.companyDirectory(QStringLiteral("甲")).isEmpty());
}

TEST_F(Registry, EditorCreatesTheSampleCompanyFromItsEntry)
{
    shell.settings().ensureSampleCompany(shell.programDir());
    script.dialogOf<shell::TfrmOrganizeCompanies>([&](shell::TfrmOrganizeCompanies &e) {
        script.dialogOf<shell::TfrmCompanyDatabase>([](shell::TfrmCompanyDatabase &d) {
            EXPECT_EQ(d.windowTitle(), "创建演示帐套");
            EXPECT_TRUE(d.editCompanyName->isReadOnly());
            d.btnOK->click();
        });
        script.answer(ui::Button::Yes);
        // For the sample entry with no company behind it, Edit opens the creation dialog and not
        // the usual edit dialog, and the name is locked there.
        e.btnEdit->click();
        EXPECT_EQ(items(e.lboCompanies), QStringList({ "演示帐套" }));
        EXPECT_FALSE(e.btnDelete->isEnabled());
        e.close();
    });
    EXPECT_TRUE(shell::runOrganizeCompanies(shell.host(), nullptr));
    // Compares just the last two calls; what was asked before the login is left open here.
    EXPECT_EQ(shell.calls.mid(shell.calls.size() - 2), QStringList({ "login", "menus on" }));
}

} // namespace

// The company creation dialog: the folder it proposes, its refusals, and what
// OK leaves behind in each mode (tables, registry entry, the main window's
// steps and the wizard).
#include "shell/CompanyDatabaseForm.h"

#include "CompanyTestSupport.h"
#include "sample/SampleCompanyMinimal.h"
#include "shell/GettingStartedForm.h"
#include "shell/SelectCompanyForm.h"
#include "store/Schema.h"
#include "support/MessageScript.h"
#include "support/QtPrinters.h"
#include "support/TestServer.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <gtest/gtest.h>

namespace {

using testsupport::companyRows;
using testsupport::companyScalar;
using Mode = shell::TfrmCompanyDatabase::Mode;

// The question OK raises for a folder that does not exist yet. It is compared character for
// character, so a change of wording in the dialog has to be made here too.
const QString yesToCreate = QStringLiteral("您指定的目录路径还没有建立，现在创建吗？");

// GoogleTest builds a new fixture for each test, so the settings, the recorded calls and the
// scripted answers start fresh. The shell logs what the main window is asked to do in calls, in
// order. The script holds the replies to modal dialogs and questions; these must be queued before
// the click or run function that raises them, because that call does not return until the dialog
// is closed.
class CompanyDialog : public ::testing::Test
{
protected:
    // Fills the wizard with valid entries and finishes it.
    static void finishWizard(shell::TfrmGettingStarted &w)
    {
        w.editBankName->setText(QStringLiteral("工商银行"));
        w.editPassword->setText(QStringLiteral("pw"));
        // Four clicks on Next carry the wizard past its last page. A page added or removed changes
        // this number, and the tests that rely on a finished wizard then stop with it still open.
        for (int i = 0; i < 4; ++i)
            w.btnNext->click();
    }
    // Asks the settings again at each call, so a list taken before an action can be compared with
    // one taken after it.
    QStringList registered() const { return shell.settings().companyNames(); }

    testsupport::CompanyShell shell;
    testsupport::MessageScript script;
};

// --- The proposed folder -------------------------------------------------

struct ProposalCase
{
    // Becomes the suffix of the test name, so it must be unique within its suite and hold nothing
    // but letters, digits or underscores.
    const char *name;
    // Folders made below the program directory before the dialog is built.
    QStringList existing;
    // Folder name relative to the program directory; the test turns it into a full path before
    // comparing.
    const char *proposed;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const ProposalCase &c, std::ostream *os)
{
    *os << c.name;
}

class Proposal : public CompanyDialog, public ::testing::WithParamInterface<ProposalCase>
{
};

// No mode is set, so this also pins down that a fresh dialog is in the add mode. The folders have
// to exist before the dialog is shown, because the proposal is expected to be in the box by then.
TEST_P(Proposal, IsTheFirstFreeDataFolder)
{
    for (const QString &folder : GetParam().existing)
        QDir().mkpath(shell.path(folder));
    shell::TfrmCompanyDatabase dialog(shell.host());
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "增加新帐套");
    EXPECT_EQ(dialog.editDatabase->text(), shell.path(QString::fromUtf8(GetParam().proposed)));
}

// The lowest free number wins, not the highest plus one: with Data2 alone present the answer is
// Data1, and with Data1 and Data2 it is Data3. A plain "Data" has no number and does not count; it
// is the folder of the sample company.
INSTANTIATE_TEST_SUITE_P(Folders, Proposal,
    ::testing::Values(ProposalCase { "None", {}, "Data1" },
        ProposalCase { "Two", { "Data1", "Data2" }, "Data3" },
        ProposalCase { "AGap", { "Data2" }, "Data1" },
        ProposalCase { "SampleOnly", { "Data" }, "Data1" }),
    [](const auto &info) { return std::string(info.param.name); });

// The folder is filled in before show(), which is the moment a proposal could overwrite it. In the
// edit mode the caller's text has to survive, even though this path need not exist.
TEST_F(CompanyDialog, OtherModesKeepTheCallersFolder)
{
    shell::TfrmCompanyDatabase dialog(shell.host());
    dialog.setMode(Mode::Edit);
    dialog.editDatabase->setText(QStringLiteral("/srv/甲"));
    dialog.show();
    EXPECT_EQ(dialog.editDatabase->text(), "/srv/甲");
}

TEST_F(CompanyDialog, BrowseReplacesTheFolder)
{
    const QString chosen = shell.makeCompany(QStringLiteral("共享"));
    shell::TfrmCompanyDatabase dialog(shell.host());
    dialog.show();
    script.dialogOf<QFileDialog>([&](QFileDialog &browser) {
        EXPECT_EQ(browser.windowTitle(), "选择一个路径");
        EXPECT_EQ(browser.fileMode(), QFileDialog::Directory);
        EXPECT_EQ(browser.viewMode(), QFileDialog::List) << "no English columns";
        browser.selectFile(chosen);
        // QFileDialog makes accept() protected while QDialog has it public. The cast gets past the
        // access check, and since the function is virtual the file dialog's own version still
        // runs.
        static_cast<QDialog &>(browser).accept();
    });
    dialog.btnBrowse->click();
    EXPECT_EQ(dialog.editDatabase->text(), chosen);
    EXPECT_EQ(dialog.focusWidget(), dialog.editDatabase);

    // The second round cancels the browser: the folder chosen in the first round must stay, not be
    // cleared or replaced by a new proposal.
    script.dialog(QDialog::Rejected);
    dialog.btnBrowse->click();
    EXPECT_EQ(dialog.editDatabase->text(), chosen);
}

// --- Refusals: the dialog stays open and nothing is written ---------------

struct RefusalCase
{
    const char *name;
    Mode mode;
    const char *company; // typed name
    const char *folder; // under the program directory; "@": a company; "=": the text after it
    // The full expected text, not a fragment of it.
    const char *message;
    // Object name of the widget that must have the focus after the refusal, so that the user can
    // correct the entry at once.
    const char *focus;
};

void PrintTo(const RefusalCase &c, std::ostream *os)
{
    *os << c.name;
}

class Refusal : public CompanyDialog, public ::testing::WithParamInterface<RefusalCase>
{
};

// Two entries are registered, and the dialog is told that it edits 乙公司. In the edit mode that name
// is the entry's own and passes, which lets a case reach the folder checks, while ABC belongs to
// another entry and is refused. In the add mode the original name gives no such exemption: typing
// 乙公司 is a duplicate.
TEST_P(Refusal, KeepsTheDialogAndTheRegistry)
{
    const RefusalCase &c = GetParam();
    const QString company = shell.makeCompany(QStringLiteral("有帐套"));
    shell.registerCompany(QStringLiteral("ABC"), company);
    shell.registerCompany(QStringLiteral("乙公司"), company);
    const QStringList before = registered();

    shell::TfrmCompanyDatabase dialog(shell.host());
    dialog.setMode(c.mode);
    dialog.setOriginalName(QStringLiteral("乙公司"));
    dialog.show();
    dialog.editCompanyName->setText(QString::fromUtf8(c.company));
    const QString folder = QString::fromUtf8(c.folder);
    // Made for every case but needed by the one that edits onto an existing folder with no company
    // in it.
    QDir().mkpath(shell.path(QStringLiteral("空")));
    // Decodes the folder column: "@" gives the company made above, "=" gives an empty text, "=C:\"
    // gives "C:\" unchanged, and "新" becomes a path below the program directory that does not
    // exist yet.
    dialog.editDatabase->setText(folder == "@" ? company
            : folder.startsWith(u'=')          ? folder.mid(1)
                                               : shell.path(folder));
    dialog.btnOK->click();

    EXPECT_EQ(script.lastMessage().text, QString::fromUtf8(c.message));
    EXPECT_EQ(script.lastMessage().kind, ui::MessageKind::Error);
    // An assertion rather than an expectation, since the next line dereferences the pointer.
    ASSERT_TRUE(dialog.focusWidget());
    EXPECT_EQ(dialog.focusWidget()->objectName(), c.focus);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.btnOK->isEnabled());
    EXPECT_EQ(registered(), before);
    // An empty log means the main window was not asked to open, log in or reload after the
    // refusal.
    EXPECT_TRUE(shell.calls.isEmpty());
}

const char *const keepsData = "\r\r该选项不会删除或者创建一个数据库,"
                              "但是可以用来再删除一个数据库后更新一个正在删除的帐套的快捷方式.";

// Each case pairs the bad name with a folder that is acceptable in its mode, so the name is the
// one thing left to refuse. "abc" against the registered "ABC" shows that names are compared
// without regard to case.
INSTANTIATE_TEST_SUITE_P(Names, Refusal,
    ::testing::Values(
        RefusalCase { "NoName", Mode::Add, "", "新", "必须输入帐套名称", "editCompanyName" },
        RefusalCase { "SampleName", Mode::Add, "演示帐套", "新",
            "帐套名称 '演示帐套' 被系统用来产生演示帐套!", "editCompanyName" },
        RefusalCase {
            "EqualsSign", Mode::Add, "甲=乙", "新", "帐套名称不能包含等号 '='", "editCompanyName" },
        RefusalCase { "Bracket", Mode::Add, "[甲]", "新", "帐套名称不能以 '[' 或 ';' 开头",
            "editCompanyName" },
        RefusalCase { "Semicolon", Mode::Add, ";甲", "新", "帐套名称不能以 '[' 或 ';' 开头",
            "editCompanyName" },
        RefusalCase {
            "LeadingBlank", Mode::Add, " 甲", "新", "帐套名称的前后不能有空格", "editCompanyName" },
        RefusalCase { "TrailingBlank", Mode::Edit, "甲 ", "@", "帐套名称的前后不能有空格",
            "editCompanyName" },
        RefusalCase { "MoreEntry", Mode::Add, "更多...", "新",
            "帐套名称 '更多...' 被菜单用来显示更多的帐套, 请换一个名称", "editCompanyName" },
        RefusalCase { "Duplicate", Mode::Add, "乙公司", "新", "帐套名称 '乙公司' 已经存在",
            "editCompanyName" },
        RefusalCase { "DuplicateInOtherCase", Mode::Add, "abc", "@", "帐套名称 'abc' 已经存在",
            "editCompanyName" },
        RefusalCase { "EditOntoAnotherEntry", Mode::Edit, "ABC", "@", "帐套名称 'ABC' 已经存在",
            "editCompanyName" }),
    [](const auto &info) { return std::string(info.param.name); });

// Here the name is good: 甲 is free, and 乙公司 is the edited entry's own. The edit mode has two
// separate refusals, one for a folder that is missing and one for a folder that exists but holds
// no company. A connection text with a password is turned away before it can reach the settings,
// which keep the text as typed.
INSTANTIATE_TEST_SUITE_P(Folders, Refusal,
    ::testing::Values(
        RefusalCase { "NoFolder", Mode::Add, "甲", "=", "必须输入数据库路径", "editDatabase" },
        RefusalCase {
            "ThreeBytes", Mode::Add, "甲", "=C:\\", "不合法的数据库路径", "editDatabase" },
        RefusalCase { "EditMissingFolder", Mode::Edit, "乙公司", "没有",
            "指定的目录不存在.目录必须存在并包含一个已有的数据库."
            "\r\r该选项不会删除或者创建一个数据库,"
            "但是可以用来再删除一个数据库后更新一个正在删除的帐套的快捷方式.",
            "editDatabase" },
        RefusalCase { "PasswordInConnectionText", Mode::Add, "甲", "=postgresql://u:secret@db/x",
            "连接文本中不能包含密码, 请使用服务器的密码文件", "editDatabase" },
        RefusalCase { "EditFolderWithoutCompany", Mode::Edit, "乙公司", "空",
            "指定的路径不包含一个已有数据库."
            "\r\r该选项不会删除或者创建一个数据库,"
            "但是可以用来再删除一个数据库后更新一个正在删除的帐套的快捷方式.",
            "editDatabase" }),
    [](const auto &info) { return std::string(info.param.name); });

// The name box of a new dialog is empty already, but the add mode proposes a folder, so that box
// has to be cleared. This test for two empty boxes must come before the check for a missing name;
// otherwise OK would show the error of the NoName case instead of closing.
TEST_F(CompanyDialog, BothBoxesEmptyCloseAsCancelled)
{
    for (Mode mode : { Mode::Add, Mode::Edit }) {
        shell::TfrmCompanyDatabase dialog(shell.host());
        dialog.setMode(mode);
        dialog.show();
        dialog.editDatabase->clear();
        dialog.btnOK->click();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    EXPECT_TRUE(registered().isEmpty());
}

// The two questions of the add mode: No leaves everything as it was.
TEST_F(CompanyDialog, NoToAQuestionCreatesAndRegistersNothing)
{
    const QString company = shell.makeCompany(QStringLiteral("有帐套"));
    // The first folder is missing and leads to the question about creating it; the second holds a
    // company and leads to the question about a shortcut.
    for (const QString &folder : { shell.path(QStringLiteral("新帐套")), company }) {
        shell::TfrmCompanyDatabase dialog(shell.host());
        dialog.show();
        dialog.editCompanyName->setText(QStringLiteral("甲"));
        dialog.editDatabase->setText(folder);
        script.answer(ui::Button::No);
        dialog.btnOK->click();
        EXPECT_TRUE(dialog.isVisible());
    }
    // Two messages for two clicks: each OK asks one question and says nothing more after No. The
    // assertion also guards the indexing below.
    ASSERT_EQ(script.messages().size(), 2u);
    EXPECT_EQ(script.messages()[0].text, yesToCreate);
    EXPECT_EQ(script.messages()[1].text,
        "指定的路径已经包含一个数据库. 创建一个帐套快捷方式吗?\r\r"
        "如果多台电脑需要通过网络访问一个共享数据库建议创建.");
    EXPECT_FALSE(QDir(shell.path(QStringLiteral("新帐套"))).exists());
    EXPECT_TRUE(registered().isEmpty());
    EXPECT_TRUE(shell.calls.isEmpty());
}

// --- A new company --------------------------------------------------------

TEST_F(CompanyDialog, NewCompanyIsCreatedRegisteredOpenedAndFilledByTheWizard)
{
    // Neither level of this path exists, so the creation has to make the parent folder as well.
    const QString folder = shell.path(QStringLiteral("公司/甲"));
    script.dialogOf<shell::TfrmCompanyDatabase>([&](shell::TfrmCompanyDatabase &d) {
        d.editCompanyName->setText(QStringLiteral("甲公司"));
        d.editDatabase->setText(folder);
        d.btnOK->click();
    });
    // The question comes up during the btnOK click in the handler above, and the wizard after that
    // dialog has closed. The replies are queued in that order.
    script.answer(ui::Button::Yes);
    script.dialogOf<shell::TfrmGettingStarted>([](shell::TfrmGettingStarted &w) {
        EXPECT_EQ(w.editCompanyName->text(), "甲公司");
        finishWizard(w);
    });
    const shell::CompanyChoice made = shell::runNewCompany(shell.host(), nullptr);

    EXPECT_TRUE(made.accepted());
    EXPECT_EQ(made.name, "甲公司");
    EXPECT_EQ(made.directory, folder);
    EXPECT_EQ(shell.settings().companyDirectory(QStringLiteral("甲公司")), folder);
    // The order matters: the company is opened before the login, the menus come on after the login
    // succeeds, and the reload follows last.
    EXPECT_EQ(shell.calls, QStringList({ "open 甲公司 " + folder, "login", "menus on", "reload" }));
    for (const QString &table : store::Schema::creationOrder())
        EXPECT_TRUE(store::Database::open(folder)->tableExists(table)) << qPrintable(table);
    // Guards the loop above, which would pass without checking anything if the list of tables were
    // empty or cut short.
    EXPECT_EQ(store::Schema::creationOrder().size(), 93);
    EXPECT_EQ(companyRows(folder, "GLAccnt"), 44);
    // finishWizard does not type a company name, so this value has travelled from the creation
    // dialog through the wizard into the table.
    EXPECT_EQ(companyScalar(folder, "SELECT CompanyName FROM Company"), "甲公司");
    EXPECT_EQ(companyScalar(folder, "SELECT UserName FROM Users"), "超级用户");
}

// The same path as for a folder, with a connection text in its place. No Yes is queued because no
// question about creating a folder is expected. Skipped where no test server is set up.
TEST_F(CompanyDialog, NewServerCompanyIsCreatedRegisteredOpenedAndFilledByTheWizard)
{
    if (testsupport::testServer().isEmpty())
        GTEST_SKIP() << testsupport::noServerMessage;
    const testsupport::TempServerDatabase server;
    const QString text = server.connectionText();
    script.dialogOf<shell::TfrmCompanyDatabase>([&](shell::TfrmCompanyDatabase &d) {
        d.editCompanyName->setText(QStringLiteral("甲公司"));
        d.chkServer->click();
        EXPECT_FALSE(d.btnBrowse->isEnabled());
        d.editDatabase->setText(text);
        d.btnOK->click();
    });
    script.dialogOf<shell::TfrmGettingStarted>(
        [](shell::TfrmGettingStarted &w) { finishWizard(w); });
    const shell::CompanyChoice made = shell::runNewCompany(shell.host(), nullptr);

    EXPECT_TRUE(made.accepted());
    EXPECT_EQ(made.directory, text);
    EXPECT_EQ(shell.settings().companyDirectory(QStringLiteral("甲公司")), text);
    EXPECT_EQ(shell.calls, QStringList({ "open 甲公司 " + text, "login", "menus on", "reload" }));
    EXPECT_TRUE(store::Database::open(text)->isServer());
    EXPECT_EQ(companyRows(text, "GLAccnt"), 44);
    EXPECT_EQ(companyScalar(text, "SELECT CompanyName FROM Company"), "甲公司");
    EXPECT_EQ(companyScalar(text, "SELECT UserName FROM Users"), "超级用户");
    // Closes the connections while the temporary database still exists. PostgreSQL refuses to drop
    // a database that has sessions open, and server is destroyed right after this line.
    store::Database::closeAll(text);
}

TEST_F(CompanyDialog, AFailedOpenOrLoginDisablesTheModulesAndSkipsTheWizard)
{
    // The first pass fails at the open, the second opens and fails at the login. The names differ
    // so that the second is not refused as a duplicate of the first, whose entry stays registered.
    // The folder is left as proposed.
    for (bool openFails : { true, false }) {
        shell.openSucceeds = !openFails;
        shell.loginSucceeds = openFails;
        shell.calls.clear();
        const QString name = openFails ? QStringLiteral("甲") : QStringLiteral("乙");
        script.dialogOf<shell::TfrmCompanyDatabase>([&](shell::TfrmCompanyDatabase &d) {
            d.editCompanyName->setText(name);
            d.btnOK->click();
        });
        script.answer(ui::Button::Yes);
        // The choice counts as accepted although the company could not be used: creating and
        // registering it had already succeeded. No wizard is scripted, so one that appeared would
        // fail the test.
        EXPECT_TRUE(shell::runNewCompany(shell.host(), nullptr).accepted());
        EXPECT_EQ(shell.calls.last(), "menus off");
        EXPECT_FALSE(shell.settings().companyDirectory(name).isEmpty());
    }
}

// A second name for a company that exists: nothing is created, and the
// wizard runs only when the company has no settings row.
TEST_F(CompanyDialog, ShortcutToAnExistingCompany)
{
    const QString company = shell.makeCompany(QStringLiteral("共享"));
    // makeCompany alone leaves the company without users or settings, which would bring up the
    // wizard. The sample data supplies the settings row.
    sample::writeSampleCompanyMinimal(company, QDate::currentDate());
    script.dialogOf<shell::TfrmCompanyDatabase>([&](shell::TfrmCompanyDatabase &d) {
        d.editCompanyName->setText(QStringLiteral("共享帐套"));
        d.editDatabase->setText(company);
        d.btnOK->click();
    });
    script.answer(ui::Button::Yes);
    EXPECT_TRUE(shell::runNewCompany(shell.host(), nullptr).accepted());
    EXPECT_EQ(shell.settings().companyDirectory(QStringLiteral("共享帐套")), company);
    EXPECT_EQ(shell.calls, QStringList({ "open 共享帐套 " + company, "login", "menus on" }));
    // The one user comes from the sample data, so the shortcut added none.
    EXPECT_EQ(companyRows(company, "Users"), 1);
}

// A folder where the tables cannot be made: the error is shown, no entry is
// registered and the dialog stays open for another folder.
TEST_F(CompanyDialog, FailedCreationRegistersNothing)
{
    const QString folder = shell.path(QStringLiteral("坏"));
    // A directory takes the name company.DAT, so no file of that name can be created in the
    // folder. The folder itself exists and holds no company, hence no question to answer.
    QDir().mkpath(folder + QStringLiteral("/company.DAT"));
    shell::TfrmCompanyDatabase dialog(shell.host());
    dialog.show();
    dialog.editCompanyName->setText(QStringLiteral("甲"));
    dialog.editDatabase->setText(folder);
    dialog.btnOK->click();

    EXPECT_EQ(script.lastMessage().kind, ui::MessageKind::Error);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.btnOK->isEnabled());
    // The buttons must be usable again after the failed attempt, or the user could neither retry
    // nor leave.
    EXPECT_TRUE(dialog.btnCancel->isEnabled());
    EXPECT_TRUE(registered().isEmpty());
    EXPECT_TRUE(shell.calls.isEmpty());
}

// --- Editing an entry ------------------------------------------------------

TEST_F(CompanyDialog, EditRenamesTheEntryAndKeepsOthers)
{
    const QString first = shell.makeCompany(QStringLiteral("一"));
    const QString second = shell.makeCompany(QStringLiteral("二"));
    shell.registerCompany(QStringLiteral("甲"), first);
    shell.registerCompany(QStringLiteral("乙"), first);
    // The first pass changes both name and folder; the second keeps the name 乙 and moves the
    // folder alone, which works because an entry is not a duplicate of itself. The old name 甲 must
    // be gone afterwards.
    for (const auto &[from, to] : { std::pair { "甲", "丙" }, std::pair { "乙", "乙" } }) {
        shell::TfrmCompanyDatabase dialog(shell.host());
        dialog.setMode(Mode::Edit);
        dialog.setOriginalName(QString::fromUtf8(from));
        dialog.show();
        dialog.editCompanyName->setText(QString::fromUtf8(to));
        dialog.editDatabase->setText(second);
        dialog.btnOK->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(registered(), QStringList({ "丙", "乙" }));
    EXPECT_EQ(shell.settings().companyDirectory(QStringLiteral("丙")), second);
    EXPECT_EQ(shell.settings().companyDirectory(QStringLiteral("乙")), second);
    EXPECT_TRUE(shell.calls.isEmpty());
}

// --- The sample company ------------------------------------------------------

TEST_F(CompanyDialog, SampleModeLeavesACompanyThatOpensWithoutTheWizard)
{
    const QString folder = shell::KorvantaSettings::sampleCompanyDirectory(shell.programDir());
    script.dialogOf<shell::TfrmCompanyDatabase>([&](shell::TfrmCompanyDatabase &d) {
        EXPECT_EQ(d.windowTitle(), "创建演示帐套");
        EXPECT_EQ(d.editCompanyName->text(), "演示帐套");
        EXPECT_TRUE(d.editCompanyName->isReadOnly());
        // ClickFocus takes the fixed name out of the Tab order while its text can still be
        // selected with the mouse.
        EXPECT_EQ(d.editCompanyName->focusPolicy(), Qt::ClickFocus);
        EXPECT_EQ(d.editDatabase->text(), folder);
        d.btnOK->click();
    });
    script.answer(ui::Button::Yes);
    const shell::CompanyChoice made = shell::runSampleCompany(shell.host(), nullptr);

    EXPECT_TRUE(made.accepted());
    EXPECT_EQ(shell.settings().companyDirectory(QStringLiteral("演示帐套")), folder);
    // The dialog opens it but leaves the login and the menus to its caller.
    EXPECT_EQ(shell.calls, QStringList({ "open 演示帐套 " + folder, "reload" }));
    EXPECT_EQ(companyRows(folder, "Company"), 1);
    // In SQL, joining text with NULL gives NULL, so ifnull keeps an unset password from swallowing
    // the user name. Nothing after the bar means that the sample user has no password.
    EXPECT_EQ(companyScalar(folder, "SELECT UserName || '|' || ifnull(Password, '') FROM Users"),
        "超级用户|");
    // Checks three columns with one query: with each set to 1, the sum is 3.
    EXPECT_EQ(companyScalar(folder, "SELECT Security + JVs + UnInvReceipts FROM Users"), 3);
    // This is the condition that would call for the wizard, so it has to be false before the
    // company is opened below.
    EXPECT_FALSE(shell::companySettingsMissing(folder));

    // Opening it runs no wizard (the script would fail on an unexpected dialog).
    shell.calls.clear();
    EXPECT_TRUE(shell::runOpenSequence(shell.host(), nullptr, QStringLiteral("演示帐套"), folder));
    EXPECT_EQ(shell.calls, QStringList({ "open 演示帐套 " + folder, "login", "menus on" }));
}

// Yes accepts the shortcut question here, since the sample folder already holds a company. The
// user count stays at 0, which shows that no sample data is written over it, and the empty log
// shows that the dialog does not open it either.
TEST_F(CompanyDialog, SampleModeOverAnExistingCompanyOnlyRegisters)
{
    const QString company = shell.makeCompany(QStringLiteral("Data"));
    shell::TfrmCompanyDatabase dialog(shell.host());
    dialog.setupSampleMode();
    dialog.show();
    script.answer(ui::Button::Yes);
    dialog.btnOK->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(shell.settings().companyDirectory(QStringLiteral("演示帐套")), company);
    EXPECT_TRUE(shell.calls.isEmpty());
    EXPECT_EQ(companyRows(company, "Users"), 0);
}

// --- The name rule on its own ----------------------------------------------

TEST(CompanyNameRule, RefusesWhatTheSettingsFileCannotHoldAsAKey)
{
    // Of these "a=b" alone is refused. The semicolon and the bracket matter just at the start, and
    // 更多... just as the whole name. 演示帐套 passes here although the add mode refuses it, so that
    // reservation is made outside this function.
    for (const char *name : { "甲公司", "x;y", "a [b]", "a=b", "更多", "更多...甲", "演示帐套" }) {
        const bool hasEquals = QString::fromUtf8(name).contains(u'=');
        EXPECT_EQ(shell::companyNameProblem(QString::fromUtf8(name)).isEmpty(), !hasEquals) << name;
    }
    // Line breaks and tabs are refused, and so is a trailing U+3000, the full-width space of
    // Chinese text, which is easy to miss on screen. The one-character names check that the rules
    // for "=", "[" and ";" do not depend on further text.
    for (const char *name : { "甲\n乙", "甲\r", "\t甲", "甲\u3000", "=", "[", ";", "更多..." })
        EXPECT_FALSE(shell::companyNameProblem(QString::fromUtf8(name)).isEmpty()) << name;
}

} // namespace

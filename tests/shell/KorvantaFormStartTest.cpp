// Start-up and shutdown of the main window: what it reads from the settings file and the
// command line, welcome versus open, and the exit steps.
#include "KorvantaFormFixture.h"

#include "ui/EditForm.h"
#include "ui/Skins.h"

#include <QPointer>
#include <QSignalSpy>

using testsupport::KorvantaFormTest;
using ui::Button;

namespace {

// The caption and settings key of the sample company. On a first start it is the one company entry
// the menu is expected to hold.
const QString sample = QStringLiteral("演示帐套");

// Builds the exact text the backup question must have for a company folder. Tests compare it with
// equality, so the full-width question mark, the three spaces before the parenthesis and the
// forward slash before the backup folder's name all count.
QString backupQuestion(const QString &companyDir)
{
    return QStringLiteral("需要备份您的数据吗？   (将备份到 ") + companyDir
        + QStringLiteral("/商业数据备份)");
}

TEST_F(KorvantaFormTest, FirstStartWithoutSettingsFileTakesDefaultsAndWelcomes)
{
    // Uses create(), not start(), so what the constructor does alone can be checked before the
    // first showing runs the welcome dialog.
    shell::TfrmKorvanta &w = create();

    // Compares raw bytes: the sample company is registered as UTF-8 with plain line feeds, and
    // there is no General section. The defaults checked below are applied to the window without
    // being written.
    EXPECT_EQ(iniBytes(),
        (QStringLiteral("[Companies]\n演示帐套=") + program.path() + "/Data\n").toUtf8());
    EXPECT_TRUE(w.mnuWizard->isChecked());
    EXPECT_TRUE(w.mnuToolbar->isChecked());
    EXPECT_TRUE(w.mnuCompanyName->isChecked());
    EXPECT_FALSE(w.mnuConfirmExit->isChecked());
    EXPECT_FALSE(w.Panel1->isHidden());
    EXPECT_FALSE(w.panelToolbar->isHidden());
    EXPECT_FALSE(w.panelCompanyName->isHidden());
    // The index is 0-based, so the default mark sits on 界面47.
    EXPECT_TRUE(w.skinEntries.at(46)->isChecked());
    EXPECT_EQ(w.System(), QStringLiteral("工作计划"));
    EXPECT_EQ(shell::session().CompanyDir, QString());
    EXPECT_TRUE(QDir(program.file(QStringLiteral("Priv"))).exists());
    EXPECT_EQ(shell::session().privateDir(), program.file(QStringLiteral("Priv")));
    EXPECT_EQ(companyCaptions(), QStringList { sample });

    // Attached before show(), so an end signalled during the first showing would be counted as
    // well.
    QSignalSpy ended(&w, &shell::TfrmKorvanta::ended);
    w.show();
    EXPECT_EQ(welcomeCalls, 1);
    settle();

    // Cancelling the welcome dialog ends the program without any exit step.
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(ended.count(), 1);
    EXPECT_TRUE(script.asked().empty());
    EXPECT_TRUE(backups.isEmpty());
    // The bytes still match those after construction: neither the Database nor the System value
    // was written on this way out.
    EXPECT_EQ(iniBytes(),
        (QStringLiteral("[Companies]\n演示帐套=") + program.path() + "/Data\n").toUtf8());
}

TEST_F(KorvantaFormTest, AcceptedWelcomeShowsTheFirstPageAndTheUser)
{
    welcomeResult = QDialog::Accepted;
    // Replaces the hook from SetUp(), which only returns a result, with one that logs in as well.
    // LogIn() reaches the fixture's logIn hook, which sets CurrentUser to 张三, and Label40 must
    // then show that name.
    shell::hooks().runWelcome = [this](shell::TfrmKorvanta &w) {
        ++welcomeCalls;
        w.LogIn();
        return int(QDialog::Accepted);
    };
    shell::TfrmKorvanta &w = start();
    w.BitBtn3->click();
    EXPECT_EQ(w.PageControl1->currentWidget(), w.TabSheet3);
    // Gives a queued program end the chance to run. Without it the two checks below would pass
    // even if accepting the welcome had wrongly asked for an end.
    settle();
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.isEnding());
    EXPECT_EQ(w.Label40->text(), QStringLiteral("当前操作员：张三"));
}

TEST_F(KorvantaFormTest, PrivateDirectoryComesFromTheSecondArgument)
{
    const QString priv = program.file(QStringLiteral("mine"));
    // The arguments go by position: company folder first, private folder second. An empty first
    // one lets the private folder be given alone.
    create({ QString(), priv });
    EXPECT_EQ(shell::session().privateDir(), priv);
    EXPECT_TRUE(QDir(priv).exists());
    EXPECT_FALSE(QDir(program.file(QStringLiteral("Priv"))).exists());
}

// Which company the first showing opens, or whether it welcomes instead.
struct StartCase
{
    const char *name;
    bool secondCompany; // a company registered besides the sample company
    const char *database; // "Database" in the settings file: "a", "b" or ""
    const char *argument; // first command-line argument: "a", "b", "" or nullptr (none)
    bool welcomes;
    const char *opened; // the company open afterwards ("" for none)
};

// Joins the fixture and the parameter, so each case starts from its own scratch folder, settings
// file and call counts.
class StartTest : public KorvantaFormTest, public ::testing::WithParamInterface<StartCase>
{
};

// Traced for ArgumentBeatsDatabase: Database names A, the argument names B, and B opens with one
// login. B is never registered in the settings file, so a folder given as argument need not be a
// registered company.
TEST_P(StartTest, OpensTheRightCompanyOrWelcomes)
{
    const StartCase &c = GetParam();
    // Both companies exist on disk in each case. What varies is whether A is registered and which
    // folder is named, so a welcome can't come from a missing folder.
    QHash<QString, QString> dirs {
        { QStringLiteral("a"), makeCompany(QStringLiteral("A"), QStringLiteral("甲公司")) },
        { QStringLiteral("b"), makeCompany(QStringLiteral("B"), QStringLiteral("乙公司")) },
    };
    // Maps "" to an empty path, so one lookup serves the Database value, the argument and the
    // expected company. A null and an empty QString are equal as keys.
    dirs.insert(QString(), QString());
    if (c.secondCompany)
        registerCompany(QStringLiteral("甲"), dirs[QStringLiteral("a")]);
    settings().setDatabase(dirs.value(QLatin1String(c.database)));
    QStringList arguments;
    // nullptr leaves the list empty while "" adds an empty string, which keeps "no argument" and
    // "empty argument" apart as two cases.
    if (c.argument)
        arguments << dirs.value(QLatin1String(c.argument));

    shell::TfrmKorvanta &w = start(arguments);

    EXPECT_EQ(welcomeCalls, c.welcomes ? 1 : 0);
    const QString opened = dirs.value(QLatin1String(c.opened));
    EXPECT_EQ(w.tblCompany->isOpen(), !opened.isEmpty());
    if (!opened.isEmpty()) {
        // The session and the open table must name the same folder, since other code finds the
        // company through either.
        EXPECT_EQ(shell::session().CompanyDir, opened);
        EXPECT_EQ(w.tblCompany->directory(), opened);
        EXPECT_EQ(loginCalls, 1);
        EXPECT_TRUE(modulesEnabled());
        EXPECT_EQ(w.PageControl1->currentWidget(), w.TabSheet16);
        EXPECT_EQ(w.Label40->text(), QStringLiteral("当前操作员：张三"));
        // The strip shows the name from the Company row, 甲公司, not the name 甲 under which the
        // folder is registered.
        EXPECT_EQ(w.DBText1->text(),
            opened == dirs[QStringLiteral("a")] ? QStringLiteral("甲公司")
                                                : QStringLiteral("乙公司"));
    }
    // After a refused welcome the program end is still queued. This runs it while the window
    // exists, ahead of TearDown().
    settle();
}

// The first two cases welcome although a folder is named, because the sample company is the only
// one registered. The last has a second company but no folder named, which also welcomes. The case
// names become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Start, StartTest,
    ::testing::Values(StartCase { "OnlySampleWithDatabase", false, "a", nullptr, true, "" },
        StartCase { "OnlySampleWithArgument", false, "", "a", true, "" },
        StartCase { "TwoCompaniesOpenDatabase", true, "a", nullptr, false, "a" },
        StartCase { "EmptyArgumentCountsAsAbsent", true, "a", "", false, "a" },
        StartCase { "ArgumentBeatsDatabase", true, "a", "b", false, "b" },
        StartCase { "NothingKnownWelcomes", true, "", nullptr, true, "" }),
    [](const auto &info) { return std::string(info.param.name); });

// Database starts as A and the argument names B. Both the folder in the backup question and the
// Database value read after the exit must be B.
TEST_F(KorvantaFormTest, ArgumentIsUsedForThisRunAndWrittenAtExit)
{
    const QString a = makeCompany(QStringLiteral("A"), QStringLiteral("甲公司"));
    const QString b = makeCompany(QStringLiteral("B"), QStringLiteral("乙公司"));
    registerCompany(QStringLiteral("甲"), a);
    settings().setDatabase(a);
    shell::TfrmKorvanta &w = start({ b });
    // One answer is enough: the exit question is off by default, so the backup question is the
    // only one. It must be queued before close(), which shows the box before it returns.
    script.answer(Button::No);
    EXPECT_TRUE(w.close());
    EXPECT_EQ(script.lastMessage().text, backupQuestion(b));
    EXPECT_EQ(settings().database(), b);
}

TEST_F(KorvantaFormTest, WizardRunsAtStartWhenTheCompanyIsEmpty)
{
    // Without a company name makeCompany() creates the tables but adds no Company row, which is
    // the empty state that calls for the wizard.
    const QString a = makeCompany(QStringLiteral("A"));
    registerCompany(QStringLiteral("甲"), a);
    start({ a });
    // A list holding one empty string means the wizard ran once with no name to offer. An empty
    // list would mean it never ran.
    EXPECT_EQ(wizardNames, QStringList { QString() });
}

TEST_F(KorvantaFormTest, AbandonedLoginEndsTheProgramWithoutExitSteps)
{
    const QString a = makeCompany(QStringLiteral("A"), QStringLiteral("甲公司"));
    registerCompany(QStringLiteral("甲"), a);
    loginResult = false;
    // Turns the exit question on, so an ordinary close would ask. That gives the later check for
    // no questions its meaning.
    writeIni(iniBytes() + QByteArray("[General]\n显示退出确认=1\n"));
    // Registers the sample company before the snapshot, as start-up would otherwise add it and the
    // comparison of bytes would fail for a reason unrelated to the login.
    settings().ensureSampleCompany(program.path());
    const QByteArray before = iniBytes();
    shell::TfrmKorvanta &w = start({ a });
    // Attaching the spy after start() still catches the signal, because the end is queued and runs
    // in settle().
    QSignalSpy ended(&w, &shell::TfrmKorvanta::ended);
    settle();
    EXPECT_EQ(ended.count(), 1);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(w.isClosed());
    EXPECT_TRUE(wizardNames.isEmpty());
    EXPECT_TRUE(script.asked().empty());
    EXPECT_EQ(iniBytes(), before);
    // A program that is ending asks for no further login.
    EXPECT_FALSE(w.LogIn());
    // The count stays at one: LogIn() returned false without reaching the login hook.
    EXPECT_EQ(loginCalls, 1);
}

// --- Exit steps -----------------------------------------------------------------------------

class ExitTest : public KorvantaFormTest
{
protected:
    // A window open on company A, with `general` as the settings file's General section.
    shell::TfrmKorvanta &startOnCompany(const QByteArray &general = {})
    {
        // Registering A beside the sample company makes the start open a company instead of
        // welcoming. A is passed as argument and Database is left unset, so a Database value found
        // after the exit was written by the window.
        companyA = makeCompany(QStringLiteral("A"), QStringLiteral("甲公司"));
        registerCompany(QStringLiteral("甲"), companyA);
        // writeIni() replaces the whole file, so the bytes already there are put in front to keep
        // the registered company.
        if (!general.isEmpty())
            writeIni(iniBytes() + "[General]\n" + general);
        return start({ companyA });
    }
    QString companyA;
};

TEST_F(ExitTest, NoToTheExitQuestionKeepsTheWindowAndWritesNothing)
{
    shell::TfrmKorvanta &w = startOnCompany("显示退出确认=1\n");
    // Taken after the start, so that start-up's own writes don't count as changes.
    const QByteArray before = iniBytes();
    QSignalSpy ended(&w, &shell::TfrmKorvanta::ended);
    script.answer(Button::No);
    w.mnuExit->trigger();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(ended.count(), 0);
    // One message only: No to the exit question stops the steps before the backup question is
    // reached.
    ASSERT_EQ(script.messages().size(), 1u);
    EXPECT_EQ(script.lastMessage().text, QStringLiteral("您要关闭Velmora吗？"));
    EXPECT_EQ(script.lastMessage().buttons, Button::Yes | Button::No);
    EXPECT_EQ(iniBytes(), before);
    EXPECT_TRUE(backups.isEmpty());
}

TEST_F(ExitTest, YesToBothQuestionsWritesBackAndStartsTheBackup)
{
    shell::TfrmKorvanta &w = startOnCompany("显示退出确认=1\n");
    QSignalSpy ended(&w, &shell::TfrmKorvanta::ended);
    // Answers are used in order: the first goes to the exit question, the second to the backup
    // question.
    script.answer(Button::Yes).answer(Button::Yes);
    EXPECT_TRUE(w.close());
    const auto messages = script.messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, QStringLiteral("您要关闭Velmora吗？"));
    EXPECT_EQ(messages[1].text, backupQuestion(companyA));
    EXPECT_EQ(messages[1].buttons, Button::Yes | Button::No);
    // The hook receives the company folder itself, not the backup folder named in the question.
    EXPECT_EQ(backups, QStringList { companyA });
    EXPECT_EQ(settings().database(), companyA);
    // The file had no System line, so the default taken at start is what gets written.
    EXPECT_EQ(settings().file().value(QStringLiteral("General"), QStringLiteral("System")),
        QStringLiteral("工作计划"));
    EXPECT_EQ(ended.count(), 1);
    EXPECT_FALSE(w.tblCompany->isOpen());
}

TEST_F(ExitTest, WithoutTheExitQuestionOnlyTheBackupIsAsked)
{
    shell::TfrmKorvanta &w = startOnCompany();
    // No here declines the backup but doesn't hold up the exit, unlike No to the exit question.
    script.answer(Button::No);
    EXPECT_TRUE(w.close());
    ASSERT_EQ(script.messages().size(), 1u);
    EXPECT_EQ(script.lastMessage().text, backupQuestion(companyA));
    EXPECT_TRUE(backups.isEmpty());
    EXPECT_EQ(settings().database(), companyA);
}

// An editor with unsaved changes that notes whether the company was still open when it went.
class PendingEditor : public ui::EditForm
{
public:
    explicit PendingEditor(const shell::TfrmKorvanta &main)
        : ui::EditForm(QStringLiteral("frmPendingEditor"))
        , main_(main)
    { }
    // Writes through the pointer without a test for null, so companyOpenAtEnd must be set before
    // the editor can be destroyed. The main window must still exist then too.
    ~PendingEditor() override { *companyOpenAtEnd = main_.tblCompany->isOpen(); }
    // Claims unsaved changes, so a question from the editor itself would appear as an extra
    // message.
    bool hasPendingChanges() const override { return true; }
    bool *companyOpenAtEnd = nullptr;

private:
    const shell::TfrmKorvanta &main_;
};

// Once the exit steps are through the program ends: the module windows go without questions of
// their own, and while the company they show is still open.
TEST_F(ExitTest, ModuleWindowsGoQuietlyBeforeTheCompanyCloses)
{
    shell::TfrmKorvanta &w = startOnCompany();
    // Starts false, so it can turn true only if the destructor ran while the company was open.
    bool companyOpenAtEnd = false;
    QPointer<PendingEditor> editor = new PendingEditor(w);
    editor->companyOpenAtEnd = &companyOpenAtEnd;
    editor->show();
    script.answer(Button::No);
    EXPECT_TRUE(w.close());
    // The QPointer is null right after close(), with no settle() between: the exit steps delete
    // the editor themselves.
    EXPECT_TRUE(editor.isNull());
    EXPECT_TRUE(companyOpenAtEnd);
    ASSERT_EQ(script.messages().size(), 1u);
    EXPECT_EQ(script.lastMessage().text, backupQuestion(companyA));
    EXPECT_FALSE(w.tblCompany->isOpen());
}

TEST_F(ExitTest, UnwritableSettingsFileIsReportedAndTheProgramEndsAnyway)
{
    // The start needs a working settings file, so the file is swapped for a folder only
    // afterwards.
    shell::TfrmKorvanta &w = startOnCompany();
    // A folder in the settings file's place: every write fails, whoever runs the test.
    QFile::remove(shell::session().settingsPath());
    ASSERT_TRUE(QDir().mkdir(shell::session().settingsPath()));
    QSignalSpy ended(&w, &shell::TfrmKorvanta::ended);
    script.answer(Button::No);
    EXPECT_TRUE(w.close());
    const auto messages = script.messages();
    ASSERT_EQ(messages.size(), 2u);
    // The write error comes before the backup question, which shows that the settings are written
    // first and that a failure doesn't skip the backup step.
    EXPECT_EQ(messages[0].kind, ui::MessageKind::Error);
    EXPECT_EQ(
        messages[0].text, QStringLiteral("Unable to write to ") + shell::session().settingsPath());
    EXPECT_EQ(messages[1].text, backupQuestion(companyA));
    EXPECT_EQ(ended.count(), 1);
}

// The System value is kept from start to exit, cut to 12 GBK bytes on a character boundary.
struct SystemCase
{
    const char *name;
    const char *line; // the System line of the file, nullptr for none
    const char *written;
};

// Builds on ExitTest for startOnCompany(), which puts the case's line into the General section.
class SystemTest : public ExitTest, public ::testing::WithParamInterface<SystemCase>
{
};

TEST_P(SystemTest, IsWrittenBackAtExit)
{
    const SystemCase &c = GetParam();
    // With no System line another key is written instead, so the General section exists and only
    // the value is absent.
    shell::TfrmKorvanta &w
        = startOnCompany(c.line ? QByteArray(c.line) + '\n' : QByteArray("界面=1\n"));
    script.answer(Button::No);
    w.close();
    EXPECT_EQ(settings().file().value(QStringLiteral("General"), QStringLiteral("System")),
        QString::fromUtf8(c.written));
}

// A Chinese character takes two GBK bytes. Fourteen is 7 × 2 = 14 bytes and keeps six characters.
// OddCut is 1 + 6 × 2 = 13 bytes; a cut at 12 would split 六, so it goes whole and 11 bytes remain.
// Twelve fits exactly. Empty stays empty and doesn't fall back to the default that Missing gets.
INSTANTIATE_TEST_SUITE_P(Exit, SystemTest,
    ::testing::Values(SystemCase { "Missing", nullptr, "工作计划" },
        SystemCase { "Empty", "System=", "" },
        SystemCase { "Fourteen", "System=一二三四五六七", "一二三四五六" },
        SystemCase { "OddCut", "System=A一二三四五六", "A一二三四五" },
        SystemCase { "Twelve", "System=abcdefghijkl", "abcdefghijkl" }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

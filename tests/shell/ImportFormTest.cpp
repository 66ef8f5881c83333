// The import dialog: its checks and refusals before anything changes, and a whole import with
// the files beside the tables, the backup and the report of rows left out. With the companies
// on the test server (VELMORA_TEST_BACKEND=server) the same cases import a server company,
// whose safety copy is a pg_dump archive and whose files lie in its folder beside the program.
#include "shell/ImportForm.h"
#include "CompanyTestSupport.h"
#include "OldCompanyBuilder.h"
#include "core/Registry.h"
#include "shell/Backup.h"
#include "shell/Commands.h"
#include "shell/CompanyTable.h"
#include "shell/IniFile.h"
#include "shell/Session.h"
#include "support/CompanyFixture.h"
#include "support/EnvGuard.h"
#include "support/MessageScript.h"
#include "support/OtherCopyLocks.h"
#include "support/TempDir.h"
#include "ui/FormRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Runs the import dialog against a fixture company, with an old company built in DataOld under the
// program folder. SetUp points the session at the program and company folders, registers a bare
// main window and inserts marker rows that tell whether data was replaced. One test follows a
// whole import, one opens the dialog through its menu command, and ImportRefusal runs a table of
// obstacles that must leave the company as it was. This question text is compared with the first
// message to tell whether the user was asked before anything else.
const QString question = QStringLiteral("This will delete all existing data...\rDo you want to "
                                        "continue?");

class ImportFormTest : public testsupport::CompanyFixture
{
protected:
    void SetUp() override
    {
        shell::session().setProgramDir(program_.path());
        shell::session().CompanyDir = dir();
        // The main window as far as the import sees it: its name and its company table.
        main_ = new QWidget;
        main_->setObjectName("frmKorvanta");
        ui::formRegistry().setPersistent(main_);
        tblCompany_ = new shell::CompanyTable(main_);
        tblCompany_->open(dir());

        // Account 9000 marks the present data: it must be gone after an import, but still there
        // after a refusal and in the safety copy. The ARInvPOS row below must survive even a
        // successful import.
        db()->exec("INSERT INTO GLAccnt (GLAccountID, GLAccount, AccountName, AccountType) "
                   "VALUES (99, '9000', '旧科目', 1)");
        db()->exec("INSERT INTO ARInvPOS (ARInvoicePOSID, InvoiceNo) VALUES (5, 'P5')");
    }

    void TearDown() override
    {
        delete main_;
        shell::session().reset();
    }

    QString oldDir() const { return program_.file("DataOld"); }

    void buildOldCompany(const std::function<void(testsupport::OldCompanyBuilder &)> &more = {})
    {
        testsupport::OldCompanyBuilder old(oldDir());
        old.allTables()
            .table("GLAccnt", { "GLAccountID" })
            .table("JVDet", { "GLAccountID" }, { "GLAccount TEXT" })
            .table("Customer", {}, { "BillToNo TEXT", "BillToOnly INTEGER" })
            .drop("Employee");
        // Each row tests one step. Account 1000 has no id and the JVDet row refers to it by
        // number; both must end up with GLAccountID 1. Customers 2 and 3 lack a CurrencyID and
        // must be reported as left out. The single user is what makes the import switch the rights
        // on.
        old.row("GLAccnt",
               { { "GLAccount", "1000" }, { "AccountName", "现金" }, { "AccountType", 1 } })
            .row("JVDet",
                { { "JVID", 1 }, { "Seq", 1 }, { "GLAccount", "1000" }, { "GLAmount", 5000 } })
            .row("Customer", { { "CustomerID", 1 }, { "CustomerNo", "C1" }, { "CurrencyID", 1 } })
            .row("Customer", { { "CustomerID", 2 }, { "CustomerNo", "C2" } })
            .row("Customer", { { "CustomerID", 3 }, { "CustomerNo", "C3" } })
            .row("Users", { { "UserName", "张三" }, { "Password", "abc" } });
        // Runs last, so a case can spoil tables that already hold their rows.
        if (more)
            more(old);
    }

    void writeFile(const QString &path, const QByteArray &content)
    {
        QFile f(path);
        // A failed ASSERT returns from this helper only; the calling test goes on without the
        // file.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    // A missing file reads as empty, so a comparison with a non-empty text also proves that the
    // file exists.
    QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The company directory, or the server company's folder beside the program.
    QString filesDir() const { return shell::companyFilesFolder(dir()); }
    QString filePath(const QString &name) const { return QDir(filesDir()).filePath(name); }
    QString backupDir() const { return filePath(shell::importBackupFolderName); }

    // Expects what SetUp left behind. QDir lists nothing for a folder that does not exist, so a
    // missing backup folder passes as well as an empty one, while a half-written archive fails.
    void expectUntouched()
    {
        EXPECT_EQ(rowsText("SELECT GLAccount FROM GLAccnt"), "9000");
        EXPECT_EQ(rowCount("Customer"), 0);
        EXPECT_EQ(rowCount("ARInvPOS"), 1);
        EXPECT_TRUE(tblCompany_->isOpen()) << "the main window's company table is open again";
        EXPECT_FALSE(QFile::exists(filePath("Users.ini")));
        // No backup, nor a half-made one under its hidden name.
        EXPECT_EQ(
            QDir(backupDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList());
    }

    // The accounts of the safety copy: the copied company file, or the pg_dump archive restored
    // into a database of its own.
    QString backedUpAccounts() const
    {
        if (!testsupport::companiesOnServer())
            return testsupport::companyScalar(backupDir(), "SELECT GLAccount FROM GLAccnt")
                .toString();
        const QString dump
            = QDir(backupDir()).filePath(QFileInfo(shell::serverBackupFile(dir())).fileName());
        // An archive in pg_dump's custom format begins with the bytes PGDMP. Here and below a
        // failure is returned as text, so the caller's comparison with 9000 fails and prints the
        // reason.
        QFile archive(dump);
        if (!archive.open(QIODevice::ReadOnly) || archive.read(5) != "PGDMP")
            return QStringLiteral("no pg_dump archive at ") + dump;
        const QString restore = QStandardPaths::findExecutable(QStringLiteral("pg_restore"));
        if (restore.isEmpty())
            return QStringLiteral("no pg_restore to read the archive with");
        const testsupport::TempServerDatabase copy;
        // Restoring the archive proves that it is usable, not just present. With --no-owner the
        // tables belong to the role that restores them, so the original owner need not exist.
        // execute() is also non-zero when the program cannot start or crashes.
        if (QProcess::execute(restore,
                { QStringLiteral("--no-owner"), QStringLiteral("--dbname=") + copy.connectionText(),
                    dump })
            != 0)
            return QStringLiteral("pg_restore failed");
        const QString accounts
            = testsupport::companyScalar(copy.connectionText(), "SELECT GLAccount FROM GLAccnt")
                  .toString();
        // Closed while `copy` still exists, because PostgreSQL by default refuses to drop a
        // database that has open sessions.
        store::Database::closeAll(copy.connectionText());
        return accounts;
    }

    QWidget *main_ = nullptr;
    shell::CompanyTable *tblCompany_ = nullptr;

private:
    testsupport::TempDir program_;
};

TEST_F(ImportFormTest, ImportReplacesTheDataAndKeepsACopyAside)
{
    buildOldCompany();
    writeFile(QDir(oldDir()).filePath("invlogo.bmp"), "old logo");
    ASSERT_TRUE(QDir().mkpath(filesDir()));
    writeFile(filePath("invlogo.bmp"), "present logo");
    // Windows: a hidden list is released, the hidden date picker stays.
    QPointer<QWidget> hiddenList = new QWidget;
    // The QPointer turns null when the widget is deleted, which is how the release is seen at the
    // end. The calendar is owned by this test and must still be registered then.
    hiddenList->setObjectName("frmJVs");
    ui::formRegistry().add(hiddenList);
    auto calendar = std::make_unique<QWidget>();
    calendar->setObjectName("frmCalendar");
    ui::formRegistry().add(calendar.get());

    shell::TfrmImport dialog;
    EXPECT_EQ(dialog.windowTitle(), "将旧版本的数据导入新版本");
    EXPECT_EQ(dialog.OldDataDir, oldDir());
    EXPECT_EQ(dialog.lblHeading->text(), shell::importHeading(oldDir()));
    testsupport::MessageScript script;
    script.answer(ui::Button::Ok);
    dialog.btnOKClick();

    // The order is fixed: the question, the warning caused by the dropped Employee table, then the
    // report of rows left out. ASSERT stops the test on another count, since the lines below index
    // the list.
    ASSERT_EQ(script.messages().size(), 3u);
    const ui::MessageRequest asked = script.messages()[0];
    EXPECT_EQ(asked.text, question);
    EXPECT_EQ(asked.buttons, ui::Button::Ok | ui::Button::Cancel);
    EXPECT_EQ(asked.defaultButton, ui::Button::Cancel);
    EXPECT_EQ(asked.icon, ui::Icon::Warning);
    EXPECT_EQ(asked.caption, "Velmora v5.1");
    EXPECT_EQ(script.messages()[1].text.section('\r', 0, 0), "员工数据不能导入...");
    EXPECT_EQ(script.messages()[1].kind, ui::MessageKind::Warning);
    // Of the three old customers only C1 has a CurrencyID, so two rows are reported and one is
    // stored.
    EXPECT_EQ(script.messages()[2].text,
        QStringLiteral("下列旧数据没有导入:\rCustomer: 2 行 (CurrencyID 为空)"));

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.lblHeading->text(), "Importing data");
    EXPECT_EQ(dialog.ProgressBar1->maximum(), 57);
    EXPECT_EQ(dialog.ProgressBar1->value(), 57);

    EXPECT_EQ(scalar("SELECT GLAccountID || '=' || GLAccount FROM GLAccnt").toString(), "1=1000");
    EXPECT_EQ(scalar("SELECT GLAccountID FROM JVDet").toInt(), 1);
    EXPECT_EQ(rowCount("Customer"), 1);
    EXPECT_EQ(rowCount("ARInvPOS"), 1);
    EXPECT_TRUE(tblCompany_->isOpen());

    // No "Users.ini" in the old folder, but users: rights stay on.
    EXPECT_TRUE(shell::session().SecurityOn);
    EXPECT_EQ(shell::IniFile(filePath("Users.ini")).readString("General", "Security"), "1");
    EXPECT_EQ(readFile(filePath("invlogo.bmp")), "old logo");

    // The copy aside holds the company as it was.
    EXPECT_EQ(readFile(QDir(backupDir()).filePath("invlogo.bmp")), "present logo");
    // The import has written Users.ini by now, so its absence here shows that the copy was taken
    // before that.
    EXPECT_FALSE(QFile::exists(QDir(backupDir()).filePath("Users.ini")));
    EXPECT_EQ(backedUpAccounts(), "9000");

    EXPECT_TRUE(hiddenList.isNull());
    EXPECT_EQ(ui::formRegistry().find(u"frmCalendar"), calendar.get());
}

// Declared ahead because the two types need each other: RefusalCase has a function taking an
// ImportRefusal, and ImportRefusal is parameterised by RefusalCase.
class ImportRefusal;

TEST_F(ImportFormTest, MenuCommandShowsTheDialogModally)
{
    core::Registration import = shell::registerImportWindow();
    testsupport::MessageScript script;
    // Must be set up before the command runs: the dialog is modal, so runCommand returns only once
    // something inside has closed it.
    script.dialogOf<shell::TfrmImport>(
        [](shell::TfrmImport &dialog) { dialog.btnCancel->click(); });
    EXPECT_TRUE(shell::runCommand(u"mnuImportClick"));
    import.withdraw();

    ASSERT_EQ(script.asked().size(), 1u);
    EXPECT_EQ(script.asked()[0].dialogResult, QDialog::Rejected);
    EXPECT_EQ(ui::formRegistry().find(u"frmImport"), nullptr) << "freed when closed";
    EXPECT_EQ(rowCount("GLAccnt"), 1);
}

struct RefusalCase
{
    const char *name;
    // Spoils the set-up; what it returns is kept alive while the dialog runs.
    std::function<std::shared_ptr<void>(ImportRefusal &, testsupport::MessageScript &)> arrange;
    bool asked; // the question came before the refusal
    // The last message, given the old data's folder; empty: nothing after the question.
    std::function<QString(const QString &oldDir)> message;
    bool serverOnly = false; // a case of a server company's safety copy
};

void PrintTo(const RefusalCase &c, std::ostream *os)
{
    *os << c.name;
}

// The using lines make protected members public, so that the lambdas of the cases and pgDump,
// which are not members, can call them.
class ImportRefusal : public ImportFormTest, public ::testing::WithParamInterface<RefusalCase>
{
public:
    using ImportFormTest::buildOldCompany;
    using ImportFormTest::dir;
};

TEST_P(ImportRefusal, NothingChanges)
{
    const RefusalCase &c = GetParam();
    if (c.serverOnly && !testsupport::companiesOnServer())
        GTEST_SKIP() << "a server company's case";
    testsupport::MessageScript script;
    // Arranged before the dialog is built and declared before it, so the lock, windows or PATH set
    // here last through the whole run and the final checks.
    const std::shared_ptr<void> kept = c.arrange(*this, script);
    shell::TfrmImport dialog;
    dialog.btnOKClick();

    EXPECT_EQ(dialog.result(), QDialog::Accepted) << "the dialog closes in every case";
    const auto messages = script.messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front().text == question, c.asked);
    const QString expected = c.message(dialog.OldDataDir);
    // With no expected text, as in Cancelled, the question must be the only message. Otherwise the
    // last message has to be an error that begins with the given text; what follows it is not
    // compared.
    if (expected.isEmpty()) {
        EXPECT_EQ(messages.size(), 1u);
    } else {
        EXPECT_TRUE(messages.back().text.startsWith(expected))
            << messages.back().text.toStdString();
        EXPECT_EQ(messages.back().kind, ui::MessageKind::Error);
    }
    expectUntouched();
}

// A visible list window and a hidden one made after it (so a walk from the last window meets
// the hidden one first); the hidden one must survive the refusal, since a check that refuses
// frees nothing.
struct ListWindows
{
    QPointer<QWidget> visible = new QWidget;
    QPointer<QWidget> hidden = new QWidget;
    ListWindows()
    {
        visible->setObjectName("frmVendors");
        hidden->setObjectName("frmJVs");
        ui::formRegistry().add(visible);
        ui::formRegistry().add(hidden);
        visible->show();
    }
    ~ListWindows()
    {
        // Runs when the test lets go of its arrangement, after the dialog is gone. If a widget was
        // deleted earlier, data() is null and the delete does nothing.
        EXPECT_FALSE(hidden.isNull()) << "a refused check released a hidden window";
        delete hidden.data();
        delete visible.data();
    }
};

std::shared_ptr<void> nothing()
{
    return {};
}

// A PATH of one folder, holding a "pg_dump" that starts writing its archive and fails, or
// nothing at all.
struct PgDumpOnPath
{
    testsupport::TempDir folder;
    testsupport::EnvGuard path { "PATH", folder.path() };
    explicit PgDumpOnPath(bool failing)
    {
        // The empty folder is then the whole PATH, so no pg_dump can be found.
        if (!failing)
            return;
        QFile script(folder.file("pg_dump"));
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        // The script looks for the --file= argument, strips that prefix and writes "half" to the
        // named file, then reports an error and exits with 1. That leaves a partial archive for
        // the import to clear away, which expectUntouched() checks. It uses only shell built-ins
        // and an absolute /bin/sh, because PATH holds nothing but this folder.
        script.write(
            "#!/bin/sh\n"
            "for a; do case \"$a\" in --file=*) echo half > \"${a#--file=}\";; esac; done\n"
            "echo 'pg_dump: error: connection refused' >&2\n"
            "exit 1\n");
        // A newly written file is not executable by default. The local QFile closes it at the end
        // of the constructor, before the dialog can run it.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

std::shared_ptr<void> pgDump(ImportRefusal &t, testsupport::MessageScript &script, bool failing)
{
    t.buildOldCompany();
    script.answer(ui::Button::Ok);
    // A shared_ptr<void> still runs the destructor of the object it was made from, so the members
    // are cleaned up although the type is no longer visible.
    return std::static_pointer_cast<void>(std::make_shared<PgDumpOnPath>(failing));
}

// The first two cases script no answer, because they are refused before the question. The others
// answer it and so test what happens between the consent and the first change.
INSTANTIATE_TEST_SUITE_P(Cases, ImportRefusal,
    ::testing::Values(RefusalCase { "NoOldData", [](auto &, auto &) { return nothing(); }, false,
                          [](const QString &old) {
                              return "Error reading from data source...\r\rEnsure old data "
                                     "has been copied to "
                                  + old;
                          } },
        RefusalCase { "DamagedOldTable",
            [](ImportRefusal &t, auto &) {
                t.buildOldCompany([](auto &old) { old.damage("Customer"); });
                return nothing();
            },
            false,
            [](const QString &) {
                return QStringLiteral("Error reading from data source...\r\r旧数据 'Customer");
            } },
        RefusalCase { "Cancelled",
            [](ImportRefusal &t, testsupport::MessageScript &script) {
                t.buildOldCompany();
                script.answer(ui::Button::Cancel);
                return nothing();
            },
            true, [](const QString &) { return QString(); } },
        RefusalCase { "AnotherCopyHasTheCompany",
            [](ImportRefusal &t, testsupport::MessageScript &script) {
                t.buildOldCompany();
                script.answer(ui::Button::Ok);
                // What another running copy holds on the company.
                auto other = std::make_shared<testsupport::OtherCopyLocks>(t.dir());
                // A shared lock held elsewhere is enough to refuse the import. Returning `other`
                // keeps it held until the test ends.
                EXPECT_TRUE(other->locks().tryLockCompany(store::LockMode::Shared));
                return std::static_pointer_cast<void>(other);
            },
            true,
            [](const QString &) {
                return QStringLiteral("No one else can be using Velmora v5.1");
            } },
        RefusalCase { "WindowVisible",
            [](ImportRefusal &t, testsupport::MessageScript &script) {
                t.buildOldCompany();
                script.answer(ui::Button::Ok);
                return std::static_pointer_cast<void>(std::make_shared<ListWindows>());
            },
            true,
            [](const QString &) {
                return QStringLiteral("All forms must be closed before running this option");
            } },
        // An import that replaces 55 tables never runs without a safety copy.
        RefusalCase { "NoPgDump", [](auto &t, auto &script) { return pgDump(t, script, false); },
            true,
            [](const QString &) {
                return QStringLiteral("无法备份服务器上的帐套: 找不到 pg_dump");
            },
            true },
        RefusalCase { "PgDumpFails", [](auto &t, auto &script) { return pgDump(t, script, true); },
            true,
            [](const QString &) {
                // Built after the dialog has run, while the session still names the company from
                // SetUp. The text after the folder is what the failing script wrote to stderr, so
                // the tool's own error must reach the user.
                return QStringLiteral(
                    "无法备份服务器上的帐套到 '%1': pg_dump: error: connection refused")
                    .arg(QDir(shell::companyFilesFolder(shell::session().CompanyDir))
                             .filePath(shell::importBackupFolderName));
            },
            true }));

} // namespace

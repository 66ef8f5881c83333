// The import dialog: its checks and refusals before anything changes, and a whole import with
// the files beside the tables, the backup and the report of rows left out.
#include "shell/ImportForm.h"
#include "CompanyTestSupport.h"
#include "OldCompanyBuilder.h"
#include "core/Registry.h"
#include "shell/Commands.h"
#include "shell/CompanyTable.h"
#include "shell/IniFile.h"
#include "shell/Session.h"
#include "store/LockFile.h"
#include "support/CompanyFixture.h"
#include "support/MessageScript.h"
#include "support/TempDir.h"
#include "ui/FormRegistry.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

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
        old.row("GLAccnt",
               { { "GLAccount", "1000" }, { "AccountName", "现金" }, { "AccountType", 1 } })
            .row("JVDet",
                { { "JVID", 1 }, { "Seq", 1 }, { "GLAccount", "1000" }, { "GLAmount", 5000 } })
            .row("Customer", { { "CustomerID", 1 }, { "CustomerNo", "C1" }, { "CurrencyID", 1 } })
            .row("Customer", { { "CustomerID", 2 }, { "CustomerNo", "C2" } })
            .row("Customer", { { "CustomerID", 3 }, { "CustomerNo", "C3" } })
            .row("Users", { { "UserName", "张三" }, { "Password", "abc" } });
        if (more)
            more(old);
    }

    void writeFile(const QString &path, const QByteArray &content)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QString backupDir() const { return QDir(dir()).filePath(shell::importBackupFolderName); }

    void expectUntouched()
    {
        EXPECT_EQ(scalar("SELECT group_concat(GLAccount) FROM GLAccnt").toString(), "9000");
        EXPECT_EQ(rowCount("Customer"), 0);
        EXPECT_EQ(rowCount("ARInvPOS"), 1);
        EXPECT_TRUE(tblCompany_->isOpen()) << "the main window's company table is open again";
        EXPECT_FALSE(QFile::exists(QDir(dir()).filePath("Users.ini")));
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
    writeFile(QDir(dir()).filePath("invlogo.bmp"), "present logo");
    // Windows: a hidden list is released, the hidden date picker stays.
    QPointer<QWidget> hiddenList = new QWidget;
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

    ASSERT_EQ(script.messages().size(), 3u);
    const ui::MessageRequest asked = script.messages()[0];
    EXPECT_EQ(asked.text, question);
    EXPECT_EQ(asked.buttons, ui::Button::Ok | ui::Button::Cancel);
    EXPECT_EQ(asked.defaultButton, ui::Button::Cancel);
    EXPECT_EQ(asked.icon, ui::Icon::Warning);
    EXPECT_EQ(asked.caption, "Velmora v5.1");
    EXPECT_EQ(script.messages()[1].text.section('\r', 0, 0), "员工数据不能导入...");
    EXPECT_EQ(script.messages()[1].kind, ui::MessageKind::Warning);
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
    EXPECT_EQ(
        shell::IniFile(QDir(dir()).filePath("Users.ini")).readString("General", "Security"), "1");
    EXPECT_EQ(readFile(QDir(dir()).filePath("invlogo.bmp")), "old logo");

    // The copy aside holds the company as it was.
    EXPECT_EQ(readFile(QDir(backupDir()).filePath("invlogo.bmp")), "present logo");
    EXPECT_FALSE(QFile::exists(QDir(backupDir()).filePath("Users.ini")));
    EXPECT_EQ(testsupport::companyScalar(backupDir(), "SELECT GLAccount FROM GLAccnt").toString(),
        "9000");

    EXPECT_TRUE(hiddenList.isNull());
    EXPECT_EQ(ui::formRegistry().find(u"frmCalendar"), calendar.get());
}

class ImportRefusal;

TEST_F(ImportFormTest, MenuCommandShowsTheDialogModally)
{
    shell::registerImportWindow();
    testsupport::MessageScript script;
    script.dialogOf<shell::TfrmImport>(
        [](shell::TfrmImport &dialog) { dialog.btnCancel->click(); });
    EXPECT_TRUE(shell::runCommand(u"mnuImportClick"));
    core::registry().unregisterWindow(u"frmImport");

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
};

void PrintTo(const RefusalCase &c, std::ostream *os)
{
    *os << c.name;
}

class ImportRefusal : public ImportFormTest, public ::testing::WithParamInterface<RefusalCase>
{
public:
    using ImportFormTest::buildOldCompany;
    using ImportFormTest::dir;
};

TEST_P(ImportRefusal, NothingChanges)
{
    const RefusalCase &c = GetParam();
    testsupport::MessageScript script;
    const std::shared_ptr<void> kept = c.arrange(*this, script);
    shell::TfrmImport dialog;
    dialog.btnOKClick();

    EXPECT_EQ(dialog.result(), QDialog::Accepted) << "the dialog closes in every case";
    const auto messages = script.messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front().text == question, c.asked);
    const QString expected = c.message(dialog.OldDataDir);
    if (expected.isEmpty()) {
        EXPECT_EQ(messages.size(), 1u);
    } else {
        EXPECT_TRUE(messages.back().text.startsWith(expected))
            << messages.back().text.toStdString();
        EXPECT_EQ(messages.back().kind, ui::MessageKind::Error);
    }
    expectUntouched();
    EXPECT_FALSE(QDir(backupDir()).exists());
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
        EXPECT_FALSE(hidden.isNull()) << "a refused check released a hidden window";
        delete hidden.data();
        delete visible.data();
    }
};

std::shared_ptr<void> nothing()
{
    return {};
}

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
        RefusalCase { "CompanyOnAServer",
            [](ImportRefusal &t, auto &) {
                t.buildOldCompany();
                shell::session().CompanyDir = QStringLiteral("postgresql://nobody@/nowhere");
                return nothing();
            },
            false, [](const QString &) { return shell::importServerRefusal; } },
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
                auto other = std::make_shared<store::LockFile>(t.dir());
                EXPECT_TRUE(other->tryLockCompany(store::LockMode::Shared));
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
            } }));

} // namespace

/*
 * Drives the import dialog from the OK click to the closing summary. `btnOKClick` hands everything
 * to `runImport`, which reads the old data through once, asks, takes the company for itself, backs
 * it up and then lets shell::Importer refill the tables through `Table1` and `TableOld`. The order
 * matters: up to the backup each step can still refuse with the company's rows untouched. Two
 * scope guards undo the temporary state on every way out, so an exception also reopens the main
 * window's table and lets go of the old file.
 */
#include "shell/ImportForm.h"

#include "core/Registry.h"
#include "shell/Backup.h"
#include "shell/CompanyTable.h"
#include "shell/Session.h"
#include "shell/ShellHooks.h"
#include "store/Error.h"
#include "store/Table.h"
#include "ui/Application.h"
#include "ui/Buttons.h"
#include "ui/Errors.h"
#include "ui/FormRegistry.h"
#include "ui/Hourglass.h"
#include "ui/Messages.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
namespace shell {

namespace {

    const QString mainWindowName = QStringLiteral("frmKorvanta");

    // The main window's company table is closed while the import works on the company and
    // opened again when it ends, whatever the outcome.
    class CompanyTableHold
    {
    public:
        // Stays without effect when the main window or its table cannot be found, or when the
        // table is closed already.
        explicit CompanyTableHold(QString dir)
            : dir_(std::move(dir))
        {
            if (QWidget *main = ui::formRegistry().find(mainWindowName))
                table_ = main->findChild<CompanyTable *>(QStringLiteral("tblCompany"));
            wasOpen_ = table_ && table_->isOpen();
            if (wasOpen_)
                table_->close();
        }
        ~CompanyTableHold()
        {
            // An exception leaving a destructor would end the program, so the reopening runs
            // guarded. `table_` is null by now if the main window was destroyed meanwhile.
            if (wasOpen_ && table_)
                ui::guarded([this] { table_->open(dir_); });
        }
        CompanyTableHold(const CompanyTableHold &) = delete;
        CompanyTableHold &operator=(const CompanyTableHold &) = delete;

    private:
        QString dir_;
        QPointer<CompanyTable> table_;
        bool wasOpen_ = false;
    };

    // The old company's file is let go of when the import ends, so the user may replace it.
    class Disconnect
    {
    public:
        explicit Disconnect(OldTable &old)
            : old_(old)
        { }
        // Runs on return and on a throw alike, and ends the read transaction the old tables were
        // read in.
        ~Disconnect() { old_.disconnect(); }
        Disconnect(const Disconnect &) = delete;
        Disconnect &operator=(const Disconnect &) = delete;

    private:
        OldTable &old_;
    };

    const QString readError = QStringLiteral("Error reading from data source...");

} // namespace

bool releaseWindowsForExclusiveUse(const QWidget *self, const QStringList &keep)
{
    // Held through QPointer because deleting one window may destroy others of the list; their
    // entries then turn null instead of dangling.
    QList<QPointer<QWidget>> snapshot;
    const QList<QWidget *> windows = ui::formRegistry().windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        snapshot.append(*it);
    const auto exempt = [self](const QWidget *w) {
        return w == self || w->objectName().compare(mainWindowName, Qt::CaseInsensitive) == 0;
    };
    // All windows are looked at before any is freed, so a refusal leaves every window there.
    for (const QPointer<QWidget> &w : snapshot) {
        // `keep` is not consulted here: a visible frmCalendar still refuses the job, and only a
        // hidden one is spared below.
        if (w && !exempt(w) && w->isVisible())
            return false;
    }
    for (const QPointer<QWidget> &w : snapshot) {
        if (!w || exempt(w) || ui::formRegistry().isPersistent(w)
            || keep.contains(w->objectName(), Qt::CaseInsensitive))
            continue;
        // Deleted at once rather than with deleteLater(), so the windows are gone before the
        // caller closes the company's datasets.
        delete w.data();
    }
    return true;
}

core::Registration registerImportWindow()
{
    return core::registry().registerWindow(
        QStringLiteral("frmImport"), [] { return new TfrmImport; });
}

TfrmImport::TfrmImport(QWidget *parent)
    : ui::Dialog(QStringLiteral("frmImport"), parent)
{
    setWindowTitle(QStringLiteral("将旧版本的数据导入新版本"));
    // Set first, since the heading and `TableOld` below both take the directory from it.
    OldDataDir = shell::oldDataDirectory(shell::session().programDir());

    lblHeading = new QLabel(shell::importHeading(OldDataDir), this);
    lblHeading->setObjectName(QStringLiteral("lblHeading"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    btnOK = ui::okButton(this, &TfrmImport::btnOKClick, QStringLiteral("确定"));
    btnCancel = ui::cancelButton(this, &TfrmImport::btnCancelClick, QStringLiteral("取消"));

    Table1 = new store::Table(this);
    Table1->setObjectName(QStringLiteral("Table1"));
    TableOld = new shell::OldTable(this);
    TableOld->setDirectory(OldDataDir);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblHeading);
    layout->addWidget(ProgressBar1);
    layout->addLayout(ui::buttonRow({ btnOK, btnCancel }));
}

TfrmImport::~TfrmImport() = default;

void TfrmImport::btnCancelClick()
{
    reject();
}

void TfrmImport::btnOKClick()
{
    // The dialog closes after OK in every case; a refusal or failure is shown first.
    ui::guarded([this] { runImport(); });
    // Accepted therefore says nothing about success; a declined question ends here too.
    accept();
}

void TfrmImport::setPhase(const QString &heading, int maximum)
{
    lblHeading->setText(heading);
    ProgressBar1->setRange(0, maximum);
    ProgressBar1->setValue(0);
    // The import runs in the window's own thread without going back to the event loop, so the new
    // heading has to be drawn at once.
    repaint();
}

void TfrmImport::stepIt()
{
    ProgressBar1->setValue(ProgressBar1->value() + 1);
}

void TfrmImport::runImport()
{
    // Cleared first, so a refused run does not show the rows dropped by an earlier one.
    summary_ = {};
    const shell::Disconnect disconnect(*TableOld);
    TableOld->setDirectory(OldDataDir);
    try {
        // Company is tried apart from the full check so that a missing or unreadable source gets
        // the hint about where to copy the old data.
        TableOld->setTableName(QStringLiteral("Company.DAT"));
        TableOld->open();
        TableOld->close();
    } catch (const store::Error &) {
        throw ui::UserError(shell::readError
            + QStringLiteral("\r\rEnsure old data has been copied to ") + OldDataDir);
    }
    // Every old table is read once before anything changes, so a damaged one stops the
    // import while the company is still whole.
    try {
        // The old file stays connected afterwards, so the import reads in the same read
        // transaction that was checked here.
        shell::checkOldData(*TableOld);
    } catch (const store::Error &e) {
        throw ui::UserError(shell::readError + QStringLiteral("\r\r") + e.text());
    }

    const ui::Button answer
        = ui::Messages::ask(ui::MessageRequest(ui::MessageKind::Question,
            QStringLiteral("This will delete all existing data...\rDo you "
                           "want to continue?"))
                                .withButtons(ui::Button::Ok | ui::Button::Cancel)
                                .withDefault(ui::Button::Cancel)
                                .withIcon(ui::Icon::Warning)
                                .withParent(this));
    if (answer != ui::Button::Ok)
        throw ui::Abort();

    {
        // The company table of the main window is open again before the summary shows.
        const QString companyDir = shell::session().CompanyDir;
        const store::DatabasePtr db = store::Database::open(companyDir);
        // Declared after `db` and therefore destroyed before it: the main table reopens while this
        // handle still exists. The refusals below throw past it and reopen the table as well.
        const shell::CompanyTableHold hold(companyDir);
        if (!db->isExclusive())
            throw ui::UserError(QStringLiteral("No one else can be using ") + ui::appTitle());
        if (!shell::releaseWindowsForExclusiveUse(this,
                { QStringLiteral("frmCalendar"), QStringLiteral("frmDialer"),
                    QStringLiteral("frmPreview"), QStringLiteral("dmLookUps") }))
            throw ui::UserError(
                QStringLiteral("All forms must be closed before running this option"));
        db->closeDatasets();
        shell::hooks().closeLookUps();
        // The importer takes its database from `Table1`, so this must come before it is built.
        Table1->setDatabase(db);

        {
            ui::Hourglass hourglass;
            // A backup that throws ends the run before the first table is emptied.
            shell::backupBeforeImport(*db);
            shell::Importer importer(*Table1, *TableOld,
                { [this](const QString &heading, int maximum) { setPhase(heading, maximum); },
                    [this] { stepIt(); },
                    [](const QString &text) { ui::Messages::warning(text); } });
            // Returns only after the commit, so the rights switch and logo below never follow an
            // import that was rolled back.
            summary_ = importer.run();
            // The switch applies even when its file cannot be written.
            shell::session().SecurityOn
                = shell::importedSecurity(OldDataDir, summary_.usersHaveRows);
            const QString filesDir = shell::companyFilesFolder(companyDir);
            shell::writeSecurity(filesDir, shell::session().SecurityOn);
            shell::importLogo(OldDataDir, filesDir);
            // Last of the 57 steps of the second phase: run() made one at its start and one for
            // each of the 55 tables.
            stepIt();
        }
    }
    const QString dropped = shell::droppedRowsText(summary_);
    if (!dropped.isEmpty())
        ui::Messages::information(dropped);
}

} // namespace shell

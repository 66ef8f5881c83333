#pragma once
#include "core/Registry.h"
#include "shell/ImportRules.h"
#include "ui/Dialog.h"

#include <QString>
#include <QStringList>

class QLabel;
class QProgressBar;
class QPushButton;

namespace store {
class Table;
}
namespace shell {

// The window check of the jobs that need the company to themselves (pack and repair, import).
// It looks at a snapshot of the forms registry, last created window first: when a window other
// than `self` and the main window ("frmKorvanta") is visible it returns false and frees
// nothing; otherwise it frees every hidden window except `self`, the main window, the
// persistent windows and those named in `keep` (letter case ignored), and returns true.
bool releaseWindowsForExclusiveUse(const QWidget *self, const QStringList &keep);

// Offers the import dialog to the main menu's command (form name "frmImport") in
// core::registry() while the handle lives; run once at start-up.
[[nodiscard]] core::Registration registerImportWindow();

// The import of an older version's data (caption "将旧版本的数据导入新版本"): replaces 55
// tables of the open company (session().CompanyDir) with the tables found in "DataOld" beside
// the program, converting their older layouts (shell::Importer), and takes the old rights
// switch and invoice logo. Made for each use and shown modally; OK runs the import and closes
// the dialog in every case, Cancel closes it and does nothing.
//
// Before anything changes OK checks every old table, asks, makes sure no other copy of the
// program has the company open and that no module window is visible, and copies the company
// into the folder "导入前备份" of its files folder (backupBeforeImport): a company directory's
// file through the engine's backup, a server company through pg_dump, without which a server
// company is not imported. The tables are then emptied and refilled in one transaction, so a
// failure part way leaves the company as it was. Old rows a conversion leaves out are counted
// and shown at the end; rights stay on when the imported Users table holds a row. The rights
// switch and the logo go into the company's files folder (companyFilesFolder(): a server
// company's folder beside the program).
//
// The main window's company table (`tblCompany`, found through the forms registry) is closed
// while the import runs and opened again afterwards, whatever the outcome.
class TfrmImport : public ui::Dialog
{
    Q_OBJECT
public:
    explicit TfrmImport(QWidget *parent = nullptr);
    ~TfrmImport() override;

    // The program's folder followed by "DataOld"; set when the dialog is made.
    QString OldDataDir;

    void btnOKClick();
    void btnCancelClick();

    // What the last import did (dropped rows, tables warned about, Users rows).
    const shell::ImportSummary &summary() const { return summary_; }

    QLabel *lblHeading;
    QProgressBar *ProgressBar1;
    QPushButton *btnOK;
    QPushButton *btnCancel;
    store::Table *Table1;
    shell::OldTable *TableOld;

private:
    void runImport();
    void setPhase(const QString &heading, int maximum);
    void stepIt();

    shell::ImportSummary summary_;
};

} // namespace shell

#pragma once
#include "core/Registry.h"
#include "ui/Dialog.h"

#include <QPointer>
#include <QString>
#include <QStringList>

class QLabel;
class QProgressBar;
class QPushButton;

namespace core {
class CompanyTable;
}
namespace store {
class Table;
}
namespace shell {

// Pack and repair of the open company ("压缩整理/修复数据库"): repairs and then compacts each
// table of shell::packTables() in turn. Made for each use and freed when closed.
//
// OK first makes sure the company is the program's alone: no other copy may have it open (the
// company-in-use lock) and no window of this copy but the main window and this dialog may be
// visible. Hidden windows are then freed, except those that may outlive a pack (the date
// picker, the dialer, the preview, the users window, the filter, find and report dialogs of the
// lists); their commands make them anew. Every table of the company is closed for the work and
// the main window's company table is opened again afterwards, also after a refusal or error.
class TfrmPack : public ui::Dialog
{
    Q_OBJECT
public:
    // `company`: the open company's settings table (the main window's tblCompany), closed while
    // the pack runs and opened again after it; nullptr takes the session's. The company is the
    // one the table points at, else the session's CompanyDir.
    explicit TfrmPack(core::CompanyTable *company = nullptr, QWidget *parent = nullptr);

    QString companyDir() const { return dir_; }

    QLabel *lblHeading;
    QProgressBar *ProgressBar1;
    QPushButton *btnOK;
    QPushButton *btnCancel;
    store::Table *Table1;

    // Runs the pack and closes the dialog with OK in every case; a refusal or an engine error is
    // shown in an error box first. Throws nothing.
    void btnOKClick();
    // Repairs, then compacts one table (`fileName`: its name with ".DAT") of the closed company
    // and advances the progress bar by one. Throws store::Error with the engine's message.
    void PackTable(const QString &fileName);

    // The pack itself: throws ui::UserError for a refusal ("没有用户正在使用 " and the
    // application title; "运行该选项前必须关闭所有窗体") and store::Error for a table that
    // cannot be repaired or compacted (the tables before it stay done).
    void Pack();

private:
    void probeExclusive();
    void releaseWindows();
    void reopenCompany();
    void reportLosses() const;

    QPointer<core::CompanyTable> tblCompany;
    QString dir_;
    // Tables rebuilt from their readable rows during this pack, and where the damaged company
    // file was kept.
    QStringList lossLines_;
    QString damagedCopy_;
};

// Offers TfrmPack to the 压缩/修复数据库 command as the window "frmPack" while the handle
// lives; run once at start-up.
[[nodiscard]] core::Registration registerPackWindow();

} // namespace shell

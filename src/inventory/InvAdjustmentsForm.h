#pragma once
#include "core/DocumentEditor.h"
#include "core/ListWindow.h"
#include "store/Database.h"
#include "ui/Dialog.h"
#include "ui/ListForm.h"

#include <QString>

#include <memory>

class QAction;
class QMenu;
class QMenuBar;
class QToolBar;

namespace store {
class Table;
}
namespace ui {
class DataSource;
class DbGrid;
} // namespace ui

namespace inventory {

class TfrmInvAdjustmentsFilter;
class TrptInvAdjustments;

// The stock count list (frmInvAdjustments): every count of the company, newest period first,
// with the commands to write, open, delete, filter, print and post them. Closing it offers the
// count posting when counts wait; it is then hidden and reused.
class TfrmInvAdjustments : public ui::ListForm, public core::ListWindow, public core::DocumentList
{
    Q_OBJECT
public:
    explicit TfrmInvAdjustments(store::DatabasePtr db, QWidget *parent = nullptr);
    ~TfrmInvAdjustments() override;

    const store::DatabasePtr &database() const { return db_; }

    store::Table *tblIAdjust;
    store::Table *tblWarehse; // names for the grid
    store::Table *tblIAdjustType;
    ui::DataSource *dsIAdjust;
    ui::DbGrid *DBGrid1;
    QMenuBar *MainMenu1;
    QToolBar *ToolBar1;
    QMenu *PopupMenu1;
    QAction *mnuPrint, *mnuExit, *mnuNew, *mnuEdit, *mnuDelete, *mnuPost;
    QAction *mnuFilter, *mnuRefresh, *mnuHelp;
    QAction *btnNew, *btnEdit, *btnDelete, *btnFilter;

    void mnuNewClick();
    void mnuEditClick();
    void mnuDeleteClick();
    void mnuPostClick();
    void mnuPrintClick();
    void mnuFilterClick();
    void mnuRefreshClick();
    void mnuHelpClick();

    // The delete rules for the current count: asks, then refuses a posted count (ui::UserError);
    // ui::Abort when the user does not confirm.
    void tblIAdjustBeforeDelete();

    // Makes the count current; false when the list (as filtered) does not hold it.
    bool locateCount(qint64 adjustmentId);
    void locateDocument(qint64 adjustmentId) override { locateCount(adjustmentId); }

    // The filter the filter dialog chose: an empty text switches filtering off; either way the
    // list goes to its first row and sets its caption.
    void applyFilter(const QString &text);
    QString filterText() const { return filterText_; }

    // The printed list over the rows the list shows; not yet prepared.
    std::unique_ptr<TrptInvAdjustments> makeReport() const;
    // The filter dialog, made on first use and kept.
    TfrmInvAdjustmentsFilter *filterDialog();

    // core::ListWindow.
    void FormShow() override;
    void setDatasetFilter(const QString &name, const QString &text) override;

    void editCurrentRow() override { mnuEditClick(); }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildWindow();
    void checkName(const QString &name) const;

    store::DatabasePtr db_;
    QString filterText_;
};

// The list's help text.
class TfrmInvAdjustmentsHelp : public ui::Dialog
{
    Q_OBJECT
public:
    explicit TfrmInvAdjustmentsHelp(QWidget *parent = nullptr);
};

} // namespace inventory

#pragma once
#include "core/DocumentEditor.h"
#include "core/ListWindow.h"
#include "store/Database.h"
#include "ui/Dialog.h"
#include "ui/ListForm.h"

#include <QPointer>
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
namespace ledger {

class TfrmJVsFilter;
class TfrmJVsFind;
class TrptJVs;

// The voucher list: every journal voucher of the company, newest period
// first, with the commands to write, open, delete, filter, find, sort, print
// and post them. Closing it offers the voucher posting when vouchers wait;
// it is then hidden and reused.
class TfrmJVs : public ui::ListForm, public core::ListWindow, public core::DocumentList
{
    Q_OBJECT
public:
    explicit TfrmJVs(store::DatabasePtr db, QWidget *parent = nullptr);
    ~TfrmJVs() override;

    const store::DatabasePtr &database() const { return db_; }

    store::Table *tblJV;
    store::Table *tblJVDet;
    ui::DataSource *dsJV;
    ui::DbGrid *DBGrid1;
    QMenuBar *MainMenu1;
    QToolBar *ToolBar1;
    QMenu *PopupMenu1;
    QAction *mnuPrint, *mnuExit;
    QAction *mnuNew, *mnuEdit, *mnuDelete, *mnuFind, *mnuPost;
    QAction *mnuFilter, *mnuSortDate, *mnuSortAscending, *mnuSortDescending, *mnuSortNumber;
    QAction *mnuRefresh, *mnuHelp;
    QAction *btnNew, *btnEdit, *btnDelete, *btnFilter, *btnFind;

    // Commands.
    void mnuNewClick();
    void mnuEditClick();
    void mnuDeleteClick();
    void mnuFindClick();
    void mnuPostClick();
    void mnuPrintClick();
    void mnuFilterClick();
    void mnuSortAscendingClick();
    void mnuSortDescendingClick();
    void mnuSortNumberClick();
    void mnuRefreshClick();
    void mnuHelpClick();

    // The delete rules for the current voucher: asks, then refuses vouchers
    // of other modules and posted vouchers (ui::UserError); ui::Abort when
    // the user does not confirm.
    void tblJVBeforeDelete();

    // Makes the voucher `jvId` current (the voucher editor's positioning);
    // false when the list (as filtered) does not hold it.
    bool locateVoucher(qint64 jvId);
    // The editor that stored a voucher puts the list on it.
    void locateDocument(qint64 jvId) override { locateVoucher(jvId); }

    // The filter the filter dialog chose: an empty text switches filtering
    // off; either way the list goes to its first row and sets its caption.
    void applyFilter(const QString &text);
    QString filterText() const { return filterText_; }

    // The printed list over the rows the list shows, in its order; not yet
    // prepared.
    std::unique_ptr<TrptJVs> makeReport() const;

    // The filter and find dialogs, made on first use and kept.
    TfrmJVsFilter *filterDialog();
    TfrmJVsFind *findDialog();

    // core::ListWindow.
    void FormShow() override;
    void setDatasetFilter(const QString &name, const QString &text) override;

    void editCurrentRow() override { mnuEditClick(); }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildWindow();
    void setOrder(const QString &indexName);
    void checkName(const QString &name) const;
    qint64 currentNumber() const;

    store::DatabasePtr db_;
    QString filterText_;
};

// The list's help text.
class TfrmJVsHelp : public ui::Dialog
{
    Q_OBJECT
public:
    explicit TfrmJVsHelp(QWidget *parent = nullptr);
};

} // namespace ledger

#pragma once
#include "core/ListWindow.h"
#include "ledger/AccountTypes.h"
#include "ledger/AccountWindows.h"
#include "store/Database.h"
#include "ui/ListForm.h"

class QAction;
class QMenu;
class QMenuBar;
class QToolBar;
class QVBoxLayout;

namespace store {
class Table;
}
namespace ui {
class DataSource;
class DbGrid;
} // namespace ui
namespace ledger {

// What the flat account list and the account tree share: the chart table with its delete guard,
// the menus, and the commands that act on the window's own table and current account (filter,
// find, print, sort, refresh, totals, history, help). New, edit and delete are each window's own.
//
// The filter is the window's own: the criteria the filter dialog last applied to it, so the list
// and the tree filter independently, and printing lists the rows the window shows.
class GLAccountsWindow : public ui::ListForm, public core::ListWindow, public ledger::AccountLocator
{
    Q_OBJECT
public:
    GLAccountsWindow(const QString &name, const store::DatabasePtr &db, QWidget *parent = nullptr);
    ~GLAccountsWindow() override;

    const store::DatabasePtr &database() const { return db_; }

    store::Table *tblGLAccnt;
    ui::DataSource *dsGLAccnt;

    QMenuBar *MainMenu;
    QToolBar *ToolBar;
    QMenu *PopupMenu;
    QAction *mnuPrint, *mnuExit;
    QAction *mnuNew, *mnuEdit, *mnuDelete, *mnuFind;
    QAction *mnuFilter, *mnuSortNumber, *mnuSortName, *mnuTotals, *mnuHistory, *mnuRefresh;
    QAction *mnuHelp;

    // First row, and the caption from mnuFilter: "会计科目", or "会计科目〖筛选〗".
    void FormShow() override;
    // The table "tblGLAccnt" only.
    void setDatasetFiltered(const QString &name, bool filtered) override;
    bool locateAccount(qint64 accountId) override;

    // The filter dialog's OK: the criteria become the window's filter (none: the filter goes
    // off), mnuFilter shows which, the table is read again and FormShow runs.
    void applyFilter(const ledger::AccountFilter &filter);
    // The criteria in force; empty while the filter is off.
    ledger::AccountFilter accountFilter() const;
    // The query the printed list runs now: the window's order and, while filtered, its criteria.
    QStringList printSql() const;
    // GLAccountID of the current row, nothing when there is none.
    std::optional<qint64> currentAccountId() const;

    virtual void mnuNewClick() = 0;
    virtual void mnuEditClick() = 0;
    virtual void mnuDeleteClick() = 0;
    void mnuFilterClick();
    void mnuFindClick();
    void mnuPrintClick();
    void mnuSortNumberClick();
    void mnuSortNameClick();
    void mnuTotalsClick();
    void mnuHistoryClick();
    void mnuRefreshClick();
    void mnuHelpClick();
    void mnuExitClick();

protected:
    void formShown() override { FormShow(); }
    // The window's body (grid or tree) goes below the tool bar.
    void setBody(QWidget *body);
    void sortBy(const QString &indexName, QAction *item);

private:
    store::DatabasePtr db_;
    ledger::AccountFilter filter_;
    QVBoxLayout *layout_;
};

// The flat account list (frmGLAccounts): a read-only grid of the chart, opened by the main menu's
// commands of other modules at an account, editing through TfrmGLAccount.
class TfrmGLAccounts : public GLAccountsWindow
{
    Q_OBJECT
public:
    explicit TfrmGLAccounts(const store::DatabasePtr &db, QWidget *parent = nullptr);

    ui::DbGrid *DBGrid1;
    QAction *btnNew, *btnEdit, *btnDelete, *btnFilter, *btnFind;

    // New: a new account in a new editor. Edit: the current account in a new editor (New on an
    // empty list). Delete: the current account, through the delete guard.
    void mnuNewClick() override;
    void mnuEditClick() override;
    void mnuDeleteClick() override;

    void editCurrentRow() override { mnuEditClick(); }
};

} // namespace ledger

#pragma once
#include "core/ListWindow.h"
#include "ledger/AccountWindows.h"
#include "ledger/GLTotals.h"
#include "store/Database.h"
#include "ui/Dialog.h"
#include "ui/ListForm.h"

#include <QStringList>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

namespace store {
class Query;
}
namespace ui {
class DataSource;
class DbGrid;
} // namespace ui

namespace ledger {

class AccountYearFilter;

// The SQL of a list of accounts and their rows of one per-year table (GLActual, GLBudget): the
// select line, its two order lines and the alias of the per-year table.
struct AccountYearSql
{
    QString select;
    QString orderByNumber;
    QString orderByName;
    QString yearAlias;

    QStringList lines(bool byName) const
    {
        return { select, byName ? orderByName : orderByNumber };
    }
    // What tells the rows apart: the per-year row, else (an account without one) the account,
    // negated so that the two never meet.
    QString rowKey() const { return QStringLiteral("COALESCE(%1.rowid, -G.rowid)").arg(yearAlias); }
};

// The select line of such a list: every account (alias G) with its rows of `table` (alias
// `alias`), the per-year columns after the account's own, the account key not repeated.
QString accountYearSelect(const QString &table, const QString &alias);

// What the account totals (frmGLBalances) and the budget list (frmGLBudget) share: the read-only
// query qryGLAccnt over every account with its rows of a per-year table (an account without rows
// once, with empty year and amounts) in grid DBGrid1, read block by block as the grid shows it; its
// order by number or name; the filter by account type and year with bound values; refresh keeping
// the row; the account find; and the dataset operations the main menu's commands use. Hidden when
// closed and reused.
class AccountYearList : public ui::ListForm, public core::ListWindow, public AccountLocator
{
    Q_OBJECT
public:
    AccountYearList(
        const QString &formName, store::DatabasePtr db, AccountYearSql sql, QWidget *parent);
    ~AccountYearList() override;

    const store::DatabasePtr &database() const { return db_; }

    store::Query *qryGLAccnt;
    ui::DataSource *dsGLAccnt;
    ui::DbGrid *DBGrid1;
    QAction *mnuPrint, *mnuExit, *mnuFind, *mnuFilter, *mnuSortAccountno, *mnuSortName;
    QAction *mnuRefresh, *btnFind, *btnFilter;

    // The criteria the filter dialog applied; empty while the filter is off.
    TotalsFilter totalsFilter() const { return filter_; }
    // The filter dialog's OK: empty criteria switch the filter off; the query runs again and
    // FormShow sets the caption.
    void applyFilter(const TotalsFilter &filter);
    // GLAccountID of the current row, nothing when there is none.
    std::optional<qint64> currentAccountId() const;
    // The query's two lines as the list orders them now (the printed list keeps the order).
    QStringList sqlLines() const;
    const QString &yearAlias() const { return sql_.yearAlias; }

    void mnuFindClick();
    void mnuFilterClick();
    void mnuSortAccountnoClick();
    void mnuSortNameClick();
    // Remembers the row, runs the query again and goes back to the row when it is still there.
    void mnuRefreshClick();

    // core::ListWindow over "qryGLAccnt".
    void FormShow() override;
    void setDatasetFiltered(const QString &name, bool filtered) override;
    bool locateAccount(qint64 accountId) override;

protected:
    void formShown() override { FormShow(); }
    // The list's own filter dialog, made on first use.
    virtual AccountYearFilter *filterDialog() = 0;
    // Makes the shared commands, opens the query and scales the window; the subclass calls it
    // once its grid columns and menus are in place.
    void finishWindow();

private:
    void checkName(const QString &name) const;
    void setOrder(bool byName);
    void applyCondition();

    store::DatabasePtr db_;
    AccountYearSql sql_;
    TotalsFilter filter_;
};

// The filter of such a list (frmGLBalancesFilter, frmGLBudgetFilter): account type and year.
class AccountYearFilter : public ui::Dialog, public core::FilterDialog
{
    Q_OBJECT
public:
    AccountYearFilter(const QString &formName, const QString &caption, QWidget *parent = nullptr);

    QComboBox *cboAccountType;
    QLineEdit *editYear;
    QSpinBox *UpDownYear;
    QCheckBox *chkYearAll;

    void setTarget(AccountYearList *list) { list_ = list; }
    void setFiscalYear(int year) { fiscalYear_ = year; }
    // The criteria shown; throws ui::UserError for a year that is not a whole number.
    TotalsFilter criteria() const;

    void btnOKClick();
    void btnCancelClick();
    void btnResetClick() override;
    void chkYearAllClick();
    void UpDownYearClick(int value);

protected:
    void showEvent(QShowEvent *event) override;
    // Delete in the type box clears the type.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AccountYearList *list_ = nullptr;
    int fiscalYear_ = 0;
    int savedType_ = -1;
    bool savedAll_ = true;
    QString savedYear_;
};

} // namespace ledger

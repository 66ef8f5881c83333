#pragma once
#include "core/ListWindow.h"
#include "ledger/AccountWindows.h"
#include "ledger/GLHistory.h"
#include "store/Database.h"
#include "ui/Dialog.h"
#include "ui/ListForm.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QMenuBar;
class QSpinBox;
class QToolBar;

namespace store {
class Table;
}
namespace ui {
class DataSource;
class DbGrid;
class DbLookupCombo;
} // namespace ui
namespace ledger {

class TfrmGLHistoryFilter;

// The ledger history (frmGLHistory): the posted lines of GLHist, latest period first, read only,
// with the commands that open a line's voucher or source document. Hidden when closed and reused.
//
// Its filter is the table's filter text (set by the commands that open it on one account, or by
// the filter dialog) together with the dialog's account type.
class TfrmGLHistory : public ui::ListForm, public core::ListWindow
{
    Q_OBJECT
public:
    explicit TfrmGLHistory(store::DatabasePtr db, QWidget *parent = nullptr);
    ~TfrmGLHistory() override;

    const store::DatabasePtr &database() const { return db_; }

    store::Table *tblGLHist;
    store::Table *tblGLAccnt;
    ui::DataSource *dsGLHist;
    ui::DbGrid *DBGrid1;
    QMenuBar *MainMenu1;
    QToolBar *ToolBar1;
    QMenu *PopupMenu1;
    QAction *mnuPrint, *mnuExit, *mnuFilter, *mnuSource, *mnuJV, *mnuRefresh, *mnuGLHistoryHelp;
    QAction *btnFilter, *Source1, *JV1;
    QAction *mnuFind, *btnFind; // hidden, without effect

    // The filter dialog's OK: the criteria (account, year, period as the filter text, the type
    // beside it); empty criteria switch the filter off. The table is re-read, FormShow runs.
    void applyFilter(const ledger::HistoryFilter &filter);
    // The condition in force (empty while the filter is off).
    ledger::BoundCondition condition() const;

    void mnuPrintClick();
    void mnuFilterClick();
    void mnuSourceClick();
    void mnuJVClick();
    void mnuRefreshClick();
    void mnuGLHistoryHelpClick();

    // core::ListWindow over "tblGLHist".
    void FormShow() override;
    void setDatasetFilter(const QString &name, const QString &text) override;
    void setDatasetFiltered(const QString &name, bool filtered) override;

    void editCurrentRow() override { mnuSourceClick(); }

protected:
    void formShown() override { FormShow(); }

private:
    void buildWindow();
    void checkName(const QString &name) const;
    void applyCondition();
    // The voucher of the current row: its JVID, else the voucher of its period and number (the
    // period before for a reversing line); nothing when there is none.
    std::optional<qint64> currentVoucherId() const;
    // The key `keyField` of the document the current row's voucher was written for.
    std::optional<qint64> voucherDocument(const QString &keyField) const;

    store::DatabasePtr db_;
    QString filterText_;
    QVariantList filterValues_;
    std::optional<int> accountType_;
};

// The history filter (frmGLHistoryFilter): one account or one account type, a year and a period.
// The account box lists the chart by name; it reads the chart only when it is dropped down or
// searched, and otherwise shows the chosen account alone.
class TfrmGLHistoryFilter : public ui::Dialog,
                            public core::FilterDialog,
                            public ledger::AccountFilterDialog
{
    Q_OBJECT
public:
    explicit TfrmGLHistoryFilter(store::DatabasePtr db, QWidget *parent = nullptr);

    QLineEdit *editGLAccount;
    ui::DbLookupCombo *cboGLAccount;
    QComboBox *cboAccountType;
    QLineEdit *editYear, *editPeriod;
    QSpinBox *UpDownYear, *UpDownPeriod;
    QCheckBox *chkYearAll, *chkPeriodAll;

    void SetGLAccountID(std::optional<qint64> accountId) override;
    // The account chosen in the combo; nothing when none is.
    std::optional<qint64> SelectedGLAccountID() const;
    // The criteria shown; throws ui::UserError for a year or period that is not a whole number.
    ledger::HistoryFilter criteria() const;

    void btnOKClick();
    void btnCancelClick();
    void btnResetClick() override;
    // Leaving the account-number box with text: that account, or the refusal.
    void editGLAccountExit();
    void editGLAccountKeyUp();
    void cboGLAccountChange();
    void cboAccountTypeChange();
    void chkYearAllClick();
    void chkPeriodAllClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::optional<qint64> accountOfNumber(const QString &number) const;
    void chooseAccount(std::optional<qint64> accountId);

    store::DatabasePtr db_;
    store::Table *tblAccounts_;
    ui::DataSource *dsAccounts_;
    int fiscalYear_ = 0;
    int savedType_ = -1;
    bool savedYearAll_ = true, savedPeriodAll_ = true;
    QString savedYear_, savedPeriod_;
};

} // namespace ledger

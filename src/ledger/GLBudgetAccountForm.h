#pragma once
#include "base/Money.h"
#include "core/ContextWindow.h"
#include "store/Database.h"
#include "ui/EditForm.h"

#include <array>
#include <optional>

class QLineEdit;
class QPushButton;
class QSlider;

namespace store {
class Field;
class Table;
} // namespace store
namespace ui {
class DataSource;
class DbEdit;
class DbLookupCombo;
} // namespace ui

namespace ledger {

// The budget editor ("科目预算"): one account's budget for one year in GLBudget, typed as thirteen
// amounts (opening balance and twelve periods) or dragged on one track bar per amount. A typed
// amount moves its bar and a dragged bar writes its amount, neither feeding back into the other;
// the bars' scale is fixed when the window is shown. Several editors may be open at once; each
// frees itself when closed.
class TfrmGLBudgetAccount : public ui::EditForm, public core::ContextWindow
{
    Q_OBJECT
public:
    explicit TfrmGLBudgetAccount(store::DatabasePtr db,
        const core::ModuleContext *context = nullptr, QWidget *parent = nullptr);
    ~TfrmGLBudgetAccount() override;

    store::Table *tblGLBudget;
    store::Table *tblGLAccnt; // the chart, read-only: lookups and the account list
    ui::DataSource *dsGLBudget;
    ui::DataSource *dsGLAccnt;
    QLineEdit *editGLAccount;
    ui::DbLookupCombo *cboGLAccount;
    QPushButton *btnGLAccount;
    ui::DbEdit *editGLYear;
    // editOpeningBal is amount 0, editAmount1 to editAmount12 the periods; TrackBar0 to
    // TrackBar12 likewise.
    std::array<ui::DbEdit *, 13> amountEdits;
    std::array<QSlider *, 13> trackBars;
    QPushButton *btnOK;
    QPushButton *btnCancel;

    // What a full bar stands for; set when the window is shown.
    Money BarScale;

    // A new budget (ActualBudget "B"), for `accountId` when one is given.
    void NewRecord(std::optional<qint64> accountId);
    // The budget of (accountId, year); false when there is none.
    bool EditRecord(qint64 accountId, int year);

    void btnOKClick();
    void btnCancelClick();
    void btnGLAccountClick();
    // Leaving the account-number box: the typed number becomes the account, or the refusal.
    void editGLAccountExit();
    void FormShow();

    // The checks and the store; throws ui::UserError with the focus on the box to mend.
    void SaveRecord();
    // The position of `amount` on a bar under BarScale for this row's account, and back.
    int TrackBarPosition(std::optional<Money> amount) const;
    Money AmountViaTrackBar(int position);

    void saveChanges() override;
    void discardChanges() override;
    // Enter in the account-number box with text goes on to the year.
    bool keyPreview(QWidget *target, QKeyEvent *event) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    void setUpFields();
    void updateCaption();
    void showAccountNumber();
    // Puts bar `bar` (or every bar) at its amount's position, writing nothing back.
    void showBar(int bar);
    void positionBars();
    void trackBarChange(int bar);
    void amountChange(int bar);
    store::Field *amountField(int bar) const;
    std::optional<bool> debitAccount() const;
    QString storedAccountNumber() const;

    store::DatabasePtr db_;
    std::optional<qint64> newAccountId_;
    // The bar whose movement is writing its amount (-1: none).
    int writingBar_ = -1;
};

} // namespace ledger

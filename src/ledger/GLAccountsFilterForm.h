#pragma once
#include "core/ListWindow.h"
#include "ledger/AccountTypes.h"
#include "ui/Dialog.h"

#include <QPointer>

class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
namespace ledger {

class GLAccountsWindow;

// The account filter dialog (frmGLAccountsFilter): one for the program, shared by the account
// list and the tree, acting on the window that opened it. It shows that window's criteria;
// Cancel leaves them as they were, Reset only clears the controls, OK applies them.
class TfrmGLAccountsFilter : public ui::Dialog, public core::FilterDialog
{
    Q_OBJECT
public:
    explicit TfrmGLAccountsFilter(QWidget *parent = nullptr);
    // The dialog, made on first use (owned by the application).
    static TfrmGLAccountsFilter *instance();

    QComboBox *cboAccountType;
    QGroupBox *grpSuspended;
    QRadioButton *optSuspendedYes;
    QRadioButton *optSuspendedNo;
    QRadioButton *optSuspendedAll;
    QPushButton *btnReset;
    QPushButton *btnOK;
    QPushButton *btnCancel;

    // The window OK filters; the controls take its criteria.
    void setTarget(GLAccountsWindow *window);
    GLAccountsWindow *target() const { return target_; }

    ledger::AccountFilter criteria() const;
    void setCriteria(const ledger::AccountFilter &filter);

    // No type, "全部"; the focus on the type list when the dialog is visible.
    void btnResetClick() override;
    void btnOKClick();
    void btnCancelClick();
    // Cancel and Escape: the controls as they were when the dialog was shown.
    void reject() override;

    bool keyPreview(QWidget *target, QKeyEvent *event) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QPointer<GLAccountsWindow> target_;
    ledger::AccountFilter shown_;
};

} // namespace ledger

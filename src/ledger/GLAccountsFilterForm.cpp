/*
 * Turns the controls for account type and suspension into an AccountFilter and back. The opener
 * calls setTarget, which loads that window's criteria, and then shows the dialog; showEvent saves
 * the controls in shown_. OK passes the current criteria to the target, while every way through
 * reject puts shown_ back. setTarget therefore belongs before the showing: criteria loaded later
 * would be lost on Cancel.
 */
#include "ledger/GLAccountsFilterForm.h"

#include "ledger/GLAccountsForm.h"
#include "ui/Buttons.h"
#include "ui/Errors.h"
#include "ui/FormRegistry.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
namespace ledger {

TfrmGLAccountsFilter::TfrmGLAccountsFilter(QWidget *parent)
    : ui::Dialog(QStringLiteral("frmGLAccountsFilter"), parent)
{
    setWindowTitle(QStringLiteral("科目筛选"));
    setHelpContext(310);

    cboAccountType = new QComboBox(this);
    cboAccountType->setObjectName(QStringLiteral("cboAccountType"));
    cboAccountType->addItems(ledger::accountTypeReportNames());
    cboAccountType->setCurrentIndex(-1);

    grpSuspended = new QGroupBox(QStringLiteral("暂停"), this);
    grpSuspended->setObjectName(QStringLiteral("grpSuspended"));
    optSuspendedYes = new QRadioButton(QStringLiteral("是"), grpSuspended);
    optSuspendedYes->setObjectName(QStringLiteral("optSuspendedYes"));
    optSuspendedNo = new QRadioButton(QStringLiteral("否"), grpSuspended);
    optSuspendedNo->setObjectName(QStringLiteral("optSuspendedNo"));
    optSuspendedAll = new QRadioButton(QStringLiteral("全部"), grpSuspended);
    optSuspendedAll->setObjectName(QStringLiteral("optSuspendedAll"));
    optSuspendedAll->setChecked(true);
    auto *suspended = new QHBoxLayout(grpSuspended);
    for (QRadioButton *option : { optSuspendedYes, optSuspendedNo, optSuspendedAll })
        suspended->addWidget(option);

    btnReset = ui::resetButton(this, &TfrmGLAccountsFilter::btnResetClick);
    btnReset->setAutoDefault(false);
    btnOK = ui::okButton(this, &TfrmGLAccountsFilter::btnOKClick);
    btnCancel = ui::cancelButton(this, &TfrmGLAccountsFilter::btnCancelClick);
    btnCancel->setAutoDefault(false);

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("类型:"), cboAccountType);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(grpSuspended);
    layout->addLayout(ui::buttonRow({ btnReset }, { btnOK, btnCancel }));
    resize(320, 150);
}

TfrmGLAccountsFilter *TfrmGLAccountsFilter::instance()
{
    return ui::formRegistry().findOrCreate<TfrmGLAccountsFilter>(
        u"frmGLAccountsFilter", [] { return new TfrmGLAccountsFilter; });
}

// target_ is a QPointer and turns null when the window is destroyed; OK then just closes the
// dialog. A null `window` leaves the controls as they are.
void TfrmGLAccountsFilter::setTarget(GLAccountsWindow *window)
{
    target_ = window;
    if (window)
        setCriteria(window->accountFilter());
}

ledger::AccountFilter TfrmGLAccountsFilter::criteria() const
{
    ledger::AccountFilter filter;
    // Types count from 1 and list positions from 0: position 2 is type 3, and no selection, -1,
    // becomes type 0. This needs accountTypeReportNames to list the types in numeric order.
    filter.accountType = cboAccountType->currentIndex() + 1;
    // With "全部" checked neither branch runs, and the filter keeps the default value of
    // `suspended`.
    if (optSuspendedYes->isChecked())
        filter.suspended = ledger::AccountFilter::Suspended::Yes;
    else if (optSuspendedNo->isChecked())
        filter.suspended = ledger::AccountFilter::Suspended::No;
    return filter;
}

// The inverse of criteria: type 0 becomes index -1, which clears the selection.
void TfrmGLAccountsFilter::setCriteria(const ledger::AccountFilter &filter)
{
    cboAccountType->setCurrentIndex(filter.accountType - 1);
    // The buttons exclude each other, and Qt ignores unchecking the one that is checked. The call
    // that passes true makes the change, and the others go off with it.
    optSuspendedYes->setChecked(filter.suspended == ledger::AccountFilter::Suspended::Yes);
    optSuspendedNo->setChecked(filter.suspended == ledger::AccountFilter::Suspended::No);
    optSuspendedAll->setChecked(filter.suspended == ledger::AccountFilter::Suspended::All);
}

// Works on the controls alone; the target keeps its filter until OK.
void TfrmGLAccountsFilter::btnResetClick()
{
    setCriteria({});
    if (isVisible())
        cboAccountType->setFocus();
}

void TfrmGLAccountsFilter::btnOKClick()
{
    if (target_)
        target_->applyFilter(criteria());
    accept();
}

void TfrmGLAccountsFilter::btnCancelClick()
{
    reject();
}

// Cancel and Escape both arrive here, so restoring the controls in btnCancelClick instead would
// miss Escape.
void TfrmGLAccountsFilter::reject()
{
    setCriteria(shown_);
    ui::Dialog::reject();
}

void TfrmGLAccountsFilter::showEvent(QShowEvent *event)
{
    // Must be taken before the user can change anything, as reject returns to this state.
    shown_ = criteria();
    ui::Dialog::showEvent(event);
}

// Delete is the way to get back to no type with the keyboard, since the list has no item for it.
bool TfrmGLAccountsFilter::keyPreview(QWidget *target, QKeyEvent *event)
{
    if (target == cboAccountType && event->key() == Qt::Key_Delete
        && event->modifiers() == Qt::NoModifier) {
        cboAccountType->setCurrentIndex(-1);
        return true;
    }
    return ui::Dialog::keyPreview(target, event);
}

} // namespace ledger

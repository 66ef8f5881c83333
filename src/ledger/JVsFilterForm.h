#pragma once
#include "core/ListWindow.h"
#include "ui/Dialog.h"

#include <QPointer>
#include <QString>

class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
namespace ledger {

class TfrmJVs;

// The voucher list's filter: the source word and whether posted. Made once
// and kept; Cancel puts back what the dialog showed when it opened, OK
// hands the list its filter text (or switches filtering off when nothing is
// chosen).
class TfrmJVsFilter : public ui::Dialog, public core::FilterDialog
{
    Q_OBJECT
public:
    explicit TfrmJVsFilter(TfrmJVs *list, QWidget *parent = nullptr);

    void setList(TfrmJVs *list) { list_ = list; }

    QComboBox *cboSource;
    QGroupBox *grpPosted;
    QRadioButton *optPostedYes;
    QRadioButton *optPostedNo;
    QRadioButton *optPostedAll;
    QPushButton *btnReset;
    QPushButton *btnOK;
    QPushButton *btnCancel;

    void btnResetClick() override;
    void btnOKClick();
    void btnCancelClick();

    // The filter text of the choices shown; empty when they filter nothing.
    QString filterText() const;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<TfrmJVs> list_;
    int shownSource_ = -1;
    QRadioButton *shownPosted_ = nullptr;
};

} // namespace ledger

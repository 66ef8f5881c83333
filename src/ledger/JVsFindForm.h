#pragma once
#include "ui/Dialog.h"

#include <QPointer>

class QLineEdit;
class QPushButton;
namespace ledger {

class TfrmJVs;

// Finds a voucher in the voucher list by number, by period, or by both,
// in the list's order and within its filter. A failed search keeps the
// dialog open and the list where it was.
class TfrmJVsFind : public ui::Dialog
{
    Q_OBJECT
public:
    explicit TfrmJVsFind(TfrmJVs *list, QWidget *parent = nullptr);

    void setList(TfrmJVs *list) { list_ = list; }

    QLineEdit *editPeriod; // "pp/yyyy", the separator of the date locale
    QLineEdit *editJV;
    QPushButton *btnOK;
    QPushButton *btnCancel;

    void btnOKClick();

    void done(int result) override;

private:
    QPointer<TfrmJVs> list_;
};

} // namespace ledger

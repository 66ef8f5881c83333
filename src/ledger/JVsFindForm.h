#pragma once
#include "core/FindDialogBase.h"

namespace ledger {

// Finds a voucher in the voucher list by number, by period, or by both, in the list's order and
// within its filter. A failed search keeps the dialog open and the list where it was.
class TfrmJVsFind : public core::FindDialogBase
{
    Q_OBJECT
public:
    explicit TfrmJVsFind(core::DocumentListWindow *list, QWidget *parent = nullptr);

    QLineEdit *editPeriod; // "pp/yyyy", the separator of the date locale
    QLineEdit *editJV;

protected:
    void findDocument() override;
};

} // namespace ledger

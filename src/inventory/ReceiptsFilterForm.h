#pragma once
#include "core/ListWindow.h"
#include "store/Database.h"
#include "ui/Dialog.h"

#include <QPointer>
#include <QString>

class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace inventory {

class ReceiptList;

// The filter of the receipt and return lists: a warehouse and whether posted. Made once and
// kept; each showing starts with no warehouse chosen and remembers what it showed, which Cancel
// puts back; OK hands the list its filter text ("(WarehouseID = 2) AND (Posted = false)"), or
// switches filtering off when nothing is chosen. 重置 clears the choices without applying them.
class ReceiptsFilterDialog : public ui::Dialog, public core::FilterDialog
{
    Q_OBJECT
public:
    void setList(ReceiptList *list) { list_ = list; }

    QComboBox *cboWarehouse;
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
    ReceiptsFilterDialog(
        const QString &formName, store::DatabasePtr db, ReceiptList *list, QWidget *parent);
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillWarehouses();

    store::DatabasePtr db_;
    QPointer<ReceiptList> list_;
    QRadioButton *shownPosted_ = nullptr;
};

class TfrmInvReceiptsFilter : public ReceiptsFilterDialog
{
    Q_OBJECT
public:
    TfrmInvReceiptsFilter(store::DatabasePtr db, ReceiptList *list, QWidget *parent = nullptr);
};

class TfrmUnInvReceiptsFilter : public ReceiptsFilterDialog
{
    Q_OBJECT
public:
    TfrmUnInvReceiptsFilter(store::DatabasePtr db, ReceiptList *list, QWidget *parent = nullptr);
};

} // namespace inventory

#pragma once
#include "core/ListWindow.h"
#include "store/Database.h"
#include "ui/Dialog.h"

#include <QPointer>
#include <QString>

#include <optional>

class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace inventory {

class TfrmInvAdjustments;

// The count list's filter (frmInvAdjustmentsFilter): one warehouse and whether posted. Made once
// and kept; each showing starts with no warehouse; Cancel puts back what the dialog showed when
// it opened; OK hands the list its filter text (or switches filtering off when nothing is
// chosen).
class TfrmInvAdjustmentsFilter : public ui::Dialog, public core::FilterDialog
{
    Q_OBJECT
public:
    explicit TfrmInvAdjustmentsFilter(
        const store::DatabasePtr &db, TfrmInvAdjustments *list, QWidget *parent = nullptr);
    ~TfrmInvAdjustmentsFilter() override;

    void setList(TfrmInvAdjustments *list) { list_ = list; }

    QComboBox *cboWarehouse; // the warehouses by name, each with its key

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

    // The warehouse chosen; nothing when none is (0 is a warehouse's key).
    std::optional<qint64> SelectedWarehouseID() const;
    void setSelectedWarehouseID(std::optional<qint64> warehouseId);
    // The filter text of the choices shown; empty when they filter nothing.
    QString filterText() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fillWarehouses();

    store::DatabasePtr db_;
    QPointer<TfrmInvAdjustments> list_;
    std::optional<qint64> shownWarehouse_;
    QRadioButton *shownPosted_ = nullptr;
};

} // namespace inventory

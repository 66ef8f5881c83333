#include "inventory/ReceiptsFilterForm.h"

#include "inventory/ReceiptsForm.h"
#include "ui/Buttons.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace inventory {

ReceiptsFilterDialog::ReceiptsFilterDialog(
    const QString &formName, store::DatabasePtr db, ReceiptList *list, QWidget *parent)
    : ui::Dialog(formName, parent)
    , db_(std::move(db))
    , list_(list)
{
    // Both lists' filters bear the receipt's caption.
    setWindowTitle(QStringLiteral("进货单 筛选"));

    cboWarehouse = new QComboBox(this);
    cboWarehouse->setObjectName(QStringLiteral("cboWarehouse"));
    cboWarehouse->installEventFilter(this);

    grpPosted = new QGroupBox(QStringLiteral("过帐"), this);
    grpPosted->setObjectName(QStringLiteral("grpPosted"));
    optPostedYes = new QRadioButton(QStringLiteral("是"), grpPosted);
    optPostedYes->setObjectName(QStringLiteral("optPostedYes"));
    optPostedNo = new QRadioButton(QStringLiteral("否"), grpPosted);
    optPostedNo->setObjectName(QStringLiteral("optPostedNo"));
    optPostedAll = new QRadioButton(QStringLiteral("全部"), grpPosted);
    optPostedAll->setObjectName(QStringLiteral("optPostedAll"));
    optPostedAll->setChecked(true);
    auto *posted = new QHBoxLayout(grpPosted);
    posted->addWidget(optPostedYes);
    posted->addWidget(optPostedNo);
    posted->addWidget(optPostedAll);

    btnReset = ui::resetButton(this, &ReceiptsFilterDialog::btnResetClick);
    btnOK = ui::okButton(this, &ReceiptsFilterDialog::btnOKClick);
    btnCancel = ui::cancelButton(this, &ReceiptsFilterDialog::btnCancelClick);

    auto *warehouse = new QHBoxLayout;
    warehouse->addWidget(new QLabel(QStringLiteral("仓库门市:"), this));
    warehouse->addWidget(cboWarehouse, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(warehouse);
    layout->addWidget(grpPosted);
    layout->addLayout(ui::buttonRow({ btnReset }, { btnOK, btnCancel }));
}

void ReceiptsFilterDialog::fillWarehouses()
{
    cboWarehouse->clear();
    store::Statement st = db_->prepare(QStringLiteral(
        "SELECT WarehouseID, WarehouseName FROM Warehse ORDER BY WarehouseName, WarehouseID"));
    while (st.step())
        cboWarehouse->addItem(st.column(1).toString(), st.column(0));
    cboWarehouse->setCurrentIndex(-1);
}

void ReceiptsFilterDialog::showEvent(QShowEvent *event)
{
    ui::Dialog::showEvent(event);
    fillWarehouses();
    shownPosted_ = optPostedYes->isChecked() ? optPostedYes
        : optPostedNo->isChecked()           ? optPostedNo
                                             : optPostedAll;
}

bool ReceiptsFilterDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == cboWarehouse && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        cboWarehouse->setCurrentIndex(-1);
        return true;
    }
    return ui::Dialog::eventFilter(watched, event);
}

void ReceiptsFilterDialog::btnResetClick()
{
    cboWarehouse->setCurrentIndex(-1);
    optPostedAll->setChecked(true);
    if (isVisible())
        cboWarehouse->setFocus();
}

QString ReceiptsFilterDialog::filterText() const
{
    QStringList parts;
    if (cboWarehouse->currentIndex() >= 0)
        parts << QStringLiteral("(WarehouseID = %1)").arg(cboWarehouse->currentData().toLongLong());
    if (optPostedYes->isChecked())
        parts << QStringLiteral("(Posted = true)");
    else if (optPostedNo->isChecked())
        parts << QStringLiteral("(Posted = false)");
    return parts.join(QStringLiteral(" AND "));
}

void ReceiptsFilterDialog::btnOKClick()
{
    cboWarehouse->hidePopup();
    if (list_)
        list_->applyFilter(filterText());
    accept();
}

void ReceiptsFilterDialog::btnCancelClick()
{
    cboWarehouse->setCurrentIndex(-1);
    if (shownPosted_)
        shownPosted_->setChecked(true);
    reject();
}

TfrmInvReceiptsFilter::TfrmInvReceiptsFilter(
    store::DatabasePtr db, ReceiptList *list, QWidget *parent)
    : ReceiptsFilterDialog(QStringLiteral("frmInvReceiptsFilter"), std::move(db), list, parent)
{ }

TfrmUnInvReceiptsFilter::TfrmUnInvReceiptsFilter(
    store::DatabasePtr db, ReceiptList *list, QWidget *parent)
    : ReceiptsFilterDialog(QStringLiteral("frmUnInvReceiptsFilter"), std::move(db), list, parent)
{ }

} // namespace inventory

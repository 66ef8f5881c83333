#include "inventory/InvAdjustmentsFilterForm.h"

#include "inventory/InvAdjustmentsForm.h"
#include "ui/Buttons.h"
#include "ui/Errors.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace inventory {

namespace {

    // Delete in the warehouse box clears the choice.
    class ClearOnDelete final : public QObject
    {
    public:
        using QObject::QObject;

    protected:
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::KeyPress
                && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
                static_cast<QComboBox *>(watched)->setCurrentIndex(-1);
                return true;
            }
            return QObject::eventFilter(watched, event);
        }
    };

} // namespace

TfrmInvAdjustmentsFilter::TfrmInvAdjustmentsFilter(
    const store::DatabasePtr &db, TfrmInvAdjustments *list, QWidget *parent)
    : ui::Dialog(QStringLiteral("frmInvAdjustmentsFilter"), parent)
    , db_(db)
    , list_(list)
{
    setWindowTitle(QStringLiteral("库存盘点筛选"));
    cboWarehouse = new QComboBox(this);
    cboWarehouse->setObjectName(QStringLiteral("cboWarehouse"));
    cboWarehouse->installEventFilter(new ClearOnDelete(cboWarehouse));

    grpPosted = new QGroupBox(QStringLiteral("登帐"), this);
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

    btnReset = ui::resetButton(this, &TfrmInvAdjustmentsFilter::btnResetClick);
    btnOK = ui::okButton(this, &TfrmInvAdjustmentsFilter::btnOKClick);
    btnCancel = ui::cancelButton(this, &TfrmInvAdjustmentsFilter::btnCancelClick);

    auto *warehouse = new QHBoxLayout;
    warehouse->addWidget(new QLabel(QStringLiteral("仓库门市:"), this));
    warehouse->addWidget(cboWarehouse, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(warehouse);
    layout->addWidget(grpPosted);
    layout->addLayout(ui::buttonRow({ btnReset }, { btnOK, btnCancel }));
    fillWarehouses();
}

TfrmInvAdjustmentsFilter::~TfrmInvAdjustmentsFilter() = default;

void TfrmInvAdjustmentsFilter::fillWarehouses()
{
    cboWarehouse->clear();
    store::Statement st = db_->prepare(QStringLiteral(
        "SELECT WarehouseID, WarehouseName FROM Warehse ORDER BY WarehouseName, WarehouseID"));
    while (st.step())
        cboWarehouse->addItem(st.column(1).toString(), st.column(0));
    cboWarehouse->setCurrentIndex(-1);
}

std::optional<qint64> TfrmInvAdjustmentsFilter::SelectedWarehouseID() const
{
    if (cboWarehouse->currentIndex() < 0)
        return std::nullopt;
    return cboWarehouse->currentData().toLongLong();
}

void TfrmInvAdjustmentsFilter::setSelectedWarehouseID(std::optional<qint64> warehouseId)
{
    cboWarehouse->setCurrentIndex(warehouseId ? cboWarehouse->findData(*warehouseId) : -1);
}

void TfrmInvAdjustmentsFilter::showEvent(QShowEvent *event)
{
    ui::Dialog::showEvent(event);
    // Each showing starts with no warehouse (the choice in force is not shown again).
    fillWarehouses();
    shownWarehouse_.reset();
    shownPosted_ = optPostedYes->isChecked() ? optPostedYes
        : optPostedNo->isChecked()           ? optPostedNo
                                             : optPostedAll;
}

void TfrmInvAdjustmentsFilter::btnResetClick()
{
    cboWarehouse->setCurrentIndex(-1);
    optPostedAll->setChecked(true);
    if (isVisible())
        cboWarehouse->setFocus();
}

QString TfrmInvAdjustmentsFilter::filterText() const
{
    QString text;
    if (const std::optional<qint64> warehouse = SelectedWarehouseID())
        text = QStringLiteral("(WarehouseID = %1)").arg(*warehouse);
    if (optPostedYes->isChecked() || optPostedNo->isChecked()) {
        if (!text.isEmpty())
            text += QStringLiteral(" AND ");
        text += optPostedYes->isChecked() ? QStringLiteral("(Posted = true)")
                                          : QStringLiteral("(Posted = false)");
    }
    return text;
}

void TfrmInvAdjustmentsFilter::btnOKClick()
{
    cboWarehouse->hidePopup();
    if (list_)
        list_->applyFilter(filterText());
    cboWarehouse->setFocus();
    accept();
}

void TfrmInvAdjustmentsFilter::btnCancelClick()
{
    setSelectedWarehouseID(shownWarehouse_);
    if (shownPosted_)
        shownPosted_->setChecked(true);
    reject();
}

} // namespace inventory

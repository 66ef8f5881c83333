#pragma once
#include "core/ListWindow.h"
#include "store/Database.h"
#include "ui/Dialog.h"

#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace inventory {

// A stock window the filter dialog hands its filter: the text over ItemID and WarehouseID (keys
// written as numbers), empty to switch the filter and its mark off. The window re-reads and runs
// its FormShow.
class StockFilterTarget
{
public:
    virtual ~StockFilterTarget() = default;
    virtual void applyStockFilter(const QString &filterText) = 0;
};

// The filter of the stock totals and the stock history: an item (by its number typed in the
// box, kept in step with the choice on every key, or chosen by name) and a warehouse. Made once
// and kept hidden. Each showing starts with no choices, keeps the number in the box and
// remembers what it showed for Cancel; OK filters the window named by `listName` with
// "(ItemID = 5)" and/or "(WarehouseID = 2)", or drops the filter when nothing is chosen.
class StockFilterDialog : public ui::Dialog, public core::FilterDialog
{
    Q_OBJECT
public:
    QLineEdit *editItemNo;
    QComboBox *cboItem; // the items by name
    QComboBox *cboWarehouse;
    QPushButton *btnReset, *btnOK, *btnCancel;

    // Presets the item (its number into the box; an unknown key clears both) and the warehouse.
    void SetItemID(qint64 itemId);
    void SetWarehouseID(qint64 warehouseId);
    // The chosen keys, nothing when none is chosen (0 is a key).
    std::optional<qint64> SelectedItemID() const { return item_; }
    std::optional<qint64> SelectedWarehouseID() const { return warehouseChoice(); }
    std::optional<qint64> itemChoice() const { return item_; }
    std::optional<qint64> warehouseChoice() const;

    // The filter text of the choices; empty when nothing is chosen.
    QString filterText() const;

    // Each key in the number box: the item of exactly that number becomes the choice.
    void editItemNoKeyUp();
    // Leaving the box with a number that is no item's. Throws ui::UserError.
    void editItemNoExit();
    void cboItemChange(qint64 itemId);
    void btnOKClick();
    void btnCancelClick();
    void btnResetClick() override;
    void reject() override;

protected:
    StockFilterDialog(const QString &formName, const QString &caption, const QString &numberLabel,
        const QString &notFound, const QString &listName, store::DatabasePtr db, QWidget *parent);
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Item
    {
        qint64 id;
        QString number;
        QString name;
    };
    std::optional<Item> itemOfNumber(const QString &number) const;
    std::optional<Item> itemOfKey(qint64 itemId) const;
    void chooseItem(const std::optional<Item> &item, bool writeNumber);
    void fillWarehouses();

    store::DatabasePtr db_;
    QString notFound_;
    QString listName_;
    std::optional<qint64> item_;
    std::optional<qint64> shownItem_, shownWarehouse_;
};

} // namespace inventory

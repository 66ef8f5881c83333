#pragma once
#include "store/Database.h"
#include "ui/Dialog.h"

#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace store {
class Table;
}

namespace inventory {

// The shared item find dialog (frmItemsFind, "商品查询"): an item by its number, pinyin code
// (both exact, letter case counting) or name; OK puts the list named in CallerName ("frmItems",
// "frmInvTotals") on it. Made once and kept hidden.
class TfrmItemsFind : public ui::Dialog
{
    Q_OBJECT
public:
    explicit TfrmItemsFind(const store::DatabasePtr &db, QWidget *parent = nullptr);

    // The one dialog over `db`, made on first use (again when the company changed).
    static TfrmItemsFind &instance(const store::DatabasePtr &db);

    QString CallerName;
    QLineEdit *editItem, *editPinYinItem;
    QComboBox *cboItem; // the items by name
    QPushButton *btnOK, *btnCancel;
    store::Table *tblItem;

    std::optional<qint64> chosenItem() const { return chosen_; }
    // Choosing in cboItem: the item's number and pinyin code fill the boxes.
    void chooseItem(std::optional<qint64> itemId);

    // Each key in the number or pinyin box: the item with exactly that text becomes the choice.
    void editItemChanged();
    void editPinYinItemChanged();
    // Leaving a box with text that names no item. Throws ui::UserError.
    void editItemExit();
    void editPinYinItemExit();
    void btnOKClick();
    void btnCancelClick();
    // Cancel and Escape alike.
    void reject() override;

    bool keyPreview(QWidget *target, QKeyEvent *event) override;

private:
    struct Found
    {
        qint64 id;
        QString number;
        QString pinyin;
        QString name;
    };
    std::optional<Found> find(const char *field, const QString &text) const;
    void clearAll();

    store::DatabasePtr db_;
    std::optional<qint64> chosen_;
};

} // namespace inventory

#pragma once
#include "core/DocumentEditor.h"
#include "store/Database.h"

#include <QString>

#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;
class QTabWidget;

namespace store {
class Table;
}
namespace ui {
class DataSource;
class DbDateEdit;
class DbEdit;
class DbGrid;
class DbLookupCombo;
} // namespace ui

namespace inventory {

class ItemColumn;

// Chooses the item of a line: gets the line's item (nothing: none) and returns the chosen ItemID,
// or nothing when the user cancelled. By default the item search dialog (chooseItem); a test sets
// its own, an empty one goes back to the dialog.
using ItemPicker
    = std::function<std::optional<qint64>(std::optional<qint64> current, QWidget *parent)>;
void setItemPicker(ItemPicker picker);

// What tells the purchase receipt editor from the purchase return editor: tables and words.
struct ReceiptEditorWords
{
    core::DocumentFamily family;
    QString referenceField; // "PurchaseOrderNo" / "iReceiptNo"
    QString referenceEdit; // its box's object name
    QString referenceLabel; // "订单号:" / "进货单号:"
    QString numberLabel; // "编号:" / "退货单编号:"
    QString dateCaption; // the date picker's caption
};

// The editor of one purchase receipt or return (header, and item lines with quantity and unit
// cost in the vendor's currency), on the document editor frame: a new document takes its key and
// number from AllocateReceiptNo; lines are stored as they are left and put back by Cancel; the
// header is stored by OK after the vendor, the posting period (with the family's words), the
// vendor and warehouse and the lines are checked, in that order. A posted document is shown
// read-only. The line grid's item column takes a typed item number or the item search dialog
// (ellipsis, double click, Ctrl+Enter).
class ReceiptEditor : public core::DocumentEditor
{
    Q_OBJECT
public:
    ~ReceiptEditor() override;

    // Starts a new document. Throws store::Error when no number can be had.
    void newReceipt();
    // Positions the editor on the document `id`; false when there is none.
    bool openReceipt(qint64 id);

    store::Table *tblItem; // read-only, for the line lookups
    store::Table *tblVendor;
    store::Table *tblWarehse;
    store::Table *tblSalesman;
    ui::DbEdit *editReceiptNo;
    ui::DbEdit *editReference; // editPurchaseOrderNo or editiReceiptNo
    ui::DbDateEdit *editReceiptDate;
    ui::DbEdit *editGLPeriod;
    ui::DbEdit *editGLYear;
    QLineEdit *editVendorNo;
    ui::DbLookupCombo *cboVendor;
    ui::DbLookupCombo *cboWarehouse;
    ui::DbLookupCombo *cboSalesman;
    QPushButton *btnVendor;
    QPushButton *btnWarehouse;
    QPushButton *btnSalesman;
    QTabWidget *PageControl1;
    ui::DbGrid *DBGrid1;

    // Grid columns.
    static constexpr int colItemNo = 0;
    static constexpr int colDescription = 1;
    static constexpr int colGuiGe = 2;
    static constexpr int colXingHao = 3;
    static constexpr int colDanWei = 4;
    static constexpr int colUnitCost = 5;
    static constexpr int colQuantity = 6;

    // The item search for the current line.
    void pickLineItem();
    void btnVendorClick();
    void btnWarehouseClick();
    void btnSalesmanClick();

    bool keyPreview(QWidget *target, QKeyEvent *event) override;

protected:
    ReceiptEditor(ReceiptEditorWords words, store::DatabasePtr db, QWidget *parent);
    bool eventFilter(QObject *watched, QEvent *event) override;

    void assignNewDocument() override;
    void checkHeaderFields() override;
    void checkDocument() override;
    void checkLine() override;
    void commitControls() override;
    void showEditable(bool editable) override;

private:
    void buildWindow();
    void connectEvents();
    void setLineItemText(const QString &text);
    void checkLineItem(const QVariant &value);
    bool rowExists(const QString &table, const QString &key, const QVariant &value) const;

    ReceiptEditorWords words_;
    ItemColumn *itemColumn_ = nullptr;
};

// The purchase receipt editor (进货单).
class TfrmInvReceipt : public ReceiptEditor
{
    Q_OBJECT
public:
    explicit TfrmInvReceipt(store::DatabasePtr db, QWidget *parent = nullptr);

    // Made and shown modeless; the editor frees itself when closed.
    static TfrmInvReceipt *showNew(const store::DatabasePtr &db);
    // nullptr when there is no such receipt (nothing is shown then).
    static TfrmInvReceipt *showReceipt(const store::DatabasePtr &db, qint64 id);
};

// The purchase return editor (进货退货单).
class TfrmUnInvReceipt : public ReceiptEditor
{
    Q_OBJECT
public:
    explicit TfrmUnInvReceipt(store::DatabasePtr db, QWidget *parent = nullptr);

    static TfrmUnInvReceipt *showNew(const store::DatabasePtr &db);
    static TfrmUnInvReceipt *showReceipt(const store::DatabasePtr &db, qint64 id);
};

// The words of the two editors.
core::PostingPeriodTexts receiptPeriodTexts();
core::PostingPeriodTexts returnPeriodTexts();

// The rights check of the party buttons; without one every right passes.
using RightsCheck = std::function<bool(const QString &right, const QString &description)>;
void setReceiptRightsCheck(RightsCheck check);

} // namespace inventory

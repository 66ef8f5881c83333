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

namespace core {
class LookupColumn;
}

namespace inventory {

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

    void assignNewDocument() override;
    void checkHeaderFields() override;
    void checkDocument() override;
    void checkLine() override;

private:
    void buildWindow();
    void connectEvents();
    void checkLineItem(const QVariant &value);
    bool rowExists(const QString &table, const QString &key, const QVariant &value) const;

    ReceiptEditorWords words_;
    core::LookupColumn *itemColumn_ = nullptr;
};

// The purchase receipt editor (进货单).
class TfrmInvReceipt : public ReceiptEditor
{
    Q_OBJECT
public:
    explicit TfrmInvReceipt(store::DatabasePtr db, QWidget *parent = nullptr);

    // Made and shown modeless; the editor frees itself when closed. `context`: the module
    // context of the window that opens it (pickers, rights), when it has one.
    static TfrmInvReceipt *showNew(
        const store::DatabasePtr &db, const core::ModuleContext *context = nullptr);
    // nullptr when there is no such receipt (nothing is shown then).
    static TfrmInvReceipt *showReceipt(
        const store::DatabasePtr &db, qint64 id, const core::ModuleContext *context = nullptr);
};

// The purchase return editor (进货退货单).
class TfrmUnInvReceipt : public ReceiptEditor
{
    Q_OBJECT
public:
    explicit TfrmUnInvReceipt(store::DatabasePtr db, QWidget *parent = nullptr);

    static TfrmUnInvReceipt *showNew(
        const store::DatabasePtr &db, const core::ModuleContext *context = nullptr);
    static TfrmUnInvReceipt *showReceipt(
        const store::DatabasePtr &db, qint64 id, const core::ModuleContext *context = nullptr);
};

// The words of the two editors.
core::PostingPeriodTexts receiptPeriodTexts();
core::PostingPeriodTexts returnPeriodTexts();

} // namespace inventory

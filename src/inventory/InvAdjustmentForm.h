#pragma once
#include "core/DocumentEditor.h"
#include "store/Database.h"

class QLabel;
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

// The stock count editor (frmInvAdjustment), on the document editor frame: one count of one
// warehouse (IAdjust) and its lines (IAdjDet), each an item and the signed quantity to add to the
// stock on hand when the count is posted.
//
// A new count takes its AdjustmentID from ItemCtl.NextInvAdjustmentID (no floor: the first is 0).
// Lines are stored as the user leaves them; Cancel puts back the lines as they were when editing
// began. OK checks the posting period (in the count's own wording), the warehouse, that a line
// was stored, then the date, salesman and type. A posted count changes nowhere here.
class TfrmInvAdjustment : public core::DocumentEditor
{
    Q_OBJECT
public:
    explicit TfrmInvAdjustment(store::DatabasePtr db, QWidget *parent = nullptr);
    ~TfrmInvAdjustment() override;

    // A new count. Throws store::Error when the counter cannot be taken (no count is begun).
    void newCount();
    // Positions the editor on the count `adjustmentId`; false when there is none.
    bool openCount(qint64 adjustmentId);
    // Made and shown modeless; the editor frees itself when closed.
    static TfrmInvAdjustment *showNew(
        const store::DatabasePtr &db, const core::ModuleContext *context = nullptr);
    // nullptr when there is no such count (nothing is shown then).
    static TfrmInvAdjustment *showCount(const store::DatabasePtr &db, qint64 adjustmentId,
        const core::ModuleContext *context = nullptr);

    store::Table *tblIAdjust;
    store::Table *tblIAdjDet;
    store::Table *tblItem; // read-only: the line lookups and checks
    store::Table *tblWarehse;
    store::Table *tblSalesman;
    store::Table *tblIAdjustType;
    ui::DataSource *dsIAdjust;
    ui::DataSource *dsIAdjDet;
    ui::DbDateEdit *editAdjDate;
    QWidget *btnAdjDate;
    ui::DbEdit *editGLPeriod;
    ui::DbEdit *editGLYear;
    ui::DbLookupCombo *cboWarehouse;
    QPushButton *btnWarehouse;
    ui::DbLookupCombo *cboSalesman;
    QPushButton *btnSalesman;
    ui::DbLookupCombo *cboInvAdjustmentType;
    QPushButton *btnInvAdjustmentType;
    ui::DbEdit *editAdjDescription;
    QTabWidget *PageControl1;
    ui::DbGrid *DBGrid1;

    // Grid columns.
    static constexpr int colQuantity = 0;
    static constexpr int colItemNo = 1;
    static constexpr int colItemDescription = 2;

    void btnWarehouseClick();
    void btnSalesmanClick();
    void btnInvAdjustmentTypeClick();
    // The item search for the current line (entering the item column, its ellipsis, a double
    // click, Ctrl+Enter).
    void pickLineItem();

    bool keyPreview(QWidget *target, QKeyEvent *event) override;

protected:
    void assignNewDocument() override;
    void checkDocument() override;
    void checkLine() override;
    void updateDisplay() override;

private:
    void buildWindow();
    void connectEvents();
    void checkLineItem(const QVariant &item);
    QVariant itemField(const QVariant &item, const QString &field) const;

    core::LookupColumn *itemColumn_ = nullptr;
};

} // namespace inventory

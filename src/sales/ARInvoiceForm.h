#pragma once
#include "core/DocumentEditor.h"
#include "store/Database.h"

#include <QString>

#include <memory>
#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace report {
class PanelPrinter;
}
namespace store {
class Table;
}
namespace ui {
class DbCheck;
class DbDateEdit;
class DbEdit;
class DbGrid;
class DbLookupCombo;
} // namespace ui

namespace core {
class LookupColumn;
}

namespace sales {

// The sales invoice editor (销售单据): one credit sale to a customer from one warehouse, with its
// item lines, on the document editor frame.
//  - A new invoice takes its key and number from ARInvCtl (core::AllocateInvoiceNo); a counter
//    another copy holds shows the store's error and no invoice is started.
//  - COD follows the customer; a line's price is the item's whenever its item changes (not while
//    Cancel puts lines back); the line amount is round2(Quantity × UnitPrice) and the invoice
//    total their sum, set from the stored lines when OK stores the header; Owing follows it.
//  - An item set while the "货号" or "商品名称" column is current is checked there (not found,
//    suspended); a stored line must name an existing item.
//  - OK checks the customer, the posting period, the lines, the customer and the warehouse, in
//    that order, then the required fields.
//  - "打印" prints the window's panel and marks the invoice printed (putting it into editing
//    first); "打印预览" and "打印设置" show the preview and the printer setup.
class TfrmARInvoice : public core::DocumentEditor
{
    Q_OBJECT
public:
    explicit TfrmARInvoice(store::DatabasePtr db, QWidget *parent = nullptr);
    ~TfrmARInvoice() override;

    // Made and shown modeless; the editor frees itself when closed. `context`: the module
    // context of the window that opens it (pickers, rights), when it has one. Throws
    // store::Error when no number can be had (nothing is shown then).
    static TfrmARInvoice *showNew(
        const store::DatabasePtr &db, const core::ModuleContext *context = nullptr);
    // nullptr when there is no invoice `id` (nothing is shown then).
    static TfrmARInvoice *showInvoice(
        const store::DatabasePtr &db, qint64 id, const core::ModuleContext *context = nullptr);

    void newInvoice();
    bool openInvoice(qint64 id);

    store::Table *tblItem; // read-only lookups
    store::Table *tblCustomer;
    store::Table *tblWarehse;
    store::Table *tblSalesman;

    QWidget *Panel1; // what the print buttons print: the header and the lines
    QLineEdit *editCustomerNo;
    ui::DbLookupCombo *cboCustomer;
    QPushButton *btnCustomer;
    ui::DbEdit *editInvoiceNo;
    ui::DbDateEdit *editInvoiceDate;
    ui::DbEdit *editGLPeriod;
    ui::DbEdit *editGLYear;
    ui::DbEdit *editPurchaseOrderNo;
    ui::DbEdit *editDescription;
    ui::DbLookupCombo *cboWarehouse;
    ui::DbLookupCombo *cboSalesman;
    QPushButton *btnSalesman;
    ui::DbEdit *editInvoiceAmount;
    ui::DbEdit *editPaidAmount;
    ui::DbEdit *editOwing;
    ui::DbCheck *chkPrinted;
    QTabWidget *PageControl1;
    ui::DbGrid *DBGrid1;
    QPushButton *BitBtn1; // 打印
    QPushButton *BitBtn2; // 打印预览
    QPushButton *BitBtn3; // 打印设置

    // Grid columns.
    static constexpr int colItemNo = 0;
    static constexpr int colHuoHao = 1;
    static constexpr int colDescription = 2;
    static constexpr int colGuiGe = 3;
    static constexpr int colXingHao = 4;
    static constexpr int colDanWei = 5;
    static constexpr int colUnitPrice = 6;
    static constexpr int colQuantity = 7;
    static constexpr int colExtAmount = 8;

    // The item search for the current line.
    void pickLineItem();
    void btnCustomerClick();
    void btnSalesmanClick();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();

    report::PanelPrinter &panelPrinter() { return *printer_; }

    bool keyPreview(QWidget *target, QKeyEvent *event) override;

protected:
    void assignNewDocument() override;
    void checkHeaderFields() override;
    void checkDocument() override;
    void checkLine() override;

private:
    void buildWindow();
    void connectEvents();
    void itemChanged();
    void checkLineItem(const QVariant &value);
    void customerChanged();
    void updateOwing();
    void gridColumnEntered(int column);
    bool rowExists(const QString &table, const QString &key, const QVariant &value) const;

    core::LookupColumn *itemColumn_ = nullptr;
    std::unique_ptr<report::PanelPrinter> printer_;
};

// The sales invoice's words in the families' descriptions.
core::DocumentFamily arInvoiceFamily();

} // namespace sales

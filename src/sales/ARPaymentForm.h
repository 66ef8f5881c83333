#pragma once
#include "core/DocumentEditor.h"
#include "sales/ReceiptAllocation.h"
#include "sales/ReceiptFamily.h"
#include "store/Database.h"

#include <QString>

#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;

namespace store {
class Table;
}
namespace ui {
class DbDateEdit;
class DbEdit;
class DbGrid;
class DbLookupCombo;
} // namespace ui

namespace core {
class LookupColumn;
class ModuleContext;
} // namespace core

namespace sales {

// The receipt editor (销售收款单): money from one customer into one bank account, allocated to
// the customer's posted invoices, on the document editor frame. Saving changes no invoice and no
// balance; the posting does (sales::postReceipt).
//  - A new receipt takes its PaymentID from ARPmtCtl (identifier only, the first 0); the number
//    ChequeNo is typed.
//  - The customer cannot change while the receipt has lines; a suspended customer is taken.
//    Choosing one puts the first bank (by name) in the customer's currency in place unless the
//    bank already is in it.
//  - A line names an invoice offered by its drop-down (offeredInvoices); an unposted invoice or
//    one already on another line is refused; choosing fills the amounts by the discount-if-due
//    rule. A write-off takes the default write-off account of the customer's currency.
//  - A line is checked before it is stored (checkAllocation); a write-off account with no
//    amount asks to write off the rest.
//  - OK checks bank, customer, bank currency, date, period, that there are lines and that the
//    amount is what the lines pay (an empty amount is offered the lines' total), in that order.
class TfrmARPayment : public core::DocumentEditor
{
    Q_OBJECT
public:
    explicit TfrmARPayment(store::DatabasePtr db, QWidget *parent = nullptr);
    // The editor of another receipt family (its tables, party and texts).
    TfrmARPayment(const ReceiptFamily &receipts, store::DatabasePtr db, QWidget *parent = nullptr);
    ~TfrmARPayment() override;

    const ReceiptFamily &receiptFamily() const { return receipts_; }

    static TfrmARPayment *showNew(
        const store::DatabasePtr &db, const core::ModuleContext *context = nullptr);
    // nullptr when there is no receipt `id` (nothing is shown then).
    static TfrmARPayment *showPayment(
        const store::DatabasePtr &db, qint64 id, const core::ModuleContext *context = nullptr);

    // Read-only lookups, named after their tables (tblCustomer, tblARInv: the family's party and
    // invoice tables).
    store::Table *tblCustomer;
    store::Table *tblBank;
    store::Table *tblSalesman;
    store::Table *tblGLAccnt;
    store::Table *tblARInv;

    ui::DbEdit *editChequeNo;
    ui::DbDateEdit *editPaymentDate;
    ui::DbEdit *editGLPeriod;
    ui::DbEdit *editGLYear;
    ui::DbEdit *editChequeAmount;
    // The party's boxes, named after the party table (editCustomerNo, cboCustomer, btnCustomer).
    QLineEdit *editCustomerNo;
    ui::DbLookupCombo *cboCustomer;
    ui::DbLookupCombo *cboBank;
    ui::DbLookupCombo *cboSalesman;
    QPushButton *btnCustomer;
    QPushButton *btnBank;
    QPushButton *btnSalesman;
    QLabel *txtAddress;
    QLabel *lblReconciled;
    ui::DbGrid *DBGrid1;
    QAction *popPayDiscNo;
    QAction *popPayDiscYes;
    QAction *popPayDiscIf;
    QAction *popWriteOff;

    static constexpr int colInvoice = 0;
    static constexpr int colInvoiceDate = 1;
    static constexpr int colOwing = 2;
    static constexpr int colPayment = 3;
    static constexpr int colDiscount = 4;
    static constexpr int colWriteOff = 5;
    static constexpr int colAccount = 6;
    static constexpr int colAccountName = 7;

    // The sum of the stored lines' PaymentAmount.
    Money allocatedTotal() const;
    // The fill rules on the current line (the pop-up's items).
    void fillLine(FillRule rule);
    // The invoice drop-down of the current line.
    void pickLineInvoice();
    // The account picker of the current line.
    void pickWriteOffAccount();
    void btnCustomerClick();
    void btnBankClick();
    void btnSalesmanClick();

    bool keyPreview(QWidget *target, QKeyEvent *event) override;

protected:
    void assignNewDocument() override;
    void checkHeaderFields() override;
    void checkPostingPeriod() override;
    void checkDocument() override;
    void checkLine() override;
    void gridEnter() override;
    void updateDisplay() override;

private:
    void buildWindow();
    void connectEvents();
    bool hasLines() const;
    void customerChanged();
    void checkLineInvoice(const QVariant &value);
    void lineInvoiceChanged();
    void writeOffChanged();
    void checkWriteOffAccount(const QVariant &value);
    std::optional<AllocatedInvoice> lineInvoice() const;
    std::optional<qint64> customerCurrency() const;
    void gridColumnEntered(int column);

    const ReceiptFamily &receipts_;
    core::LookupColumn *invoiceColumn_ = nullptr;
    core::LookupColumn *accountColumn_ = nullptr;
};

// The receipt's words in the families' descriptions.
core::DocumentFamily arPaymentFamily();
// Another receipt family's.
core::DocumentFamily receiptDocumentFamily(const ReceiptFamily &receipts);

// Registers the editor under "frmARPayment" (a window made by name is a new receipt) and the
// ledger history's opener of the words "销售"/"收款" for rows naming a CustomerID.
void registerReceiptEditor(core::ModuleContext &context);

} // namespace sales

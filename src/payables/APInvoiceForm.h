#pragma once
#include "base/Money.h"
#include "core/DocumentEditor.h"
#include "payables/APInvoiceTerms.h"
#include "store/Database.h"

#include <QString>

#include <optional>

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
}

namespace payables {

// The payable invoice editor (应付单据): one invoice a vendor sent, its vendor, the vendor's own
// invoice number (typed, not unique), dates, the amount and its distribution over expense
// accounts, on the document editor frame.
//  - A new invoice takes its identifier from APInvCtl (the first of a company is 0; Cancel
//    spends it). The company options show or hide the purchase order and description boxes.
//  - Choosing the vendor brings its terms: the description, the discount percent, the due date
//    and the discount date (hidden boxes, stored all the same); the invoice date moves them,
//    the amount gives the discount and the amount owing.
//  - The lines must add up to the typed amount exactly: OK compares the amount with the lines
//    stored for the invoice, read in the transaction that stores it, so a second editor's lines
//    count too. A header stored without lines is refused.
//  - Cancel puts the lines back in one transaction; an account deleted meanwhile stops it with
//    nothing changed.
class TfrmAPInvoice : public core::DocumentEditor
{
    Q_OBJECT
public:
    explicit TfrmAPInvoice(store::DatabasePtr db, QWidget *parent = nullptr);
    ~TfrmAPInvoice() override;

    // Made and shown modeless; the editor frees itself when closed.
    static TfrmAPInvoice *showNew(
        const store::DatabasePtr &db, const core::ModuleContext *context = nullptr);
    // nullptr when there is no invoice `id` (nothing is shown then).
    static TfrmAPInvoice *showInvoice(
        const store::DatabasePtr &db, qint64 id, const core::ModuleContext *context = nullptr);

    store::Table *tblAPInv;
    store::Table *tblAPInvDet;
    store::Table *tblVendor;
    store::Table *tblGLAccnt;
    store::Table *tblSalesman;

    QLineEdit *editVendorNo;
    ui::DbLookupCombo *cboVendor;
    QPushButton *btnVendor;
    QLabel *txtAddress;
    QLabel *txtTerms;
    ui::DbEdit *editInvoiceNo;
    QLabel *lblPurchaseOrderNo;
    ui::DbEdit *editPurchaseOrderNo;
    QLabel *lblDescription;
    ui::DbEdit *editDescription;
    ui::DbDateEdit *editInvoiceDate;
    ui::DbDateEdit *editDueDate;
    ui::DbDateEdit *editDiscountDate;
    ui::DbEdit *editDiscPC;
    ui::DbEdit *editDiscountAmount;
    ui::DbEdit *editInvoiceAmount;
    ui::DbEdit *editPaidAmount;
    ui::DbEdit *editOwing;
    ui::DbEdit *editGLPeriod;
    ui::DbEdit *editGLYear;
    ui::DbLookupCombo *cboSalesman;
    QPushButton *btnSalesman;
    ui::DbGrid *DBGrid1;

    static constexpr int colAccount = 0;
    static constexpr int colAccountName = 1;
    static constexpr int colAmount = 2;

    // The lines' total as they are stored here (fixed point, four decimals).
    Money distributedTotal() const { return distributed_; }

    void btnVendorClick();
    void btnSalesmanClick();
    // The account search for the current line (ellipsis, double click, Ctrl+Enter).
    void pickLineAccount();

    bool keyPreview(QWidget *target, QKeyEvent *event) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void assignNewDocument() override;
    void documentStarting() override;
    void documentEditing() override;
    void checkHeaderFields() override;
    void checkDocument() override;
    void checkLine() override;
    void checkRestoredLines(const core::SavedLines &saved) override;
    void lineStored(Money previous, Money current) override;
    void lineDeleted(Money previous) override;
    void updateDisplay() override;

private:
    void buildWindow();
    void connectEvents();
    void vendorChanged();
    void invoiceDateChanged();
    void amountsChanged();
    void discountPercentChanged();
    void showDiscountPercentState();
    void checkLineAccount(const QVariant &value);
    bool hasLines() const;
    // The terms of the header's vendor; nothing without one.
    std::optional<VendorTerms> vendorTerms() const;

    core::LookupColumn *accountColumn_ = nullptr;
    Money distributed_;
    bool pickingAccount_ = false;
};

// The payable invoice's words in the families' descriptions.
core::DocumentFamily apInvoiceFamily();

} // namespace payables

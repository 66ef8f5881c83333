#pragma once
#include "core/DocumentEditor.h"
#include "payables/APChequeRules.h"
#include "store/Database.h"

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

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

namespace payables {

// One invoice the pick list of a cheque line offers.
struct OpenInvoiceRow
{
    qint64 id = 0;
    QString number;
    QDate invoiceDate;
    Money invoiceAmount;
    Money owing;
};

// The vendor's invoices a line of cheque `chequeId` may pay, by invoice number: those that still
// owe something (Owing not 0 at four decimals) and those the cheque's own lines already name (a
// line keeps its invoice once that is paid off). Unposted invoices are listed; choosing one is
// refused. Throws store::Error.
std::vector<OpenInvoiceRow> openInvoices(
    store::Database &db, std::optional<qint64> vendorId, std::optional<qint64> chequeId);

// The cheque's payment amounts of invoice `id` as stored; nothing when there is no such invoice.
std::optional<ChequeInvoice> readChequeInvoice(store::Database &db, qint64 id);

// The cheque editor (付款单): one payment to a vendor out of one bank, with the invoices it pays
// as its lines, on the document editor frame.
//  - A new cheque takes its identifier from APChqCtl (no number: typed here or given by cheque
//    printing); the first identifier of a company is 0.
//  - The vendor cannot change while the cheque has lines; a suspended vendor is accepted. A vendor
//    set brings the first bank of the vendor's currency unless the bank already is in it.
//  - Choosing a line's invoice refuses an unposted invoice and one another line of the cheque
//    already pays, then proposes the payment (paymentBound() bounds every payment typed).
//  - A void cheque is a bare number with a bank; clicking 无效 clears or sets date and period.
//  - OK checks the bank, then a void cheque's rules or a normal cheque's twelve checks in order.
class TfrmAPCheque : public core::DocumentEditor
{
    Q_OBJECT
public:
    explicit TfrmAPCheque(store::DatabasePtr db, QWidget *parent = nullptr);
    ~TfrmAPCheque() override;

    // Made and shown modeless; the editor frees itself when closed.
    static TfrmAPCheque *showNew(
        const store::DatabasePtr &db, const core::ModuleContext *context = nullptr);
    // nullptr when there is no cheque `id` (nothing is shown then).
    static TfrmAPCheque *showCheque(
        const store::DatabasePtr &db, qint64 id, const core::ModuleContext *context = nullptr);

    store::Table *tblVendor;
    store::Table *tblBank;
    store::Table *tblSalesman;
    store::Table *tblAPInv; // every invoice, for the lines' lookups

    QLineEdit *editVendorNo;
    ui::DbLookupCombo *cboVendor;
    QPushButton *btnVendor;
    ui::DbEdit *editChequeNo;
    ui::DbLookupCombo *cboBank;
    QPushButton *btnBank;
    ui::DbEdit *editChequeAmount;
    ui::DbDateEdit *editChequeDate;
    ui::DbEdit *editGLPeriod;
    ui::DbEdit *editGLYear;
    ui::DbCheck *chkVoid;
    ui::DbLookupCombo *cboSalesman;
    QPushButton *btnSalesman;
    QLabel *txtAddress;
    QLabel *lblReconciled;
    ui::DbGrid *DBGrid1;

    static constexpr int colInvoiceNo = 0;
    static constexpr int colInvoiceDate = 1;
    static constexpr int colDueDate = 2;
    static constexpr int colInvoiceAmount = 3;
    static constexpr int colOwing = 4;
    static constexpr int colDiscount = 5;
    static constexpr int colPayment = 6;

    void chkVoidClick();
    void btnVendorClick();
    void btnBankClick();
    void btnSalesmanClick();
    // The pick list of the current line's invoice.
    void pickLineInvoice();
    // The line's invoice chosen as the pick list chooses it (the checks and the proposal run).
    void chooseInvoice(qint64 invoiceId);

    // The (invoice, line number) pairs of the cheque's stored lines.
    const QHash<qint64, qint64> &storedLines() const { return storedLines_; }

    bool keyPreview(QWidget *target, QKeyEvent *event) override;

protected:
    void assignNewDocument() override;
    void documentEditing() override;
    void checkHeaderFields() override;
    void checkPostingPeriod() override { }
    void checkLine() override;
    void lineStored(Money previous, Money current) override;
    void lineDeleted(Money previous) override;
    void updateDisplay() override;

private:
    void buildWindow();
    void connectEvents();
    void vendorChanged();
    void checkInvoiceChoice(const QVariant &value);
    void proposePayment();
    void checkPayment(const QVariant &value);
    void rebuildStoredLines();
    bool hasLines() const;
    std::optional<QDate> chequeDate() const;
    std::optional<qint64> currencyOf(
        const QString &table, const QString &key, const QVariant &value) const;

    core::LookupColumn *invoiceColumn_ = nullptr;
    QHash<qint64, qint64> storedLines_;
    qint64 deletingInvoice_ = -1;
};

// The cheque's words in the families' descriptions.
core::DocumentFamily apChequeFamily();

} // namespace payables

#pragma once
#include "base/Money.h"

#include <QDate>
#include <QString>

#include <optional>

// What a cheque proposes, accepts and applies per invoice it pays. The editor's proposal and
// bound and the posting's discount read the same invoice fields through these functions, so a
// payment the editor accepted is one the posting settles the way the editor showed it.
namespace payables {

// The amounts of one payable invoice as a cheque sees them (APInv).
struct ChequeInvoice
{
    Money invoiceAmount;
    Money paidAmount;
    Money discountAmount;
    Money owing;
    std::optional<QDate> discountDate; // none: the invoice never discounts
    bool discountTaken = false;
};

// Whether a cheque dated `chequeDate` is within the invoice's discount date (on or before it).
// An invoice without a discount date is never within it; a cheque without a date counts as the
// earliest day.
bool withinDiscountDate(const ChequeInvoice &invoice, const std::optional<QDate> &chequeDate);

// The payment proposed when the invoice is chosen on a line: Owing less the discount while the
// cheque is within the discount date, the invoice still owes and the discount was not taken yet;
// Owing otherwise.
Money proposedPayment(const ChequeInvoice &invoice, const std::optional<QDate> &chequeDate);

// The largest payment a line may carry, which the proposal never exceeds: the proposal's own
// figure (a discount already taken is not subtracted twice).
Money paymentBound(const ChequeInvoice &invoice, const std::optional<QDate> &chequeDate);

// The refusal of `payment` on a line of the invoice; empty when it is accepted. A bound of 0 or
// more refuses a payment above it ("支付金额超过应付款"), a credit's negative bound one below it
// ("支付金额小于应付款"); a negative payment against a positive invoice is accepted.
QString paymentRefusal(
    const ChequeInvoice &invoice, const std::optional<QDate> &chequeDate, Money payment);

// Applies a posted cheque's payment to the invoice: PaidAmount grows by it; when the discount
// is not taken yet, is not 0 and the cheque is within the discount date, the discount is taken
// if the payments with it settle the invoice (S = PaidAmount + DiscountAmount reaching
// InvoiceAmount, from above for a credit; never for an invoice of 0); Owing becomes
// InvoiceAmount - PaidAmount, less the discount once taken. Returns the discount taken by this
// payment (0 when none).
Money applyPayment(ChequeInvoice &invoice, const std::optional<QDate> &chequeDate, Money payment);

} // namespace payables

/*
 * Decides what a cheque may pay on a payable invoice and what the payment does to that invoice. A
 * date test feeds the proposal, the proposal doubles as the bound, and the bound drives the
 * refusal; none of these changes the invoice. Only applyPayment writes to it, using the same date
 * test.
 */
#include "payables/APChequeRules.h"

namespace payables {

bool withinDiscountDate(const ChequeInvoice &invoice, const std::optional<QDate> &chequeDate)
{
    if (!invoice.discountDate || !invoice.discountDate->isValid())
        return false;
    if (!chequeDate || !chequeDate->isValid())
        return true;
    return *invoice.discountDate >= *chequeDate;
}

namespace {

    bool discountOffered(const ChequeInvoice &invoice, const std::optional<QDate> &chequeDate)
    {
        return !invoice.owing.isZero() && !invoice.discountTaken
            && withinDiscountDate(invoice, chequeDate);
    }

} // namespace

Money proposedPayment(const ChequeInvoice &invoice, const std::optional<QDate> &chequeDate)
{
    return discountOffered(invoice, chequeDate) ? invoice.owing - invoice.discountAmount
                                                : invoice.owing;
}

Money paymentBound(const ChequeInvoice &invoice, const std::optional<QDate> &chequeDate)
{
    return proposedPayment(invoice, chequeDate);
}

QString paymentRefusal(
    const ChequeInvoice &invoice, const std::optional<QDate> &chequeDate, Money payment)
{
    const Money bound = paymentBound(invoice, chequeDate);
    // With 100 owing and an open discount of 2 the bound is 98, so 98 passes and 99 is refused.
    if (!bound.isNegative() && payment > bound)
        return QStringLiteral("支付金额超过应付款");
    if (bound.isNegative() && payment < bound)
        return QStringLiteral("支付金额小于应付款");
    return {};
}

Money applyPayment(ChequeInvoice &invoice, const std::optional<QDate> &chequeDate, Money payment)
{
    invoice.paidAmount += payment;
    Money taken;
    if (!invoice.discountTaken && !invoice.discountAmount.isZero()
        && withinDiscountDate(invoice, chequeDate)) {
        // An invoice of 100 with a discount of 2 and a first payment of 98 gives 98 + 2 = 100, so
        // the discount is taken and Owing ends at 0. A first payment of 50 gives 52, leaving the
        // discount open and Owing at 50.
        const Money settled = invoice.paidAmount + invoice.discountAmount;
        const bool settles = (invoice.invoiceAmount > Money() && settled >= invoice.invoiceAmount)
            || (invoice.invoiceAmount < Money() && settled <= invoice.invoiceAmount);
        if (settles) {
            invoice.discountTaken = true;
            taken = invoice.discountAmount;
        }
    }
    invoice.owing = invoice.invoiceAmount - invoice.paidAmount;
    if (invoice.discountTaken)
        invoice.owing -= invoice.discountAmount;
    return taken;
}

} // namespace payables

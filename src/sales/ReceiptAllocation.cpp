/*
 * Works out what one receipt line pays, discounts and writes off, and judges whether the line may
 * be stored. fillAllocation proposes amounts with the help of offeredDiscount and discountDate;
 * checkAllocation looks at whatever amounts it is given, proposed or not. No state is kept between
 * calls, so a changed line has to be checked again.
 */
#include "sales/ReceiptAllocation.h"

#include "base/NumberFormat.h"
#include "core/RoundOff.h"

namespace sales {

namespace {

    Money orZero(const std::optional<Money> &m)
    {
        return m.value_or(Money());
    }

} // namespace

std::optional<Money> offeredDiscount(const AllocatedInvoice &invoice)
{
    if (invoice.discPC == 0)
        return std::nullopt;
    // Amount times percent is already in cents, so rounding comes before the division: 123.45 at 2
    // percent gives 246.9, then 247, then 2.47.
    return Money::fromDouble(
        core::RoundOff(invoice.invoiceAmount.toLongDouble() * invoice.discPC) / 100);
}

std::optional<QDate> discountDate(const AllocatedInvoice &invoice)
{
    if (invoice.discPC == 0 || !invoice.invoiceDate.isValid())
        return std::nullopt;
    return invoice.invoiceDate.addDays(invoice.discDays);
}

AllocationAmounts fillAllocation(
    FillRule rule, const AllocatedInvoice &invoice, const QDate &paymentDate)
{
    if (rule == FillRule::PayDiscountIfDue) {
        // No terms count as day 0: the invoice is paid in full.
        const std::optional<QDate> last = discountDate(invoice);
        // The last day still counts: 10 days from the 1st end on the 11th, so a payment on the
        // 11th gets the discount and one on the 12th does not.
        rule = last && paymentDate.isValid() && *last >= paymentDate ? FillRule::PayWithDiscount
                                                                     : FillRule::PayNoDiscount;
    }
    AllocationAmounts a;
    switch (rule) {
    case FillRule::PayNoDiscount:
        a.payment = invoice.owing;
        break;
    case FillRule::PayWithDiscount: {
        const Money discount = orZero(offeredDiscount(invoice));
        a.payment = invoice.owing - discount;
        // Without terms this stores 0, not an empty amount, so the result does not compare equal
        // to that of PayNoDiscount.
        a.discount = discount;
        break;
    }
    case FillRule::WriteOff:
        a.writeOff = invoice.owing;
        break;
    case FillRule::PayDiscountIfDue:
        break;
    }
    return a;
}

AllocationVerdict checkAllocation(const AllocationAmounts &line, Money owing,
    std::optional<qint64> writeOffAccount, bool accountExists)
{
    const Money payment = orZero(line.payment);
    const Money discount = orZero(line.discount);
    const Money writeOff = orZero(line.writeOff);
    const Money rest = owing - payment - discount;
    if (!writeOff.isZero() && !writeOffAccount)
        return { AllocationCheck::WriteOffAccountMissing, {} };
    if (writeOffAccount && !accountExists)
        return { AllocationCheck::WriteOffAccountUnknown, {} };
    // Comes before the write-off question, so a discounted line with something left is refused and
    // never asked about.
    if (!discount.isZero() && !(rest - writeOff).isZero())
        return { AllocationCheck::DiscountNotSettling, {} };
    // Asks only while the write-off is empty. With an account, owing 100 and payment 90, an
    // entered 0 passes and an entered 4 ends in WriteOffNotSettling with rest 10.
    if (writeOffAccount && !line.writeOff && !rest.isZero())
        return { AllocationCheck::AskWriteOffRest, rest };
    if (!writeOff.isZero() && !(rest - writeOff).isZero())
        return { AllocationCheck::WriteOffNotSettling, rest };
    return {};
}

QString allocationAmountText(Money amount)
{
    return base::formatNumber(QStringLiteral("#,###,##0.00#"), amount);
}

} // namespace sales

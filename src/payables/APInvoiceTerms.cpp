/*
 * Works out an invoice's dates, discount, balance and distribution check from plain values alone,
 * so the results depend only on the arguments. Absent vendor terms pass through as empty
 * optionals, and an empty percent makes the discount empty too.
 */
#include "payables/APInvoiceTerms.h"

#include "base/NumberFormat.h"
#include "core/RoundOff.h"

namespace payables {

InvoiceTerms invoiceTerms(const VendorTerms &vendor, const QDate &invoiceDate)
{
    InvoiceTerms terms;
    terms.dueDate = invoiceDate.addDays(vendor.delayDays.value_or(0));
    if (vendor.discDays && *vendor.discDays > 0)
        terms.discountDate = invoiceDate.addDays(*vendor.discDays);
    if (vendor.discPC && *vendor.discPC > 0)
        terms.discPC = vendor.discPC;
    return terms;
}

std::optional<Money> invoiceDiscount(Money invoiceAmount, std::optional<double> discPC)
{
    if (invoiceAmount.isZero() || !discPC || *discPC <= 0)
        return std::nullopt;
    // The percent is not yet divided by 100, so the product is already in cents and is rounded
    // there: 250.10 at 2.5 gives 625.25, rounds to 625 and becomes 6.25.
    const long double whole
        = core::RoundOff(invoiceAmount.toLongDouble() * static_cast<long double>(*discPC));
    return Money::fromDouble(whole / 100);
}

Money invoiceOwing(Money invoiceAmount, Money paidAmount, bool discountTaken, Money discount)
{
    Money owing = invoiceAmount - paidAmount;
    if (discountTaken)
        owing -= discount;
    return owing;
}

QString distributionRefusal(Money invoiceAmount, Money distributed)
{
    // Signed: 120 distributed on an invoice of 100 reports -20.
    const Money difference = invoiceAmount - distributed;
    if (difference.isZero())
        return {};
    const QString format = QStringLiteral("#,###,##0.00#");
    return QStringLiteral("汇总是 ") + base::formatNumber(format, distributed)
        + QStringLiteral("\r") + base::formatNumber(format, difference)
        + QStringLiteral(" 已经分配");
}

} // namespace payables

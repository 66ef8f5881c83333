#pragma once
#include "base/Money.h"

#include <QDate>
#include <QString>

#include <optional>

// The payable invoice's rules that need no window: the terms a vendor gives an invoice, the
// discount and amount owing, and the check that the distribution matches the invoice amount.
namespace payables {

// A vendor's terms as stored; an empty value is nothing.
struct VendorTerms
{
    std::optional<double> discPC;
    std::optional<int> discDays;
    std::optional<int> delayDays;
};

// What the terms give an invoice dated `invoiceDate`: due after DelayDays (empty counts 0), a
// discount date after DiscDays when that is above 0, the percent when above 0.
struct InvoiceTerms
{
    QDate dueDate;
    std::optional<QDate> discountDate;
    std::optional<double> discPC;
};
InvoiceTerms invoiceTerms(const VendorTerms &vendor, const QDate &invoiceDate);

// RoundOff(amount x percent) / 100: the discount rounded to cents; nothing when the amount is 0
// or there is no percent above 0.
std::optional<Money> invoiceDiscount(Money invoiceAmount, std::optional<double> discPC);

// InvoiceAmount - PaidAmount, less the discount when it was taken.
Money invoiceOwing(Money invoiceAmount, Money paidAmount, bool discountTaken, Money discount);

// The refusal of a distribution that does not add up to the invoice amount exactly:
// "汇总是 <total>\r<difference> 已经分配"; empty when it matches.
QString distributionRefusal(Money invoiceAmount, Money distributed);

} // namespace payables

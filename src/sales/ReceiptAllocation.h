#pragma once
#include "base/Money.h"

#include <QDate>
#include <QString>

#include <optional>

// The rules of one allocation line of a receipt (an invoice paid, discounted or written off),
// without widgets: the offered discount, the four fill rules and the checks a line passes before
// it is stored. Customer and retail receipt editors share them.
namespace sales {

// The invoice a line names, as the line reads it.
struct AllocatedInvoice
{
    Money invoiceAmount;
    Money owing; // the stored balance: unposted receipts do not lower it
    double discPC = 0; // discount percent; 0: no terms
    int discDays = 0;
    QDate invoiceDate;
};

// The line's amounts; nothing: empty (an empty amount counts as 0 except where a rule names it).
struct AllocationAmounts
{
    std::optional<Money> payment, discount, writeOff;
    friend bool operator==(const AllocationAmounts &, const AllocationAmounts &) = default;
};

// DiscPC percent of the invoice amount, rounded half away from zero to cents; nothing when the
// invoice has no discount terms.
std::optional<Money> offeredDiscount(const AllocatedInvoice &invoice);
// The last day of the discount (InvoiceDate + DiscDays); nothing without terms.
std::optional<QDate> discountDate(const AllocatedInvoice &invoice);

enum class FillRule {
    PayNoDiscount, // "收款 + 无折扣": pay what is owed
    PayWithDiscount, // "收款 + 有折扣": pay what is owed less the offered discount
    PayDiscountIfDue, // "收款 + 符合条件则打折": with discount while it is due on the receipt's
                      // date
    WriteOff, // "销帐": write off what is owed
};
AllocationAmounts fillAllocation(
    FillRule rule, const AllocatedInvoice &invoice, const QDate &paymentDate);

// The first check a line fails before it is stored, in the order they are made.
enum class AllocationCheck {
    Passes,
    WriteOffAccountMissing, // a write-off and no account
    WriteOffAccountUnknown, // the account is not in the chart
    DiscountNotSettling, // a discount on a line that does not settle the invoice exactly
    AskWriteOffRest, // an account, no write-off amount and something left: ask to write it off
    WriteOffNotSettling, // a write-off that does not take exactly what is left
};
struct AllocationVerdict
{
    AllocationCheck check = AllocationCheck::Passes;
    // AskWriteOffRest: what is left (owing - payment - discount); WriteOffNotSettling: the same,
    // the amount the write-off must be.
    Money rest;
};
// `writeOffAccount`: the line's account (nothing: none); `accountExists`: whether it is in the
// chart. Throws std::overflow_error.
AllocationVerdict checkAllocation(const AllocationAmounts &line, Money owing,
    std::optional<qint64> writeOffAccount, bool accountExists);

// "#,###,##0.00#", the amounts of the line's texts.
QString allocationAmountText(Money amount);

} // namespace sales

#pragma once
#include "base/Money.h"

#include <QString>

#include <optional>

namespace store {
class Dataset;
}

// The amounts of a sale paid on the spot (cash sales, point-of-sale tickets): the discount is
// typed in tenths of the price ("打折": 8.5 means 85 per cent is paid), the amount due and the
// change are computed. Widget-free, so the editors, the generator and the tests share them.
namespace core {

// Whether `tenths` is a discount: above 0 and below 10. Empty, 0, 10 and above mean none.
bool isCashDiscount(std::optional<double> tenths);

// The amount due after the lines changed: amount x tenths / 10 kept to four decimals (the stored
// precision), or the amount itself when there is no discount. An empty amount counts as 0.
// Throws std::overflow_error when it does not fit.
Money cashDueAfterLines(std::optional<Money> amount, std::optional<double> tenths);

// The amount due after the discount was typed: the same figure rounded to a whole unit with
// RoundOff (halves away from zero), also when there is no discount.
Money cashDueAfterDiscount(std::optional<Money> amount, std::optional<double> tenths);

// The change: RoundOff(tendered - due), a whole unit, negative when too little was tendered.
// Empty values count as 0.
Money cashChange(std::optional<Money> tendered, std::optional<Money> due);

// The header fields the rules keep.
struct CashAmountFields
{
    QString amount = QStringLiteral("InvoiceAmount"); // the lines' total
    QString discount = QStringLiteral("DiscPCDaZhe"); // Float, tenths
    QString due = QStringLiteral("DiscAmountDaZhe");
    QString tendered = QStringLiteral("ShouKuan");
    QString change = QStringLiteral("ZhaoLing");
    QString party; // "CustomerID": a new party runs the amount's rule again; empty: none
};

// Makes `header` keep the rules, each fired when its field is assigned:
//  - the amount: the due amount after the lines (four decimals);
//  - the discount: the due amount after the discount (a whole unit);
//  - the tendered or the due amount: the change;
//  - the party: the amount is assigned its own value, which runs its rule again.
// A change hook already on one of these fields runs first.
void bindCashAmounts(store::Dataset &header, const CashAmountFields &fields);

} // namespace core

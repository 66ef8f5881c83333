#pragma once
#include "base/Money.h"

#include <optional>

// The moving weighted average cost an item is carried at (Item.WgtAvgCost), as the stock
// postings recompute it line by line. Exact rules, in counts of ten-thousandths (a conversion
// from floating point to a count rounds to the nearest count, ties to even; RoundOff is the
// program's rounding rule, halves away from zero after a seven-decimal snap):
//
//  - home unit cost c of a line: the unit cost times the document's exchange rate, rounded to
//    cents by RoundOff, when the rate is neither 0 nor 1; else the unit cost as entered (no rate,
//    0 and 1 all mean the home currency);
//  - old value A = average x on hand (all warehouses, before the line) when both are above 0,
//    else 0: stock that is missing or carried at no cost adds no value;
//  - a receipt: B = A + quantity x c over N = on hand + quantity;
//  - a return takes the goods back out at the cost they are returned at:
//    B = A - quantity x c over N = on hand - quantity;
//  - when N <= 0.000001 or B <= 0 nothing is left to carry a cost: the average stays as it was;
//    otherwise the new average is B / N rounded to cents by RoundOff;
//  - a line of quantity 0 moves nothing and leaves the average as it was, even one that is not
//    on whole cents (B / N would only round it).
//
// Every function throws std::overflow_error when a value does not fit in an amount (or a
// quantity is not a finite number); the posting then leaves the document out.
namespace inventory {

// The home unit cost c of a line entered at `unitCost` in a currency of `rate` (nothing: the
// vendor has no currency or the currency no rate).
Money homeUnitCost(Money unitCost, std::optional<double> rate);

// The average after receiving `quantity` at home unit cost `cost` with `onHand` already held at
// `average`; nothing when the average stays as it is.
std::optional<Money> averageAfterReceipt(Money average, double onHand, double quantity, Money cost);

// The average after returning `quantity` at home unit cost `cost`; nothing when it stays.
std::optional<Money> averageAfterReturn(Money average, double onHand, double quantity, Money cost);

} // namespace inventory

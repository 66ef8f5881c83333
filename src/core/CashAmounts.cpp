/*
 * Computes the amount due and the change of a cash sale, and hooks these rules onto a dataset's
 * fields. Assigning the amount or the discount writes the due amount, whose own hook then writes
 * the change; assigning the tendered amount writes the change directly. The last rule to write the
 * due amount decides its precision: four decimals after the amount, a whole unit after the
 * discount.
 */
#include "core/CashAmounts.h"

#include "core/RoundOff.h"
#include "store/Dataset.h"
#include "store/Field.h"

#include <utility>

namespace core {

namespace {

    // The raw figure the due amount is rounded from: the amount, or its discounted part.
    long double discounted(std::optional<Money> amount, std::optional<double> tenths)
    {
        const long double value = amount ? amount->toLongDouble() : 0.0L;
        if (!isCashDiscount(tenths))
            return value;
        // The tenths cannot be empty here, since isCashDiscount refuses an empty value. 99.99 at
        // 8.5 gives 84.9915.
        return value * static_cast<long double>(*tenths) / 10.0L;
    }

    std::optional<Money> moneyOf(const store::Field &f)
    {
        if (f.isNull())
            return std::nullopt;
        return f.asMoney();
    }

    std::optional<double> tenthsOf(const store::Field &f)
    {
        if (f.isNull())
            return std::nullopt;
        return f.asFloat();
    }

    // Adds `rule` after whatever change hook `field` has.
    void chain(store::Field &field, std::function<void(store::Field &)> rule)
    {
        // The earlier hook moves into the new closure, so repeated calls on one field nest and run
        // in the order they were added.
        auto before = std::move(field.hooks.change);
        field.hooks.change = [before = std::move(before), rule = std::move(rule)](store::Field &f) {
            if (before)
                before(f);
            rule(f);
        };
    }

} // namespace

bool isCashDiscount(std::optional<double> tenths)
{
    return tenths && *tenths > 0 && *tenths < 10;
}

Money cashDueAfterLines(std::optional<Money> amount, std::optional<double> tenths)
{
    if (!isCashDiscount(tenths))
        return amount.value_or(Money());
    return Money::fromDouble(discounted(amount, tenths));
}

Money cashDueAfterDiscount(std::optional<Money> amount, std::optional<double> tenths)
{
    const long double whole = RoundOff(discounted(amount, tenths));
    // RoundOff accepts whatever fits a 64-bit integer, so this narrower limit is checked before
    // the amount is built.
    if (whole > 9.2e14L || whole < -9.2e14L)
        throw std::overflow_error("amount due out of range");
    return Money::fromInt(static_cast<std::int64_t>(whole));
}

Money cashChange(std::optional<Money> tendered, std::optional<Money> due)
{
    // Tendered 100 against 84.9915 leaves 15.0085, so 15; tendered 80 leaves -4.9915, so -5.
    const Money difference = tendered.value_or(Money()) - due.value_or(Money());
    return Money::fromInt(static_cast<std::int64_t>(RoundOff(difference.toLongDouble())));
}

void bindCashAmounts(store::Dataset &header, const CashAmountFields &fields)
{
    // The hooks keep these pointers, so the fields must live as long as the hooks can fire.
    store::Field *amount = header.fieldByName(fields.amount);
    store::Field *discount = header.fieldByName(fields.discount);
    store::Field *due = header.fieldByName(fields.due);
    store::Field *tendered = header.fieldByName(fields.tendered);
    store::Field *change = header.fieldByName(fields.change);

    chain(*amount, [=](store::Field &) {
        due->setAsMoney(cashDueAfterLines(moneyOf(*amount), tenthsOf(*discount)));
    });
    chain(*discount, [=](store::Field &) {
        due->setAsMoney(cashDueAfterDiscount(moneyOf(*amount), tenthsOf(*discount)));
    });
    const auto updateChange = [=](store::Field &) {
        change->setAsMoney(cashChange(moneyOf(*tendered), moneyOf(*due)));
    };
    chain(*tendered, updateChange);
    chain(*due, updateChange);
    // A new party puts the due amount back to four decimals: 85 after a typed discount becomes
    // 84.9915 again.
    if (!fields.party.isEmpty()) {
        chain(*header.fieldByName(fields.party), [=](store::Field &) {
            // Assigning the amount its own value runs its rule again.
            if (amount->isNull())
                amount->clear();
            else
                amount->setAsMoney(amount->asMoney());
        });
    }
}

} // namespace core

/*
 * Stateless helpers for a list of yearly account totals: they convert the display mode to and from
 * its word, turn twelve stored amounts into the figures to show, and build the filter's SQL
 * condition with its bound values.
 */
#include "ledger/GLTotals.h"

#include <QStringList>

namespace ledger {

QString totalsModeWord(TotalsMode mode)
{
    switch (mode) {
    case TotalsMode::Auto:
        return QStringLiteral("自动");
    case TotalsMode::NetChange:
        return QStringLiteral("净变");
    case TotalsMode::Balance:
        break;
    }
    return QStringLiteral("余额");
}

TotalsMode totalsModeOfWord(const QString &word)
{
    if (word == QStringLiteral("自动"))
        return TotalsMode::Auto;
    if (word == QStringLiteral("净变"))
        return TotalsMode::NetChange;
    // Any other word, an empty one included, falls back to Balance.
    return TotalsMode::Balance;
}

bool showsNetChange(TotalsMode mode, int accountType)
{
    return mode == TotalsMode::NetChange
        || (mode == TotalsMode::Auto && (accountType == 3 || accountType == 4));
}

PeriodAmounts periodFigures(
    bool netChange, std::optional<Money> opening, const PeriodAmounts &amounts)
{
    PeriodAmounts figures;
    Money running = opening.value_or(Money());
    for (std::size_t n = 0; n < amounts.size(); ++n) {
        if (netChange) {
            figures[n] = amounts[n];
            continue;
        }
        running += amounts[n].value_or(Money());
        figures[n] = running;
        // With opening 0 and amounts empty, 5.00, -5.00, empty, the figures are empty, 5.00, 0.00,
        // empty: only a period without a stored amount is blanked.
        if (!amounts[n] && running.isZero())
            figures[n].reset();
    }
    return figures;
}

BoundCondition totalsCondition(const TotalsFilter &filter)
{
    QStringList clauses;
    BoundCondition condition;
    // Clause and value are added together because the ? placeholders bind by position.
    if (filter.year) {
        clauses << QStringLiteral("GLYear = ?");
        condition.values << *filter.year;
    }
    if (filter.accountType) {
        clauses << QStringLiteral("AccountType = ?");
        condition.values << *filter.accountType;
    }
    condition.where = clauses.join(QStringLiteral(" AND "));
    return condition;
}

std::optional<int> wholeNumber(const QString &text)
{
    bool ok = false;
    // Fractions such as "12.5" and numbers beyond int fail here too.
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace ledger

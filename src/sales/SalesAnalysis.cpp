/*
 * Turns a wizard entry and the user's selections into the texts and amounts of a sales report,
 * keeping no state between calls. kOffers decides which selections count: salesSelectionLine and
 * salesSelectionCaptions both walk the four choices in enum order and skip one that is not offered
 * or has no key above 0, so the query and the title agree on what was filtered. The functions that
 * convert amounts multiply in long double and round to cents before the result becomes Money. The
 * tables are indexed by enum value, so their order must follow the enums.
 */
#include "sales/SalesAnalysis.h"

#include "base/NumberFormat.h"
#include "core/RoundOff.h"

namespace sales {

namespace {

    const QString kSalesMoneyMask = QStringLiteral("#,###,##0.00#;(#,###,##0.00#)");

    // Which of salesman, customer, item type and item each entry offers.
    constexpr bool kOffers[salesReportEntryCount][4] = {
        { false, false, false, false },
        { true, true, false, false },
        { true, true, true, false },
        { true, false, true, true },
        { true, false, true, true },
        { true, true, true, false },
        { false, false, true, true },
        { true, false, true, true },
        { true, false, true, true },
    };

    // Where each choice's caption goes: 1 the first label, 2 the second, 0 nowhere; `appended`
    // adds it to what the label already says.
    struct CaptionPlace
    {
        int label;
        const char *prefix;
        bool appended;
    };

    // Only pairs that kOffers allows get a label. The choices are placed in enum order, so an
    // appended caption follows the one before it: for ByCustTypeItem the customer joins the
    // salesman on the first label and the type has the second to itself.
    CaptionPlace captionPlace(SalesReportEntry entry, SalesChoice choice)
    {
        const int e = int(entry);
        switch (choice) {
        case SalesChoice::Salesman:
            if (e == 1 || e == 2 || e == 3)
                return { 1, "销售员: ", false };
            if (e == 4 || e == 5 || e == 7 || e == 8)
                return { 1, "业务员: ", false };
            break;
        case SalesChoice::Customer:
            if (e == 1)
                return { 2, "客户: ", false };
            if (e == 2 || e == 5)
                return { 1, "客户: ", true };
            break;
        case SalesChoice::ItemType:
            if (e == 6)
                return { 1, "类别: ", false };
            if (e >= 2 && e <= 8)
                return { 2, "类别: ", false };
            break;
        case SalesChoice::Item:
            if (e == 6)
                return { 2, "商品: ", false };
            if (e == 3 || e == 4 || e == 7 || e == 8)
                return { 2, "商品: ", true };
            break;
        }
        return { 0, "", false };
    }

    const char *const kChoiceColumns[4] = { "SalesmanID", "CustomerID", "ItemTypeID", "ItemID" };

} // namespace

QString salesReportListText(SalesReportEntry entry)
{
    static const char *const texts[salesReportEntryCount]
        = { "销售额依据单据登记", "销售额依据类别", "销售额依据类别/商品 ",
              "销售额依据类型/商品/客户", "销售额依据客户", "销售额依据客户/类型/商品",
              "销售额依据业务员", "销售额依据客户类型", "销售额依据客户类型/客户" };
    return QString::fromUtf8(texts[int(entry)]);
}

bool offersChoice(SalesReportEntry entry, SalesChoice choice)
{
    return kOffers[int(entry)][int(choice)];
}

QString salesSelectionLine(
    SalesReportEntry entry, int year, int period, const SalesSelection &selection)
{
    const bool monthAlone = entry == SalesReportEntry::InvoiceRegister;
    QString line
        = QStringLiteral("WHERE (I.Posted = true) AND (I.GLYear = %1) AND (I.GLPeriod %2 %3)")
              .arg(year)
              .arg(monthAlone ? QStringLiteral("=") : QStringLiteral("<="))
              .arg(period);
    if (monthAlone)
        return line;
    // ByType for 2024, period 3 and customer 7 ends in "(I.GLPeriod <= 3)AND (CustomerID = 7)";
    // the closing parenthesis separates the clauses without a blank.
    for (int c = 0; c < 4; ++c) {
        const auto choice = SalesChoice(c);
        if (offersChoice(entry, choice) && selection.key(choice) > 0)
            line += QStringLiteral("AND (%1 = %2)")
                        .arg(QLatin1String(kChoiceColumns[c]))
                        .arg(selection.key(choice));
    }
    return line;
}

SelectionCaptions salesSelectionCaptions(SalesReportEntry entry, const SalesSelection &selection)
{
    SelectionCaptions out;
    if (entry == SalesReportEntry::InvoiceRegister)
        return out;
    for (int c = 0; c < 4; ++c) {
        const auto choice = SalesChoice(c);
        if (!offersChoice(entry, choice) || selection.key(choice) <= 0)
            continue;
        const CaptionPlace place = captionPlace(entry, choice);
        if (place.label == 0)
            continue;
        QString &label = place.label == 1 ? out.first : out.second;
        const QString text = QString::fromUtf8(place.prefix) + selection.names[size_t(c)];
        // With salesman A and customer B, ByTypeItem's first label reads "销售员: A     客户: B"; with
        // no salesman chosen, the customer's caption starts the label instead.
        if (place.appended && !label.isEmpty())
            label += QStringLiteral("     ") + text;
        else
            label = text;
    }
    if (!out.second.isEmpty()) {
        out.firstTop = 5;
        out.secondTop = 19;
    }
    return out;
}

Money salesLineAmount(Money unitPrice, double quantity)
{
    return Money::fromDouble(
        core::roundCents(unitPrice.toLongDouble() * static_cast<long double>(quantity)));
}

Money homeAmount(Money amount, double exchangeRate)
{
    if (exchangeRate == 0 || exchangeRate == 1)
        return amount;
    return Money::fromDouble(
        core::roundCents(static_cast<long double>(exchangeRate) * amount.toLongDouble()));
}

// Differs from homeAmount at two points: a negative rate leaves the subtotal as it is, and a rate
// of 1 still goes through the rounding.
Money registerSubDomestic(Money subtotal, double exchangeRate)
{
    if (exchangeRate > 0)
        return Money::fromDouble(
            core::roundCents(static_cast<long double>(exchangeRate) * subtotal.toLongDouble()));
    return subtotal;
}

void addTaxTotal(std::vector<TaxTotal> &totals, qint64 taxId, double rate, Money amount)
{
    for (TaxTotal &t : totals) {
        // Rates are compared exactly, so one tax at 5 and at 7 keeps two lines. Lines stay in the
        // order in which their tax and rate first came up.
        if (t.taxId == taxId && t.rate == rate) {
            t.amount += amount;
            return;
        }
    }
    totals.push_back({ taxId, rate, amount });
}

QString taxTotalText(const QString &description, double rate, Money amount)
{
    QString text = description;
    // The 'g' format with 15 digits drops trailing zeros: 7.5 prints as "7.5" and 17.0 as "17".
    if (rate > 0)
        text += QStringLiteral(" @ ") + QString::number(rate, 'g', 15) + QStringLiteral("%   ");
    return text + base::formatNumber(kSalesMoneyMask, amount);
}

} // namespace sales

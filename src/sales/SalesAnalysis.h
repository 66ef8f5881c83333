#pragma once
#include "base/Money.h"

#include <QString>

#include <array>
#include <vector>

// What the sales analysis reports work out without windows: the entries of the wizard and the
// selections each offers, the selection line and its captions, line amounts in home currency,
// the invoice register's taxes and its per-tax totals.
namespace sales {

// The wizard's nine entries, in list order.
enum class SalesReportEntry {
    InvoiceRegister = 0,
    ByType = 1,
    ByTypeItem = 2,
    ByTypeItemCust = 3,
    ByCustomer = 4,
    ByCustTypeItem = 5,
    BySalesman = 6,
    ByCusType = 7,
    ByCusTypeCustomer = 8,
};
constexpr int salesReportEntryCount = 9;

// The list text of an entry (as the wizard lists it; "销售额依据类别/商品 " ends in a blank).
QString salesReportListText(SalesReportEntry entry);

// The selections of the wizard, in the order their clauses are appended.
enum class SalesChoice { Salesman = 0, Customer = 1, ItemType = 2, Item = 3 };
bool offersChoice(SalesReportEntry entry, SalesChoice choice);

// What the user chose: a key above 0 (0: nothing chosen) and the combo's displayed text.
struct SalesSelection
{
    std::array<qint64, 4> keys {};
    std::array<QString, 4> names;
    qint64 key(SalesChoice c) const { return keys[size_t(c)]; }
};

// The WHERE line of the report query: the month alone for the register, months 1 to `period`
// for the others, then "AND (Column = n)" for each offered choice with a key (integers only).
QString salesSelectionLine(
    SalesReportEntry entry, int year, int period, const SalesSelection &selection);

// The two selection captions of the title and where the first stands (top 5 when the second is
// used, else 19; the second at 19 or 0).
struct SelectionCaptions
{
    QString first;
    QString second;
    int firstTop = 19;
    int secondTop = 0;
};
SelectionCaptions salesSelectionCaptions(SalesReportEntry entry, const SalesSelection &selection);

// The line's amount in its invoice's currency, RoundOff(UnitPrice x Quantity x 100) / 100, and
// in home currency: at the invoice's rate, rounded to cents, when the rate is neither 0 nor 1.
Money salesLineAmount(Money unitPrice, double quantity);
Money homeAmount(Money amount, double exchangeRate);

// The register's home-currency subtotal: at the invoice's rate when it is above 0.
Money registerSubDomestic(Money subtotal, double exchangeRate);

// One line of the register's tax totals: a tax at one rate and what it came to.
struct TaxTotal
{
    qint64 taxId = 0;
    double rate = 0;
    Money amount;
};
// Adds an invoice's tax into the totals: to the line of the same tax and rate, or a new line at
// the end. There is no limit on the number of lines.
void addTaxTotal(std::vector<TaxTotal> &totals, qint64 taxId, double rate, Money amount);
// `description`, then " @ " rate "%   " when the rate is above 0, then the amount with the money
// mask.
QString taxTotalText(const QString &description, double rate, Money amount);

} // namespace sales

#pragma once
#include "base/Money.h"
#include "store/Database.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// What the customer statements print and for whom, without a widget: the wizard's two minimum
// boxes, the statements' query, the test that decides which customers get a statement and the
// address block of each.
namespace sales {

// The minimum owing is 0 to 100,000; the minimum days 0 to 100.
inline constexpr qint64 kMaxMinOwingUnits = 100000;
inline constexpr int kMaxMinDays = 100;

// "最小未付金额必须在 0 和 100,000.00" and "最小天数必须在 0 和 100 之间".
QString minOwingRefusal();
QString minDaysRefusal();

// What reading a minimum box gave: the value when it is acceptable, else the refusal text;
// `zeroed` when the text was no number and the box is to show "0" instead (and so reads as 0).
struct MinOwingReading
{
    std::optional<Money> value;
    QString refusal;
    bool zeroed = false;
};
struct MinDaysReading
{
    std::optional<int> value;
    QString refusal;
    bool zeroed = false;
};

// An amount 0 to 100,000, rounded to four decimals.
MinOwingReading readMinOwingText(const QString &text);
// A whole number of days 0 to 100.
MinDaysReading readMinDaysText(const QString &text);

// What the wizard chose for the statements.
struct StatementChoice
{
    QDate asOf;
    Money minOwing;
    int minDays = 0;
    std::optional<qint64> currencyId;
    std::optional<qint64> customerId;
};

// The statements' query as two lines: the selection with the clauses of the choice appended
// (without a chosen customer only the customers whose statements are printed; the currency is
// the customer's, the customer the invoice's; only integer keys enter the text), then the order.
QStringList statementQueryLines(const StatementChoice &choice);

// A date column as either back end returns it (a date, or its text).
QDate statementDate(const QVariant &stored);

// A customer's open invoices, whatever their currency or statement flag: the total owing and the
// date of the oldest.
struct CustomerOwing
{
    Money total;
    QDate oldest;
};
using OwingSummary = QHash<qint64, CustomerOwing>;

// One query over every customer's open invoices, read once per statement run.
OwingSummary readOwingSummary(const store::DatabasePtr &db);

// Whether a customer gets a statement: its total owing reaches the minimum owing (when above 0)
// and its oldest open invoice is at least the minimum days before the as-of date (when above 0).
// A customer the summary does not know has nothing open and gets none when a minimum is set.
bool statementShown(const StatementChoice &choice, const CustomerOwing *owing);
// Whether either minimum is set, so that the summary is needed at all.
bool statementTestNeeded(const StatementChoice &choice);

// The address block under the customer's first address line: the second line, then the city
// line, then the country; without a second line the city line and the country move up.
struct StatementAddress
{
    QString line2;
    QString line3;
    QString line4;
};
// The city, ", " and the province when there is one, five blanks and the postcode when there is
// one.
QString statementCityLine(const QString &city, const QString &stateProv, const QString &zipCode);
StatementAddress statementAddress(const QString &addressLine2, const QString &city,
    const QString &stateProv, const QString &zipCode, const QString &country);

} // namespace sales

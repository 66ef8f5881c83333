/*
 * Holds the rules of the customer statements apart from any window or report. The wizard passes
 * the text of its minimum boxes through the two readers, and the accepted values travel in a
 * StatementChoice. The report builds its query from that choice, reads the owing summary only if a
 * minimum is set, and asks statementShown once per customer.
 */
#include "sales/ARStatements.h"

#include "base/NumberFormat.h"

namespace sales {

QString minOwingRefusal()
{
    // The upper limit is formatted from the constant and follows it when it changes.
    return QStringLiteral("最小未付金额必须在 0 和 ")
        + base::formatNumber(QStringLiteral("#,###,##0.00#"), Money::fromInt(kMaxMinOwingUnits));
}

QString minDaysRefusal()
{
    // The 100 is written into the text, so it has to be changed together with kMaxMinDays.
    return QStringLiteral("最小天数必须在 0 和 100 之间");
}

MinOwingReading readMinOwingText(const QString &text)
{
    MinOwingReading r;
    std::optional<Money> amount = Money::parse(text);
    if (!amount) {
        // A number written otherwise ("1e3"), or none at all, which reads as 0.
        bool ok = false;
        const double value = text.trimmed().toDouble(&ok);
        if (!ok) {
            r.zeroed = true;
            amount = Money();
        } else if (value >= 0 && value <= double(kMaxMinOwingUnits)) {
            // Only a value within the limits is converted: "1e3" becomes 1000, while "1e9" leaves
            // the amount empty and ends in the refusal below.
            amount = Money::fromDouble(value);
        }
    }
    if (amount && !amount->isNegative() && *amount <= Money::fromInt(kMaxMinOwingUnits))
        r.value = amount;
    else
        r.refusal = minOwingRefusal();
    return r;
}

MinDaysReading readMinDaysText(const QString &text)
{
    MinDaysReading r;
    bool ok = false;
    const qint64 days = text.trimmed().toLongLong(&ok);
    // Only whole numbers convert; "2.5" or an empty box counts as 0 and is marked for rewriting.
    r.zeroed = !ok;
    const qint64 value = ok ? days : 0;
    if (value >= 0 && value <= kMaxMinDays)
        r.value = int(value);
    else
        r.refusal = minDaysRefusal();
    return r;
}

QStringList statementQueryLines(const StatementChoice &choice)
{
    // The invoice columns come first. The report keeps the first column of each name, so where
    // both tables have one, the invoice's is used.
    QString select = QStringLiteral(
        "SELECT I.*, C.CustomerNo, C.CustomerName, C.AddressLine1, C.AddressLine2, C.City, "
        "C.StateProv, C.ZipCode, C.Country, C.CurrencyID, C.PrintStatement, C.CustomerMessage "
        "FROM ARInv I INNER JOIN Customer C ON I.CustomerID = C.CustomerID WHERE I.Owing <> 0");
    // A customer chosen by hand gets a statement whatever its PrintStatement flag says.
    if (!choice.customerId)
        select += QStringLiteral(" AND (PrintStatement = True)");
    if (choice.currencyId)
        select += QStringLiteral(" AND (CurrencyID = %1)").arg(*choice.currencyId);
    // Both tables have a CustomerID: the invoice's is the one meant.
    if (choice.customerId)
        select += QStringLiteral(" AND (I.CustomerID = %1)").arg(*choice.customerId);
    // The report starts a new statement whenever the customer changes from one row to the next, so
    // this order must keep a customer's invoices together.
    return { select,
        QStringLiteral("ORDER BY C.CustomerName, C.CustomerNo, I.InvoiceDate, I.InvoiceNo") };
}

QDate statementDate(const QVariant &stored)
{
    if (stored.isNull())
        return QDate();
    if (stored.typeId() == QMetaType::QDate)
        return stored.toDate();
    // The first ten characters are the date part: "2009-03-15 00:00:00" gives 15 March 2009. Text
    // that does not read as a date gives an invalid one.
    return QDate::fromString(stored.toString().left(10), Qt::ISODate);
}

OwingSummary readOwingSummary(const store::DatabasePtr &db)
{
    OwingSummary summary;
    store::Statement st = db->prepare(QStringLiteral("SELECT CustomerID, SUM(Owing), "
                                                     "MIN(InvoiceDate)\nFROM ARInv\n"
                                                     "WHERE Owing <> 0\nGROUP BY CustomerID"));
    while (st.step()) {
        if (st.columnIsNull(0))
            continue;
        // The sum comes back as the integer that Money stores, so it is taken raw and not
        // converted.
        summary.insert(st.columnInt64(0),
            { st.columnIsNull(1) ? Money() : Money::fromRaw(st.columnInt64(1)),
                statementDate(st.column(2)) });
    }
    return summary;
}

bool statementTestNeeded(const StatementChoice &choice)
{
    return choice.minOwing > Money() || choice.minDays > 0;
}

bool statementShown(const StatementChoice &choice, const CustomerOwing *owing)
{
    if (!statementTestNeeded(choice))
        return true;
    if (!owing)
        return false;
    if (choice.minOwing > Money() && owing->total < choice.minOwing)
        return false;
    if (choice.minDays > 0) {
        // Without two valid dates no age can be worked out, and the customer is passed over.
        if (!owing->oldest.isValid() || !choice.asOf.isValid())
            return false;
        // The limit itself is enough: with 30 days and an as-of date of 31 March, an oldest
        // invoice of 1 March passes and one of 2 March, 29 days old, does not.
        if (owing->oldest.daysTo(choice.asOf) < choice.minDays)
            return false;
    }
    return true;
}

QString statementCityLine(const QString &city, const QString &stateProv, const QString &zipCode)
{
    QString line = city;
    if (!stateProv.isEmpty())
        line += QStringLiteral(", ") + stateProv;
    if (!zipCode.isEmpty())
        line += QStringLiteral("     ") + zipCode;
    return line;
}

StatementAddress statementAddress(const QString &addressLine2, const QString &city,
    const QString &stateProv, const QString &zipCode, const QString &country)
{
    // The cut to 35 characters falls on the joined line, not on its parts.
    const QString cityLine = statementCityLine(city, stateProv, zipCode).left(35);
    if (!addressLine2.isEmpty())
        return { addressLine2.left(35), cityLine, country.left(35) };
    return { cityLine, country.left(35), QString() };
}

} // namespace sales

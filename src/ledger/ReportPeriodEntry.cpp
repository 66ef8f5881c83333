#include "ledger/ReportPeriodEntry.h"

namespace ledger {

namespace {

    // The box's text as a whole number; text that is none counts as 0 and is shown so.
    int wholeNumber(const QString &text, bool *zeroed)
    {
        bool ok = false;
        const int value = text.trimmed().toInt(&ok);
        *zeroed = !ok;
        return ok ? value : 0;
    }

} // namespace

EntryReading readPeriodText(const QString &text)
{
    EntryReading r;
    const int n = wholeNumber(text, &r.zeroed);
    if (n >= 1 && n <= 12)
        r.value = n;
    else
        r.refusal = QStringLiteral("月份必须在1和12之间!");
    return r;
}

EntryReading readYearText(const QString &text)
{
    EntryReading r;
    const int n = wholeNumber(text, &r.zeroed);
    if (n >= 0 && n <= 99)
        r.value = n >= 50 ? 1900 + n : 2000 + n;
    else
        r.refusal = QStringLiteral("月份输入不合法...\r年份输入2位数!");
    return r;
}

} // namespace ledger

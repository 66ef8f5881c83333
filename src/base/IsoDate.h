#pragma once
#include <QDate>
#include <QString>

namespace base {

// A date as YYYY-MM-DD, the text QDate::toString(Qt::ISODate) gives, written straight from its
// digits. Every row a posting writes carries a date in this form, and the general formatter costs
// more than the rest of binding the row's values; dates it would not write as four-digit years
// (and invalid ones) still go through it.
inline QString isoDate(const QDate &date)
{
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    if (!date.isValid() || year < 0 || year > 9999)
        return date.toString(Qt::ISODate);
    const char16_t text[10] = { char16_t(u'0' + year / 1000), char16_t(u'0' + year / 100 % 10),
        char16_t(u'0' + year / 10 % 10), char16_t(u'0' + year % 10), u'-',
        char16_t(u'0' + month / 10), char16_t(u'0' + month % 10), u'-', char16_t(u'0' + day / 10),
        char16_t(u'0' + day % 10) };
    return QString(reinterpret_cast<const QChar *>(text), 10);
}

} // namespace base

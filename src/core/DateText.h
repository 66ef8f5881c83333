#pragma once
#include <QChar>
#include <QDate>
#include <QString>

#include <stdexcept>

namespace core {

// How dates are typed and shown: a Qt date pattern ("yyyy-MM-dd", "M/d/yyyy",
// "dd/MM/yyyy") written with the separator it uses. Its first letter gives
// the order of the fields: d day-month-year, y year-month-day, any other
// month-day-year. A typed date may also use one of `otherSeparators` in
// place of `separator`, the same one throughout (2026/2/28, 2026.2.28).
struct DateLocale
{
    QString shortFormat;
    QChar separator;
    QString otherSeparators = {};
};

// The process-wide locale for dates; "yyyy-MM-dd" with '-' unless set, also
// read with '/' or '.'.
const DateLocale &dateLocale();
void setDateLocale(const DateLocale &locale);

// Today as the date helpers see it: the system clock unless overridden
// (tests fix it; a null date restores the clock).
QDate today();
void setTodayOverride(const QDate &date);

// A text that is not a valid date. message() is "'<text>' is not a valid
// date" with the text that failed.
class DateConversionError : public std::runtime_error
{
public:
    explicit DateConversionError(const QString &text);
    const QString &text() const { return text_; }
    const QString &message() const { return message_; }

private:
    QString text_;
    QString message_;
};

// Reads a typed date: two or three numbers separated by the locale's
// separator (or one of its other separators) in the locale's order (blanks around them allowed;
// with two numbers, month and day of the current year); one- and two-digit years fall in the
// hundred years starting 50 years before today. Then the system's century rule: 02/29/00 (or
// 29/02/00) means 29 February 2000, years 1900 to 1949 move forward a century and years after 2050
// back one. Throws DateConversionError naming the text (or the rebuilt text) that failed.
QDate TextToDate(const QString &text);
QDate TextToDate(const QString &text, const DateLocale &locale, const QDate &today);

// Digits alone, typed into a date box whose edit mask holds the separators: `mask` gives the
// order and width of its fields by their letters ("yyyyMMdd" takes 20261215, "ddMMyy" 151226).
// Returns that date written as TextToDate reads it (the locale's order and separator); any other
// text comes back unchanged.
QString MaskedDateText(const QString &text, const QString &mask);

// A date in the locale's short format; empty for a null date.
QString DateToText(const QDate &date);
QString DateToText(const QDate &date, const DateLocale &locale);

} // namespace core

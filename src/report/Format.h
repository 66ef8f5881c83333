#pragma once
#include <QDate>
#include <QString>
#include <QVariant>

#include <memory>

namespace report {

// The text a field or expression prints. Numbers (Money, integers, doubles)
// go through base::formatNumber, e.g. "#,###,##0.00#;(#,###,##0.00#)"; an
// empty format prints Money with two decimals and other numbers in general
// form. Dates and times take formats such as "dd mmm yy" or
// "yyyy-mm-dd hh:nn" (n: minutes), month names in Chinese ("dd mmm yy" gives "17 12月 26")
// whatever the user's locale; Booleans "yes-text;no-text". A null
// value prints nothing.
QString displayText(const QVariant &value, const QString &format);

// One display format for many values, as a report column prints them: text(value) is
// displayText(value, format), with the format read once, and the texts of amounts, whole
// numbers and dates kept for the values that come again (each of the last few amounts, every date).
class DisplayFormat
{
public:
    explicit DisplayFormat(const QString &format);
    ~DisplayFormat();
    DisplayFormat(const DisplayFormat &) = delete;
    DisplayFormat &operator=(const DisplayFormat &) = delete;

    const QString &format() const { return format_; }
    QString text(const QVariant &value);
    // text() of a Money of that raw value and of a date, for a reader that holds them as such.
    QString amountText(qint64 raw);
    QString dateText(QDate date);

private:
    struct Kept;
    QString format_;
    std::unique_ptr<Kept> kept_;
};

} // namespace report

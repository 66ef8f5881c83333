/*
 * Decides whether a year and period may be posted to, from the fiscal year and two period ranges
 * in the company row. PeriodSettings::read loads them, checkPostingPeriod gives a verdict without
 * any dialog, and CheckPostingPeriod turns that verdict into a return, an error or a question. The
 * remaining functions supply the default period, the message sets and the conversion of two-digit
 * years.
 */
#include "core/PostingPeriod.h"

#include "store/Database.h"
#include "ui/Errors.h"
#include "ui/Messages.h"

#include <QWidget>

namespace core {

namespace {

    // Makes year and period one number that sorts by time: 2024/3 gives 202403, below 202501 for
    // 2025/1. An unset 0/0 gives 0.
    int key(const YearPeriod &p)
    {
        return p.year * 100 + p.period;
    }

} // namespace

PeriodSettings PeriodSettings::read(store::Database &db)
{
    // CompanyNo 1 is the one row; an older or imported company may number it
    // otherwise, so the lowest row stands in for it.
    store::Statement st
        = db.prepare(QStringLiteral("SELECT FiscalYear, DefaultPeriodYYYY, DefaultPeriodPP,"
                                    " EPeriodFromYYYY, EPeriodFromPP, EPeriodToYYYY, EPeriodToPP,"
                                    " WPeriodFromYYYY, WPeriodFromPP, WPeriodToYYYY, WPeriodToPP"
                                    " FROM Company ORDER BY CompanyNo = 1 DESC, rowid LIMIT 1"));
    PeriodSettings s;
    if (!st.step())
        return s;
    // Indexes follow the SELECT list, so a column inserted there shifts those after it. The
    // EPeriod columns fill the allowed range, the WPeriod columns the expected one.
    auto at = [&st](int i) { return int(st.columnInt64(i)); };
    s.fiscalYear = at(0);
    s.defaultPeriod = { at(1), at(2) };
    s.allowedFrom = { at(3), at(4) };
    s.allowedTo = { at(5), at(6) };
    s.expectedFrom = { at(7), at(8) };
    s.expectedTo = { at(9), at(10) };
    return s;
}

YearPeriod defaultPostingPeriod(const PeriodSettings &settings, const QDate &today)
{
    // Year and period fall back separately: a stored 2023 with period 0, read in May 2024, gives
    // 2023/5.
    return { settings.defaultPeriod.year > 0 ? settings.defaultPeriod.year : today.year(),
        settings.defaultPeriod.period > 0 ? settings.defaultPeriod.period : today.month() };
}

PostingPeriodTexts PostingPeriodTexts::journalVoucher()
{
    // The texts are matched to the fields by position, so their order must follow the declaration.
    return {
        QStringLiteral("当前会计年度未定义...\r详细信息请查看 \"帐套信息\""),
        QStringLiteral("月份超前于当前会计年度 \r定义于 \"帐套信息\""),
        QStringLiteral("月份不在允许范围 \r定义于 \"帐套信息\""),
        QStringLiteral("月份不在指定的范围 \r定义于 \"帐套信息\"."),
        QStringLiteral("月份不合法...\r输入年份必须是2位数"),
    };
}

PostingPeriodTexts PostingPeriodTexts::documentFrame()
{
    return {
        QStringLiteral("当前会计年度未定义...\r请查看 \"帐套信息\""),
        QStringLiteral("会计期间超前于当前会计年度 \r定义于 \"帐套信息\""),
        QStringLiteral("会计期间不在允许范围内 \r定义于\"帐套信息\""),
        QStringLiteral("会计期间不在期望范围 \r定义于\"帐套信息\"."),
        QStringLiteral("月份不合法...\r输入年度必须是2位数"),
    };
}

// Refusals are tested before the warning, and the first test that fails supplies the message.
PeriodCheck checkPostingPeriod(
    const PeriodSettings &settings, int year, int period, const PostingPeriodTexts &texts)
{
    if (settings.fiscalYear == 0)
        return { PeriodVerdict::Refused, texts.fiscalYearUndefined };
    if (year < settings.fiscalYear)
        return { PeriodVerdict::Refused, texts.beforeFiscalYear };
    const int p = key({ year, period });
    const int allowedEnd = key(settings.allowedTo);
    // An end of 0 leaves the range open above, and a start of 0 sets no lower bound. With 2024/1
    // to 2024/6 allowed, 2024/7 is refused because 202407 is above 202406.
    if (p < key(settings.allowedFrom) || (allowedEnd > 0 && allowedEnd < p))
        return { PeriodVerdict::Refused, texts.outsideAllowed };
    const int expectedEnd = key(settings.expectedTo);
    if (p < key(settings.expectedFrom) || (expectedEnd > 0 && expectedEnd < p))
        return { PeriodVerdict::Warned, texts.outsideExpected };
    return {};
}

// Returns only when the period is accepted or the user confirms the warning; otherwise it throws,
// so a caller's next statement runs only for a usable period.
void CheckPostingPeriod(const PeriodSettings &settings, int year, int period,
    const PostingPeriodTexts &texts, QWidget *periodEdit)
{
    const PeriodCheck check = checkPostingPeriod(settings, year, period, texts);
    switch (check.verdict) {
    case PeriodVerdict::Accepted:
        return;
    case PeriodVerdict::Refused:
        throw ui::UserError(check.message, periodEdit);
    case PeriodVerdict::Warned:
        break;
    }
    // Cancel is the default, so pressing Enter does not confirm an unexpected period.
    const ui::Button answer
        = ui::Messages::ask(ui::MessageRequest(ui::MessageKind::Warning, check.message)
                                .withCaption(QStringLiteral("警告"))
                                .withButtons(ui::Button::Ok | ui::Button::Cancel)
                                .withDefault(ui::Button::Cancel)
                                .withIcon(ui::Icon::Warning));
    if (answer == ui::Button::Ok)
        return;
    // The field is shown first because a hidden widget cannot take the focus.
    if (periodEdit) {
        periodEdit->setVisible(true);
        periodEdit->setFocus();
    }
    throw ui::Abort();
}

TwoDigitYear readTwoDigitYear(const QString &text)
{
    const QString t = text.trimmed();
    // A blank text has its own result, so the caller can tell an emptied field from a wrong entry.
    if (t.isEmpty())
        return { TwoDigitYear::Cleared, 0 };
    bool ok = false;
    const int n = t.toInt(&ok);
    if (!ok)
        return { TwoDigitYear::NotANumber, 0 };
    if (n < 0 || n >= 100)
        return { TwoDigitYear::OutOfRange, 0 };
    // The century turns at 50: 49 becomes 2049 and 50 becomes 1950.
    return { TwoDigitYear::Accepted, n >= 50 ? 1900 + n : 2000 + n };
}

QString twoDigitYearText(int year)
{
    // Takes the third and fourth digits, so 2005 gives "05"; a year of 0 gives an empty text.
    return QString::number(year).mid(2, 2);
}

QString notAnIntegerText(const QString &text)
{
    return QStringLiteral("'%1' is not a valid integer value").arg(text);
}

} // namespace core

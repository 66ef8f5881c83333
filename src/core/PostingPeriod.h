#pragma once
#include <QDate>
#include <QString>

class QWidget;

namespace store {
class Database;
}

namespace core {

// A ledger year and period.
struct YearPeriod
{
    int year = 0;
    int period = 0;
    friend bool operator==(const YearPeriod &, const YearPeriod &) = default;
};

// What the document editors read of the company settings row for the posting
// period. An empty field reads 0, like every other integer of the program.
struct PeriodSettings
{
    int fiscalYear = 0; // FiscalYear
    YearPeriod defaultPeriod; // DefaultPeriodYYYY/PP
    YearPeriod allowedFrom, allowedTo; // EPeriodFrom.., EPeriodTo..
    YearPeriod expectedFrom, expectedTo; // WPeriodFrom.., WPeriodTo..

    // The company's settings row; all 0 when the company has none yet.
    // Throws store::Error.
    static PeriodSettings read(store::Database &db);
};

// Year and period a new document starts with: the company's default year and
// default period, each replaced by today's when it is not above 0 (the two
// are decided independently).
YearPeriod defaultPostingPeriod(const PeriodSettings &settings, const QDate &today);

// The wording of one editor. Every document editor runs the same comparisons
// and shows its own texts; "\r" breaks a line.
struct PostingPeriodTexts
{
    QString fiscalYearUndefined; // FiscalYear is 0
    QString beforeFiscalYear; // the year is before FiscalYear
    QString outsideAllowed; // outside the allowed (E) range: refused
    QString outsideExpected; // outside the expected (W) range: OK/Cancel warning
    QString yearNotTwoDigits; // the typed year is not 0 to 99

    // The journal voucher editor's words, also the stock editors' model.
    static PostingPeriodTexts journalVoucher();
    // The words of the sales invoice editor, which the document editor frame
    // of the sales, payables and retail modules is told on.
    static PostingPeriodTexts documentFrame();
};

enum class PeriodVerdict {
    Accepted,
    Refused, // the save stops with `message`
    Warned, // the user is asked; only OK lets the save go on
};

struct PeriodCheck
{
    PeriodVerdict verdict = PeriodVerdict::Accepted;
    QString message; // empty when accepted
};

// The comparisons, without asking anything. With p = year * 100 + period and
// each range bound formed the same way, in this order:
//   1. FiscalYear is 0: refused;
//   2. year < FiscalYear: refused (a later year passes);
//   3. p before the allowed start, or an allowed end above 0 and p after it:
//      refused (an allowed end of 0 or less sets no end);
//   4. p before the expected start, or an expected end above 0 and p after
//      it: warned.
// An empty year or period is passed as 0.
PeriodCheck checkPostingPeriod(const PeriodSettings &settings, int year, int period,
    const PostingPeriodTexts &texts = PostingPeriodTexts::journalVoucher());

// The first step of every document editor's save (skip it for a posted
// document). A refusal throws ui::UserError with the text and `periodEdit` as
// its focus. A warning asks through ui::Messages: caption "警告", buttons OK
// and Cancel, Cancel the default, the warning icon; any answer but OK puts
// the focus on `periodEdit` and throws ui::Abort (a silent stop).
void CheckPostingPeriod(const PeriodSettings &settings, int year, int period,
    const PostingPeriodTexts &texts, QWidget *periodEdit = nullptr);

// The year box of the document editors shows all four digits and is edited
// as two. What a typed text means:
struct TwoDigitYear
{
    enum Status {
        Cleared, // empty text: the year becomes empty
        Accepted, // `year` holds the full year: 50..99 -> 1950..1999, 0..49 -> 2000..2049
        OutOfRange, // a number below 0 or from 100 up: refuse with yearNotTwoDigits
        NotANumber, // refuse with notAnIntegerText()
    };
    Status status = Cleared;
    int year = 0;
};
TwoDigitYear readTwoDigitYear(const QString &text);
// The text the year box edits: the third and fourth characters of the year.
QString twoDigitYearText(int year);
// The conversion error shown for a typed year that is no integer.
QString notAnIntegerText(const QString &text);

} // namespace core

#pragma once
#include <QDate>
#include <QString>

#include <optional>

class QComboBox;
class QLineEdit;

namespace store {
class Table;
}

// What every report wizard reads from its period, year and date boxes and its key combos: one set
// of routines, each wizard passing its own refusal texts.
namespace core {

// The refusal texts of one wizard's period and year boxes.
struct WizardTexts
{
    QString period;
    QString year;
};

// The sales analysis wizard's texts.
const WizardTexts &salesWizardTexts();
// The receivables and payables wizards' texts.
const WizardTexts &partyWizardTexts();

// What reading a box gave: the value when it is acceptable, else the refusal text; `zeroed` when
// the text was no whole number and the box is to show "0" instead.
struct EntryReading
{
    std::optional<int> value;
    QString refusal;
    bool zeroed = false;
};

// A period 1 to 12; anything else is refused with `refusal`.
EntryReading readPeriodText(const QString &text, const QString &refusal);
// A two-digit year: 0 to 49 is 2000 to 2049, 50 to 99 is 1950 to 1999; anything else (a negative
// number, a four-digit year) is refused with `refusal`.
EntryReading readYearText(const QString &text, const QString &refusal);

// Reads the box into `period` (1 to 12) or `year` (two digits given, four kept); a text that is
// no number becomes "0"; a refusal focuses and selects the box and throws ui::UserError with
// `message`, leaving the value as it was.
void ReadPeriodEdit(int &period, QLineEdit *edit, const QString &message);
void ReadYearEdit(int &year, QLineEdit *edit, const QString &message);

// A date typed with the locale's short format and a two-digit year: the century rule of the
// date helpers (29 February of year 00 in any of its three written forms is 29 February 2000;
// years 1900 to 1949 move a century on, years after 2050 one back). Nothing for a text that is
// no date.
std::optional<QDate> parseDateText(const QString &text);
// Reads the box into `date`; a text that is no date focuses the box and throws ui::UserError
// with the conversion's message ("'<text>' is not a valid date"), leaving the date as it was.
void ParseDateEdit(QDate &date, QLineEdit *edit);

// The report month and year a wizard keeps for its reports.
class WizardPeriod
{
public:
    void SetPeriod(int value) { period_ = value; }
    int GetPeriod() const { return period_; }
    void SetYear(int value) { year_ = value; }
    int GetYear() const { return year_; }
    // The company's default period and year where they are above 0, else today's.
    void setDefaults(int defaultPeriod, int defaultYear, const QDate &today);

private:
    int period_ = 1;
    int year_ = 2000;
};

// The key chosen in a lookup combo when it is above 0, else 0 (also when nothing is chosen): the
// wizards' Selected...ID getters.
qint64 selectedKey(const QComboBox *box);
// The key of the entry chosen in a lookup combo, 0 included; nothing when no entry is chosen: what
// a report's choice is made of, where "none" must not be mistaken for key 0.
std::optional<qint64> chosenKey(const QComboBox *box);

// Fills a wizard's lookup combo with the rows of a lookup table: `nameField` shown, `keyField`
// kept as the entry's data; nothing chosen afterwards.
void fillLookupCombo(
    QComboBox *box, store::Table *table, const QString &keyField, const QString &nameField);
// Closes a dropped-down list, taking the entry it highlights.
void acceptDroppedDown(QComboBox *box);

// "MM/YYYY" with a leading 0 below month 10.
QString periodText(int period, int year);

} // namespace core

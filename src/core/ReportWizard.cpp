/*
 * Turns what the user typed or chose in a report wizard into periods, years, dates and keys.
 * Reading a period or year has two layers: the text functions judge the text and return a value or
 * a refusal, and the edit functions apply that to the box and throw on refusal. Lookup combos
 * carry each row's key as item data, put there by fillLookupCombo() and read back by selectedKey()
 * and chosenKey().
 */
#include "core/ReportWizard.h"

#include "core/DateText.h"
#include "store/Field.h"
#include "store/Table.h"
#include "ui/Errors.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>

namespace core {

namespace {

    // The box's text as a whole number; text that is none counts as 0 and is shown so.
    int wizardWholeNumber(const QString &text, bool *zeroed)
    {
        bool ok = false;
        // Spaces around the number are allowed; an empty text, "3a" or a number too large for int
        // fails and counts as 0.
        const int value = text.trimmed().toInt(&ok);
        *zeroed = !ok;
        return ok ? value : 0;
    }

    void refuseEntry(QLineEdit *edit, const QString &message)
    {
        edit->setFocus();
        edit->selectAll();
        throw ui::UserError(message, edit);
    }

} // namespace

const WizardTexts &salesWizardTexts()
{
    static const WizardTexts texts { QStringLiteral("月份必须在 1 和 12之间"),
        QStringLiteral("月份不合法...\r输入年份必须是 2 位数") };
    return texts;
}

const WizardTexts &partyWizardTexts()
{
    static const WizardTexts texts { QStringLiteral("月份必须在1和12之间"),
        QStringLiteral("月份不合法...\r输入年份必须是2位数") };
    return texts;
}

EntryReading readPeriodText(const QString &text, const QString &refusal)
{
    EntryReading r;
    const int n = wizardWholeNumber(text, &r.zeroed);
    // Text that is no number arrives as 0 and is therefore refused here, unlike in readYearText().
    if (n >= 1 && n <= 12)
        r.value = n;
    else
        r.refusal = refusal;
    return r;
}

EntryReading readYearText(const QString &text, const QString &refusal)
{
    EntryReading r;
    const int n = wizardWholeNumber(text, &r.zeroed);
    // 0 is in range, so an empty box is accepted as the year 2000, while 2024 typed in full is
    // refused.
    if (n >= 0 && n <= 99)
        r.value = n >= 50 ? 1900 + n : 2000 + n;
    else
        r.refusal = refusal;
    return r;
}

void ReadPeriodEdit(int &period, QLineEdit *edit, const QString &message)
{
    const EntryReading r = readPeriodText(edit->text(), message);
    // Done before the refusal, so that the selection made there covers the new "0".
    if (r.zeroed)
        edit->setText(QStringLiteral("0"));
    if (!r.value)
        refuseEntry(edit, r.refusal);
    period = *r.value;
}

void ReadYearEdit(int &year, QLineEdit *edit, const QString &message)
{
    const EntryReading r = readYearText(edit->text(), message);
    if (r.zeroed)
        edit->setText(QStringLiteral("0"));
    if (!r.value)
        refuseEntry(edit, r.refusal);
    year = *r.value;
}

std::optional<QDate> parseDateText(const QString &text)
{
    try {
        return TextToDate(text);
    } catch (const DateConversionError &) {
        return std::nullopt;
    }
}

void ParseDateEdit(QDate &date, QLineEdit *edit)
{
    try {
        // The assignment happens only if the conversion returns, so a throw leaves the caller's
        // date alone.
        date = TextToDate(edit->text());
    } catch (const DateConversionError &e) {
        refuseEntry(edit, e.message());
    }
}

void WizardPeriod::setDefaults(int defaultPeriod, int defaultYear, const QDate &today)
{
    // Each half falls back by itself: a default period of 0 with year 2023 gives today's month in
    // 2023.
    period_ = defaultPeriod > 0 ? defaultPeriod : today.month();
    year_ = defaultYear > 0 ? defaultYear : today.year();
}

qint64 selectedKey(const QComboBox *box)
{
    if (!box || box->currentIndex() < 0)
        return 0;
    const QVariant key = box->currentData();
    if (!key.isValid() || key.isNull())
        return 0;
    const qint64 id = key.toLongLong();
    return id > 0 ? id : 0;
}

std::optional<qint64> chosenKey(const QComboBox *box)
{
    if (!box || box->currentIndex() < 0)
        return std::nullopt;
    const QVariant key = box->currentData();
    if (!key.isValid() || key.isNull())
        return std::nullopt;
    // Unlike selectedKey(), this passes on 0 and negative keys.
    return key.toLongLong();
}

void fillLookupCombo(
    QComboBox *box, store::Table *table, const QString &keyField, const QString &nameField)
{
    box->clear();
    const store::Field *key = table->fieldByName(keyField);
    const store::Field *name = table->fieldByName(nameField);
    const int count = table->recordCount();
    // Table rows are numbered from 1.
    for (int row = 1; row <= count; ++row) {
        table->withRow(row, [&] {
            // A row without a key is left out, since choosing it could not be told from choosing
            // nothing.
            if (!key->isNull())
                box->addItem(name->asString(), key->asLargeInt());
        });
    }
    // Qt selects the first item added to an empty combo, so the choice has to be cleared after
    // filling.
    box->setCurrentIndex(-1);
}

void acceptDroppedDown(QComboBox *box)
{
    QAbstractItemView *list = box->view();
    if (!list || !list->isVisible())
        return;
    // The highlighted entry is taken before the popup closes; with none highlighted, the earlier
    // choice stays.
    if (list->currentIndex().isValid())
        box->setCurrentIndex(list->currentIndex().row());
    box->hidePopup();
}

QString periodText(int period, int year)
{
    // Period 3 of 2024 gives "03/2024".
    return QStringLiteral("%1/%2")
        .arg(period, 2, 10, QLatin1Char('0'))
        .arg(year, 4, 10, QLatin1Char('0'));
}

} // namespace core

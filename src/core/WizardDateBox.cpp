/*
 * Keeps a date in date_ and renders it in two forms, with the input mask itself serving as the
 * flag for the editing state. Gaining focus, or enter(), puts the mask on; leave() parses the text
 * and takes it off. The other methods work from date_ and choose the form by whether a mask is
 * set. Typed text reaches date_ only through read(), so code that needs the current date while
 * editing must call it first.
 */
#include "core/WizardDateBox.h"

#include "core/DateText.h"
#include "core/ReportWizard.h"
#include "report/Format.h"
#include "ui/DateButton.h"
#include "ui/Errors.h"
#include "ui/Focus.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

namespace core {

namespace {

    // The locale's field letters in its order: 'd', 'M' and 'y'.
    QString fieldOrder()
    {
        QString order;
        // A letter counts once however often it repeats: "dd/mm/yyyy" yields "dMy". Both m and M
        // stand for the month here.
        for (const QChar c : dateLocale().shortFormat) {
            const QChar letter = c == u'm' ? QChar(u'M') : c;
            if ((letter == u'd' || letter == u'M' || letter == u'y') && !order.contains(letter))
                order += letter;
        }
        // A format lacking one of the three letters falls back to year, month, day, so the mask
        // and the text have three fields in either case.
        return order.size() == 3 ? order : QStringLiteral("yMd");
    }

    // Two digits a field in the locale's order, joined by its separator, one piece per field.
    QString joined(const QString &day, const QString &month, const QString &year)
    {
        QStringList parts;
        // With order "dMy" and separator "/", the pieces 05, 03 and 24 give "05/03/24".
        for (const QChar c : fieldOrder())
            parts << (c == u'd' ? day : c == u'M' ? month : year);
        return parts.join(dateLocale().separator);
    }

} // namespace

WizardDateBox::WizardDateBox(QWidget *parent)
    : QLineEdit(parent)
    , button_(new ui::DateButton(this, parent))
{
    button_->setDateSource([this] {
        if (hasFocus())
            read();
        return date_.isValid() ? date_ : today();
    });
    // The chosen date is stored before enter(), which rewrites the text from date_ and so replaces
    // whatever was typed.
    connect(button_, &ui::DateButton::dateChosen, this, [this](QDate chosen) {
        date_ = chosen;
        enter();
    });
}

QString WizardDateBox::editMask()
{
    // Day and month may be typed with one digit; the year takes both.
    return joined(QStringLiteral("00"), QStringLiteral("00"), QStringLiteral("99"))
        + QStringLiteral(";_");
}

QString WizardDateBox::editText(const QDate &date)
{
    // An invalid date gives empty text, which under the mask leaves just the blanks and
    // separators.
    if (!date.isValid())
        return {};
    return joined(date.toString(QStringLiteral("dd")), date.toString(QStringLiteral("MM")),
        date.toString(QStringLiteral("yy")));
}

QString WizardDateBox::leftText(const QDate &date)
{
    return report::displayText(QVariant(date), QStringLiteral("dd mmm yy"));
}

void WizardDateBox::setDate(const QDate &date)
{
    date_ = date;
    setText(inputMask().isEmpty() ? leftText(date_) : editText(date_));
}

void WizardDateBox::read()
{
    if (inputMask().isEmpty())
        return;
    // A box emptied of every digit keeps its date, shown again on leaving.
    const QString shown = text();
    // Under a mask text() still returns the separators, so an isEmpty() test would not recognise
    // an emptied box.
    if (std::none_of(shown.cbegin(), shown.cend(), [](QChar c) { return c.isDigit(); }))
        return;
    ParseDateEdit(date_, this);
}

void WizardDateBox::enter()
{
    // The mask goes on before setFocus(), so the focusInEvent this causes finds it there and
    // merely selects the text.
    setInputMask(editMask());
    setText(editText(date_));
    setFocus(Qt::OtherFocusReason);
    selectAll();
}

void WizardDateBox::leave()
{
    // Reading comes first because read() does nothing without the mask. If it throws, the mask and
    // the typed text stay for correction.
    read();
    setInputMask(QString());
    setText(leftText(date_));
}

void WizardDateBox::setCaption(const QString &caption)
{
    button_->setCaption(caption);
}

QString WizardDateBox::caption() const
{
    return button_->caption();
}

void WizardDateBox::pick()
{
    button_->pick();
}

void WizardDateBox::step(int days)
{
    // The typed text is taken over first, so "+" on a typed 31 January gives 1 February.
    read();
    if (!date_.isValid())
        date_ = today();
    date_ = date_.addDays(days);
    setText(inputMask().isEmpty() ? leftText(date_) : editText(date_));
    if (hasFocus())
        selectAll();
}

void WizardDateBox::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // A mask still present means the box was never left for another control; its half-typed text
    // is kept.
    if (inputMask().isEmpty()) {
        setInputMask(editMask());
        setText(editText(date_));
    }
    selectAll();
}

void WizardDateBox::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (ui::leftForAnotherControl(event))
        ui::guarded([this] { leave(); });
}

void WizardDateBox::keyPressEvent(QKeyEvent *event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if (ctrl && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        ui::guarded([this] { pick(); });
        return;
    }
    // The signs return before the base class sees them, so they are not typed into the text.
    if (event->key() == Qt::Key_Plus || event->text() == QStringLiteral("+")) {
        ui::guarded([this] { step(1); });
        return;
    }
    if (event->key() == Qt::Key_Minus || event->text() == QStringLiteral("-")) {
        ui::guarded([this] { step(-1); });
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void WizardDateBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    QLineEdit::mouseDoubleClickEvent(event);
    ui::guarded([this] { pick(); });
}

} // namespace core

#pragma once
#include <QDate>
#include <QLineEdit>
#include <QString>

namespace ui {
class DateButton;
}

namespace core {

// The date box of a report wizard (an as-of date, a date range's ends), with the calendar button
// beside it. The box keeps its own date value:
// - entering it puts the edit mask of the locale's short date (two digits a field, the year's
//   digits required) on it and shows the date in that form, all selected;
// - leaving it for another control reads the text (ParseDateEdit: an error box, and the focus
//   stays), takes the mask off and shows the date as "dd mmm yy";
// - "+" and "-" read the text, take today when there is no date, and move it a day on or back;
// - the button, a double click and Ctrl+Enter open the calendar (caption()), preset to the date
//   or today, after reading the text when the box has the focus; OK takes the chosen date and the
//   box is entered again.
class WizardDateBox : public QLineEdit
{
    Q_OBJECT
public:
    // The button is made beside the box, in `parent`.
    explicit WizardDateBox(QWidget *parent = nullptr);

    QDate date() const { return date_; }
    // Shows the date as the box shows it now: the masked short form while it has the focus,
    // else "dd mmm yy".
    void setDate(const QDate &date);

    void setCaption(const QString &caption);
    QString caption() const;
    ui::DateButton *button() const { return button_; }

    // The mask and the two-digit short form of the process's date locale.
    static QString editMask();
    static QString editText(const QDate &date);
    static QString leftText(const QDate &date);

    // Reads the typed text into the date when the box is being edited (has the mask); throws
    // ui::UserError with the focus in the box, the date kept, for text that is no date. A box
    // without a digit keeps its date.
    void read();
    void pick();
    void step(int days);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void enter();
    void leave();

    QDate date_;
    ui::DateButton *button_;
};

} // namespace core

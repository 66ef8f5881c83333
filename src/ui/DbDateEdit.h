#pragma once
#include "ui/DbEdit.h"

#include <QDate>

#include <functional>

namespace ui {

class DateButton;

// A date box bound to a date field, with the date picker's button inside its right edge.
//
// The button, a double click and Ctrl+Enter open the picker (pickDate) captioned with caption()
// and preset to the field's date; OK stores the chosen date. "+" and "-" move the date one day
// forward or back (an empty date first becomes today) wherever they cannot be part of a typed
// date: "+" always; "-" when the box is empty, when its whole text is selected, or when the
// caret stands at the end of a text that already holds a whole date (three numbers with a
// separator between each). Anywhere else "-" is typed, as the separator of 2026-02-28. Typed text
// is read by the parser when one is set (the program's date reading lives above this layer), else
// by the field's setText hook or its own text conversion; a text the parser refuses shows its error
// and keeps the focus.
class DbDateEdit : public DbEdit
{
    Q_OBJECT
public:
    using Parser = std::function<QDate(const QString &)>;
    using Formatter = std::function<QString(const QDate &)>;

    explicit DbDateEdit(QWidget *parent = nullptr);
    DbDateEdit(DataSource *source, const QString &fieldName, QWidget *parent = nullptr);

    // Reads typed text; throws for text that is no date. An empty text clears the field.
    void setParser(Parser parser) { parser_ = std::move(parser); }
    // Shows the date (for a field without a getText hook).
    void setFormatter(Formatter formatter);
    // Today's date for "+" and "-" on an empty date (the system date unless set).
    void setToday(std::function<QDate()> today) { today_ = std::move(today); }

    void setCaption(const QString &caption);
    QString caption() const;
    DateButton *button() const { return button_; }

    // Opens the picker as the button does.
    void pick();
    // Moves the date by `days`, putting the dataset into edit.
    void step(int days);

protected:
    void writeField(store::Field *field, const QString &text) override;
    QString fieldText(const store::Field *field, bool editing) const override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void store(QDate date);
    // "-" steps the date rather than being typed.
    bool minusSteps() const;

    DateButton *button_;
    Parser parser_;
    Formatter formatter_;
    std::function<QDate()> today_;
};

} // namespace ui

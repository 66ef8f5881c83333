#pragma once
#include <QValidator>

#include <functional>

class QLineEdit;

namespace ui {

// Incremental search in a box: each character typed must leave a text with which some row
// begins. `find` moves the list to the first such row and returns true, or returns false and the
// character is refused with a beep (ui::beep), the box keeping its text. Deleting (Backspace,
// Delete, Cut) edits the text without a search, so a box may hold a text no row begins with.
class PrefixSearch final : public QValidator
{
public:
    using Find = std::function<bool(const QString &text)>;

    // Sets itself as the validator of `box` and watches its keys.
    static PrefixSearch *attach(QLineEdit *box, Find find);
    // Takes the search off `box` (a form going away, whose list dies before its boxes).
    static void detach(QLineEdit *box);

    State validate(QString &input, int &pos) const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    PrefixSearch(QLineEdit *box, Find find);

    Find find_;
    bool deleting_ = false;
};

} // namespace ui

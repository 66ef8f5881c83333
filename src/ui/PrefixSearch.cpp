/*
 * Lets a line edit take only text for which the search succeeds, as its validator and event filter
 * at once. The filter sees a key press before the box does and notes in deleting_ whether it
 * deletes. validate() then reads that note and either lets the text pass or runs the search, which
 * also moves the list.
 */
#include "ui/PrefixSearch.h"

#include "ui/Beep.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace ui {

PrefixSearch::PrefixSearch(QLineEdit *box, Find find)
    : QValidator(box)
    , find_(std::move(find))
{ }

PrefixSearch *PrefixSearch::attach(QLineEdit *box, Find find)
{
    auto *search = new PrefixSearch(box, std::move(find));
    box->setValidator(search);
    box->installEventFilter(search);
    return search;
}

void PrefixSearch::detach(QLineEdit *box)
{
    if (auto *search = dynamic_cast<const PrefixSearch *>(box->validator())) {
        box->removeEventFilter(const_cast<PrefixSearch *>(search));
        box->setValidator(nullptr);
        // Deleted last, when the box no longer refers to it.
        delete search;
    }
}

QValidator::State PrefixSearch::validate(QString &input, int &) const
{
    if (deleting_ || input.isEmpty())
        return Acceptable;
    if (!find_(input)) {
        beep();
        return Invalid;
    }
    return Acceptable;
}

bool PrefixSearch::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        deleting_ = key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete
            || key->matches(QKeySequence::Cut);
    }
    return QValidator::eventFilter(watched, event);
}

} // namespace ui

#pragma once
#include <QObject>

#include <functional>

class QKeyEvent;
class QWidget;

namespace ui {
class DbGrid;
}

namespace inventory {

// The item number column of a document's line grid (counts, receipts, returns and the editors
// after them): the item search opens from the ellipsis inside its cell editor, a double click on
// the column, Ctrl+Enter in it (the form passes its keys to handleKey) and entering the column
// by the user's move. The cell editor takes the number as typed, up to 20 characters.
class ItemColumn : public QObject
{
    Q_OBJECT
public:
    // `pick` runs the search for the grid's current line; `mayPick` tells whether the lines may
    // change now (a posted document: no search). Both run inside the error boundary.
    ItemColumn(
        ui::DbGrid *grid, int column, std::function<void()> pick, std::function<bool()> mayPick);

    int column() const { return column_; }
    // Ctrl+Enter in the column: the search; true when the key was taken.
    bool handleKey(QWidget *target, QKeyEvent *event);
    // While set, entering the column opens nothing (the form's own moves into it).
    void setQuiet(bool quiet) { quiet_ = quiet; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void entered(int column);
    bool userInGrid() const;
    void pick();

    ui::DbGrid *grid_;
    int column_;
    std::function<void()> pick_;
    std::function<bool()> mayPick_;
    bool picking_ = false;
    bool queued_ = false;
    bool quiet_ = false;
};

} // namespace inventory

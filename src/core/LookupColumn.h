#pragma once
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QKeyEvent;
class QWidget;

namespace store {
class Field;
class Table;
} // namespace store
namespace ui {
class DbGrid;
}

namespace core {

// What a code column of a line grid looks up, and its words: the records' table (a read-only
// lookup table the editor keeps open), their key, the code the user types, and the texts of the
// refusals of a typed code.
struct LookupWords
{
    QString keyField; // "ItemID"
    QString codeField; // "ItemNo"
    QString suspendedField = QStringLiteral("Suspended");
    QString notFoundText; // a typed code with no record
    QString suspendedText; // a typed code of a suspended record; empty: accepted as typed
    int codeWidth = 20; // what the cell editor takes
    bool widthInBytes = false; // codeWidth counts GBK bytes rather than characters
    QString pickAction; // the object name of the ellipsis ("actPickItem")
    QString pickTip; // its tooltip ("选择商品")
    // Whether entering the column by the user's own move opens the picker.
    bool pickOnEntering = true;
};

// The code column of a line grid (items, accounts, parties): the code is typed as text and looked
// up in the records' table, and the picker opens from the ellipsis inside the cell editor, a
// double click on the column, Ctrl+Enter in it (the form passes its keys to handleKey) and, when
// the words say so, entering the column by the user's move.
class LookupColumn : public QObject
{
    Q_OBJECT
public:
    // `records` is the lookup table of the records; `pick` runs the picker for the grid's
    // current line; `mayPick` tells whether the lines may change now (a posted document: no
    // picker). Both run inside the error boundary.
    LookupColumn(ui::DbGrid *grid, int column, store::Table *records, LookupWords words,
        std::function<void()> pick, std::function<bool()> mayPick);

    int column() const { return column_; }
    const LookupWords &words() const { return words_; }

    // Makes `field` (the line's key field) show the record's code and take a typed code:
    // an empty text clears it, a code looked up sets its key, a code not found (or, with a
    // suspended text, of a suspended record) is refused with the words' text and the focus on
    // the grid.
    void bind(store::Field *field);
    // The code of the record `key`; empty when there is none.
    QString codeOf(const QVariant &key) const;
    // A field of the record `key` (null when there is none).
    QVariant recordField(const QVariant &key, const QString &field) const;

    // Ctrl+Enter in the column: the picker; true when the key was taken.
    bool handleKey(QWidget *target, QKeyEvent *event);
    // While set, entering the column opens nothing (the form's own moves into it).
    void setQuiet(bool quiet) { quiet_ = quiet; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void entered(int column);
    bool userInGrid() const;
    void pick();
    void setCode(store::Field &field, const QString &text) const;

    ui::DbGrid *grid_;
    int column_;
    store::Table *records_;
    LookupWords words_;
    std::function<void()> pick_;
    std::function<bool()> mayPick_;
    bool picking_ = false;
    bool queued_ = false;
    bool quiet_ = false;
};

} // namespace core

/*
 * Fills a combo box from another dataset's rows and keeps its choice in step with a key, taken
 * from a bound field or, without a data source, from ownKey_. The model is in one of two states:
 * unread, with at most the key's own row fetched by showField(), or read, with the list's rows in
 * it and rowOfKey_ giving the row of a key's text. ensureList() leads from the first state to the
 * second and forgetList() leads back; both end by having showField() set the current row. While
 * quiet_ is set, questions about the rows do not start a read.
 */
#include "ui/DbLookupCombo.h"

#include "ui/Errors.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QTableView>

#include <algorithm>
#include <optional>

namespace ui {

namespace {
    constexpr int keyRole = Qt::UserRole + 1;

    // Both sides of a key match go through this text, so a number 7 in the list and a text "7" in
    // the bound field meet. Null and the empty string both give empty text, so showField() and
    // rowOf() test for null separately.
    QString keyText(const QVariant &stored)
    {
        return stored.isNull() ? QString() : stored.toString();
    }
} // namespace

// The rows of a lookup box. Until the box has read its list it holds at most one row, the bound
// key's; asked for its rows by anyone but the box itself it has the box read the whole list first,
// so count(), findText(), itemText() and views see every row.
class LookupListModel final : public QAbstractTableModel
{
public:
    struct Row
    {
        QVariant key; // as stored into the bound field: the key's text, null for a null key
        QVariant value; // the key as the list stores it
        QString keyText;
        QStringList texts;
    };

    explicit LookupListModel(DbLookupCombo *combo)
        : QAbstractTableModel(combo)
        , combo_(combo)
    { }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        if (parent.isValid())
            return 0;
        readWhole();
        return int(rows_.size());
    }

    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : columns_;
    }

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override
    {
        if (parent.isValid() || row < 0 || column < 0 || column >= columns_)
            return {};
        // Only a row beyond those held starts a read. Row 0 of the lone row is answered as it
        // stands, which lets showField() select it with the list unread.
        if (row >= rows_.size())
            readWhole();
        return row < rows_.size() ? createIndex(row, column) : QModelIndex();
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= rows_.size())
            return {};
        const Row &row = rows_[index.row()];
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return row.texts.value(index.column());
        if (role == keyRole && index.column() == 0)
            return row.key;
        if (role == Qt::UserRole && index.column() == 0)
            return row.value;
        return {};
    }

    // The one row shown while the list is unread, if any.
    const Row *single() const { return rows_.size() == 1 ? &rows_.first() : nullptr; }

    // Empties the model, with `columns` columns from now on.
    void clear(int columns)
    {
        beginResetModel();
        rows_.clear();
        columns_ = columns;
        endResetModel();
    }

    // Makes `row` the one row shown (none for nullopt), in `columns` columns.
    void setSingle(const std::optional<Row> &row, int columns)
    {
        // Inserting or removing rows cannot tell the views about a new column count, so this case
        // takes a full reset.
        if (columns != columns_) {
            // The list dataset was opened or closed since the model was emptied.
            beginResetModel();
            rows_.clear();
            if (row)
                rows_.append(*row);
            columns_ = columns;
            endResetModel();
            return;
        }
        // One row replaces another in place: the row count stays 1 and the box's current index
        // stays valid, where a removal and an insertion would drop it.
        if (row && rows_.size() == 1) {
            rows_.first() = *row;
            emitChanged(0);
            return;
        }
        if (!rows_.isEmpty()) {
            beginRemoveRows({}, 0, int(rows_.size()) - 1);
            rows_.clear();
            endRemoveRows();
        }
        if (row) {
            beginInsertRows({}, 0, 0);
            rows_.append(*row);
            endInsertRows();
        }
    }

    // Puts the whole list in. When the row shown alone is the list's row `at`, the list's other
    // rows go in around it, so it stays the box's current row and the box notices no change.
    void fill(QList<Row> all, int at, int columns)
    {
        // Without a shared row, or with another column count, nothing can be kept and the model is
        // reset. Otherwise the lone row is built around: with five rows and `at` 2, rows 0 and 1
        // go in before it, row 2 is refreshed, and rows 3 and 4 follow.
        if (at < 0 || rows_.size() != 1 || columns != columns_) {
            beginResetModel();
            rows_ = std::move(all);
            columns_ = columns;
            endResetModel();
            return;
        }
        if (at > 0) {
            beginInsertRows({}, 0, at - 1);
            rows_ = all.mid(0, at) + rows_;
            endInsertRows();
        }
        rows_[at] = all[at];
        emitChanged(at);
        if (at + 1 < all.size()) {
            beginInsertRows({}, at + 1, int(all.size()) - 1);
            rows_.append(all.mid(at + 1));
            endInsertRows();
        }
    }

private:
    void readWhole() const
    {
        // QComboBox and its view ask for the row count while the box is changing the model, so
        // quiet_ must stop them from starting a read in the middle of it.
        if (!combo_->quiet_ && !combo_->listRead_)
            combo_->ensureList();
    }

    void emitChanged(int row)
    {
        // Without columns there is no last cell to name, as columns_ - 1 would be -1.
        if (columns_ > 0)
            emit dataChanged(createIndex(row, 0), createIndex(row, columns_ - 1));
    }

    DbLookupCombo *combo_;
    QList<Row> rows_;
    int columns_ = 0;
};

namespace {
    // Reads whatever record the dataset stands on, so it is called inside a withRow() or
    // withMatch() callback. The result holds its own texts and stays usable afterwards.
    LookupListModel::Row rowOf(const store::Field &key, const QList<const store::Field *> &shown)
    {
        LookupListModel::Row row;
        const QVariant stored = key.storedValue();
        row.keyText = keyText(stored);
        row.key = stored.isNull() ? QVariant() : QVariant(row.keyText);
        row.value = stored;
        row.texts.reserve(shown.size());
        for (const store::Field *f : shown)
            row.texts.append(f->displayText());
        return row;
    }
} // namespace

DbLookupCombo::DbLookupCombo(QWidget *parent)
    : QComboBox(parent)
    , link_(this)
    , items_(new LookupListModel(this))
{
    {
        // setModel() makes QComboBox look at the rows, which must not start a read during
        // construction.
        const QScopedValueRollback<bool> quiet(quiet_, true);
        setModel(items_);
    }
    // Sized by a length of text rather than by its rows, which would have to be read for it.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(12);
    link_.display = [this] { showField(); };
    link_.stateUpdate = [this] { updateEnabled(); };
    connect(this, &QComboBox::activated, this, &DbLookupCombo::choose);
    // Without a data source the current row is the choice, however it was made.
    connect(this, &QComboBox::currentIndexChanged, this, [this](int row) {
        // Changes the box makes itself are left out. A key that is not in the list gives row -1,
        // and without this test that would wipe ownKey_, so the key could not show up once its row
        // arrives.
        if (unbound() && !quiet_ && !showingKey_)
            ownKey_ = row >= 0 ? items_->index(row, 0).data(Qt::UserRole) : QVariant();
    });
    setEnabled(false);
}

void DbLookupCombo::updateEnabled()
{
    // An unbound box needs only a list source, open or not; a bound one follows the link's right
    // to modify.
    setEnabled(unbound() ? !listSource_.isNull() : link_.canModify());
}

void DbLookupCombo::setCurrentKey(const QVariant &key)
{
    ownKey_ = key.isNull() ? QVariant() : key;
    showField();
}

void DbLookupCombo::setListSource(DataSource *source)
{
    // The old source's resets would otherwise go on discarding the new source's list.
    disconnect(listReset_);
    listSource_ = source;
    if (source)
        listReset_ = connect(source, &DataSource::dataReset, this, &DbLookupCombo::forgetList);
    forgetList();
    updateEnabled();
}

void DbLookupCombo::setKeyField(const QString &name)
{
    keyField_ = name;
    forgetList();
}

void DbLookupCombo::setListFields(const QString &names)
{
    listFields_.clear();
    // "code; name" gives the fields "code" and "name"; empty parts between semicolons are skipped.
    for (const QString &name : names.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        listFields_.append(name.trimmed());
    // A single-column popup cannot show fields side by side, so a table takes its place. Once set,
    // the table stays, even if a later call names one field.
    if (listFields_.size() > 1 && !qobject_cast<QTableView *>(view())) {
        const QScopedValueRollback<bool> quiet(quiet_, true);
        auto *table = new QTableView(this);
        table->horizontalHeader()->hide();
        table->verticalHeader()->hide();
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        table->setShowGrid(false);
        setView(table);
    }
    forgetList();
}

void DbLookupCombo::setDropDownWidth(int width)
{
    dropDownWidth_ = width;
    view()->setMinimumWidth(width);
    if (listRead_)
        fitDropDown();
}

void DbLookupCombo::reload()
{
    forgetList();
    // Does nothing if forgetList() has already read the list again for an open popup.
    ensureList();
}

store::Dataset *DbLookupCombo::activeList() const
{
    return listSource_ && listSource_->isActive() ? listSource_->dataset() : nullptr;
}

QList<const store::Field *> DbLookupCombo::shownFields(const store::Dataset &list) const
{
    QList<const store::Field *> shown;
    // Without the key field no row could be matched or stored, so the list counts as having no
    // columns and shows no rows. Unknown list fields are merely left out.
    if (!list.findField(keyField_))
        return shown;
    for (const QString &name : std::as_const(listFields_)) {
        if (const store::Field *f = list.findField(name))
            shown.append(f);
    }
    return shown;
}

void DbLookupCombo::forgetList()
{
    // The flag and the map must go before showField() runs, so that it fetches the key's row
    // afresh instead of looking it up in the old rows. Emptying the model also keeps it from
    // reusing the old lone row.
    listRead_ = false;
    rowOfKey_.clear();
    const store::Dataset *list = activeList();
    {
        const QScopedValueRollback<bool> quiet(quiet_, true);
        items_->clear(list ? int(shownFields(*list).size()) : 0);
    }
    showField();
    // A list dropped down while its rows changed is read again at once.
    if (view()->isVisible())
        ensureList();
}

void DbLookupCombo::ensureList()
{
    if (listRead_)
        return;
    // Set before reading, so that a call arriving during the read returns at once. The catch block
    // takes it back and a later call tries again; the model is untouched until the read has
    // succeeded.
    listRead_ = true;
    QList<LookupListModel::Row> rows;
    QList<const store::Field *> shown;
    try {
        rowOfKey_.clear();
        store::Dataset *list = activeList();
        shown = list ? shownFields(*list) : shown;
        if (!shown.isEmpty()) {
            const store::Field *key = list->findField(keyField_);
            const int count = list->recordCount();
            rows.reserve(count);
            for (int recNo = 1; recNo <= count; ++recNo) {
                LookupListModel::Row row;
                if (!list->withRow(recNo, [&] { row = rowOf(*key, shown); }))
                    break;
                // When a key text occurs twice the last row wins: "A" in records 1 and 4 maps to
                // row 3.
                rowOfKey_.insert(row.keyText, int(rows.size()));
                rows.append(std::move(row));
            }
        }
    } catch (...) {
        listRead_ = false;
        rowOfKey_.clear();
        throw;
    }
    // Looked up before fill(), which replaces the rows `single` points into.
    const LookupListModel::Row *single = items_->single();
    const int at = single ? rowOfKey_.value(single->keyText, -1) : -1;
    {
        const QScopedValueRollback<bool> quiet(quiet_, true);
        items_->fill(std::move(rows), at, int(shown.size()));
    }
    fitDropDown();
    showField();
}

void DbLookupCombo::fitDropDown()
{
    if (auto *table = qobject_cast<QTableView *>(view())) {
        table->resizeColumnsToContents();
        int width = 0;
        // Column widths of 80 and 120 give 204; a dropDownWidth_ of 150 leaves that, one of 300
        // raises it to 300.
        for (int c = 0; c < items_->columnCount(); ++c)
            width += table->columnWidth(c);
        table->setMinimumWidth(std::max(width + 4, dropDownWidth_));
    }
}

void DbLookupCombo::showField()
{
    const store::Field *f = field();
    const bool hasKey = unbound() ? !ownKey_.isNull() : f && !f->isNull();
    const QString key = hasKey ? keyText(unbound() ? ownKey_ : f->storedValue()) : QString();
    const QScopedValueRollback<bool> showing(showingKey_, true);
    if (listRead_) {
        // A key missing from the list shows as no choice, while the field or ownKey_ keeps its
        // value.
        setCurrentIndex(hasKey ? rowOfKey_.value(key, -1) : -1);
        return;
    }
    // The list unread, the box holds the key's row alone, read by the key.
    std::optional<LookupListModel::Row> shown;
    store::Dataset *list = activeList();
    const QList<const store::Field *> fields
        = list ? shownFields(*list) : QList<const store::Field *>();
    if (hasKey && !fields.isEmpty()) {
        const LookupListModel::Row *single = items_->single();
        // The same key is already shown in the same columns, so the list dataset is not searched
        // again.
        if (single && single->keyText == key && items_->columnCount() == fields.size()) {
            shown = *single;
        } else {
            // If the callback does not run, `shown` stays empty and the box shows no choice.
            const store::Field *keyOfList = list->findField(keyField_);
            list->withMatch(keyField_, { unbound() ? ownKey_ : f->value() },
                [&] { shown = rowOf(*keyOfList, fields); });
        }
    }
    {
        const QScopedValueRollback<bool> quiet(quiet_, true);
        items_->setSingle(shown, int(fields.size()));
    }
    // Needed even after setSingle(), since QComboBox may choose a current row itself when rows
    // enter an empty model.
    setCurrentIndex(shown ? 0 : -1);
}

void DbLookupCombo::showPopup()
{
    ensureList();
    QComboBox::showPopup();
}

QSize DbLookupCombo::sizeHint() const
{
    const QScopedValueRollback<bool> quiet(quiet_, true);
    return QComboBox::sizeHint();
}

QSize DbLookupCombo::minimumSizeHint() const
{
    const QScopedValueRollback<bool> quiet(quiet_, true);
    return QComboBox::minimumSizeHint();
}

void DbLookupCombo::choose(int row)
{
    if (unbound()) {
        ownKey_ = row >= 0 ? items_->index(row, 0).data(Qt::UserRole) : QVariant();
        showField();
        return;
    }
    // Null both for row -1 and for a list row whose key is null; either one clears the field.
    const QVariant key = row >= 0 ? items_->index(row, 0).data(keyRole) : QVariant();
    guarded([&] {
        if (!link_.edit())
            return;
        store::Field *f = field();
        if (key.isNull())
            f->clear();
        else
            f->setValue(key);
    });
    // Puts the box back to the field's value if the edit was refused, as the popup has already
    // moved the current row.
    showField();
}

void DbLookupCombo::clearField()
{
    if (unbound()) {
        ownKey_ = QVariant();
        showField();
        return;
    }
    guarded([&] {
        if (link_.edit())
            field()->clear();
    });
    showField();
}

void DbLookupCombo::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        clearField();
        event->accept();
        return;
    }
    // Stepping and typing move through the whole list; other keys leave it unread.
    bool step = false;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        step = true;
        break;
    default:
        step = !event->text().isEmpty() && event->text().front().isPrint();
    }
    if (step)
        guarded([&] { ensureList(); });
    // For other keys the base class's questions about rows must not read the list. A key that
    // opens the popup still gets it, because showPopup() calls ensureList() directly and that does
    // not look at quiet_.
    const QScopedValueRollback<bool> quiet(quiet_, quiet_ || !step);
    QComboBox::keyPressEvent(event);
}

void DbLookupCombo::wheelEvent(QWheelEvent *event)
{
    // The wheel steps from row to row, and the lone row of an unread list has no neighbours.
    guarded([&] { ensureList(); });
    QComboBox::wheelEvent(event);
}

} // namespace ui

/*
 * Shows a dataset as a table and keeps the view's current cell and the dataset's cursor on the
 * same row. Dataset moves arrive through the model and followDataset(); user moves arrive through
 * currentChanged(), which moves the dataset and returns the view if that fails. following_ marks
 * moves made by the grid itself, so the two directions do not call each other in a loop. Opening a
 * cell editor first puts the row into edit, and Escape cancels the row.
 */
#include "ui/DbGrid.h"

#include "ui/ByteWidthDelegate.h"
#include "ui/Errors.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QStyle>
#include <QToolTip>

namespace ui {

namespace {

    // Widths are in characters, and a field's own displayWidth wins over its type. Text sizes are
    // held between 4 and 30: a size of 2 counts as 4, a size of 200 as 30.
    int defaultChars(const store::Field *field)
    {
        if (field->displayWidth > 0)
            return field->displayWidth;
        switch (field->type()) {
        case store::FieldType::Text:
            return std::clamp(field->size(), 4, 30);
        case store::FieldType::Date:
            return 10;
        case store::FieldType::Currency:
            return 14;
        case store::FieldType::Float:
            return 12;
        case store::FieldType::Boolean:
            return 5;
        case store::FieldType::Memo:
            return 30;
        default:
            return 8;
        }
    }

} // namespace

DbGrid::DbGrid(QWidget *parent)
    : QTableView(parent)
    , model_(new DatasetModel(this))
{
    setModel(model_);
    // Cell editors refuse typing past the column's width.
    setItemDelegate(new ByteWidthDelegate(
        [model = model_](const QModelIndex &index) { return model->maxBytes(index.column()); },
        this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have one fixed height taken from the font, which fits the single text line left by
    // turning word wrap off.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
        | QAbstractItemView::AnyKeyPressed);
    connect(model_, &DatasetModel::currentRowChanged, this, &DbGrid::followDataset);
    // A reset with the same fields keeps the widths, including those the user dragged. It also
    // drops the view's current index, so the dataset's row has to be found again.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        if (columnFields() != widthsFor_)
            applyColumnWidths();
        followDataset(model_->currentRow());
    });
}

DbGrid::DbGrid(DataSource *source, QWidget *parent)
    : DbGrid(parent)
{
    setDataSource(source);
}

void DbGrid::setDataSource(DataSource *source)
{
    model_->setDataSource(source);
}

void DbGrid::setColumns(const QList<GridColumn> &columns)
{
    model_->setColumns(columns);
    // Applied even if the field names are unchanged, since the new columns may bring other widths
    // or titles.
    applyColumnWidths();
    followDataset(model_->currentRow());
}

void DbGrid::setReadOnly(bool readOnly)
{
    model_->setReadOnly(readOnly);
    // Without editing a whole row is the useful unit, while an editable grid needs the single
    // cell.
    setSelectionBehavior(readOnly ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                             : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                | QAbstractItemView::AnyKeyPressed);
}

QStringList DbGrid::columnFields() const
{
    QStringList fields;
    for (const GridColumn &c : model_->columns())
        fields.append(c.field);
    return fields;
}

// Returns pixels: a width set on the column wins, otherwise the wider of title and content. For a
// text field of size 10 with an average character of 7 pixels, the content takes 10 * 7 + 8 = 78,
// so a title 40 wide (52 with its padding) does not widen it. A column without a field counts 64,
// and an index out of range gives 0.
int DbGrid::designedWidth(int column) const
{
    const QList<GridColumn> &columns = model_->columns();
    if (column < 0 || column >= columns.size())
        return 0;
    if (columns[column].width > 0)
        return columns[column].width;
    const QFontMetrics metrics = fontMetrics();
    const int title
        = metrics.horizontalAdvance(model_->headerData(column, Qt::Horizontal).toString()) + 12;
    const store::Field *f = model_->field(column);
    const int content = f ? defaultChars(f) * metrics.averageCharWidth() + 8 : 64;
    return std::max(title, content);
}

void DbGrid::applyColumnWidths()
{
    // Remembered so that the reset handler can tell a new set of columns from a mere refresh.
    widthsFor_ = columnFields();
    for (int c = 0; c < model_->columnCount(); ++c)
        setColumnWidth(c, designedWidth(c));
}

int DbGrid::firstShownColumn() const
{
    // Goes by screen order, since the user may have moved sections. If every column is hidden the
    // result is 0.
    for (int visual = 0; visual < horizontalHeader()->count(); ++visual) {
        const int logical = horizontalHeader()->logicalIndex(visual);
        if (!isColumnHidden(logical))
            return logical;
    }
    return 0;
}

void DbGrid::followDataset(int row)
{
    if (following_)
        return;
    // setCurrentIndex() calls currentChanged(), which must not move the dataset in answer to the
    // dataset's own move.
    QScopedValueRollback guard(following_, true);
    // A negative row means no current record and clears the cell; a row past the end leaves the
    // view as it is.
    if (row < 0 || row >= model_->rowCount()) {
        if (row < 0)
            selectionModel()->clearCurrentIndex();
        return;
    }
    const QModelIndex current = currentIndex();
    // On the right row already, so the user's column and scroll position stay untouched.
    if (current.isValid() && current.row() == row)
        return;
    const int column = current.isValid() ? current.column() : firstShownColumn();
    const QModelIndex target = model_->index(row, column);
    setCurrentIndex(target);
    scrollTo(target);
}

void DbGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // Moves made by the grid itself, and moves within the dataset's current row, need nothing from
    // the dataset.
    if (following_ || !current.isValid() || current.row() == model_->currentRow())
        return;
    const bool moved = guarded([&] {
        store::Dataset *ds = model_->dataset();
        // The insert row has no record number yet, so there is nothing to move to.
        if (ds && current.row() != model_->insertRow())
            ds->moveTo(DatasetModel::recNoOf(current.row()));
    });
    // A row that could not be left (its post failed) keeps the cursor.
    if (!moved || current.row() != model_->currentRow())
        followDataset(model_->currentRow());
}

bool DbGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // AllEditTriggers is what the view passes when edit() is called from code, so that counts as
    // opening even in a grid with no triggers set.
    const bool opens = trigger == QAbstractItemView::AllEditTriggers || (editTriggers() & trigger);
    if (opens && state() != QAbstractItemView::EditingState && index.isValid()
        && (model_->flags(index) & Qt::ItemIsEditable) && !dataSource()->isEditing()) {
        // The dataset's edit event decides whether the row may change at all.
        const bool editing = guarded([&] {
            // The cursor moves first, because edit() acts on the dataset's current record.
            if (index.row() != model_->currentRow())
                model_->dataset()->moveTo(DatasetModel::recNoOf(index.row()));
            if (!dataSource()->edit())
                throw Abort();
        });
        if (!editing)
            return false;
    }
    return QTableView::edit(index, trigger, event);
}

void DbGrid::keyPressEvent(QKeyEvent *event)
{
    // With no edit under way Escape falls through to the table.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && dataSource()
        && dataSource()->isEditing()) {
        guarded([this] { cancelRow(); });
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

// Returns the cell's whole text if it does not fit, otherwise an empty string. In a cell 80 wide
// with a margin of 3 the room is 74, so a text 75 wide is returned.
QString DbGrid::cutText(const QModelIndex &index) const
{
    if (!index.isValid())
        return {};
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty())
        return {};
    // The item views' text margin: the focus frame's margin and one pixel, on either side.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    const int room = visualRect(index).width() - 2 * margin;
    return fontMetrics().horizontalAdvance(text) > room ? text : QString();
}

bool DbGrid::viewportEvent(QEvent *event)
{
    // Only a cut text gets its own tip, tied to the cell's rectangle so that it goes when the
    // mouse leaves the cell. Other cells keep the base class's handling.
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        const QString whole = cutText(index);
        if (!whole.isEmpty()) {
            QToolTip::showText(help->globalPos(), whole, viewport(), visualRect(index));
            return true;
        }
    }
    return QTableView::viewportEvent(event);
}

// Unlike the key and selection handlers, the row methods from here on catch nothing: an exception
// from the dataset reaches the caller, who has to guard the call.
void DbGrid::appendRow()
{
    store::Dataset *ds = model_->dataset();
    if (!ds)
        return;
    ds->append();
    const int row = model_->insertRow();
    if (row >= 0) {
        // Keeps currentChanged() from treating the jump to the new row as a user's move.
        QScopedValueRollback guard(following_, true);
        const QModelIndex target = model_->index(row, firstShownColumn());
        setCurrentIndex(target);
        scrollTo(target);
    }
}

void DbGrid::deleteRow()
{
    // The view is not touched here; it follows through the model's signals.
    if (store::Dataset *ds = model_->dataset())
        ds->deleteRecord();
}

void DbGrid::postRow()
{
    if (store::Dataset *ds = model_->dataset())
        ds->post();
}

void DbGrid::cancelRow()
{
    if (store::Dataset *ds = model_->dataset())
        ds->cancel();
}

} // namespace ui

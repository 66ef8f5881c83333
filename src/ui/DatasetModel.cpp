/*
 * Presents a data source's dataset as a Qt table whose rows are fetched on demand. rows_ holds the
 * count last announced to views, and sync brings it in line with the dataset through insert,
 * remove or reset notifications. Display texts come from a cache that rowTexts fills row by row
 * and that is emptied when the source resets or changes state. For editing, flags decides whether
 * a cell may change, then setData moves the dataset, puts it into edit and sets the field's text.
 * Model rows count from 0 and dataset rows from 1, hence rowOf and recNoOf.
 */
#include "ui/DatasetModel.h"

#include "base/Gbk.h"
#include "store/InvalidValue.h"
#include "ui/Errors.h"
#include "ui/FieldAlignment.h"
#include "ui/FieldCaption.h"

namespace ui {

namespace {

    // Display texts of this many rows are kept; a screen shows a few dozen.
    constexpr int cacheRows = 2048;

} // namespace

DatasetModel::DatasetModel(QObject *parent)
    : QAbstractTableModel(parent)
{ }

store::Dataset *DatasetModel::dataset() const
{
    return source_ ? source_->dataset() : nullptr;
}

void DatasetModel::setDataSource(DataSource *source)
{
    // Columns and row count both change between the begin and end of the reset, so views never see
    // one without the other. The current row is announced afterwards, since a reset makes views
    // forget their current index.
    beginResetModel();
    source_ = source;
    connectSource();
    if (!explicit_)
        rebuildColumns();
    dropCache();
    rows_ = countRows();
    endResetModel();
    emit currentRowChanged(currentRow());
}

void DatasetModel::connectSource()
{
    disconnectAll(connections_);
    if (!source_)
        return;
    DataSource *s = source_;
    connections_ << connect(s, &DataSource::dataReset, this, [this] { sync(true); });
    // Starting or ending an insert arrives as a state change and alters the row count, so the rows
    // are synchronised while the columns are left alone.
    connections_ << connect(s, &DataSource::stateChanged, this, [this] { sync(false); });
    connections_ << connect(
        s, &DataSource::currentChanged, this, [this] { emit currentRowChanged(currentRow()); });
    connections_ << connect(s, &DataSource::fieldChanged, this, [this] {
        const int row = currentRow();
        // The dataset's current row can lie beyond the rows announced so far, for instance if an
        // insert has begun and sync has not run yet; an index for such a row would be invalid.
        if (row < 0 || row >= rows_)
            return;
        cache_.remove(row);
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
}

QStringList DatasetModel::defaultFieldNames() const
{
    QStringList names;
    if (const store::Dataset *ds = dataset()) {
        for (const store::Field *f : ds->fields()) {
            if (f->visible)
                names.append(f->name());
        }
    }
    return names;
}

void DatasetModel::rebuildColumns()
{
    columns_.clear();
    shownFields_ = defaultFieldNames();
    for (const QString &name : std::as_const(shownFields_)) {
        GridColumn column;
        column.field = name;
        columns_.append(column);
    }
}

void DatasetModel::setColumns(const QList<GridColumn> &columns)
{
    beginResetModel();
    // Clearing explicit_ also lets sync follow later changes to the dataset's field list again.
    explicit_ = !columns.isEmpty();
    if (explicit_) {
        columns_ = columns;
        shownFields_.clear();
        for (const GridColumn &c : columns)
            shownFields_.append(c.field);
    } else {
        rebuildColumns();
    }
    dropCache();
    rows_ = countRows();
    endResetModel();
}

store::Field *DatasetModel::field(int column) const
{
    const store::Dataset *ds = dataset();
    if (!ds || column < 0 || column >= columns_.size())
        return nullptr;
    return ds->findField(columns_[column].field);
}

int DatasetModel::maxBytes(int column) const
{
    const store::Field *f = field(column);
    const int fieldBytes = f && f->type() == store::FieldType::Text ? f->size() : 0;
    const int own = column >= 0 && column < columns_.size() ? columns_[column].maxBytes : 0;
    // The smaller positive limit wins. For a text field of size 20, a column limit of 8 gives 8,
    // while 30 or 0 gives 20. Other field types count as 0 bytes, so there the column's own limit
    // applies alone.
    if (own > 0 && (fieldBytes <= 0 || own < fieldBytes))
        return own;
    return fieldBytes;
}

void DatasetModel::setReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    if (rows_ > 0)
        emit dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1));
}

int DatasetModel::countRows() const
{
    if (!source_ || !source_->isActive())
        return 0;
    // This runs inside signal handlers, and Qt does not support exceptions passing through them,
    // so a failed count shows as an empty table.
    try {
        store::Dataset *ds = dataset();
        return ds->recordCount() + (ds->state() == store::DatasetState::Insert ? 1 : 0);
    } catch (...) {
        return 0;
    }
}

int DatasetModel::insertRow() const
{
    if (!source_ || source_->state() != store::DatasetState::Insert)
        return -1;
    try {
        // With 5 records the existing rows are 0 to 4, so the record count itself is the index of
        // the new row, and countRows gives 6.
        return dataset()->recordCount();
    } catch (...) {
        return -1;
    }
}

int DatasetModel::currentRow() const
{
    if (!source_ || !source_->isActive())
        return -1;
    // position() is not asked during an insert, because the model shows the new row at the end
    // wherever the insert was started.
    if (source_->state() == store::DatasetState::Insert)
        return insertRow();
    try {
        // Position 3 becomes model row 2, and position 0 becomes -1, which already means no row.
        return rowOf(dataset()->position());
    } catch (...) {
        return -1;
    }
}

void DatasetModel::dropCache()
{
    cache_.clear();
}

void DatasetModel::sync(bool structure)
{
    dropCache();
    // The names are compared in order, so a field that was added, hidden or moved forces a full
    // reset. Explicit columns stay as they were set.
    if (structure && !explicit_ && defaultFieldNames() != shownFields_) {
        beginResetModel();
        rebuildColumns();
        rows_ = countRows();
        endResetModel();
        emit currentRowChanged(currentRow());
        return;
    }
    // Rows keep their places in the model whenever the count allows, so the view keeps its
    // scroll position and column widths; the dataset's current row is followed afterwards.
    const int rows = countRows();
    // Rows are added or removed at the end whichever record really changed; the dataChanged below
    // makes views read the rest again. When an insert starts on 10 rows, row 10 is announced and
    // rows_ becomes 11; cancelling it removes row 10.
    if (rows > rows_) {
        beginInsertRows({}, rows_, rows - 1);
        rows_ = rows;
        endInsertRows();
    } else if (rows < rows_) {
        beginRemoveRows({}, rows, rows_ - 1);
        rows_ = rows;
        endRemoveRows();
    }
    if (rows_ > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1));
    emit currentRowChanged(currentRow());
}

// The result points into cache_, so it holds only until the next insertion or clearing. Use it at
// once, as data does.
const QStringList *DatasetModel::rowTexts(int row) const
{
    if (auto it = cache_.constFind(row); it != cache_.constEnd())
        return &it.value();
    store::Dataset *ds = dataset();
    if (!ds || row < 0 || row >= rows_)
        return nullptr;
    QStringList texts;
    auto read = [&] {
        for (int c = 0; c < columns_.size(); ++c) {
            const store::Field *f = field(c);
            texts.append(f ? displayText(*f, columns_[c].displayFormat) : QString());
        }
    };
    try {
        if (row == insertRow())
            read(); // the fields show the row being inserted
        else
            ds->withRow(recNoOf(row), read);
    } catch (...) {
        // A row that fails part way is cached as an empty list. Its cells show blank, and the read
        // is not retried at every repaint, only once the entry has been dropped.
        texts.clear();
    }
    ++rowsRead_;
    // At the limit the whole cache goes rather than single rows; rows still on screen are read
    // again when next asked for.
    if (cache_.size() >= cacheRows)
        cache_.clear();
    return &cache_.insert(row, texts).value();
}

int DatasetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rows_;
}

int DatasetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant DatasetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() >= columns_.size())
        return {};
    const GridColumn &column = columns_[index.column()];
    switch (role) {
    case Qt::DisplayRole: {
        const QStringList *texts = rowTexts(index.row());
        return texts ? texts->value(index.column()) : QString();
    }
    case Qt::EditRole: {
        const store::Field *f = field(index.column());
        store::Dataset *ds = dataset();
        if (!f || !ds)
            return {};
        // Read afresh each time, since the cache holds display texts, which may carry number
        // formatting that does not belong in an editor.
        QString text;
        try {
            if (index.row() == insertRow())
                text = f->editText();
            else
                ds->withRow(recNoOf(index.row()), [&] { text = f->editText(); });
        } catch (...) {
            return {};
        }
        return text;
    }
    case Qt::TextAlignmentRole: {
        if (column.alignment)
            return int(column.alignment);
        return int(fieldAlignment(field(index.column())));
    }
    default:
        return {};
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < 0 || section >= columns_.size())
        return {};
    const GridColumn &column = columns_[section];
    if (!column.title.isEmpty())
        return column.title;
    if (const store::Field *f = field(section); f && !f->displayLabel.isEmpty())
        return f->displayLabel;
    return column.field;
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    const store::Field *f = field(index.column());
    // source_ needs no check here: a field implies a dataset, and a dataset implies a source. The
    // last condition withholds the editor where source_->edit() would refuse, with autoEdit off
    // and the dataset browsing.
    if (!readOnly_ && !columns_[index.column()].readOnly && f && !f->readOnly
        && f->kind() == store::Field::Kind::Data && isWritable(dataset())
        && (source_->autoEdit() || source_->isEditing())) {
        flags |= Qt::ItemIsEditable;
    }
    return flags;
}

bool DatasetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    return guarded([&] {
        store::Dataset *ds = dataset();
        // The move must precede edit(), which acts on the current row. A row being inserted has no
        // record number to move to and is current already.
        if (index.row() != currentRow() && index.row() != insertRow())
            ds->moveTo(recNoOf(index.row()));
        if (!source_->edit())
            throw Abort();
        store::Field *f = field(index.column());
        QString text = value.toString();
        // The limit is in bytes, not characters: a Chinese character takes two in GBK, so a width
        // of 8 holds four of them.
        if (const int width = maxBytes(index.column()); width > 0)
            text = gbk::cut(text, width);
        try {
            f->setEditText(text);
        } catch (const store::InvalidValue &e) {
            // A grid cell is known by its column's title.
            rethrowWithCaption(e, headerData(index.column(), Qt::Horizontal).toString());
        }
    });
}

} // namespace ui

#pragma once
#include "ui/DataSource.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace ui {

// One column of a data-aware grid:
//   { "InvoiceAmount", "金额", 100, "#,###,##0.00;(#,###,##0.00)" }
//   GridColumn("Seq", "序号", 40).withReadOnly()
struct GridColumn
{
    GridColumn() = default;
    GridColumn(QString field, QString title = {}, int width = 0, QString displayFormat = {})
        : field(std::move(field))
        , title(std::move(title))
        , width(width)
        , displayFormat(std::move(displayFormat))
    { }
    GridColumn &withReadOnly(bool on = true)
    {
        readOnly = on;
        return *this;
    }
    GridColumn &withMaxBytes(int bytes)
    {
        maxBytes = bytes;
        return *this;
    }
    GridColumn &withAlignment(Qt::Alignment a)
    {
        alignment = a;
        return *this;
    }

    QString field;
    QString title; // empty: the field's display label, else its name
    int width = 0; // designed width in pixels; 0: from the field's display width
    QString displayFormat; // numbers: a base::formatNumber picture; empty: the field's text
    bool readOnly = false;
    int maxBytes = 0; // editing width in GBK bytes, 0: the field's size
    Qt::Alignment alignment = {}; // empty: numbers right, the rest left
};

// A table model over a data source's dataset, one row per dataset row and one column per grid
// column (by default the dataset's visible fields).
//
// Rows are read lazily by row number, only those asked for (the dataset pages through its
// rows), so a model over 100,000 rows costs what the view shows. While the dataset inserts, the
// new row is shown after the last one. Editing a cell moves the dataset to the row, puts it into
// edit (the dataset's events run) and writes the field through its edit text; the row is posted
// by the dataset when the current row moves on, or by the grid.
class DatasetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DatasetModel(QObject *parent = nullptr);

    void setDataSource(DataSource *source);
    DataSource *dataSource() const { return source_; }
    store::Dataset *dataset() const;

    // Explicit columns; an empty list goes back to the dataset's visible fields.
    void setColumns(const QList<GridColumn> &columns);
    const QList<GridColumn> &columns() const { return columns_; }
    bool hasExplicitColumns() const { return explicit_; }
    store::Field *field(int column) const;
    // The editing width of a column in GBK bytes (0: none).
    int maxBytes(int column) const;

    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return readOnly_; }

    // The model row of the dataset's current row (the new row while inserting); -1 for none.
    int currentRow() const;
    // Model row of dataset row number `recNo` and back.
    static int rowOf(int recNo) { return recNo - 1; }
    static int recNoOf(int row) { return row + 1; }
    // The row shown for a row being inserted (the one after the last), -1 when none is.
    int insertRow() const;

    // Rows whose texts were read from the dataset since the model was made (grids and tests
    // check that an open does not read everything).
    qint64 rowsRead() const { return rowsRead_; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Writes the cell's field (see above). Errors show in the error box and return false.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

signals:
    // The dataset's current row may have moved (after any change the model followed).
    void currentRowChanged(int row);

private:
    void connectSource();
    void rebuildColumns();
    QStringList defaultFieldNames() const;
    void sync(bool structure);
    void dropCache();
    const QStringList *rowTexts(int row) const;
    int countRows() const;

    QPointer<DataSource> source_;
    QList<QMetaObject::Connection> connections_;
    QList<GridColumn> columns_;
    QStringList shownFields_; // field names of columns_, to notice a changed field list
    bool explicit_ = false;
    bool readOnly_ = false;
    int rows_ = 0;

    mutable QHash<int, QStringList> cache_;
    mutable qint64 rowsRead_ = 0;
};

} // namespace ui

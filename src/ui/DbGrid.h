#pragma once
#include "ui/DatasetModel.h"

#include <QStringList>
#include <QTableView>

namespace ui {

// A grid over a data source (a QTableView over a DatasetModel).
//
// It opens at once over any number of rows (only the rows shown are read) and follows the
// dataset's current row both ways: a move of the dataset selects its row, a row chosen in the
// grid moves the dataset there (which posts a changed row first, as leaving a line does; a post
// that fails shows its error and keeps the grid on the row). Editable grids edit cells in place
// through the dataset (its line events run); Escape cancels the row's changes. A text cut by its
// column shows whole in the cell's tooltip.
//
// Column widths are the designed ones (the column's width, else from the field); the form scales
// them by the screen scale factor like any grid (FormBehaviour::scaleListWindow and
// scaleEditorWindow), and they stay as set while rows come and go.
class DbGrid : public QTableView
{
    Q_OBJECT
public:
    explicit DbGrid(QWidget *parent = nullptr);
    explicit DbGrid(DataSource *source, QWidget *parent = nullptr);

    void setDataSource(DataSource *source);
    DataSource *dataSource() const { return model_->dataSource(); }
    DatasetModel *datasetModel() const { return model_; }

    void setColumns(const QList<GridColumn> &columns);
    // A read-only grid edits nothing and selects whole rows, like the program's lists.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return model_->isReadOnly(); }

    // The designed width of a column in pixels.
    int designedWidth(int column) const;
    // Sets every column to its designed width.
    void applyColumnWidths();

    // Row commands of line grids; the dataset's events run and their errors reach the caller.
    // appendRow() starts a new row after the last and puts the cursor in its first column.
    void appendRow();
    void deleteRow();
    void postRow();
    void cancelRow();

    using QTableView::edit;

    // The whole text of the cell at `index` when the column is too narrow to show it, else
    // empty. Hovering over such a cell shows the whole text as its tooltip.
    QString cutText(const QModelIndex &index) const;

protected:
    bool viewportEvent(QEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void followDataset(int row);
    int firstShownColumn() const;
    QStringList columnFields() const;

    DatasetModel *model_;
    QStringList widthsFor_;
    bool following_ = false;
};

} // namespace ui

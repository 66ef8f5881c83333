// The data-aware grid: a 100,000-row table opens without reading it, the grid and the dataset
// follow each other, cells are edited in place through the dataset's events.
#include "ui/DbGrid.h"
#include "DbFixture.h"
#include "store/Table.h"
#include "support/MessageScript.h"
#include "support/ModelChecker.h"
#include "ui/Application.h"
#include "ui/Errors.h"
#include "ui/Scaling.h"

#include <QHeaderView>
#include <QLineEdit>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>

namespace {

using store::DatasetState;

// Rows the engine hands to the company's connection while alive.
class RowCounter
{
public:
    // Registers for SQLITE_TRACE_ROW, which SQLite raises each time a statement on this connection
    // produces a result row. The callback gets `this` as its context, so the counter must stay at
    // one address while it is registered.
    explicit RowCounter(sqlite3 *db)
        : db_(db)
    {
        sqlite3_trace_v2(db_, SQLITE_TRACE_ROW, &RowCounter::onTrace, this);
    }
    // A zero mask with a null callback ends the tracing, so the connection does not call into a
    // destroyed counter. The connection must therefore outlive this object. SQLite keeps one trace
    // callback per connection, so a second counter on it would displace the first.
    ~RowCounter() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }
    // The registered context is the address of one object. A copy would receive no events, and its
    // destructor would end the original's tracing.
    RowCounter(const RowCounter &) = delete;
    RowCounter &operator=(const RowCounter &) = delete;
    qint64 rows() const { return rows_; }

private:
    static int onTrace(unsigned, void *self, void *, void *)
    {
        ++static_cast<RowCounter *>(self)->rows_;
        return 0;
    }
    sqlite3 *db_;
    qint64 rows_ = 0;
};

class DbGridTest : public dbtest::DbFixture
{
protected:
    // `count` warehouses named 仓库000001, 仓库000002, ...
    void fillWarehouses(int count)
    {
        // One recursive statement generates the keys: with count 3 it yields 1, 2, 3 and stops
        // because 3 < 3 is false. The first SELECT is unconditional, so a count of 0 would still
        // insert one row. arg() fills only the lowest marker, %1, which leaves %06d for SQLite's
        // printf.
        sql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                           "WHERE i < %1) INSERT INTO Warehse (WarehouseID, WarehouseName) "
                           "SELECT i, printf('仓库%06d', i) FROM n")
                .arg(count));
    }
    // Call this after the rows are in place, since the table is opened here and later SQL needs a
    // refresh to show. Waiting for exposure makes the later repaints and key events act on a
    // window that is really on screen.
    void open(bool readOnly)
    {
        table = std::make_unique<store::Table>(db(), QStringLiteral("Warehse"));
        table->open();
        source = std::make_unique<ui::DataSource>(table.get());
        grid = std::make_unique<ui::DbGrid>(source.get());
        grid->setReadOnly(readOnly);
        grid->setColumns({ { QStringLiteral("WarehouseID"), QStringLiteral("编号"), 60 },
            { QStringLiteral("WarehouseName"), QStringLiteral("仓库名称"), 160 } });
        grid->resize(400, 300);
        grid->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
    }
    // Reads the stored row with its own query, so it does not see an edit until it is posted.
    // Comparing it with cell(), which asks the model, tells a pending change from a saved one.
    QString name(int id) const
    {
        return scalar(
            QStringLiteral("SELECT WarehouseName FROM Warehse WHERE WarehouseID = ?"), { id })
            .toString();
    }
    QString cell(int row, int column) const
    {
        return grid->model()->index(row, column).data().toString();
    }
    // Opens the cell editor on (row, column) and returns it.
    QLineEdit *editCell(int row, int column)
    {
        // Making the cell current first brings the dataset to its row before the edit begins. Qt
        // parents cell editors to the viewport, so the search there finds the editor, or gives
        // null when the view refused to open one.
        const QModelIndex at = grid->model()->index(row, column);
        grid->setCurrentIndex(at);
        grid->edit(at);
        return grid->viewport()->findChild<QLineEdit *>();
    }

    // Members are destroyed in reverse order: grid, source, table. Each of them holds a raw
    // pointer to the one declared before it, so this order must stay.
    std::unique_ptr<store::Table> table;
    std::unique_ptr<ui::DataSource> source;
    std::unique_ptr<ui::DbGrid> grid;
};

TEST_F(DbGridTest, OpensAHundredThousandRowsWithoutReadingThemAndFollowsTheDataset)
{
    fillWarehouses(100000);
    // Attached before open(), so the rows read while opening count towards the limit checked at
    // the end.
    RowCounter engine(db()->handle());
    open(true);
    grid->viewport()->repaint();
    EXPECT_EQ(grid->model()->rowCount(), 100000);
    EXPECT_EQ(cell(0, 1), QStringLiteral("仓库000001"));

    // The dataset moves: the grid selects its row and shows it.
    table->moveTo(77777);
    // Record numbers start at 1 and model rows at 0, so record 77777 is row 77776. The keys run
    // from 1 without gaps here, which is why key 4321 is likewise expected on row 4320.
    EXPECT_EQ(grid->currentIndex().row(), 77776);
    grid->viewport()->repaint();
    EXPECT_EQ(cell(77776, 1), QStringLiteral("仓库077777"));
    table->last();
    EXPECT_EQ(grid->currentIndex().row(), 99999);
    ASSERT_TRUE(table->locate(QStringLiteral("WarehouseID"), { 4321 }));
    EXPECT_EQ(grid->currentIndex().row(), 4320);

    // The grid moves: the dataset follows.
    grid->setCurrentIndex(grid->model()->index(1234, 0));
    EXPECT_EQ(table->recNo(), 1235);
    EXPECT_EQ(table->fieldByName(QStringLiteral("WarehouseID"))->asInteger(), 1235);
    QTest::keyClick(grid.get(), Qt::Key_Down);
    EXPECT_EQ(table->recNo(), 1236);
    QTest::keyClick(grid.get(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(table->recNo(), 100000);
    grid->viewport()->repaint();

    // The jumps to the middle and the end are what this limit guards: stepping through the rows
    // before record 77777 even once would far exceed 2000.
    EXPECT_LT(engine.rows(), 2000) << "rows read by the engine";
    // The lower bound gives the upper one its meaning, since a grid that painted nothing would
    // also have asked for very few rows.
    EXPECT_GT(grid->datasetModel()->rowsRead(), 20) << "the grid painted the rows it shows";
    EXPECT_LT(grid->datasetModel()->rowsRead(), 500) << "rows whose texts the grid asked for";
}

TEST_F(DbGridTest, EditsACellInPlaceAndPostsWhenTheRowIsLeft)
{
    fillWarehouses(3);
    open(false);
    int posts = 0;
    // Counting in the hook shows when a post is attempted, not merely that the stored value
    // changed. A second attempt for the same row would make the count 2.
    table->hooks.beforePost = [&](store::Dataset &ds) {
        ++posts;
        if (ds.fieldByName(QStringLiteral("WarehouseName"))->asString().isEmpty())
            throw ui::UserError(QStringLiteral("仓库名称必须输入"));
    };

    QLineEdit *editor = editCell(1, 1);
    ASSERT_TRUE(editor);
    EXPECT_EQ(table->state(), DatasetState::Edit) << "opening the editor edits the row";
    editor->selectAll();
    dbtest::type(editor, QStringLiteral("中文中文中文中文中文中文"));
    // Twelve characters are typed at two bytes each, 24 bytes in all. The editor stops at the
    // field's 20 bytes, which leaves ten whole characters.
    EXPECT_EQ(editor->text(), QStringLiteral("中文中文中文中文中文")) << "20 bytes";
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the delegate commits the editor's text queued
    EXPECT_EQ(cell(1, 1), QStringLiteral("中文中文中文中文中文"));
    EXPECT_EQ(name(2), QStringLiteral("仓库000002")) << "not posted while on the row";

    // Moving down is what posts the row: the hook runs once, the dataset returns to Browse, and
    // only then does name(2) give the new text.
    QTest::keyClick(grid.get(), Qt::Key_Down);
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(table->state(), DatasetState::Browse);
    EXPECT_EQ(name(2), QStringLiteral("中文中文中文中文中文"));
    EXPECT_EQ(grid->currentIndex().row(), 2);
}

TEST_F(DbGridTest, ARowThePostRefusesKeepsTheCursorAndEscapeCancelsIt)
{
    fillWarehouses(3);
    open(false);
    table->hooks.beforePost = [](store::Dataset &ds) {
        if (ds.fieldByName(QStringLiteral("WarehouseName"))->asString().isEmpty())
            throw ui::UserError(QStringLiteral("仓库名称必须输入"));
    };
    testsupport::MessageScript script;

    // Row 0 is current after opening, so this empties the name in the current record without an
    // editor. The change stays pending, and the hook has not run yet.
    ASSERT_TRUE(grid->model()->setData(grid->model()->index(0, 1), QString()));
    EXPECT_EQ(table->state(), DatasetState::Edit);
    // Leaving the row forces a post, and the hook throws. The error has to end up as a message
    // rather than escape from setCurrentIndex, and both the grid and the dataset must stay on the
    // first record with the edit still open.
    grid->setCurrentIndex(grid->model()->index(2, 1));
    EXPECT_EQ(script.lastMessage().text, QStringLiteral("仓库名称必须输入"));
    EXPECT_EQ(grid->currentIndex().row(), 0);
    EXPECT_EQ(table->recNo(), 1);
    EXPECT_EQ(table->state(), DatasetState::Edit);

    // Cancelling needs no post, so the refusing hook cannot block it. The old name comes back in
    // the cell, and the stored row was never touched.
    QTest::keyClick(grid.get(), Qt::Key_Escape);
    EXPECT_EQ(table->state(), DatasetState::Browse);
    EXPECT_EQ(cell(0, 1), QStringLiteral("仓库000001"));
    EXPECT_EQ(name(1), QStringLiteral("仓库000001"));
}

TEST_F(DbGridTest, AnAppendedRowShowsLastAndTakesItsPlaceWhenPosted)
{
    fillWarehouses(3);
    // Leaves keys 1 and 3, so that the new record's key 2 belongs between them and its place must
    // change on posting.
    sql("DELETE FROM Warehse WHERE WarehouseID = 2");
    open(false);
    table->hooks.newRecord = [](store::Dataset &ds) {
        ds.fieldByName(QStringLiteral("WarehouseID"))->setAsInteger(2);
    };

    grid->appendRow();
    EXPECT_EQ(table->state(), DatasetState::Insert);
    // Two stored rows plus the pending one. The pending row is shown at index 2 although its key
    // would sort to index 1.
    EXPECT_EQ(grid->model()->rowCount(), 3);
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(2, 0));
    EXPECT_EQ(cell(2, 0), QStringLiteral("2"));
    ASSERT_TRUE(grid->model()->setData(grid->model()->index(2, 1), QStringLiteral("新仓库")));
    EXPECT_EQ(cell(2, 1), QStringLiteral("新仓库"));

    // Posting moves the row from index 2 to index 1 without changing the count, and the current
    // index has to move with it.
    grid->postRow();
    EXPECT_EQ(grid->model()->rowCount(), 3);
    EXPECT_EQ(cell(1, 1), QStringLiteral("新仓库")) << "in key order";
    EXPECT_EQ(grid->currentIndex().row(), 1);
    EXPECT_EQ(name(2), QStringLiteral("新仓库"));

    // Leaving a new row nobody changed drops it.
    table->hooks.newRecord = nullptr;
    // The hook is cleared, so this row gets no key. Both counts are checked because a posted row
    // would show in the table and a leftover pending one in the model.
    grid->appendRow();
    grid->setCurrentIndex(grid->model()->index(0, 0));
    EXPECT_EQ(grid->model()->rowCount(), 3);
    EXPECT_EQ(rowCount(QStringLiteral("Warehse")), 3);
}

// Qt's model checker watches the grid's model through what a user does to a list: scrolling,
// editing, appending, posting, deleting and a refresh of the dataset.
TEST_F(DbGridTest, TheModelKeepsQtsModelRulesThroughEditsAppendsAndDeletes)
{
    fillWarehouses(40);
    open(false);
    // Created after the grid and local to the test, so it watches a populated model and is
    // destroyed while that model still exists.
    testsupport::ModelChecker checker(grid->model());

    table->last();
    QTest::keyClick(grid.get(), Qt::Key_Home, Qt::ControlModifier);
    // Ctrl+Home left row 0 current, so this writes to a different row. The change belongs to key
    // 4, and moving on to row 10 posts it.
    ASSERT_TRUE(grid->model()->setData(grid->model()->index(3, 1), QStringLiteral("改名")));
    grid->setCurrentIndex(grid->model()->index(10, 1));
    EXPECT_EQ(name(4), QStringLiteral("改名"));

    // Key 41 follows the existing 40, so unlike a key that fills a gap, the appended row keeps
    // index 40 when it is posted.
    table->hooks.newRecord = [](store::Dataset &ds) {
        ds.fieldByName(QStringLiteral("WarehouseID"))->setAsInteger(41);
    };
    grid->appendRow();
    ASSERT_TRUE(grid->model()->setData(grid->model()->index(40, 1), QStringLiteral("新仓库")));
    grid->postRow();
    EXPECT_EQ(grid->model()->rowCount(), 41);

    ASSERT_TRUE(table->locate(QStringLiteral("WarehouseID"), { 7 }));
    table->deleteRecord();
    EXPECT_EQ(grid->model()->rowCount(), 40);
    // Runs behind the dataset's back, so the model learns of it only through refresh(). Of the 40
    // rows left after key 7 went, keys 31 to 41 are removed: 40 - 11 = 29.
    sql("DELETE FROM Warehse WHERE WarehouseID > 30");
    table->refresh();
    EXPECT_EQ(grid->model()->rowCount(), 29);
    table->close();
    EXPECT_EQ(grid->model()->rowCount(), 0);

    // Checked last so that the rows removed by the refresh and by closing are covered as well.
    EXPECT_EQ(checker.problems(), QStringList());
}

TEST_F(DbGridTest, ReadOnlyGridsEditNothing)
{
    fillWarehouses(2);
    open(true);
    EXPECT_FALSE(grid->model()->flags(grid->model()->index(0, 1)) & Qt::ItemIsEditable);
    // The editor search must come back null, and the attempt must not have put the dataset into
    // Edit.
    EXPECT_FALSE(editCell(0, 1));
    EXPECT_EQ(table->state(), DatasetState::Browse);
}

TEST_F(DbGridTest, ColumnsTakeTitlesWidthsAndDisplayFormatsAndKeepScaledWidths)
{
    // Amounts are stored as whole ten-thousandths: 12345000 / 10000 shows as 1,234.50. The
    // negative one takes the format's second section, so -5000 becomes (0.50), and NULL shows as
    // empty text rather than zero.
    sql("INSERT INTO ARInv (ARInvoiceID, InvoiceNo, InvoiceAmount) VALUES "
        "(1, 'A-1', 12345000), (2, 'A-2', -5000), (3, 'A-3', NULL)");
    store::Table inv(db(), QStringLiteral("ARInv"));
    inv.open();
    ui::DataSource invSource(&inv);
    ui::DbGrid lines(&invSource);
    lines.setColumns({ { QStringLiteral("InvoiceNo"), QStringLiteral("单据号"), 80 },
        { QStringLiteral("InvoiceAmount"), QStringLiteral("金额"), 100,
            QStringLiteral("#,###,##0.00;(#,###,##0.00)") } });
    EXPECT_EQ(lines.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("金额"));
    EXPECT_EQ(lines.model()->index(0, 1).data().toString(), QStringLiteral("1,234.50"));
    EXPECT_EQ(lines.model()->index(1, 1).data().toString(), QStringLiteral("(0.50)"));
    EXPECT_EQ(lines.model()->index(2, 1).data().toString(), QString());
    EXPECT_EQ(lines.model()->index(0, 1).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight,
        Qt::AlignRight);
    EXPECT_EQ(lines.columnWidth(0), 80);

    // The scale is set through free functions and not on the grid, so the old value is put back at
    // once for whatever runs next. At 1.5 the widths 80 and 100 become 120 and 150.
    const double scale = ui::screenScale();
    ui::setScreenScale(1.5);
    ui::scaleGridColumns(&lines);
    ui::setScreenScale(scale);
    EXPECT_EQ(lines.columnWidth(0), 120);
    EXPECT_EQ(lines.columnWidth(1), 150);
    // Rows coming and going, and reopening, keep the widths.
    lines.appendRow();
    lines.cancelRow();
    inv.close();
    inv.open();
    EXPECT_EQ(lines.columnWidth(0), 120);
    EXPECT_EQ(lines.columnWidth(1), 150);
}

TEST_F(DbGridTest, WithoutColumnsItShowsTheVisibleFields)
{
    fillWarehouses(1);
    store::Table warehouses(db(), QStringLiteral("Warehse"));
    // Field settings are made while the table is closed and before the grid exists. Hiding the key
    // leaves one column, titled by the name field's displayLabel.
    warehouses.fieldByName(QStringLiteral("WarehouseID"))->visible = false;
    warehouses.fieldByName(QStringLiteral("WarehouseName"))->displayLabel = QStringLiteral("仓库");
    ui::DataSource warehouseSource(&warehouses);
    ui::DbGrid plain(&warehouseSource);
    EXPECT_EQ(plain.model()->rowCount(), 0) << "closed";
    warehouses.open();
    ASSERT_EQ(plain.model()->columnCount(), 1);
    EXPECT_EQ(plain.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("仓库"));
    EXPECT_EQ(plain.model()->index(0, 0).data().toString(), QStringLiteral("仓库000001"));
    EXPECT_GT(plain.columnWidth(0), 0);
}

} // namespace

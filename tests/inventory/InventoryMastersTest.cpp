// Warehouses and stock count types: their editors, and the delete guards over every column that
// names them, with a warehouse's balance rows going with it in one transaction.
#include "inventory/InventoryMasters.h"
#include "InventoryFixture.h"
#include "ledger/MasterForms.h"
#include "report/Page.h"
#include "store/Table.h"
#include "support/MessageScript.h"
#include "ui/Errors.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QToolBar>

#include <set>

namespace {

using inventorytest::InventoryFixture;

// Serves both masters with the same helpers, since a MasterKind names the table, the key and the
// name field. It seeds nothing, so the tests start with empty master tables and can expect exact
// row counts.
class MastersFixture : public InventoryFixture
{
protected:
    void addMaster(const ledger::MasterKind &kind, qint64 id, const QString &name)
    {
        addRow(QLatin1String(kind.table),
            { { QLatin1String(kind.keyField), id }, { QLatin1String(kind.nameField), name } });
    }
    int count(const QString &sql) const { return scalar(sql).toInt(); }
    // Deletes master `id` from its list, answering OK; true when no error was shown.
    bool deleteFromList(const ledger::MasterKind &kind, qint64 id, testsupport::MessageScript &s)
    {
        // Each deletion gets a new list that reads the current rows. The answer is queued before
        // the deletion asks its question.
        auto *list = new ledger::PlainMasterList(kind, db());
        // EXPECT and not ASSERT, because the fatal form returns without a value and does not
        // compile in a function that returns bool.
        EXPECT_TRUE(list->locateKey(id));
        s.answer(ui::Button::Ok);
        const bool ok = ui::guarded([&] { list->mnuDeleteClick(); });
        delete list;
        return ok;
    }
};

// One column that can hold a reference to a master. The kind is kept as a pointer, the use as a
// copy.
struct UseCase
{
    const ledger::MasterKind *kind;
    ledger::MasterUse use;
};

// Collects the cases from the kinds themselves, so a use added to a kind is tested without a
// change here.
std::vector<UseCase> allUses()
{
    std::vector<UseCase> cases;
    for (const ledger::MasterKind *kind :
        { &inventory::warehouseKind(), &inventory::adjustmentTypeKind() }) {
        for (const ledger::MasterUse &use : kind->uses)
            cases.push_back({ kind, use });
    }
    return cases;
}

class MasterUseTest : public MastersFixture, public ::testing::WithParamInterface<UseCase>
{
};

TEST_P(MasterUseTest, BlocksTheDeletionUntilTheReferenceIsGone)
{
    const UseCase &c = GetParam();
    addMaster(*c.kind, 5, QStringLiteral("测试"));
    // The quantity matters only for a table that has the column. It must not be zero, because an
    // empty balance row would be deleted along with its warehouse and would not block the
    // deletion.
    addRow(QLatin1String(c.use.table), { { QLatin1String(c.use.field), 5 }, { "QtyOnHand", 2.5 } });
    const QString masterCount
        = QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = 5")
              .arg(QLatin1String(c.kind->table), QLatin1String(c.kind->keyField));
    {
        // The block ends the first script before the second one is created, so messages of the
        // refused attempt cannot be mixed up with those of the successful one.
        testsupport::MessageScript script;
        EXPECT_FALSE(deleteFromList(*c.kind, 5, script));
        EXPECT_EQ(script.asked().front().message.text, QStringLiteral("删除 '测试'?"));
        EXPECT_EQ(script.lastMessage().text,
            QStringLiteral("无法删除 '测试'...\r") + QString::fromUtf8(c.use.reason));
    }
    EXPECT_EQ(count(masterCount), 1);

    // Empties the referring table, after which the same deletion must go through.
    db()->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(c.use.table)));
    testsupport::MessageScript script;
    EXPECT_TRUE(deleteFromList(*c.kind, 5, script));
    EXPECT_EQ(count(masterCount), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Guards, MasterUseTest, ::testing::ValuesIn(allUses()), [](const auto &info) {
        // Test names must be unique within a suite. The two table names are enough as long as a
        // kind does not list two columns of the same table.
        return std::string(info.param.kind->table) + "_" + info.param.use.table;
    });

// The test above covers only the uses that are declared. This one compares them with the schema,
// so a new column naming a warehouse or count type fails here until it is added to the uses.
TEST(InventoryMasterUsage, EveryColumnNamingAWarehouseOrACountTypeIsChecked)
{
    for (const ledger::MasterKind *kind :
        { &inventory::warehouseKind(), &inventory::adjustmentTypeKind() }) {
        std::set<QString> checked;
        for (const ledger::MasterUse &use : kind->uses)
            checked.insert(QLatin1String(use.table) + QLatin1Char('.') + QLatin1String(use.field));
        const QStringList columns = inventorytest::columnsNamed(
            { QLatin1String(kind->keyField) }, QLatin1String(kind->table));
        // Without this an empty result would skip the loop and the test would pass having checked
        // nothing.
        EXPECT_FALSE(columns.isEmpty());
        for (const QString &column : columns)
            EXPECT_TRUE(checked.count(column)) << "not checked: " << column.toStdString();
    }
}

TEST_F(MastersFixture, AWarehouseGoesWithItsEmptyBalanceRowsAndOnlyThose)
{
    addMaster(inventory::warehouseKind(), 1, QStringLiteral("主仓库门市"));
    addMaster(inventory::warehouseKind(), 2, QStringLiteral("门市"));
    // Both 0 and 1e-12 count as empty, so a tiny remainder does not hold up the deletion. The 4.0
    // belongs to warehouse 1 and must not be touched.
    addRow("IBalance", { { "ItemID", 10 }, { "WarehouseID", 2 }, { "QtyOnHand", 0.0 } });
    addRow("IBalance", { { "ItemID", 11 }, { "WarehouseID", 2 }, { "QtyOnHand", 1e-12 } });
    addRow("IBalance", { { "ItemID", 10 }, { "WarehouseID", 1 }, { "QtyOnHand", 4.0 } });
    {
        // Cancel at the question touches nothing.
        testsupport::MessageScript script;
        auto *list = new ledger::PlainMasterList(inventory::warehouseKind(), db());
        ASSERT_TRUE(list->locateKey(2));
        script.answer(ui::Button::Cancel);
        // Cancel is not an error, so guarded returns true although nothing was deleted. The single
        // question and the three remaining rows show what happened.
        EXPECT_TRUE(ui::guarded([&] { list->mnuDeleteClick(); }));
        EXPECT_EQ(script.asked().size(), 1u);
        delete list;
        EXPECT_EQ(rowCount("IBalance"), 3);
    }
    testsupport::MessageScript script;
    EXPECT_TRUE(deleteFromList(inventory::warehouseKind(), 2, script));
    EXPECT_EQ(count("SELECT count(*) FROM Warehse"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM IBalance WHERE WarehouseID = 2"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM IBalance WHERE WarehouseID = 1"), 1);
}

TEST_F(MastersFixture, AWarehouseThatCannotBeDeletedKeepsItsBalanceRows)
{
    SKIP_ON_SERVER("refuses the delete with a SQLite trigger");
    addMaster(inventory::warehouseKind(), 2, QStringLiteral("门市"));
    addRow("IBalance", { { "ItemID", 10 }, { "WarehouseID", 2 }, { "QtyOnHand", 0.0 } });
    // Lets the deletion of the warehouse fail in the database, after the question has been
    // confirmed. Its zero balance row would otherwise go too; that it is still there shows that a
    // failed deletion leaves nothing half done.
    db()->exec(QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON Warehse"
                              " BEGIN SELECT RAISE(ABORT, 'kept'); END"));
    testsupport::MessageScript script;
    EXPECT_FALSE(deleteFromList(inventory::warehouseKind(), 2, script));
    EXPECT_EQ(count("SELECT count(*) FROM Warehse"), 1);
    EXPECT_EQ(rowCount("IBalance"), 1);
}

// What differs between the two editors: the object name of the name field, the caption for a new
// row and the wording when the name is missing.
struct EditorCase
{
    const char *name;
    const ledger::MasterKind *kind;
    const char *control;
    const char *newCaption;
    const char *emptyMessage;
};

class MasterEditorTest : public MastersFixture, public ::testing::WithParamInterface<EditorCase>
{
};

TEST_P(MasterEditorTest, NewRowsTakeTheHighestKeyPlusOneAndNeedAName)
{
    const EditorCase &c = GetParam();
    const QString table = QLatin1String(c.kind->table);
    const QString key = QLatin1String(c.kind->keyField);
    // Goes once through the editor, from the new row to OK, and returns whether it was saved. The
    // editor is deleted each time, so every call has to find its key from the table.
    const auto add = [&](const QString &name) {
        auto *editor = new ledger::MasterEditForm(*c.kind, db());
        editor->NewRecord();
        EXPECT_EQ(editor->windowTitle(), QString::fromUtf8(c.newCaption));
        // Looks the control up by object name, while the value is set through the dataset in the
        // next step.
        EXPECT_TRUE(editor->findChild<QLineEdit *>(QLatin1String(c.control)));
        editor->table->fieldByName(QLatin1String(c.kind->nameField))->setAsString(name);
        const bool saved = ui::guarded([&] { editor->btnOKClick(); });
        delete editor;
        return saved;
    };
    {
        testsupport::MessageScript script;
        EXPECT_FALSE(add(QString()));
        EXPECT_EQ(script.lastMessage().text, QString::fromUtf8(c.emptyMessage));
        // The refused row must not reach the table, or the keys expected below would no longer
        // start at 1.
        EXPECT_EQ(rowCount(table), 0);
    }
    EXPECT_TRUE(add(QStringLiteral("甲")));
    EXPECT_TRUE(add(QStringLiteral("甲"))); // names may repeat
    // Two rows with highest key 2 and lowest key 1 can only be 1 and 2, so numbering starts at 1
    // in an empty table.
    EXPECT_EQ(count(QStringLiteral("SELECT max(%1) FROM %2").arg(key, table)), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT min(%1) FROM %2").arg(key, table)), 1);
    // With key 2 gone the highest is 1, so the next row gets 2 again. The key comes from the rows
    // present and not from a counter that only grows.
    db()->exec(QStringLiteral("DELETE FROM %1 WHERE %2 = 2").arg(table, key));
    EXPECT_TRUE(add(QStringLiteral("乙")));
    EXPECT_EQ(count(QStringLiteral("SELECT max(%1) FROM %2").arg(key, table)), 2);
}

INSTANTIATE_TEST_SUITE_P(Editors, MasterEditorTest,
    ::testing::Values(EditorCase { "Warehouse", &inventory::warehouseKind(), "editWarehouseName",
                          "新仓库门市", "字段 '仓库门市名称' 必须输入数值" },
        EditorCase { "AdjustmentType", &inventory::adjustmentTypeKind(), "editAdjTypeDescription",
            "新 库存调整类型", "字段 '库存盘点类型名称' 必须输入！" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(MastersFixture, CountTypesListInKeyOrderAndPrintNothing)
{
    // Written in descending order, so that key 1 in front is the work of the list's sorting and
    // not of the order of insertion.
    addMaster(inventory::adjustmentTypeKind(), 2, QStringLiteral("报损单"));
    addMaster(inventory::adjustmentTypeKind(), 1, QStringLiteral("盘点单"));
    auto *list = new ledger::PlainMasterList(inventory::adjustmentTypeKind(), db());
    list->FormShow();
    EXPECT_EQ(list->currentKey(), 1);
    testsupport::MessageScript script;
    // Both commands must return without an error and without opening a dialog.
    EXPECT_TRUE(ui::guarded([&] { list->mnuPrintClick(); }));
    EXPECT_TRUE(ui::guarded([&] { list->mnuHelpClick(); }));
    EXPECT_TRUE(script.asked().empty());
    delete list;
}

} // namespace

namespace {

TEST_F(MastersFixture, TheWarehouseReportListsEveryWarehouseByName)
{
    addMaster(inventory::warehouseKind(), 1, QStringLiteral("乙仓"));
    addMaster(inventory::warehouseKind(), 2, QStringLiteral("甲仓"));
    ledger::MasterListReport printed(inventory::warehouseKind(), db());
    // The pages belong to the report object, so the pointer is valid only while printed exists.
    const report::PreparedReport *pages = &printed.run();
    ASSERT_EQ(pages->pageCount(), 1);
    EXPECT_EQ(
        pages->page(0).itemNamed(QStringLiteral("lblTitle"))->text, QStringLiteral("仓库门市"));
    EXPECT_TRUE(pages->page(0).hasText(QStringLiteral("名称")));
    EXPECT_TRUE(pages->page(0).hasText(QStringLiteral("甲仓")));
    EXPECT_TRUE(pages->page(0).hasText(QStringLiteral("乙仓")));
}

} // namespace

// One narrow column under three buttons and four menus: the window is as wide as its bars need,
// so no button hides behind the tool bar's extension arrow.
TEST_F(MastersFixture, TheListsShowTheirMenusAndButtonsWhole)
{
    for (const ledger::MasterKind *kind :
        { &inventory::warehouseKind(), &inventory::adjustmentTypeKind() }) {
        auto *list = new ledger::PlainMasterList(*kind, db());
        list->show();
        // Lets the pending layout events run, as the bars have their final widths only after that.
        QCoreApplication::processEvents();
        for (QWidget *bar : list->findChildren<QWidget *>()) {
            if (qobject_cast<QMenuBar *>(bar) || qobject_cast<QToolBar *>(bar)) {
                // The size hint is the width a bar needs to show all its entries. A narrower bar
                // would have to hide some of them.
                EXPECT_GE(bar->width(), bar->sizeHint().width())
                    << kind->table << " " << bar->metaObject()->className();
            }
        }
        delete list;
    }
}

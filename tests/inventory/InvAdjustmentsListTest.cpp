// The stock count list: its rows newest period first, the filter dialog with the printed list
// following it, the delete guard (lines and header together), the posting offered on close, and
// the registrations the main menu and the stock history use.
#include "InventoryFixture.h"

#include "core/ModuleContext.h"
#include "core/Registry.h"
#include "inventory/CountWindows.h"
#include "inventory/InvAdjustmentsFilterForm.h"
#include "inventory/InvAdjustmentsForm.h"
#include "inventory/InvAdjustmentsPostForm.h"
#include "inventory/InvAdjustmentsReport.h"
#include "report/Page.h"
#include "store/Table.h"
#include "support/MessageScript.h"
#include "ui/Errors.h"
#include "ui/FormRegistry.h"

#include <QAction>
#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

namespace {

using inventory::TfrmInvAdjustments;
using inventory::TfrmInvAdjustmentsFilter;

// Seeds three counts of one line each, item 1 with quantity 2, and opens the list on them. The
// expected row counts and the stock total of 4 in the tests below follow from these numbers.
class InvAdjustmentsList : public inventorytest::InventoryFixture
{
protected:
    void SetUp() override
    {
        addRow(QStringLiteral("Warehse"),
            { { "WarehouseID", 1 }, { "WarehouseName", QStringLiteral("总库") } });
        addRow(QStringLiteral("Warehse"),
            { { "WarehouseID", 2 }, { "WarehouseName", QStringLiteral("门市") } });
        addRow(QStringLiteral("IAdjustType"),
            { { "AdjustmentTypeID", 1 }, { "AdjTypeDescription", QStringLiteral("报损") } });
        addItem(1, QStringLiteral("A1"), QStringLiteral("螺丝"));
        // Period 2/2024 posted in 总库; 3/2024 unposted in 门市 and in 总库.
        addCount(1, 2024, 2, 1, QStringLiteral("二月盘点"), true);
        addCount(2, 2024, 3, 2, QStringLiteral("门市三月"), false);
        // Counts 2 and 3 share period and date, so the expected order also fixes what happens
        // within a period: 3 comes before 2.
        addCount(3, 2024, 3, 1, QStringLiteral("总库三月"), false);
        // Created after the rows, so that its dataset already finds them.
        list = new TfrmInvAdjustments(db());
        list->show();
    }

    // Writes the rows directly, without the editor and without ItemCtl. A count added as posted
    // only carries the flag: no posting has run for it and it has no share in IBalance.
    void addCount(
        qint64 id, int year, int period, qint64 warehouse, const QString &text, bool posted)
    {
        // The date is the tenth of the period, with the month padded to two digits: year 2024 and
        // period 2 give 2024-02-10.
        addRow(QStringLiteral("IAdjust"),
            { { "AdjustmentID", id }, { "GLYear", year }, { "GLPeriod", period },
                { "AdjDate",
                    QStringLiteral("%1-%2-10").arg(year).arg(period, 2, 10, QLatin1Char('0')) },
                { "AdjDescription", text }, { "WarehouseID", warehouse }, { "Posted", posted },
                { "SalesmanID", 1 }, { "AdjustmentTypeID", 1 } });
        addRow(QStringLiteral("IAdjDet"),
            { { "AdjustmentID", id }, { "Seq", 1 }, { "ItemID", 1 }, { "Quantity", 2 } });
    }

    // The descriptions the list shows, in its order.
    QStringList shown() const
    {
        // Walks the list's own dataset and leaves it past the last row. A test that reads fields
        // of a row afterwards has to call first() or locateCount() again.
        QStringList rows;
        store::Table *t = list->tblIAdjust;
        for (t->first(); !t->eof(); t->next())
            rows << t->fieldByName("AdjDescription")->asString();
        return rows;
    }

    // A QPointer, because a test may delete the list itself and the base TearDown deletes windows
    // that are still registered.
    QPointer<TfrmInvAdjustments> list;
};

TEST_F(InvAdjustmentsList, ShowsNewestPeriodFirstWithNamesAndPeriods)
{
    EXPECT_EQ(list->objectName(), "frmInvAdjustments");
    EXPECT_EQ(list->windowTitle(), "库存盘点");
    EXPECT_EQ(shown(), QStringList({ "总库三月", "门市三月", "二月盘点" }));
    // shown() has run to the end of the dataset, so the cursor is set back before the fields are
    // read.
    list->tblIAdjust->first();
    EXPECT_EQ(list->tblIAdjust->fieldByName("Periodppyyyy")->asString(), "3/2024");
    EXPECT_EQ(list->tblIAdjust->fieldByName("WarehouseName")->asString(), "总库");
    EXPECT_EQ(list->tblIAdjust->fieldByName("AdjTypeDescription")->asString(), "报损");
    // displayText() gives the text shown for the value, here 否 for false.
    EXPECT_EQ(list->tblIAdjust->fieldByName("Posted")->displayText(), "否");
}

TEST_F(InvAdjustmentsList, FilterByWarehouseAndPostedAndThePrintedListFollows)
{
    TfrmInvAdjustmentsFilter *filter = list->filterDialog();
    EXPECT_EQ(filter->windowTitle(), "库存盘点筛选");
    testsupport::MessageScript script;
    // Counts 1 and 3 belong to warehouse 1, and counts 2 and 3 are not posted. Only count 3 meets
    // both conditions, so a filter that ignored either of them would show a second row.
    script.dialogOf<TfrmInvAdjustmentsFilter>([](auto &f) {
        f.setSelectedWarehouseID(1);
        f.optPostedNo->setChecked(true);
        f.btnOK->click();
    });
    list->btnFilter->trigger();
    EXPECT_EQ(list->filterText(), "(WarehouseID = 1) AND (Posted = false)");
    EXPECT_TRUE(list->mnuFilter->isChecked());
    EXPECT_EQ(list->windowTitle(), "库存盘点〖筛选〗");
    EXPECT_EQ(shown(), QStringList({ "总库三月" }));

    // Made after the filter is applied, as the report has to take over the list's criteria. The
    // prepared pages are used by reference, so rpt must outlive them.
    std::unique_ptr<inventory::TrptInvAdjustments> rpt = list->makeReport();
    const report::PreparedReport &pages = rpt->prepare();
    ASSERT_EQ(pages.pageCount(), 1);
    const report::Page &page = pages.page(0);
    QStringList printed;
    for (const report::TextItem &t : page.texts) {
        // Picks the items by field name, so headings and other columns do not get into the list of
        // printed descriptions.
        if (t.name == "AdjDescription")
            printed.append(t.text);
    }
    EXPECT_EQ(printed, QStringList({ "总库三月" }));
    // Looks for the title, the headings, the values of the one remaining row and the page number;
    // the row is the source of 3/2024, 总库 and 否.
    for (const char *text :
        { "库存盘点", "月份", "日期", "摘要", "仓库门市", "登帐", "3/2024", "总库", "否", "页 1" })
        EXPECT_TRUE(page.hasText(QString::fromUtf8(text))) << text;

    // Shown again, the dialog shows no warehouse: OK drops the warehouse criterion.
    script.dialogOf<TfrmInvAdjustmentsFilter>([](auto &f) {
        EXPECT_EQ(f.SelectedWarehouseID(), std::nullopt);
        // The choice for posted counts is kept from the last time, so OK alone leaves that
        // criterion in place and count 2 comes back into the list.
        EXPECT_TRUE(f.optPostedNo->isChecked());
        f.btnOK->click();
    });
    list->mnuFilterClick();
    EXPECT_EQ(list->filterText(), "(Posted = false)");
    EXPECT_EQ(shown(), QStringList({ "总库三月", "门市三月" }));

    // Reset (as the main menu does) filters nothing.
    script.dialogOf<TfrmInvAdjustmentsFilter>([](auto &f) {
        f.btnResetClick();
        f.btnOK->click();
    });
    list->mnuFilterClick();
    // With no criterion left, the check mark and the addition to the caption must go together with
    // the filter.
    EXPECT_FALSE(list->mnuFilter->isChecked());
    EXPECT_EQ(list->windowTitle(), "库存盘点");
    EXPECT_EQ(shown().size(), 3);
}

TEST_F(InvAdjustmentsList, DeleteAsksRefusesAPostedCountAndTakesTheLinesAlong)
{
    testsupport::MessageScript script;
    ASSERT_TRUE(list->locateCount(1));
    // Confirms the question. The posted count is refused only after that, so the script holds the
    // question first and the refusal last.
    script.answer(ui::Button::Ok);
    list->btnDelete->trigger();
    EXPECT_EQ(script.messages().at(0).text, "删除盘点 '二月盘点'?");
    EXPECT_EQ(script.lastMessage().text, "无法删除盘点 '二月盘点'...\r该盘点已经登帐");
    EXPECT_EQ(rowCount("IAdjust"), 3);

    ASSERT_TRUE(list->locateCount(2));
    // Count 2 could be deleted, so the unchanged number of rows is due to Cancel alone.
    script.answer(ui::Button::Cancel);
    list->btnDelete->trigger();
    EXPECT_EQ(rowCount("IAdjust"), 3);

    script.answer(ui::Button::Ok);
    list->btnDelete->trigger();
    EXPECT_EQ(rowCount("IAdjust"), 2);
    // The first query shows that count 2 took its line along, the next that the lines of counts 1
    // and 3 are still there.
    EXPECT_EQ(scalar("SELECT count(*) FROM IAdjDet WHERE AdjustmentID = 2").toInt(), 0);
    EXPECT_EQ(rowCount("IAdjDet"), 2);
}

TEST_F(InvAdjustmentsList, ClosingOffersThePostingOfTheWaitingCounts)
{
    testsupport::MessageScript script;
    script.dialogOf<inventory::TfrmInvAdjustmentsPost>([](auto &d) {
        // Counts 2 and 3 are waiting; count 1 was added as posted and is not offered.
        EXPECT_EQ(d.recordCount(), 2);
        d.btnOK->click();
    });
    list->close();
    EXPECT_EQ(scalar("SELECT count(*) FROM IAdjust WHERE Posted = 1").toInt(), 3);
    // Two posted lines of 2 make 4. Count 1 adds nothing, and a total of 6 would mean that it had
    // been posted again.
    EXPECT_DOUBLE_EQ(scalar("SELECT sum(QtyOnHand) FROM IBalance").toDouble(), 4);
    // Nothing left: closing again asks nothing.
    list->show();
    list->close();
    // Still the one dialog from the first close.
    EXPECT_EQ(script.asked().size(), 1u);
}

TEST_F(InvAdjustmentsList, MenuAndStockHistoryReachTheWindowsThroughTheRegistry)
{
    // Removes the window from SetUp, so that what follows depends on the registrations alone.
    delete list;
    // The database is passed as a function and not as a pointer, so it can be fetched when a
    // window is opened.
    core::ModuleContext context([this] { return db(); });
    inventory::registerCountWindows(context);
    EXPECT_TRUE(core::registry().hasWindow(u"frmInvAdjustments"));
    ASSERT_TRUE(core::registry().hasDocumentOpener("盘点", QString()));
    // The opener takes the document kind, a text that is empty here, and the count number. Number
    // 3 must lead to an editor with that count's type and description in its caption.
    EXPECT_TRUE(core::registry().openDocument("盘点", QString(), 3));
    auto *editor = ui::formRegistry().find(u"frmInvAdjustment");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), "报损－总库三月");
    testsupport::MessageScript script;
    // No count has number 77. The opener raises an error, which guarded turns into the message
    // checked next.
    EXPECT_FALSE(ui::guarded([] { core::registry().openDocument("盘点", QString(), 77); }));
    EXPECT_EQ(script.lastMessage().text, "库存盘点未找到...\r可能已经被删除.");
    // The registry is shared by the whole process, so the entries have to be withdrawn or later
    // tests would find them, together with a context that no longer exists.
    context.withdrawRegistrations();
    EXPECT_FALSE(core::registry().hasWindow(u"frmInvAdjustments"));
    EXPECT_FALSE(core::registry().hasDocumentOpener("盘点", QString()));
}

} // namespace

// The printed chart of accounts: the prepared pages of a small chart, in the window's order and
// filter.
#include "ledger/GLAccountsReport.h"
#include "GLAccountFixture.h"
#include "ledger/AccountTypes.h"
#include "ledger/GLAccountsForm.h"
#include "report/Page.h"
#include "store/Table.h"

#include "report/PreviewWindow.h"

#include <QApplication>
#include <QDateTime>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

// The cases print a small chart of accounts and read the prepared pages back by item name or by
// text. Some run the report directly on a list statement, others take the statement from the
// accounts window or trigger its print command, so the paper can be compared with what the window
// shows. The database from the base fixture is shared by the window and the reports, and SetUp
// fills it before either is built.
class GLAccountsReportTest : public accounttest::GLAccountFixture
{
protected:
    void SetUp() override
    {
        // The numbers are added out of order, so a printout in number order proves that the report
        // sorts. Account 4100 is the suspended one that the income filter must drop, and the note
        // on 1001 holds a line break for the notes column.
        addAccounts({ { 1, QStringLiteral("4100"), QStringLiteral("服务收入"), 3, {}, true },
            { 2, QStringLiteral("1001"), QStringLiteral("现金"), 1, {}, false,
                QStringLiteral("柜台\n零用") },
            { 3, QStringLiteral("3100"), QStringLiteral("未分配利润"), 5 },
            { 4, QStringLiteral("4010"), QStringLiteral("产品销售收入"), 3 },
            { 5, QStringLiteral("2100"), QStringLiteral("应付帐款"), 2 } });
    }

    // Every text the report item `name` printed, page after page.
    static QStringList texts(const report::PreparedReport &pages, const QString &name)
    {
        QStringList out;
        for (int p = 0; p < pages.pageCount(); ++p) {
            for (const report::TextItem &item : pages.page(p).texts) {
                if (item.name == name)
                    out << item.text;
            }
        }
        return out;
    }
};

TEST_F(GLAccountsReportTest, ListsEveryAccountWithItsTypeWord)
{
    ledger::TrptGLAccounts report(db(), ledger::accountListSql(false, nullptr));
    // The print time is set before run(), otherwise the date line would hold the current clock and
    // could not be compared.
    report.setPrintTime(QDateTime(QDate(2024, 3, 15), QTime(9, 30)));
    const report::PreparedReport &pages = report.run();

    // An assertion, because page(0) is read right after it.
    ASSERT_EQ(pages.pageCount(), 1);
    const report::Page &page = pages.page(0);
    EXPECT_EQ(page.itemNamed(QStringLiteral("lblTitle"))->text, QStringLiteral("科目"));
    for (const char *head : { "科目编号", "名称", "类别", "备注" })
        EXPECT_TRUE(page.hasText(QString::fromUtf8(head))) << head;
    EXPECT_EQ(texts(pages, QStringLiteral("txtGLAccount")),
        (QStringList { "1001", "2100", "3100", "4010", "4100" }));
    // The words follow the number order of the rows: 1001 has type 1, 2100 type 2, 3100 type 5,
    // and 4010 and 4100 both have type 3, so the last word appears twice.
    EXPECT_EQ(texts(pages, QStringLiteral("txtAccountTypeName")),
        (QStringList { "资产", "负债", "未分配利润", "收入", "收入" }));
    // first() is the note of 1001, the lowest number. Its line break comes out as a space, which
    // keeps the note on one line.
    EXPECT_EQ(texts(pages, QStringLiteral("txtNotes")).first(), QStringLiteral("柜台 零用"));
    EXPECT_EQ(page.itemNamed(QStringLiteral("lblPage"))->text, QStringLiteral("页 1"));
    EXPECT_EQ(page.itemNamed(QStringLiteral("lblPrintDate"))->text,
        QStringLiteral("打印日期 2024-03-15 09:30:00"));
}

TEST_F(GLAccountsReportTest, PrintsWhatTheFilteredWindowShowsInItsOrder)
{
    ledger::TfrmGLAccounts list(db());
    ledger::AccountFilter income;
    income.accountType = 3;
    income.suspended = ledger::AccountFilter::Suspended::No;
    list.applyFilter(income);
    list.mnuSortName->trigger();

    // Walks the window's own table from first to eof, so it leaves the cursor at the end. The
    // window is captured by reference, so a later call reads whatever filter and order are then in
    // force.
    const auto shownBy = [&list](const char *field) {
        QStringList shown;
        for (list.tblGLAccnt->first(); !list.tblGLAccnt->eof(); list.tblGLAccnt->next())
            shown << list.tblGLAccnt->fieldByName(QString::fromLatin1(field))->asString();
        return shown;
    };
    // Both 4010 and 4100 are of type 3, but 4100 is suspended and drops out.
    EXPECT_EQ(shownBy("GLAccount"), (QStringList { "4010" }));
    ledger::TrptGLAccounts report(db(), list.printSql());
    EXPECT_EQ(texts(report.run(), QStringLiteral("txtGLAccount")), shownBy("GLAccount"));

    // Unfiltered, by name: the name index's order, equal names as stored.
    addAccounts({ { 6, QStringLiteral("0001"), QStringLiteral("现金"), 1 },
        { 7, QStringLiteral("0002"), QStringLiteral("bank fees"), 4 },
        { 8, QStringLiteral("0003"), QStringLiteral("Audit"), 4 } });
    // A default filter lifts the restriction only; the name order chosen by the earlier trigger
    // stays in force.
    list.applyFilter({});
    ledger::TrptGLAccounts byName(db(), list.printSql());
    EXPECT_EQ(texts(byName.run(), QStringLiteral("txtGLAccount")), shownBy("GLAccount"));
    // Only the first two names are spelled out; the order of the Chinese names is checked solely
    // by comparing report and window.
    EXPECT_EQ(shownBy("AccountName").mid(0, 2), (QStringList { "Audit", "bank fees" }));
}

TEST_F(GLAccountsReportTest, LongChartRepeatsTheColumnHeadsOnEveryPage)
{
    // Adds ids 100 to 219 with numbers 6000 to 6119. The zero padding gives i = 7 the number 6007,
    // so text order and numeric order agree.
    for (int i = 0; i < 120; ++i)
        addAccount({ 100 + i, QStringLiteral("6%1").arg(i, 3, 10, QLatin1Char('0')),
            QStringLiteral("费用%1").arg(i), 4 });
    ledger::TrptGLAccounts report(db(), ledger::accountListSql(false, nullptr));
    const report::PreparedReport &pages = report.run();
    // Without a second page the loop below would say nothing about repeated heads.
    ASSERT_GT(pages.pageCount(), 1);
    for (int p = 0; p < pages.pageCount(); ++p) {
        EXPECT_TRUE(pages.page(p).hasText(QStringLiteral("科目编号"))) << "page " << p + 1;
        EXPECT_EQ(pages.page(p).itemNamed(QStringLiteral("lblPage"))->text,
            QStringLiteral("页 %1").arg(p + 1));
    }
    // The 120 added accounts and the 5 from SetUp: no row is lost or printed twice at a page
    // break.
    EXPECT_EQ(texts(pages, QStringLiteral("txtGLAccount")).size(), 125);
    // The count of one relies on matching a whole text, since the column head 科目编号 contains the
    // title and stands on every page.
    EXPECT_EQ(pages.pagesWithText(QStringLiteral("科目")).size(), 1) << "the title on page 1 only";
}

TEST_F(GLAccountsReportTest, PrintCommandOpensThePreviewOnTheWindowsRows)
{
    ledger::TfrmGLAccounts list(db());
    ledger::AccountFilter liabilities;
    liabilities.accountType = 2;
    list.applyFilter(liabilities);
    list.mnuPrint->trigger();

    // The pointer clears itself when the window is destroyed, which is what the last check of this
    // test reads.
    QPointer<report::PreviewWindow> preview;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<report::PreviewWindow *>(window))
            preview = found;
    }
    ASSERT_TRUE(preview);
    // Holding the shared pointer keeps the pages alive while they are read.
    const std::shared_ptr<report::PreparedReport> pages = preview->view()->pages();
    ASSERT_TRUE(pages);
    EXPECT_EQ(texts(*pages, QStringLiteral("txtGLAccount")), (QStringList { "2100" }));
    preview->close();
    // Closing alone need not destroy the window at once, so pending work is run before the pointer
    // is checked.
    settle();
    EXPECT_FALSE(preview);
}

} // namespace

// The panel printer on a small panel of its own: the controls where they stand, the grid's rows
// over as many pages as they need with the titles on each, and blank rows after the last.
#include "report/PanelPrinter.h"
#include "report/Page.h"

#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// One run of the print test: the rows in the model, whether blank rows are asked for, and the
// pages that must come out.
struct PanelCase
{
    const char *name;
    int rows;
    bool blankRows;
    int pages;
};

class PanelPrinterTest : public ::testing::TestWithParam<PanelCase>
{
};

// The row numbers printed on a page, in order.
QStringList rowNumbers(const report::Page &page)
{
    QStringList numbers;
    for (const report::TextItem &t : page.texts) {
        if (t.name == "row" && !t.text.isEmpty())
            numbers << t.text;
    }
    return numbers;
}

// Counts the row items with empty text. rowNumbers() takes the same items with text, so the two
// share out a page's row items and none counts twice.
int blankRows(const report::Page &page)
{
    int blank = 0;
    for (const report::TextItem &t : page.texts)
        blank += t.name == "row" && t.text.isEmpty();
    return blank;
}

TEST_P(PanelPrinterTest, PrintsTheControlsOnceAndTheRowsOnAsManyPagesAsTheyNeed)
{
    const PanelCase &c = GetParam();
    QWidget panel;
    auto *layout = new QVBoxLayout(&panel);
    // The panel owns the label, the edit and the grid as their parent, so the test deletes none of
    // them.
    auto *label = new QLabel(QStringLiteral("客户："), &panel);
    auto *edit = new QLineEdit(QStringLiteral("C001"), &panel);
    // The printed text item is looked up by this object name at the end of the test.
    edit->setObjectName(QStringLiteral("editCustomerNo"));
    QStandardItemModel model(c.rows, 2);
    model.setHorizontalHeaderLabels({ QStringLiteral("商品编号"), QStringLiteral("数量") });
    for (int r = 0; r < c.rows; ++r) {
        model.setItem(r, 0, new QStandardItem(QStringLiteral("I%1").arg(r + 1)));
        model.setItem(r, 1, new QStandardItem(QString::number(r * 2)));
    }
    auto *grid = new QTableView(&panel);
    grid->setModel(&model);
    layout->addWidget(label);
    layout->addWidget(edit);
    // The grid takes the spare height, but 500 pixels cannot show 100 rows: rows out of view must
    // print too.
    layout->addWidget(grid, 1);
    panel.resize(1200, 500); // wider than the page: scaled down to it

    report::PanelPrintSettings settings;
    settings.appendBlankRows = c.blankRows;
    const report::PanelPrinter printer(&panel, settings);
    const std::shared_ptr<report::PreparedReport> pages = printer.prepare();
    // A wrong count stops the test here, before page 0 and the last page are read.
    ASSERT_EQ(pages->pageCount(), c.pages);

    QStringList all;
    for (int p = 0; p < pages->pageCount(); ++p) {
        const report::Page &page = pages->page(p);
        EXPECT_TRUE(page.hasText("No")) << "titles on page " << p + 1;
        EXPECT_TRUE(page.hasText("商品编号"));
        EXPECT_EQ(page.hasText("客户："), p == 0) << "the controls print on the first page";
        for (const report::TextItem &t : page.texts) {
            // Texts keep 18 mm from the left, right and bottom edges, with one unit of slack for
            // rounding.
            EXPECT_GE(t.rect.left(), report::unitsFromMm(18) - 1) << t.text.toStdString();
            EXPECT_LE(t.rect.right(), page.size.width() - report::unitsFromMm(18) + 1);
            EXPECT_LE(t.rect.bottom(), page.size.height() - report::unitsFromMm(18) + 1);
        }
        all << rowNumbers(page);
        const bool last = p + 1 == pages->pageCount();
        // Blank rows belong to the last page alone, and only when asked for. Without any rows page
        // 1 is also the last, so it must have them.
        EXPECT_EQ(blankRows(page) > 0, last && c.blankRows) << "page " << p + 1;
    }
    // The size must be right before all[r] is read below.
    ASSERT_EQ(all.size(), c.rows) << "every row once, numbered on from page to page";
    for (int r = 0; r < c.rows; ++r)
        EXPECT_EQ(all[r], QString::number(r + 1));
    // The last row's item number, I100 for 100 rows, must be on the last page. An empty grid has
    // no such row to look for.
    if (c.rows > 0) {
        EXPECT_TRUE(pages->page(pages->pageCount() - 1).hasText(QStringLiteral("I%1").arg(c.rows)));
    }
    const report::TextItem *box = pages->page(0).itemNamed("editCustomerNo");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text, "C001");
}

// A hundred rows take three pages with or without blank rows, so filling up the last page must not
// add a fourth.
INSTANTIATE_TEST_SUITE_P(Rows, PanelPrinterTest,
    ::testing::Values(PanelCase { "NoRows", 0, true, 1 }, PanelCase { "AFewRows", 3, true, 1 },
        PanelCase { "ThreePages", 100, true, 3 }, PanelCase { "WithoutBlankRows", 100, false, 3 }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

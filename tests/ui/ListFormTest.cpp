// List windows: reused after closing, Enter in the grid opens the row, the filter mark.
#include "ui/ListForm.h"
#include "ui/FormRegistry.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Drives a small list window, a search box over a grid, with simulated key presses and reads the
// results from counters, visibility and the window title. Editing is replaced by a counter, which
// tells how often Enter opened a row. Two tests reach the window through openItems and the form
// registry, so they can meet the same instance, and what one adds to it has to be removed again.
// The other two build their own on the stack.
class TfrmItems : public ui::ListForm
{
public:
    TfrmItems()
        : ui::ListForm(QStringLiteral("frmItems"))
    {
        editSearch = new QLineEdit(this);
        grdItems = new QTableView(this);
        grdItems->setModel(new QStandardItemModel(4, 2, grdItems));
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(editSearch);
        layout->addWidget(grdItems);
        setListGrid(grdItems);
        setCaptionBase(QStringLiteral("商品"));
    }
    void editCurrentRow() override { ++edits; }

    QLineEdit *editSearch;
    QTableView *grdItems;
    int edits = 0;
};

TfrmItems *openItems()
{
    auto *list
        = ui::formRegistry().findOrCreate<TfrmItems>(u"FRMITEMS", [] { return new TfrmItems; });
    list->showModeless();
    return list;
}

TEST(ListForm, AltAndAToolButtonsLetterPressesIt)
{
    TfrmItems *list = openItems();
    auto *bar = new QToolBar(list);
    list->layout()->addWidget(bar);
    int news = 0, filters = 0;
    QAction *btnNew = bar->addAction(QStringLiteral("新建(&N)"), [&] { ++news; });
    bar->addAction(QStringLiteral("筛选(&T)"), [&] { ++filters; });
    QAction *btnDisabled = bar->addAction(QStringLiteral("删除(&D)"));
    btnDisabled->setEnabled(false);
    bar->show();

    list->grdItems->setFocus();
    QTest::keyClick(list->grdItems, Qt::Key_N, Qt::AltModifier);
    QTest::keyClick(list->editSearch, Qt::Key_T, Qt::AltModifier);
    QTest::keyClick(list->grdItems, Qt::Key_N);
    EXPECT_EQ(news, 1) << "Alt+N pressed 新建; N alone did not";
    EXPECT_EQ(filters, 1);

    // Now 新建 and 下一个 both claim N, so the count stays at 1. Once 新建 is disabled, 下一个 is the one
    // enabled N left and the count goes to 2.
    bar->addAction(QStringLiteral("下一个(&N)"), [&] { ++news; });
    QTest::keyClick(list->grdItems, Qt::Key_N, Qt::AltModifier);
    EXPECT_EQ(news, 1) << "two buttons with one letter: neither is pressed";
    btnNew->setEnabled(false);
    QTest::keyClick(list->grdItems, Qt::Key_N, Qt::AltModifier);
    EXPECT_EQ(news, 2) << "a disabled button gives way";
    QTest::keyClick(list->grdItems, Qt::Key_D, Qt::AltModifier);
    // The window outlives this test, while the buttons' lambdas hold references to the local
    // counters, so the bar has to go before the function returns.
    delete bar;
    list->close();
}

TEST(ListForm, ClosingHidesAndTheNextOpenReusesIt)
{
    QPointer<TfrmItems> list = openItems();
    list->close();
    // Delivers a pending deleteLater without an event loop, so a window queued for deletion would
    // be gone, and the QPointer null, before the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->isHidden());
    EXPECT_EQ(openItems(), list.data());
    EXPECT_TRUE(list->isVisible());

    list->setFreeOnClose(true);
    list->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(list);
}

TEST(ListForm, EnterInTheGridEditsTheCurrentRow)
{
    TfrmItems list;
    list.show();
    QTest::keyClick(list.grdItems, Qt::Key_Return);
    QTest::keyClick(list.grdItems, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(list.edits, 2);
    // Return in the search box and Shift+Return in the grid do not edit, so the count stays at 2.
    QTest::keyClick(list.editSearch, Qt::Key_Return);
    QTest::keyClick(list.grdItems, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(list.edits, 2);
}

TEST(ListForm, TheCaptionShowsTheFilterMark)
{
    TfrmItems list;
    EXPECT_EQ(list.windowTitle(), QStringLiteral("商品"));
    list.setFiltered(true);
    EXPECT_EQ(list.windowTitle(), QStringLiteral("商品〖筛选〗"));
    list.setFilterMark(QStringLiteral(" (筛选)"));
    EXPECT_EQ(list.windowTitle(), QStringLiteral("商品 (筛选)"));
    list.setFiltered(false);
    EXPECT_EQ(list.windowTitle(), QStringLiteral("商品"));
}

} // namespace

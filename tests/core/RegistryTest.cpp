// The registry through which modules offer their windows and document editors.
#include "core/Registry.h"
#include "core/ListWindow.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

TEST(Registry, FindsWindowFactoriesByFormNameInAnyCase)
{
    core::Registry registry;
    int made = 0;
    registry.registerWindow(QStringLiteral("frmUNARInvoices"), [&made] {
        ++made;
        auto *w = new QWidget;
        w->setObjectName(QStringLiteral("frmUNARInvoices"));
        return w;
    });

    EXPECT_TRUE(registry.hasWindow(u"frmUnARInvoices"));
    EXPECT_FALSE(registry.hasWindow(u"frmUnARExInvoices"));
    std::unique_ptr<QWidget> window(registry.createWindow(u"FRMUNARINVOICES"));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->objectName(), QStringLiteral("frmUNARInvoices"));
    EXPECT_EQ(made, 1);
    EXPECT_EQ(registry.createWindow(u"frmVendors"), nullptr);

    // A module built later replaces a stand-in registered under another spelling.
    registry.registerWindow(QStringLiteral("frmUnARInvoices"), [] { return new QWidget; });
    delete registry.createWindow(u"frmUNARInvoices");
    EXPECT_EQ(made, 1);

    registry.unregisterWindow(u"frmunarinvoices");
    EXPECT_FALSE(registry.hasWindow(u"frmUNARInvoices"));
    EXPECT_EQ(registry.createWindow(u"frmUNARInvoices"), nullptr);
}

TEST(Registry, OpensADocumentByItsPostingWords)
{
    core::Registry registry;
    QList<int> sales, receipts;
    registry.registerDocumentOpener(
        QStringLiteral("销售"), QStringLiteral("发票"), [&](int id) { sales << id; });
    registry.registerDocumentOpener(
        QStringLiteral("销售"), QStringLiteral("收款"), [&](int id) { receipts << id; });

    EXPECT_TRUE(registry.openDocument(QStringLiteral("销售"), QStringLiteral("发票"), 17));
    EXPECT_TRUE(registry.openDocument(QStringLiteral("销售"), QStringLiteral("收款"), 4));
    // Words are the posting's own: another word, or the words swapped, open nothing.
    EXPECT_FALSE(registry.openDocument(QStringLiteral("应付"), QStringLiteral("发票"), 5));
    EXPECT_FALSE(registry.openDocument(QStringLiteral("发票"), QStringLiteral("销售"), 5));
    EXPECT_FALSE(registry.openDocument(QStringLiteral("销售"), QString(), 5));
    EXPECT_EQ(sales, QList<int> { 17 });
    EXPECT_EQ(receipts, QList<int> { 4 });

    registry.unregisterDocumentOpener(QStringLiteral("销售"), QStringLiteral("发票"));
    EXPECT_FALSE(registry.hasDocumentOpener(QStringLiteral("销售"), QStringLiteral("发票")));
    EXPECT_TRUE(registry.hasDocumentOpener(QStringLiteral("销售"), QStringLiteral("收款")));
}

TEST(Registry, AnOpenerMayReplaceItselfWhileItRuns)
{
    core::Registry registry;
    int runs = 0;
    registry.registerDocumentOpener(QStringLiteral("库存"), QStringLiteral("进货"), [&](int) {
        ++runs;
        registry.unregisterDocumentOpener(QStringLiteral("库存"), QStringLiteral("进货"));
    });
    EXPECT_TRUE(registry.openDocument(QStringLiteral("库存"), QStringLiteral("进货"), 1));
    EXPECT_FALSE(registry.openDocument(QStringLiteral("库存"), QStringLiteral("进货"), 1));
    EXPECT_EQ(runs, 1);
}

TEST(Registry, OpenerErrorsReachTheCaller)
{
    core::Registry registry;
    registry.registerDocumentOpener(QStringLiteral("总账"), QStringLiteral("凭证"),
        [](int) { throw std::runtime_error("gone"); });
    EXPECT_THROW(registry.openDocument(QStringLiteral("总账"), QStringLiteral("凭证"), 1),
        std::runtime_error);
}

// A list without datasets of its own: the defaults name the window and the dataset asked for,
// so a command table that names the wrong dataset fails loudly.
class TreeWindow : public QWidget, public core::ListWindow
{
public:
    TreeWindow() { setObjectName(QStringLiteral("frmItemTypesTree")); }
    void FormShow() override { }
};

TEST(ListWindow, DatasetOperationsAListLacksNameIt)
{
    TreeWindow tree;
    try {
        tree.refreshDataset(QStringLiteral("tblItem"));
        FAIL() << "no error";
    } catch (const std::logic_error &e) {
        EXPECT_STREQ(e.what(), "frmItemTypesTree has no table to refresh tblItem");
    }
    EXPECT_THROW(tree.closeDataset(QStringLiteral("qryIBalance")), std::logic_error);
    EXPECT_THROW(tree.setDatasetFiltered(QStringLiteral("tblItem"), false), std::logic_error);
}

} // namespace

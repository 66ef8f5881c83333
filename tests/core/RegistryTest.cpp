// The registry through which modules offer their windows and document editors.
#include "core/Registry.h"
#include "core/ListWindow.h"
#include "core/ModuleContext.h"

#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>

namespace {

TEST(Registry, FindsWindowFactoriesByFormNameInAnyCase)
{
    core::Registry registry;
    int made = 0;
    core::Registration first = registry.registerWindow(QStringLiteral("frmUNARInvoices"), [&made] {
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

    // A module built later replaces a stand-in registered under another spelling; the stand-in's
    // handle then withdraws nothing.
    core::Registration later
        = registry.registerWindow(QStringLiteral("frmUnARInvoices"), [] { return new QWidget; });
    delete registry.createWindow(u"frmUNARInvoices");
    EXPECT_EQ(made, 1);
    first.withdraw();
    EXPECT_TRUE(registry.hasWindow(u"frmUNARInvoices"));

    later.withdraw();
    EXPECT_FALSE(registry.hasWindow(u"frmUNARInvoices"));
    EXPECT_EQ(registry.createWindow(u"frmUNARInvoices"), nullptr);
}

// A registration lasts as long as its handle: moved, it goes with the new owner; destroyed, it
// withdraws the entry; a context keeps what a module registered through it until it goes.
TEST(Registry, AHandleWithdrawsItsEntryWhenItGoes)
{
    core::Registry registry;
    {
        core::Registration moved;
        {
            core::Registration made = registry.registerDocumentOpener(
                QStringLiteral("库存"), QStringLiteral("进货"), [](qint64) {});
            moved = std::move(made);
        }
        EXPECT_TRUE(registry.hasDocumentOpener(QStringLiteral("库存"), QStringLiteral("进货")));
    }
    EXPECT_FALSE(registry.hasDocumentOpener(QStringLiteral("库存"), QStringLiteral("进货")));

    {
        core::ModuleContext context;
        context.registerWindow(QStringLiteral("frmTestList"), [] { return new QWidget; });
        context.registerDocumentOpener(QStringLiteral("测试"), QString(), [](qint64) {});
        EXPECT_TRUE(core::registry().hasWindow(u"frmTestList"));
        EXPECT_TRUE(core::registry().hasDocumentOpener(QStringLiteral("测试"), QString()));
    }
    EXPECT_FALSE(core::registry().hasWindow(u"frmTestList"));
    EXPECT_FALSE(core::registry().hasDocumentOpener(QStringLiteral("测试"), QString()));
}

TEST(Registry, OpensADocumentByItsPostingWords)
{
    core::Registry registry;
    QList<qint64> sales, receipts;
    core::Registration invoice = registry.registerDocumentOpener(
        QStringLiteral("销售"), QStringLiteral("发票"), [&](qint64 id) { sales << id; });
    const core::Registration receipt = registry.registerDocumentOpener(
        QStringLiteral("销售"), QStringLiteral("收款"), [&](qint64 id) { receipts << id; });

    // Keys are 64-bit: one above the 32-bit range reaches the opener whole.
    const qint64 big = qint64(1) << 32;
    EXPECT_TRUE(registry.openDocument(QStringLiteral("销售"), QStringLiteral("发票"), 17));
    EXPECT_TRUE(registry.openDocument(QStringLiteral("销售"), QStringLiteral("发票"), big));
    EXPECT_TRUE(registry.openDocument(QStringLiteral("销售"), QStringLiteral("收款"), 4));
    // Words are the posting's own: another word, or the words swapped, open nothing.
    EXPECT_FALSE(registry.openDocument(QStringLiteral("应付"), QStringLiteral("发票"), 5));
    EXPECT_FALSE(registry.openDocument(QStringLiteral("发票"), QStringLiteral("销售"), 5));
    EXPECT_FALSE(registry.openDocument(QStringLiteral("销售"), QString(), 5));
    EXPECT_EQ(sales, (QList<qint64> { 17, big }));
    EXPECT_EQ(receipts, QList<qint64> { 4 });

    invoice.withdraw();
    EXPECT_FALSE(registry.hasDocumentOpener(QStringLiteral("销售"), QStringLiteral("发票")));
    EXPECT_TRUE(registry.hasDocumentOpener(QStringLiteral("销售"), QStringLiteral("收款")));
}

TEST(Registry, SharedWordsOpenTheDocumentOfThePartyTheRowNames)
{
    core::Registry registry;
    QStringList opened;
    const auto opener = [&](const char *who) {
        return [&opened, who](qint64 id) { opened << QStringLiteral("%1:%2").arg(who).arg(id); };
    };
    const QString sales = QStringLiteral("销售"), receipt = QStringLiteral("收款");
    core::Registration customers = registry.registerDocumentOpener(
        sales, receipt, QStringLiteral("CustomerID"), opener("customer"));
    const core::Registration buyers = registry.registerDocumentOpener(
        sales, receipt, QStringLiteral("BuyerID"), opener("buyer"));
    const auto row = [](std::map<QString, qint64> fields) -> core::RowFields {
        return [fields](const QString &field) -> std::optional<qint64> {
            auto it = fields.find(field);
            if (it == fields.end())
                return std::nullopt;
            return it->second;
        };
    };

    // Customer 0 and buyer 0 are parties like any other.
    EXPECT_TRUE(registry.openDocument(sales, receipt, row({ { "CustomerID", 0 } }), 5));
    EXPECT_TRUE(registry.openDocument(sales, receipt, row({ { "BuyerID", 0 } }), 5));
    // A row naming neither, and a caller passing no row, find no opener of the words alone.
    EXPECT_FALSE(registry.openDocument(sales, receipt, row({ { "VendorID", 1 } }), 6));
    EXPECT_FALSE(registry.openDocument(sales, receipt, 6));
    EXPECT_FALSE(registry.hasDocumentOpener(sales, receipt));
    EXPECT_EQ(opened, (QStringList { "customer:5", "buyer:5" }));

    // Registrations by words alone keep working beside them and take the rows no party claims.
    const core::Registration any = registry.registerDocumentOpener(sales, receipt, opener("any"));
    EXPECT_TRUE(registry.openDocument(sales, receipt, 7));
    EXPECT_TRUE(registry.openDocument(sales, receipt, row({ { "CustomerID", 3 } }), 8));
    customers.withdraw();
    EXPECT_TRUE(registry.openDocument(sales, receipt, row({ { "CustomerID", 3 } }), 9));
    EXPECT_EQ(opened, (QStringList { "customer:5", "buyer:5", "any:7", "customer:8", "any:9" }));
}

TEST(Registry, AnOpenerMayWithdrawItselfWhileItRuns)
{
    core::Registry registry;
    int runs = 0;
    core::Registration opener;
    opener = registry.registerDocumentOpener(
        QStringLiteral("库存"), QStringLiteral("进货"), [&](qint64) {
            ++runs;
            opener.withdraw();
        });
    EXPECT_TRUE(registry.openDocument(QStringLiteral("库存"), QStringLiteral("进货"), 1));
    EXPECT_FALSE(registry.openDocument(QStringLiteral("库存"), QStringLiteral("进货"), 1));
    EXPECT_EQ(runs, 1);
}

TEST(Registry, OpenerErrorsReachTheCaller)
{
    core::Registry registry;
    const core::Registration opener = registry.registerDocumentOpener(QStringLiteral("总账"),
        QStringLiteral("凭证"), [](qint64) { throw std::runtime_error("gone"); });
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

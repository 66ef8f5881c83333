// Key 0 is a key like any other: every history, list and drill that opens a document or a record
// opens the first one a company numbered from 0 (voucher, receipt, return, count, item, account,
// currency), and answers nothing about it being missing.
#include "ReceiptFixture.h"
#include "core/DateText.h"
#include "core/ModuleContext.h"
#include "core/WindowCommands.h"
#include "inventory/InvHistoryForm.h"
#include "inventory/InventoryModule.h"
#include "inventory/ItemsForm.h"
#include "inventory/ReceiptForm.h"
#include "inventory/StockPosting.h"
#include "ledger/AccountWindows.h"
#include "ledger/CurrenciesForm.h"
#include "ledger/GLAccountsForm.h"
#include "ledger/GLHistoryForm.h"
#include "ledger/JVsForm.h"
#include "ledger/LedgerModule.h"
#include "store/Key.h"
#include "store/Table.h"
#include "support/MessageScript.h"

#include <QAction>
#include <QApplication>

#include <functional>

namespace {

using inventory::purchaseReceipts;
using inventory::purchaseReturns;

// Each case pairs a command with the place it must lead to. The fixture registers the ledger and
// inventory windows and seeds records whose key is 0; the test runs the command, finds the visible
// window by name and checks that its table stands on key 0. Commands reach their windows through
// the registry, so both modules must be registered first.
struct OpenerCase
{
    // Also the suffix of the test's name, so it must be unique and free of spaces.
    const char *name;
    // Runs the command on the row of key 0.
    std::function<void()> run;
    // The window it must show, and the dataset and key field it must stand on.
    const char *form;
    const char *table;
    const char *keyField;
};

// GoogleTest finds this by the argument's type and uses it in failure output; otherwise it would
// print the raw bytes of the struct.
void PrintTo(const OpenerCase &c, std::ostream *os)
{
    *os << c.name;
}

// The cast fails if the name leads to a window of another class. EXPECT is used because ASSERT can
// only stand in a function returning void.
template <typename T> T *window(const char16_t *formName)
{
    auto *w = dynamic_cast<T *>(core::findOrCreateWindow(QStringView(formName)));
    EXPECT_NE(w, nullptr);
    if (w)
        w->show();
    return w;
}

// The ledger history on its line of voucher 0.
ledger::TfrmGLHistory *ledgerHistoryOnFirstVoucher()
{
    auto *history = window<ledger::TfrmGLHistory>(u"frmGLHistory");
    // The window may already have been open, so its rows are reloaded before the line is looked
    // up.
    history->tblGLHist->refresh();
    EXPECT_TRUE(history->tblGLHist->locate(QStringLiteral("GLHistID"), { 0 }));
    return history;
}

// The stock history on movement `id`.
inventory::TfrmInvHistory *stockHistoryAt(qint64 id)
{
    auto *history = window<inventory::TfrmInvHistory>(u"frmInvHistory");
    history->applyStockFilter(QString());
    EXPECT_TRUE(history->tblIHist->locate(QStringLiteral("IHistID"), { id }));
    return history;
}

// Setup order matters: the date and periods come first, then the modules, then the rows, and only
// after that does a test open a window.
class KeyZeroOpeners : public inventorytest::ReceiptFixture,
                       public ::testing::WithParamInterface<OpenerCase>
{
protected:
    void SetUp() override
    {
        // A fixed day inside period 3 of 2024, where the seeded documents lie, keeps the result
        // independent of the day the tests run.
        core::setTodayOverride(QDate(2024, 3, 15));
        setPeriods(inventorytest::CompanyPeriods {});
        // The source is a function, so the database is looked up whenever the context asks for it
        // and not once at this point.
        context.setCompanySource([this] { return db(); });
        ledger::registerModule(context);
        inventory::registerModule(context);

        addRow("GLAccnt",
            { { "GLAccountID", 0 }, { "GLAccount", "1001" }, { "AccountName", "现金" },
                { "AccountType", 1 } });
        // The voucher needs a second account for its other side: 1000000 on account 0 and -1000000
        // on account 1 add up to zero.
        addRow("GLAccnt",
            { { "GLAccountID", 1 }, { "GLAccount", "4001" }, { "AccountName", "销售收入" },
                { "AccountType", 3 } });
        addRow("Currency",
            { { "CurrencyID", 0 }, { "CurrencyName", "人民币" }, { "APGLAccountID", 0 },
                { "APDiscGLAccountID", 0 }, { "ARGLAccountID", 0 }, { "ARDiscGLAccountID", 0 } });
        addVendor(0, "V0");
        addWarehouse(0, QStringLiteral("主仓库"));
        addStockItem(0, "A");
        addRow("JV",
            { { "JVID", 0 }, { "GLYear", 2024 }, { "GLPeriod", 3 }, { "JVNumber", 1001 },
                { "Source", "总账" }, { "TransType", "凭证" }, { "TransDate", "2024-03-10" },
                { "TransDescription", "第一张凭证" }, { "JVAmount", 1000000 }, { "Posted", 1 } });
        addRow("JVDet",
            { { "JVID", 0 }, { "Seq", 1 }, { "GLAccountID", 0 }, { "GLAmount", 1000000 } });
        addRow("JVDet",
            { { "JVID", 0 }, { "Seq", 2 }, { "GLAccountID", 1 }, { "GLAmount", -1000000 } });
        // This line links to the voucher through JVID 0, which is the value the two ledger history
        // commands have to follow.
        addRow("GLHist",
            { { "GLHistID", 0 }, { "GLAccountID", 0 }, { "GLYear", 2024 }, { "GLPeriod", 3 },
                { "Source", "总账" }, { "TransType", "凭证" }, { "JVNumber", 1001 },
                { "TransDate", "2024-03-10" }, { "Amount", 1000000 }, { "JVID", 0 } });
        addDocument(purchaseReceipts(), 0, "R0", 0, 0, { { 0, 2, 10000 } });
        addDocument(purchaseReturns(), 0, "U0", 0, 0, { { 0, 1, 10000 } });
        addRow("IAdjust",
            { { "AdjustmentID", 0 }, { "WarehouseID", 0 }, { "AdjDescription", "第一次盘点" },
                { "GLYear", 2024 }, { "GLPeriod", 3 }, { "Posted", 0 } });
        // The movement number picks the word and the key column together: 0 is a receipt, 1 a
        // return, 2 a count. A return also keeps its document in ReceiptID, so only TransType
        // tells movement 1 from movement 0.
        const char *words[] = { "进货", "进退货", "盘点" };
        const char *keys[] = { "ReceiptID", "ReceiptID", "AdjustmentID" };
        for (int i = 0; i < 3; ++i) {
            addRow("IHist",
                { { "IHistID", i }, { "ItemID", 0 }, { "WarehouseID", 0 }, { "GLYear", 2024 },
                    { "GLPeriod", 3 }, { "TransDate", "2024-03-10" },
                    { "TransType", QString::fromUtf8(words[i]) }, { "Quantity", 1 },
                    { QString::fromLatin1(keys[i]), 0 } });
        }
    }
    void TearDown() override
    {
        // Registrations are withdrawn and the date override cleared before the base fixture is
        // torn down, so neither carries over into the next test.
        context.withdrawRegistrations();
        core::setTodayOverride({});
        ReceiptFixture::TearDown();
    }

    core::ModuleContext context;
};

TEST_P(KeyZeroOpeners, OpenTheRecordOfKeyZero)
{
    const OpenerCase &c = GetParam();
    // The script must exist before the command runs, so that a message saying the record is
    // missing is caught and fails the test.
    testsupport::MessageScript script;
    c.run();
    EXPECT_TRUE(script.messages().empty()) << script.lastMessage().text.toStdString();

    QWidget *shown = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        // The window has to be visible as well as present; one that was created but never shown
        // does not count.
        if (w->isVisible() && w->objectName() == QLatin1String(c.form))
            shown = w;
    }
    ASSERT_NE(shown, nullptr) << c.form;
    auto *table = shown->findChild<store::Table *>(QLatin1String(c.table));
    ASSERT_NE(table, nullptr) << c.table;
    // An opener that took key 0 for "no record" could start a new one instead, and the table would
    // then be in the Insert state.
    EXPECT_NE(table->state(), store::DatasetState::Insert);
    // The key is compared as an optional, so an empty key field does not pass for 0.
    EXPECT_EQ(
        store::keyOf(*table->fieldByName(QLatin1String(c.keyField))), std::optional<qint64>(0));
}

INSTANTIATE_TEST_SUITE_P(Commands, KeyZeroOpeners,
    ::testing::Values(
        OpenerCase { "LedgerHistoryVoucher", [] { ledgerHistoryOnFirstVoucher()->mnuJVClick(); },
            "frmJV", "tblJV", "JVID" },
        OpenerCase { "LedgerHistorySource", [] { ledgerHistoryOnFirstVoucher()->mnuSourceClick(); },
            "frmJV", "tblJV", "JVID" },
        OpenerCase { "VoucherListEdit",
            [] {
                auto *list = window<ledger::TfrmJVs>(u"frmJVs");
                // A failed ASSERT leaves only this lambda. The test body goes on and reports the
                // window that was not opened.
                ASSERT_TRUE(list->locateVoucher(0));
                list->mnuEditClick();
            },
            "frmJV", "tblJV", "JVID" },
        OpenerCase { "StockHistoryReceipt", [] { stockHistoryAt(0)->mnuSourceClick(); },
            "frmInvReceipt", "tblIReceipt", "ReceiptID" },
        OpenerCase { "StockHistoryReturn", [] { stockHistoryAt(1)->mnuSourceClick(); },
            "frmUnInvReceipt", "tblUnIReceipt", "UnReceiptID" },
        OpenerCase { "StockHistoryCount", [] { stockHistoryAt(2)->mnuSourceClick(); },
            "frmInvAdjustment", "tblIAdjust", "AdjustmentID" },
        OpenerCase { "ItemListEdit",
            [] {
                auto *list = window<inventory::TfrmItems>(u"frmItems");
                // The edit command works on the current row, so the list must stand on item 0
                // before it is called.
                ASSERT_TRUE(list->locateItem(0));
                list->mnuEditClick();
            },
            "frmItem", "tblItem", "ItemID" },
        OpenerCase { "AccountListEdit",
            [] {
                auto *list = window<ledger::TfrmGLAccounts>(u"frmGLAccounts");
                ASSERT_TRUE(list->locateAccount(0));
                list->mnuEditClick();
            },
            "frmGLAccount", "tblGLAccnt", "GLAccountID" },
        OpenerCase { "AccountButtonOpensTheChartAtAccountZero",
            [] { ledger::openGLAccountsAt(nullptr, 0); }, "frmGLAccounts", "tblGLAccnt",
            "GLAccountID" },
        OpenerCase { "CurrencyListEdit",
            [] {
                auto *list = window<ledger::TfrmCurrencies>(u"frmCurrencies");
                // Currency 0 is found by its key, as in the other lists, so the edit opens that
                // record whatever the sort order.
                ASSERT_TRUE(list->locateKey(0));
                list->mnuEditClick();
            },
            "frmCurrency", "tblCurrency", "CurrencyID" }),
    [](const auto &info) { return std::string(info.param.name); });

// The drill from an account's row to its history filters on that account, also on account 0,
// and the history's filter dialog shows it as chosen.
TEST_F(KeyZeroOpeners, TheHistoryDrillOfAccountZeroShowsItsLines)
{
    QWidget *opened = ledger::openAccountHistory(&context, 0);
    auto *history = dynamic_cast<ledger::TfrmGLHistory *>(opened);
    ASSERT_NE(history, nullptr);
    // Account 0 must count as a filter that is set; a test of the key for being nonzero would
    // leave the command unchecked.
    EXPECT_TRUE(history->mnuFilter->isChecked());
    // The single seeded line belongs to account 0, so it must still be there with the filter on.
    EXPECT_EQ(history->tblGLHist->recordCount(), 1);
    auto *dialog = dynamic_cast<ledger::TfrmGLHistoryFilter *>(
        core::findOrCreateWindow(u"frmGLHistoryFilter"));
    ASSERT_NE(dialog, nullptr);
    // The dialog has to hold 0 as a choice, both in its selection and in the criteria built from
    // it, and not as an empty optional.
    EXPECT_EQ(dialog->SelectedGLAccountID(), std::optional<qint64>(0));
    EXPECT_EQ(dialog->criteria().accountId, std::optional<qint64>(0));
}

} // namespace

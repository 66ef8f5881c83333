// Every dialog of the ledger shows its Chinese texts whole, under every skin and scale: its
// caption in the title bar, its labels and its buttons; so do the editors with lookup buttons;
// the report previews open whole on the screen.
#include "core/Session.h"
#include "ledger/BankForm.h"
#include "ledger/CompanyForm.h"
#include "ledger/GLAccountSearchForm.h"
#include "ledger/GLAccountsFilterForm.h"
#include "ledger/GLAccountsFindForm.h"
#include "ledger/GLAccountsForm.h"
#include "ledger/GLAccountsHelpForm.h"
#include "ledger/GLBudgetAccountForm.h"
#include "ledger/JVsFilterForm.h"
#include "ledger/JVsFindForm.h"
#include "ledger/JVsForm.h"
#include "ledger/JVsPostForm.h"
#include "ledger/TaxForm.h"
#include "report/PreviewForm.h"
#include "report/PreviewWindow.h"
#include "support/ClippedText.h"
#include "ui/CalendarForm.h"
#include "ui/Placement.h"

#include "LedgerFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QScreen>

#include <memory>

namespace {

// One parameter of the dialog test. The factory receives both the database and the voucher list,
// and a case names the arguments it leaves unused by type alone, so one signature serves all the
// dialogs.
struct DialogCase
{
    const char *name;
    std::function<std::unique_ptr<QWidget>(const store::DatabasePtr &db, ledger::TfrmJVs *list)>
        make;
};

// googletest finds this by argument-dependent lookup when it reports a parameter; without it the
// struct would be printed as raw bytes.
void PrintTo(const DialogCase &c, std::ostream *os)
{
    *os << c.name;
}

// WithParamInterface adds GetParam() to a fixture that is already a test class, so the database
// setup is shared with the unparameterized ledger tests.
class LedgerDialogWidth : public ledgertest::LedgerFixture,
                          public testing::WithParamInterface<DialogCase>
{
};

TEST_P(LedgerDialogWidth, ShowsEveryTextWhole)
{
    // Built once, before the loop: some dialogs are handed a pointer to it, so it has to outlive
    // them.
    ledger::TfrmJVs list(db());
    testsupport::forEverySkinAndScale([&](const QString &where) {
        // Made inside the callback, so the dialog is built under the skin and scale of this pass
        // and destroyed before the next one.
        const std::unique_ptr<QWidget> dialog = GetParam().make(db(), &list);
        // Comparing with an empty list, instead of testing for emptiness, makes a failure print
        // the cut texts themselves.
        EXPECT_EQ(testsupport::clippedTexts(*dialog), QStringList()) << where.toStdString();
    });
}

using Db = const store::DatabasePtr &;

// The last argument turns the case name into the test's name. Names must be unique and purely
// alphanumeric, or googletest rejects them.
INSTANTIATE_TEST_SUITE_P(Dialogs, LedgerDialogWidth,
    testing::Values(DialogCase { "AccountsFilter",
                        [](Db, ledger::TfrmJVs *) {
                            return std::make_unique<ledger::TfrmGLAccountsFilter>();
                        } },
        DialogCase { "AccountsFind",
            [](Db db, ledger::TfrmJVs *) {
                return std::make_unique<ledger::TfrmGLAccountsFind>(db);
            } },
        DialogCase { "AccountsHelp",
            [](Db, ledger::TfrmJVs *) { return std::make_unique<ledger::TfrmGLAccountsHelp>(); } },
        DialogCase { "AccountSearch",
            [](Db db, ledger::TfrmJVs *) {
                return std::make_unique<ledger::TfrmGLAccountSearch>(db);
            } },
        DialogCase { "VouchersFilter",
            [](Db, ledger::TfrmJVs *list) {
                return std::make_unique<ledger::TfrmJVsFilter>(list);
            } },
        DialogCase { "VouchersFind",
            [](Db, ledger::TfrmJVs *list) { return std::make_unique<ledger::TfrmJVsFind>(list); } },
        DialogCase { "VouchersHelp",
            [](Db, ledger::TfrmJVs *) { return std::make_unique<ledger::TfrmJVsHelp>(); } },
        DialogCase { "VouchersPost",
            [](Db db, ledger::TfrmJVs *) { return std::make_unique<ledger::TfrmJVsPost>(db); } },
        DialogCase { "DatePicker",
            [](Db, ledger::TfrmJVs *) {
                auto picker = std::make_unique<ui::TfrmCalendar>();
                // The caption is set before the picker is handed over, so it is part of what the
                // test measures.
                picker->setWindowTitle(QStringLiteral("交易日期"));
                return picker;
            } }),
    [](const auto &info) { return std::string(info.param.name); });

// The editors with a "..." button beside a box: under every skin and scale the buttons show their
// three dots (the skins' padding once left room for one) and nothing else is cut.
struct EditorCase
{
    const char *name;
    std::function<std::unique_ptr<QWidget>(const store::DatabasePtr &db)> make;
};

void PrintTo(const EditorCase &c, std::ostream *os)
{
    *os << c.name;
}

class LedgerLookupButtons : public ledgertest::LedgerFixture,
                            public testing::WithParamInterface<EditorCase>
{
protected:
    // The session is shared beyond one test. Its company table is cleared before the base class
    // tears down, so no pointer from this test stays in it.
    void TearDown() override
    {
        core::session().setCompanyTable(nullptr);
        LedgerFixture::TearDown();
    }
};

TEST_P(LedgerLookupButtons, ShowTheirDotsUnderEverySkinAndScale)
{
    // Inserted once ahead of the loop, so the editors built in each pass find company 1 in the
    // database.
    db()->exec(QStringLiteral("INSERT INTO Company (CompanyNo, CompanyName, FiscalYear) VALUES"
                              " (1, '测试公司', 2024)"));
    testsupport::forEverySkinAndScale([&](const QString &where) {
        const std::unique_ptr<QWidget> editor = GetParam().make(db());
        int dots = 0;
        EXPECT_EQ(testsupport::clippedTextsOnEveryPage(*editor, &dots), QStringList())
            << where.toStdString();
        // Guards against an empty success: an editor in which no dotted button was found would
        // also report no cut text.
        EXPECT_GT(dots, 0) << where.toStdString();
    });
}

INSTANTIATE_TEST_SUITE_P(Editors, LedgerLookupButtons,
    testing::Values(EditorCase { "Tax",
                        [](Db db) {
                            auto editor = std::make_unique<ledger::TfrmTax>(db);
                            editor->NewRecord();
                            return editor;
                        } },
        EditorCase { "Bank",
            [](Db db) {
                auto editor = std::make_unique<ledger::TfrmBank>(db);
                editor->NewRecord();
                return editor;
            } },
        EditorCase { "BudgetAccount",
            [](Db db) { return std::make_unique<ledger::TfrmGLBudgetAccount>(db); } },
        EditorCase {
            "CompanySettings", [](Db db) { return std::make_unique<ledger::TfrmCompany>(db); } }),
    [](const auto &info) { return std::string(info.param.name); });

// Both report previews open whole inside the screen's available area, frame included, at every
// scale (one opened 15 pixels below the bottom of the screen).
TEST(ReportPreviewGeometry, OpensInsideTheAvailableAreaOfTheScreen)
{
    testsupport::forEverySkinAndScale([&](const QString &where) {
        std::unique_ptr<QWidget> previews[] = { std::make_unique<report::PreviewWindow>(nullptr),
            std::make_unique<report::TfrmPreview>() };
        for (const std::unique_ptr<QWidget> &preview : previews) {
            preview->show();
            // Lets the pending show and layout events run, so the geometry read below is the one
            // the window settles on.
            QApplication::processEvents();
            const QRect area = preview->screen()->availableGeometry();
            // geometry() leaves out the frame, so its margins are added by hand. A client area at
            // (100, 130) of 800 x 600 with margins of 8 and a top of 30 becomes (92, 100), 816 x
            // 638.
            const QRect whole = preview->geometry().marginsAdded(ui::windowFrame(preview.get()));
            EXPECT_TRUE(area.contains(whole))
                << preview->objectName().toStdString() << " " << where.toStdString() << ": ("
                << whole.x() << ", " << whole.y() << ") " << whole.width() << " x "
                << whole.height() << " on " << area.width() << " x " << area.height();
            // Checks the frame as Qt itself reports it too, which can differ from the computed
            // one.
            EXPECT_TRUE(area.contains(preview->frameGeometry())) << where.toStdString();
        }
    });
}

} // namespace

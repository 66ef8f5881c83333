// A list opens its family's print dialog by form name, in batch or single mode.
#include "core/DocumentPrinting.h"
#include "core/Registry.h"
#include "core/WindowCommands.h"
#include "support/MessageScript.h"

#include <QDialog>

#include <gtest/gtest.h>

#include <optional>

namespace {

// What the fake dialog was told, kept past its end.
struct Seen
{
    // Starts false and is set only by the dialog's constructor, so a run that never reaches the
    // factory fails the check on it.
    bool made = false;
    // Stays empty unless selectDocument is called, which keeps batch mode apart from a single
    // document whose key is 0.
    std::optional<qint64> selected;
};

class FakePrintDialog : public QDialog, public core::DocumentPrintDialog
{
public:
    explicit FakePrintDialog(Seen &seen)
        : seen_(seen)
    {
        seen_.made = true;
    }
    void selectDocument(qint64 key) override { seen_.selected = key; }

private:
    // A reference, because the dialog is gone before the test reads what it was told; the Seen
    // must outlive the dialog.
    Seen &seen_;
};

struct ModeCase
{
    const char *name;
    std::optional<qint64> document;
    int result;
};

void PrintTo(const ModeCase &c, std::ostream *os)
{
    *os << c.name;
}

class PrintDocuments : public ::testing::TestWithParam<ModeCase>
{
};

TEST_P(PrintDocuments, TheModeReachesTheDialogAndOkTellsTheListToReadAgain)
{
    const ModeCase &c = GetParam();
    Seen seen;
    // The factory captures seen by reference, so seen is declared first and destroyed after the
    // registration.
    core::Registration registered = core::registry().registerWindow(
        QStringLiteral("frmTestPrint"), [&seen] { return new FakePrintDialog(seen); });
    testsupport::MessageScript script;
    // The answer is queued before the call, since printDocuments returns only once the dialog has
    // its result.
    script.dialog(c.result);

    const bool reread = core::printDocuments(u"frmTestPrint", c.document);

    EXPECT_TRUE(seen.made);
    // Compares two optionals: for SingleKeyZero a dialog never told its key would hold nullopt,
    // which differs from 0.
    EXPECT_EQ(seen.selected, c.document);
    EXPECT_EQ(reread, c.result == QDialog::Accepted);
    // Fatal on a wrong count, because the next line indexes the first entry.
    ASSERT_EQ(script.asked().size(), 1u);
    EXPECT_EQ(script.asked()[0].dialogName, QStringLiteral("frmTestPrint"));
    // The dialog is gone afterwards: the next print makes a new one.
    EXPECT_EQ(core::findWindow(u"frmTestPrint"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Modes, PrintDocuments,
    ::testing::Values(ModeCase { "BatchOk", std::nullopt, QDialog::Accepted },
        ModeCase { "BatchCancel", std::nullopt, QDialog::Rejected },
        ModeCase { "SingleKeyZero", qint64(0), QDialog::Accepted },
        ModeCase { "SingleCancel", qint64(42), QDialog::Rejected }));

TEST(PrintDocumentsUnregistered, ShowsTheNotAvailableBoxAndReadsNothingAgain)
{
    testsupport::MessageScript script;
    EXPECT_FALSE(core::printDocuments(u"frmNobodyPrints", qint64(1)));
    EXPECT_EQ(script.lastMessage().text, core::notAvailableText());
}

TEST(PrintDocumentsWrongWindow, AWindowWithoutThePrintModeIsAFaultOfItsModule)
{
    core::Registration registered = core::registry().registerWindow(
        QStringLiteral("frmNotAPrintDialog"), [] { return new QDialog; });
    testsupport::MessageScript script;
    EXPECT_THROW(core::printDocuments(u"frmNotAPrintDialog"), std::logic_error);
    // The exception comes before the plain dialog is run, so the script is never asked for an
    // answer.
    EXPECT_TRUE(script.asked().empty());
}

} // namespace

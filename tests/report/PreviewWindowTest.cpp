/*
 * Tests the standard preview window on a report of four pages: paging, zoom, closing, saving as
 * PDF and printing. The window is given the report's page store and not the report, so preparing
 * the report again is enough to change what it shows. File and print dialogs are answered by the
 * message script, whose answers are registered before the command that opens them. Printing
 * returns the page numbers in the order sent, which the tests compare with the printer's settings
 * and the PDF written.
 */
#include "report/PreviewWindow.h"
#include "ReportTestUtil.h"
#include "support/TempDir.h"
#include "ui/Form.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

using namespace report;

namespace {

class StandardPreview : public ::testing::Test
{
protected:
    StandardPreview()
        : rpt(4)
    {
        // The title is set before preparing, because the window gets only the prepared pages and
        // proposes the title as file name from them.
        rpt.title = "清单";
        rpt.prepare();
        window = new PreviewWindow(rpt.pages());
    }
    // A test may have deleted the window, or the window itself on closing; the QPointer is then
    // null and nothing is deleted twice.
    ~StandardPreview() override { delete window.data(); }

    testsupport::TempDir dir;
    testsupport::MessageScript script;
    reporttest::NumberedPages rpt;
    QPointer<PreviewWindow> window;
};

TEST_F(StandardPreview, PagesThroughAndZooms)
{
    EXPECT_EQ(window->pageLabel->text(), "页面 1 共 4");
    EXPECT_FALSE(window->actPrior->isEnabled());
    window->actLast->trigger();
    EXPECT_EQ(window->view()->pageNumber(), 4);
    EXPECT_FALSE(window->actNext->isEnabled());
    window->actPrior->trigger();
    EXPECT_EQ(window->pageLabel->text(), "页面 3 共 4");
    window->actFirst->trigger();
    EXPECT_EQ(window->view()->pageNumber(), 1);

    // One step is 10 percent, from 100 to 110.
    window->actZoomIn->trigger();
    EXPECT_EQ(window->view()->zoom(), 110);
    window->zoomBox->setValue(50);
    EXPECT_EQ(window->view()->zoom(), 50);
}

TEST_F(StandardPreview, EscapeClosesIt)
{
    window->show();
    window->activateWindow();
    // Key input goes to the active window, so it is made active here without waiting for the
    // desktop to do it.
    QApplication::setActiveWindow(window);
    window->view()->setFocus();
    QTest::keyClick(window->view(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    // Deleted or just hidden both count as closed. The null test comes first, so a deleted window
    // is not asked for its visibility.
    EXPECT_TRUE(window.isNull() || !window->isVisible());
}

TEST_F(StandardPreview, ClosingGivesTheActivationBackToTheWindowItWasOpenedFrom)
{
    // The fixture's window was made before the list existed. It is replaced by one made while the
    // list is active, as when a user opens the preview from there.
    delete window.data();
    ui::Form list(QStringLiteral("frmListProbe"));
    list.showModeless();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
    window = new PreviewWindow(rpt.pages());
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window->view(), Qt::Key_Escape);
    // Activation arrives from the window system some time after the close, so the test waits for
    // it.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&list));
}

TEST_F(StandardPreview, FollowsThePagesWhilePrepared)
{
    // Preparing again refills the same store; the view starts over.
    window->actLast->trigger();
    // Nothing is called on the window itself: it has to notice the refilled store, leave page 4
    // and go back to page 1.
    rpt.prepare();
    EXPECT_EQ(window->view()->pageNumber(), 1);
    EXPECT_EQ(window->pageLabel->text(), "页面 1 共 4");
}

TEST_F(StandardPreview, SavesAsPdfUnderTheChosenName)
{
    const QString file = dir.file("清单.pdf");
    script.dialog([&](QDialog &dialog) {
        // The suggested name is the report's title.
        const auto *files = qobject_cast<QFileDialog *>(&dialog);
        ASSERT_NE(files, nullptr);
        EXPECT_EQ(files->selectedFiles().value(0).section('/', -1), "清单.pdf");
        reporttest::saveDialogAnswer(file)(dialog);
    });
    window->actSavePdf->trigger();
    EXPECT_EQ(reporttest::pdfPageCount(file), 4);
    EXPECT_TRUE(script.messages().empty());

    // A place that cannot be written is reported, not ignored.
    EXPECT_FALSE(window->saveAsPdf(dir.file("no/such/dir/x.pdf")));
    // Given a file name, saveAsPdf() needs no dialog, so none is scripted for this call. It
    // returns false and leaves the error message behind.
    EXPECT_EQ(script.lastMessage().kind, ui::MessageKind::Error);
}

// A title with a slash (a report by item and warehouse) is proposed as one file in the home
// folder, not as a file in a folder that does not exist.
TEST_F(StandardPreview, ATitleWithASlashIsProposedAsOneFileName)
{
    rpt.title = "存货价值依据商品/仓库门市";
    // Prepared again so that the pages the window already holds take the new title.
    rpt.prepare();
    QString proposed;
    script.dialog([&](QDialog &dialog) {
        // The name is copied out while the dialog exists, then the dialog is cancelled: the
        // proposal alone matters, and no file is written.
        proposed = qobject_cast<QFileDialog *>(&dialog)->selectedFiles().value(0);
        dialog.done(QDialog::Rejected);
    });
    EXPECT_FALSE(window->saveAsPdf());
    EXPECT_EQ(proposed.section(QLatin1Char('/'), -1), "存货价值依据商品-仓库门市.pdf");
}

struct PrintCase
{
    const char *name;
    int from, to; // 0: all pages
    int copies;
    bool collate;
    // The page numbers in the order they go to the printer, a page once for each copy.
    std::vector<int> sent;
};

class StandardPreviewPrint : public StandardPreview, public ::testing::WithParamInterface<PrintCase>
{
};

TEST_P(StandardPreviewPrint, RangeAndCopiesReachThePrinter)
{
    const PrintCase &c = GetParam();
    const QString file = dir.file("out.pdf");
    int maxPage = 0;
    script.dialog([&](QDialog &dialog) {
        maxPage = qobject_cast<QPrintDialog *>(&dialog)->maxPage();
        reporttest::printDialogAnswer([&](QPrinter &printer) {
            printer.setOutputFileName(file);
            printer.setPrintRange(c.from ? QPrinter::PageRange : QPrinter::AllPages);
            if (c.from)
                printer.setFromTo(c.from, c.to);
            printer.setCopyCount(c.copies);
            printer.setCollateCopies(c.collate);
        })(dialog);
    });
    EXPECT_EQ(window->print(), c.sent);
    EXPECT_EQ(maxPage, 4);
    // The printer keeps what was asked for, not what was sent: in rangePastTheEnd its last page
    // stays 9 although the report ends at 4. For all pages both numbers are 0.
    EXPECT_EQ(window->printer().fromPage(), c.from);
    EXPECT_EQ(window->printer().toPage(), c.to);
    EXPECT_EQ(window->printer().copyCount(), c.copies);
    EXPECT_EQ(reporttest::pdfPageCount(file), static_cast<int>(c.sent.size()));
}

// Two copies of pages 2 to 3 go out as 2, 3, 2, 3 when collated and as 2, 2, 3, 3 when not. A
// range of 3 to 9 is cut to the pages there are, 3 and 4.
INSTANTIATE_TEST_SUITE_P(Report, StandardPreviewPrint,
    ::testing::Values(PrintCase { "all", 0, 0, 1, false, { 1, 2, 3, 4 } },
        PrintCase { "range", 2, 3, 1, false, { 2, 3 } },
        PrintCase { "collated", 2, 3, 2, true, { 2, 3, 2, 3 } },
        PrintCase { "uncollated", 2, 3, 2, false, { 2, 2, 3, 3 } },
        PrintCase { "rangePastTheEnd", 3, 9, 1, false, { 3, 4 } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(StandardPreview, CancelledPrintDialogPrintsNothing)
{
    script.dialog([&](QDialog &dialog) {
        // The output file is set although the dialog is cancelled, so that printing by mistake
        // would leave a file to find.
        qobject_cast<QPrintDialog *>(&dialog)->printer()->setOutputFileName(dir.file("never.pdf"));
        dialog.done(QDialog::Rejected);
    });
    EXPECT_TRUE(window->print().empty());
    EXPECT_FALSE(QFileInfo::exists(dir.file("never.pdf")));
}

} // namespace

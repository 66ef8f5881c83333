/*
 * Tests the preview form from its place on the screen, through paging and zoom, to what it sends
 * to the printer. The placement cases use a form that is not shown, while the other tests share a
 * fixture that opens the form on a report of five pages. Printing goes through a dialog that the
 * message script answers, so the answer must be registered before the print button is clicked. The
 * outcome is then read from the form's record of sends, the report's printer settings and, where
 * something was printed, the page count of the PDF written.
 */
#include "report/PreviewForm.h"
#include "ReportTestUtil.h"
#include "support/TempDir.h"

#include <QLabel>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QSpinBox>
#include <QToolButton>
#include <gtest/gtest.h>

namespace report {
// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of the
// type. A failed comparison then shows a send as, say, {2-3 x3}.
void PrintTo(const PrintSession::Send &s, std::ostream *os)
{
    *os << "{" << s.firstPage << "-" << s.lastPage << " x" << s.printerCopies << "}";
}
} // namespace report

using namespace report;

namespace {

struct Placement
{
    const char *name;
    QRect screen, workArea;
    QRect expected; // the client area
    // The widths of the window frame on each side. Left out, it is zero, and the client area
    // starts at the window's own corner.
    QMargins frame = {};
};

class PreviewPlacement : public ::testing::TestWithParam<Placement>
{
};

TEST_P(PreviewPlacement, FollowsTheScreen)
{
    TfrmPreview form;
    // The form is not shown here, so the frame widths are passed in and the result does not depend
    // on the desktop the test runs on.
    form.placeOn(GetParam().screen, GetParam().workArea, GetParam().frame);
    // The position is the frame's corner.
    EXPECT_EQ(
        QRect(form.pos() + QPoint(GetParam().frame.left(), GetParam().frame.top()), form.size()),
        GetParam().expected);
}

// The expected corners are the screen's centre less half the window. QRect::center() rounds down,
// so 1024 by 768 has its centre at (511, 383), and a window of 827 by 630 begins at (98, 68). In
// framedBelowTheWorkArea the title bar's 30, the client height of 626 and the border's 4 add up to
// the 660 of the work area.
INSTANTIATE_TEST_SUITE_P(Report, PreviewPlacement,
    ::testing::Values(
        // 600 pixels high: as wide as the screen, as high as the work area.
        Placement { "small", QRect(0, 0, 800, 600), QRect(0, 0, 800, 560), QRect(0, 0, 800, 560) },
        Placement { "large", QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 728),
            QRect(QPoint(511 - 413, 383 - 315), QSize(827, 630)) },
        // Centred it would begin 15 pixels above the screen: kept inside, as high as the work area.
        Placement { "justAbove", QRect(0, 0, 1000, 601), QRect(0, 0, 1000, 571),
            QRect(QPoint(499 - 413, 0), QSize(827, 571)) },
        // With a title bar of 30 and borders of 4: the centred window fits whole.
        Placement { "largeFramed", QRect(0, 0, 1600, 1000), QRect(0, 0, 1600, 960),
            QRect(QPoint(799 - 413, 499 - 315), QSize(827, 630)), QMargins(4, 30, 4, 4) },
        // 700 high above a task bar of 40: the frame would reach below the work area.
        Placement { "framedBelowTheWorkArea", QRect(0, 0, 1024, 700), QRect(0, 0, 1024, 660),
            QRect(QPoint(511 - 413, 30), QSize(827, 626)), QMargins(4, 30, 4, 4) }),
    [](const auto &info) { return std::string(info.param.name); });

// Opens the form on a fresh report for each test. The test keeps its own pointer to the report to
// read the printer settings back after printing.
class PreviewForm : public ::testing::Test
{
protected:
    PreviewForm()
    {
        report = std::make_shared<reporttest::NumberedPages>(5);
        form = TfrmPreview::showReport(report);
    }
    // The form goes before the report, the script and the folder, which are members and outlive
    // this body. If it has already deleted itself on closing, the QPointer is null and the delete
    // does nothing.
    ~PreviewForm() override { delete form.data(); }

    testsupport::TempDir dir;
    testsupport::MessageScript script;
    std::shared_ptr<reporttest::NumberedPages> report;
    QPointer<TfrmPreview> form;
};

TEST_F(PreviewForm, ShowsTheReportFromItsFirstPage)
{
    EXPECT_EQ(form->objectName(), "frmPreview");
    EXPECT_EQ(form->windowTitle(), "Velmora 报表");
    EXPECT_TRUE(form->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(form->QuickReport, report);
    EXPECT_EQ(form->QRPreview1->pageCount(), 5);
    EXPECT_EQ(form->panelPageNumber->text(), "页面 1 共 5");
    EXPECT_EQ(form->QRPreview1->zoom(), 100);
    for (const char *name : { "btnPrint", "btnFirst", "btnLast", "btnPrev", "btnNext" })
        EXPECT_NE(form->findChild<QToolButton *>(name), nullptr) << name;
    EXPECT_EQ(form->btnNext->toolTip(), "下一页");
}

TEST_F(PreviewForm, PageButtonsStopAtTheEnds)
{
    form->btnPrev->click();
    EXPECT_EQ(form->QRPreview1->pageNumber(), 1);
    EXPECT_EQ(form->panelPageNumber->text(), "页面 1 共 5");
    form->btnNext->click();
    EXPECT_EQ(form->panelPageNumber->text(), "页面 2 共 5");
    form->btnLast->click();
    // Already on page 5, this click must not count on to 6, or the step back further down would
    // end on 5 instead of 4.
    form->btnNext->click();
    EXPECT_EQ(form->QRPreview1->pageNumber(), 5);
    EXPECT_EQ(form->panelPageNumber->text(), "页面 5 共 5");
    form->btnPrev->click();
    EXPECT_EQ(form->panelPageNumber->text(), "页面 4 共 5");
    form->btnFirst->click();
    EXPECT_EQ(form->QRPreview1->pageNumber(), 1);
}

TEST_F(PreviewForm, ZoomFollowsTheSpinEditAndResetsOnShow)
{
    EXPECT_EQ(form->SpinEdit1->minimum(), 20);
    EXPECT_EQ(form->SpinEdit1->maximum(), 200);
    EXPECT_EQ(form->SpinEdit1->singleStep(), 10);
    form->SpinEdit1->setValue(150);
    EXPECT_EQ(form->QRPreview1->zoom(), 150);

    // The first page arriving applies the spin edit's zoom.
    form->QRPreview1->setZoom(70);
    // The view now stands at 70 while the spin edit still holds 150. Page 2 leaves that difference
    // alone; page 1 ends it.
    form->PageAvailable(2);
    EXPECT_EQ(form->QRPreview1->zoom(), 70);
    form->PageAvailable(1);
    EXPECT_EQ(form->QRPreview1->zoom(), 150);

    form->btnLast->click();
    // Hidden rather than closed, since closing would delete the form. Showing it again resets the
    // spin edit, the zoom and the page together.
    form->hide();
    form->show();
    EXPECT_EQ(form->SpinEdit1->value(), 100);
    EXPECT_EQ(form->QRPreview1->zoom(), 100);
    EXPECT_EQ(form->QRPreview1->pageNumber(), 1);
}

struct FormPrintCase
{
    const char *name;
    int from, to; // 0: all pages
    int copies;
    bool collate;
    std::vector<PrintSession::Send> sends;
    // What the report's printer settings must hold afterwards; the first page, the last page and
    // the copies are compared.
    PrinterSettings settings;
};

// PreviewForm is already a test class, so the parameter comes in through WithParamInterface;
// TestWithParam would bring a second Test base.
class PreviewFormPrint : public PreviewForm, public ::testing::WithParamInterface<FormPrintCase>
{
};

TEST_P(PreviewFormPrint, SendsTheChosenPagesAndCopies)
{
    const FormPrintCase &c = GetParam();
    const QString file = dir.file("print.pdf");
    script.dialog([&](QDialog &dialog) {
        // The dialog comes prepared: all pages of 1..count, one copy.
        auto *print = qobject_cast<QPrintDialog *>(&dialog);
        ASSERT_NE(print, nullptr);
        EXPECT_EQ(print->objectName(), "PrintDialog1");
        EXPECT_EQ(print->minPage(), 1);
        EXPECT_EQ(print->maxPage(), 5);
        EXPECT_EQ(print->printer()->printRange(), QPrinter::AllPages);
        EXPECT_EQ(print->printer()->fromPage(), 1);
        EXPECT_EQ(print->printer()->toPage(), 5);
        EXPECT_EQ(print->printer()->copyCount(), 1);
        // The helper returns an action, and the call with the dialog at the end runs it at once.
        // It also accepts the dialog.
        reporttest::printDialogAnswer([&](QPrinter &printer) {
            printer.setOutputFileName(file);
            // With 0 the range stays as the dialog came, all pages, and the settings must then say
            // 1 to 5.
            if (c.from) {
                printer.setPrintRange(QPrinter::PageRange);
                printer.setFromTo(c.from, c.to);
            }
            printer.setCopyCount(c.copies);
            printer.setCollateCopies(c.collate);
        })(dialog);
    });
    form->btnPrint->click();

    EXPECT_EQ(form->lastPrint(), c.sends);
    const PrinterSettings &s = report->printerSettings();
    EXPECT_EQ(s.firstPage, c.settings.firstPage);
    EXPECT_EQ(s.lastPage, c.settings.lastPage);
    EXPECT_EQ(s.copies, c.settings.copies);
    // The file holds the pages of all sends added up, and printerCopies does not multiply them:
    // threeUncollated sends pages 2 to 3 three times, which makes 6 pages, and threeCollated makes
    // 15.
    int pages = 0;
    for (const auto &send : c.sends)
        pages += send.lastPage - send.firstPage + 1;
    EXPECT_EQ(reporttest::pdfPageCount(file), pages);
}

INSTANTIATE_TEST_SUITE_P(Report, PreviewFormPrint,
    ::testing::Values(
        FormPrintCase { "allPages", 0, 0, 1, false, { { 1, 5, 1 } }, { {}, 1, 5, 1, false } },
        FormPrintCase {
            "pagesTwoToThree", 2, 3, 1, false, { { 2, 3, 1 } }, { {}, 2, 3, 1, false } },
        // Collated: the job's own count drops to 1 and the report goes once per copy.
        FormPrintCase { "threeCollated", 0, 0, 3, true, { { 1, 5, 1 }, { 1, 5, 1 }, { 1, 5, 1 } },
            { {}, 1, 5, 1, true } },
        // A PDF file makes no copies itself, so uncollated copies are sent too.
        FormPrintCase { "threeUncollated", 2, 3, 3, false,
            { { 2, 3, 3 }, { 2, 3, 3 }, { 2, 3, 3 } }, { {}, 2, 3, 3, false } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PreviewForm, CancelledDialogSendsNothing)
{
    // The dialog is prepared with page 1, so a 4 still there afterwards proves that cancelling
    // wrote nothing back.
    report->printerSettings().firstPage = 4;
    script.dialog(QDialog::Rejected);
    form->btnPrint->click();
    EXPECT_TRUE(form->lastPrint().empty());
    EXPECT_EQ(report->printerSettings().firstPage, 4);
    EXPECT_TRUE(script.messages().empty());
}

} // namespace

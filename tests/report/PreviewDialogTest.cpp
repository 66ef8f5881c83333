// The standard preview shown modally: the printing dialogs go on once it is closed.
#include "report/PreviewDialog.h"
#include "ReportTestUtil.h"
#include "report/PreviewWindow.h"
#include "support/MessageScript.h"

#include <QAction>
#include <QLabel>
#include <QPointer>
#include <gtest/gtest.h>

using namespace report;

namespace {

TEST(ModalPreview, ShowsThePagesAndItsCloseCommandEndsTheDialogWithoutFreeingTheView)
{
    reporttest::NumberedPages rpt(3);
    rpt.title = "单据";
    rpt.prepare();
    testsupport::MessageScript script;
    QPointer<PreviewWindow> shown;
    int pagesSeen = 0;
    script.dialogOf<PreviewDialog>([&](PreviewDialog &d) {
        shown = d.preview();
        pagesSeen = d.preview()->view()->pageCount();
        d.preview()->actLast->trigger();
        EXPECT_EQ(d.preview()->pageLabel->text(), "页面 3 共 3");
        d.preview()->actClose->trigger();
        EXPECT_FALSE(d.isVisible());
        // Still there: the dialog frees it, not its close command.
        EXPECT_FALSE(shown.isNull());
    });

    previewModal(rpt.pages());

    EXPECT_EQ(pagesSeen, 3);
    ASSERT_EQ(script.asked().size(), 1u);
    EXPECT_EQ(script.asked()[0].dialogTitle, "打印预览 - 单据");
    EXPECT_EQ(script.asked()[0].dialogResult, int(QDialog::Rejected));
    EXPECT_TRUE(shown.isNull());
}

} // namespace

// The batch printing dialog of sales invoices, driven as a user does: OK, the preview, the
// question whether the paper came out.
#include "ARInvoicePrintFixture.h"
#include "core/DocumentPrinting.h"
#include "core/ModuleContext.h"
#include "report/PreviewDialog.h"
#include "sales/ARInvoicesPrintForm.h"
#include "sales/SalesModule.h"
#include "support/MessageScript.h"
#include "support/OtherCopyLocks.h"
#include "ui/FormRegistry.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

using salestest::InvoicePrintFixture;
using ui::Button;

// Holds what the preview showed, so that a test can check it after the dialog has returned.
class InvoicePrinting : public InvoicePrintFixture
{
protected:
    // Keys and numbers are deliberately in different order: keys 0, 1, 2 have numbers 10003,
    // 10001, 10002. Sorting by key would therefore be noticed. Key 0 is an ordinary invoice, and
    // key 3 is already printed and belongs to no batch.
    void SetUp() override
    {
        InvoicePrintFixture::SetUp();
        addInvoice(0, QStringLiteral("10003"), false, linesOf(2));
        addInvoice(1, QStringLiteral("10001"), false, linesOf(1), 2);
        addInvoice(2, QStringLiteral("10002"), false, linesOf(1));
        addInvoice(3, QStringLiteral("10004"), true, linesOf(1));
    }

    // Presses OK in the dialog shown next.
    static void clickOK(testsupport::MessageScript &script)
    {
        // The cast is not checked, so queue this only where the print dialog is the next one
        // shown.
        script.dialog(
            [](QDialog &d) { static_cast<sales::TfrmARInvoicesPrint &>(d).btnOK->click(); });
    }
    // Looks at the preview shown next, then closes it.
    void closePreview(testsupport::MessageScript &script)
    {
        // The callback runs later, while the preview is open, and leaves its findings in the
        // fields below.
        script.dialogOf<report::PreviewDialog>([this](report::PreviewDialog &p) {
            previewPages = p.pages()->pageCount();
            for (int i = 0; i < p.pages()->pageCount(); ++i) {
                // A page without that item adds nothing, so the list of numbers can be shorter
                // than the page count; the tests compare both.
                if (const report::TextItem *no = p.pages()->page(i).itemNamed("txtInvoiceNo"))
                    previewNumbers.append(no->text);
            }
            // The invoices stay locked while the user looks at them and prints.
            testsupport::OtherCopyLocks other(dir());
            lockedDuringPreview = !other.tryLockTable(u"ARInv", store::LockMode::Exclusive);
            // Closing the preview decides nothing about the marks. That is left to the question
            // that follows.
            p.reject();
        });
    }

    // Stays -1 if no preview was opened, which differs from a preview with no pages.
    int previewPages = -1;
    QStringList previewNumbers;
    bool lockedDuringPreview = false;
};

struct AnswerCase
{
    const char *name;
    Button answer;
    int result;
    // Keys marked as printed afterwards, including key 3, which was marked from the start.
    const char *printed;
    const char *label;
};

void PrintTo(const AnswerCase &c, std::ostream *os)
{
    *os << c.name;
}

class PrintAnswer : public InvoicePrinting, public ::testing::WithParamInterface<AnswerCase>
{
};

// The whole batch path: OK, locked table, preview, question, then marks or none depending on the
// answer.
TEST_P(PrintAnswer, PreviewsEveryUnprintedInvoiceInNumberOrderAndMarksThemOnlyOnYes)
{
    const AnswerCase &c = GetParam();
    sales::TfrmARInvoicesPrint dialog(db());
    EXPECT_EQ(dialog.windowTitle(), "销售单据 打印");
    // Counted when the dialog is built; the invoice already printed is left out.
    EXPECT_EQ(dialog.lblRecordCount->text(), "打印3 张销售单据");
    testsupport::MessageScript script;
    // The steps are queued in the order they will occur and before execute, which returns only
    // when the dialog has closed.
    clickOK(script);
    closePreview(script);
    script.answer(c.answer);

    EXPECT_EQ(dialog.execute(), c.result);

    EXPECT_EQ(previewNumbers, QStringList({ "10001", "10002", "10003" }));
    EXPECT_EQ(previewPages, 3);
    EXPECT_TRUE(lockedDuringPreview);
    const ui::MessageRequest question = script.lastMessage();
    EXPECT_EQ(question.text, "销售单据已经打印完毕吗?");
    EXPECT_EQ(question.buttons, Button::Yes | Button::No);
    EXPECT_EQ(question.kind, ui::MessageKind::Question);
    EXPECT_EQ(printedInvoices(), QString::fromUtf8(c.printed));
    EXPECT_EQ(dialog.lblRecordCount->text(), QString::fromUtf8(c.label));
    // Nothing stays locked.
    testsupport::OtherCopyLocks other(dir());
    // Taken as another copy would take it: the lock must be released after No just as after Yes.
    EXPECT_TRUE(other.tryLockTable(u"ARInv", store::LockMode::Exclusive));
}

INSTANTIATE_TEST_SUITE_P(Answers, PrintAnswer,
    ::testing::Values(AnswerCase { "Yes", Button::Yes, QDialog::Accepted, "0 1 2 3", "更新单据" },
        AnswerCase { "No", Button::No, QDialog::Rejected, "3", "3 张销售单据已更新" }),
    [](const auto &info) { return std::string(info.param.name); });

struct SingleCase
{
    const char *name;
    qint64 key;
    const char *caption;
    // Whether the dialog asks if the paper came out. It does not for a reprint, since there is no
    // mark left to set.
    bool asks;
    int result;
    const char *printed;
};

void PrintTo(const SingleCase &c, std::ostream *os)
{
    *os << c.name;
}

class PrintSingle : public InvoicePrinting, public ::testing::WithParamInterface<SingleCase>
{
};

// The single mode: the same dialog, but only the chosen invoice is previewed, and the other
// unprinted ones keep their state.
TEST_P(PrintSingle, PreviewsTheChosenInvoiceAloneAndMarksItUnlessItIsAReprint)
{
    const SingleCase &c = GetParam();
    sales::TfrmARInvoicesPrint dialog(db());
    // Has to come before execute; it changes the caption and the count from the batch to this one
    // invoice.
    dialog.selectDocument(c.key);
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(c.caption));
    EXPECT_EQ(dialog.lblRecordCount->text(), "打印1 张销售单据");
    testsupport::MessageScript script;
    clickOK(script);
    closePreview(script);
    // An answer is queued only where a question is expected; the message count below confirms that
    // none came otherwise.
    if (c.asks)
        script.answer(Button::Yes);

    EXPECT_EQ(dialog.execute(), c.result);

    EXPECT_EQ(previewPages, 1);
    EXPECT_EQ(script.messages().size(), c.asks ? 1u : 0u);
    EXPECT_EQ(printedInvoices(), QString::fromUtf8(c.printed));
}

// Key 0 must count as a choice and not as "none chosen". The reprint ends as Rejected although it
// was previewed, because nothing was marked.
INSTANTIATE_TEST_SUITE_P(Modes, PrintSingle,
    ::testing::Values(
        SingleCase { "KeyZero", 0, "打印 销售单据 10003", true, QDialog::Accepted, "0 3" },
        SingleCase { "Unprinted", 2, "打印 销售单据 10002", true, QDialog::Accepted, "2 3" },
        SingleCase { "Reprint", 3, "重新打印 销售单据 10004", false, QDialog::Rejected, "3" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(InvoicePrinting, AnOpenInvoiceEditorRefusesBeforeAnythingIsLocked)
{
    // An editor window is recognised under its plain name and also with a suffix such as _1.
    for (const char *editor : { "frmARInvoice", "frmARInvoice_1" }) {
        SCOPED_TRACE(editor);
        auto *open = new QWidget;
        open->setObjectName(QString::fromLatin1(editor));
        ui::formRegistry().add(open);
        sales::TfrmARInvoicesPrint dialog(db());
        testsupport::MessageScript script;
        clickOK(script);
        EXPECT_EQ(dialog.execute(), QDialog::Rejected);
        ASSERT_EQ(script.messages().size(), 1u);
        EXPECT_EQ(script.lastMessage().text, "程序冲突...\r请关闭 '销售单据' 窗体");
        EXPECT_EQ(script.lastMessage().kind, ui::MessageKind::Error);
        EXPECT_EQ(printedInvoices(), "3");
        // Removed at the end of each round, so that the second name is tested without the first
        // editor open.
        delete open;
    }
}

TEST_F(InvoicePrinting, NothingToPrintClosesWithCancelAsksNothing)
{
    db()->exec(QStringLiteral("UPDATE ARInv SET Printed = 1"));
    sales::TfrmARInvoicesPrint dialog(db());
    EXPECT_EQ(dialog.lblRecordCount->text(), "打印0 张销售单据");
    testsupport::MessageScript script;
    clickOK(script);
    EXPECT_EQ(dialog.execute(), QDialog::Rejected);
    // The one entry is the print dialog itself: neither a preview nor a question followed.
    EXPECT_EQ(script.asked().size(), 1u);
}

TEST_F(InvoicePrinting, InvoicesPrintedByAnotherCopyMeanwhileAreNeitherPreviewedNorMarkedAgain)
{
    // Built before the other copy prints 10001, so its count is out of date when OK is pressed.
    // The invoices have to be read again at that point.
    sales::TfrmARInvoicesPrint dialog(db());
    db()->exec(QStringLiteral("UPDATE ARInv SET Printed = 1 WHERE ARInvoiceID = 1"));
    testsupport::MessageScript script;
    clickOK(script);
    closePreview(script);
    script.answer(Button::Yes);
    EXPECT_EQ(dialog.execute(), QDialog::Accepted);
    EXPECT_EQ(previewNumbers, QStringList({ "10002", "10003" }));
    EXPECT_EQ(dialog.lblRecordCount->text(), "更新单据");
    EXPECT_EQ(printedInvoices(), "0 1 2 3");
}

TEST_F(InvoicePrinting, ALockHeldElsewhereAsksCancelOrRetryAndCancelMarksNothing)
{
    // A short wait keeps the test quick, as the lock is held until the test ends and each attempt
    // runs into the timeout.
    db()->setBusyTimeout(20);
    testsupport::OtherCopyLocks other(dir());
    ASSERT_TRUE(other.tryLockTable(u"ARInv", store::LockMode::Exclusive));
    sales::TfrmARInvoicesPrint dialog(db());
    testsupport::MessageScript script;
    clickOK(script);
    // Retry meets the same lock and brings the question again; Cancel then ends in an error
    // message.
    script.answer(Button::Retry).answer(Button::Cancel);
    EXPECT_EQ(dialog.execute(), QDialog::Rejected);
    const std::vector<ui::MessageRequest> asked = script.messages();
    ASSERT_EQ(asked.size(), 3u) << "the question twice, then the lock error";
    EXPECT_EQ(asked[0].text, "无法锁定销售单据表... 该表正在被另一任务更新.");
    EXPECT_EQ(asked[0].buttons, Button::Cancel | Button::Retry);
    EXPECT_EQ(asked[2].kind, ui::MessageKind::Error);
    EXPECT_EQ(printedInvoices(), "3");
}

// Answers the lock question with Retry once the other copy has let go, then goes on as a user.
class RetryOnceFree final : public ui::Prompter
{
public:
    // Installs itself as the prompter and remembers the previous one, which the destructor puts
    // back. It refers to the caller's lock pointer, so that pointer must outlive this object.
    explicit RetryOnceFree(std::unique_ptr<testsupport::OtherCopyLocks> &other)
        : other_(other)
        , previous_(ui::setPrompter(this))
    { }
    ~RetryOnceFree() override { ui::setPrompter(previous_); }
    Button message(const ui::MessageRequest &request) override
    {
        asked.append(request.text);
        // Releasing the lock before Retry is returned lets the next attempt succeed. At the later
        // question the pointer is already empty and the reset does nothing.
        other_.reset();
        return request.buttons.testFlag(Button::Retry) ? Button::Retry : Button::Yes;
    }
    // Shows the dialog without waiting for a user. The click does the whole printing before it
    // returns, calling back into this class for the preview, which is rejected, and for the
    // messages. After that the result can be read.
    int exec(QDialog &dialog) override
    {
        dialog.show();
        if (auto *print = dynamic_cast<sales::TfrmARInvoicesPrint *>(&dialog))
            print->btnOK->click();
        else
            dialog.reject();
        return dialog.result();
    }
    QStringList asked;

private:
    std::unique_ptr<testsupport::OtherCopyLocks> &other_;
    ui::Prompter *previous_;
};

// The lock question must appear once only, followed directly by the question about the paper.
TEST_F(InvoicePrinting, RetryOnceTheOtherCopyLetsGoPrintsAndMarks)
{
    db()->setBusyTimeout(20);
    auto other = std::make_unique<testsupport::OtherCopyLocks>(dir());
    ASSERT_TRUE(other->tryLockTable(u"ARInv", store::LockMode::Exclusive));
    sales::TfrmARInvoicesPrint dialog(db());
    RetryOnceFree prompter(other);
    EXPECT_EQ(dialog.execute(), QDialog::Accepted);
    EXPECT_EQ(prompter.asked,
        QStringList(
            { "无法锁定销售单据表... 该表正在被另一任务更新.", "销售单据已经打印完毕吗?" }));
    EXPECT_EQ(printedInvoices(), "0 1 2 3");
}

// Opens the dialog by its registered name, as a list would, rather than building it directly.
TEST_F(InvoicePrinting, TheListOpensTheRegisteredDialogInEitherMode)
{
    core::ModuleContext context([this] { return db(); });
    sales::registerModule(context);
    testsupport::MessageScript script;
    QString caption;
    script.dialog([&caption](QDialog &d) {
        caption = d.windowTitle();
        d.reject();
    });
    // With a key the dialog comes up for that invoice alone. It is rejected at once, so the call
    // returns false and nothing is marked.
    EXPECT_FALSE(core::printDocuments(u"frmARInvoicesPrint", qint64(2)));
    EXPECT_EQ(caption, "打印 销售单据 10002");

    clickOK(script);
    closePreview(script);
    script.answer(Button::Yes);
    // Without a key the same name opens the batch of all unprinted invoices, and Yes makes the
    // call return true.
    EXPECT_TRUE(core::printDocuments(u"frmARInvoicesPrint"));
    EXPECT_EQ(printedInvoices(), "0 1 2 3");
}

} // namespace

// The message and modal seams: the defaults every box gets, scripted answers steering the code,
// and what happens when a test forgets to script one.
#include "ui/Messages.h"
#include "support/MessageScript.h"
#include "ui/Dialog.h"
#include "ui/Errors.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

using ui::Button;
using ui::Buttons;
using ui::Icon;
using ui::MessageKind;

// Exercises the message boxes and modal dialogs of ui, with testsupport::MessageScript standing in
// for the user: it hands out answers queued beforehand and logs what was asked. Parameterised
// cases check how a request is completed with defaults, then a small function and a small dialog
// show that the scripted answers steer real code. The last tests turn to the script itself, which
// has to fail a test that leaves a question unanswered or an answer unused, and to a box raised
// with no script at all.
struct DefaultsCase
{
    const char *name;
    ui::MessageRequest request;
    Buttons buttons;
    Button defaultButton;
    Icon icon;
    QString caption;
};

// gtest finds this by argument-dependent lookup when it prints a parameter; without it a failure
// would show the struct's raw bytes.
void PrintTo(const DefaultsCase &c, std::ostream *os)
{
    *os << c.name;
}

class MessageDefaults : public ::testing::TestWithParam<DefaultsCase>
{
};

TEST_P(MessageDefaults, FillWhatTheCallerLeftOut)
{
    const DefaultsCase &c = GetParam();
    const ui::MessageRequest r = ui::Messages::completed(c.request);
    EXPECT_EQ(r.buttons, c.buttons);
    EXPECT_EQ(r.defaultButton, c.defaultButton);
    EXPECT_EQ(r.icon, c.icon);
    EXPECT_EQ(r.caption, c.caption);
    EXPECT_EQ(r.text, c.request.text);
}

// RetryCancel shows that the default button follows the buttons: with Retry and Cancel in place of
// Yes and No it becomes Retry, while the icon still comes from the kind. The lambda makes the case
// name part of the test name, so names must be unique and hold just letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, MessageDefaults,
    ::testing::Values(DefaultsCase { "Information", { MessageKind::Information, "a" }, Button::Ok,
                          Button::Ok, Icon::Information, "Velmora v5.1" },
        DefaultsCase { "Warning", { MessageKind::Warning, "b" }, Button::Ok, Button::Ok,
            Icon::Warning, "Velmora v5.1" },
        DefaultsCase { "Error", { MessageKind::Error, "c" }, Button::Ok, Button::Ok, Icon::Critical,
            "Velmora v5.1" },
        DefaultsCase { "Question", { MessageKind::Question, "d" }, Button::Yes | Button::No,
            Button::Yes, Icon::Question, "Velmora v5.1" },
        // The expected-period warning of the document editors: OK and Cancel,
        // Cancel the default, warning icon, its own caption.
        DefaultsCase { "OwnEverything",
            ui::MessageRequest(MessageKind::Question, "e")
                .withButtons(Button::Ok | Button::Cancel)
                .withDefault(Button::Cancel)
                .withIcon(Icon::Warning)
                .withCaption(QStringLiteral("警告")),
            Button::Ok | Button::Cancel, Button::Cancel, Icon::Warning, QStringLiteral("警告") },
        DefaultsCase { "RetryCancel",
            ui::MessageRequest(MessageKind::Question, "f")
                .withButtons(Button::Retry | Button::Cancel),
            Button::Retry | Button::Cancel, Button::Retry, Icon::Question, "Velmora v5.1" }),
    [](const auto &info) { return std::string(info.param.name); });

// A tiny piece of code with two branches on a question.
bool deleteIfConfirmed(int &rows)
{
    if (!ui::Messages::confirm(QStringLiteral("删除 '1001: 北京商贸'?")))
        return false;
    --rows;
    return true;
}

class QuestionBranches : public ::testing::TestWithParam<std::pair<Button, bool>>
{
};

TEST_P(QuestionBranches, TheScriptedAnswerDecides)
{
    const auto [answer, deletes] = GetParam();
    int rows = 5;
    testsupport::MessageScript script;
    script.answer(answer);
    EXPECT_EQ(deleteIfConfirmed(rows), deletes);
    EXPECT_EQ(rows, deletes ? 4 : 5);

    // Asserted rather than expected, since front() on an empty log below would be undefined.
    ASSERT_EQ(script.asked().size(), 1u);
    const ui::MessageRequest q = script.lastMessage();
    EXPECT_EQ(q.kind, MessageKind::Question);
    EXPECT_EQ(q.caption, QStringLiteral("Velmora v5.1"));
    EXPECT_EQ(q.text, QStringLiteral("删除 '1001: 北京商贸'?"));
    EXPECT_EQ(q.buttons, Button::Yes | Button::No);
    EXPECT_EQ(q.defaultButton, Button::Yes);
    EXPECT_EQ(script.asked().front().answer, answer);
}

INSTANTIATE_TEST_SUITE_P(YesAndNo, QuestionBranches,
    ::testing::Values(std::pair { Button::Yes, true }, std::pair { Button::No, false }));

class TfrmNameDialog : public ui::Dialog
{
public:
    TfrmNameDialog()
        : ui::Dialog(QStringLiteral("frmNameDialog"))
    {
        setWindowTitle(QStringLiteral("输入名称"));
        editName = new QLineEdit(this);
        editName->setObjectName(QStringLiteral("editName"));
        btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
        btnOK->setObjectName(QStringLiteral("btnOK"));
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(editName);
        layout->addWidget(btnOK);
        // The handler may throw, and an exception must not escape through Qt's event dispatch.
        // Connected this way, the UserError ends up as a logged message box.
        ui::connectHandler(btnOK, &QPushButton::clicked, this, &TfrmNameDialog::btnOKClick);
    }
    void btnOKClick()
    {
        if (editName->text().isEmpty())
            throw ui::UserError(QStringLiteral("名称不能为空"), editName);
        accept();
    }
    // Counts show events, so a test can tell one long showing from a dialog that was closed and
    // opened again.
    void showEvent(QShowEvent *event) override
    {
        ++shows;
        ui::Dialog::showEvent(event);
    }
    QLineEdit *editName;
    QPushButton *btnOK;
    int shows = 0;
};

TEST(ModalSeam, AScriptWorksTheDialogLikeAUser)
{
    TfrmNameDialog dialog;
    testsupport::MessageScript script;
    // Runs while execute() is still waiting. The first click throws before accept(), so the dialog
    // stays open for the second.
    script.dialogOf<TfrmNameDialog>([](TfrmNameDialog &d) {
        d.btnOK->click(); // refused: the name is empty, the dialog stays
        EXPECT_TRUE(d.isVisible());
        d.editName->setText(QStringLiteral("总公司"));
        d.btnOK->click();
    });
    EXPECT_EQ(dialog.execute(), QDialog::Accepted);
    EXPECT_EQ(dialog.shows, 1);
    EXPECT_EQ(dialog.editName->text(), QStringLiteral("总公司"));

    // The dialog is logged first because it opened first; the error box raised inside it comes
    // second. The dialog's result is filled in by the time execute() returns.
    ASSERT_EQ(script.asked().size(), 2u);
    const testsupport::Asked &shown = script.asked()[0];
    EXPECT_TRUE(shown.isDialog);
    EXPECT_EQ(shown.dialogName, QStringLiteral("frmNameDialog"));
    EXPECT_EQ(shown.dialogTitle, QStringLiteral("输入名称"));
    EXPECT_EQ(shown.dialogResult, QDialog::Accepted);
    EXPECT_EQ(script.asked()[1].message.text, QStringLiteral("名称不能为空"));
}

TEST(ModalSeam, ResultsAndDialogsLeftOpen)
{
    TfrmNameDialog dialog;
    testsupport::MessageScript script;
    // Taken in order, one for each exec: a fixed Rejected, the custom result 7, and a function
    // that leaves the dialog open, which then ends as Rejected instead of blocking the run.
    script.dialog(QDialog::Rejected).dialog(7).dialog([](QDialog &) {});
    EXPECT_EQ(ui::exec(dialog), QDialog::Rejected);
    EXPECT_EQ(ui::exec(dialog), 7);
    EXPECT_EQ(ui::exec(dialog), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
}

// EXPECT_NONFATAL_FAILURE passes when its block raises exactly one non-fatal failure holding the
// given text. The inner EXPECT_EQ therefore has to hold, which also fixes the fallback results:
// Cancel for the question, Rejected for the dialog.
TEST(MessageScript, UnscriptedQuestionsAndDialogsFailTheTestAtOnce)
{
    EXPECT_NONFATAL_FAILURE(
        {
            testsupport::MessageScript s;
            EXPECT_EQ(ui::Messages::question(
                          QStringLiteral("继续吗?"), Button::Yes | Button::No | Button::Cancel),
                Button::Cancel);
        },
        "unexpected question");
    EXPECT_NONFATAL_FAILURE(
        {
            testsupport::MessageScript s;
            QDialog d;
            EXPECT_EQ(ui::exec(d), QDialog::Rejected);
        },
        "unexpected modal dialog");
    // An answer nobody asked for can be noticed only when the script is destroyed at the end of
    // the block.
    EXPECT_NONFATAL_FAILURE(
        {
            testsupport::MessageScript s;
            s.answer(Button::Yes);
        },
        "never asked for");
    // confirm offers Yes and No, so a scripted Retry matches no button and is reported.
    EXPECT_NONFATAL_FAILURE(
        {
            testsupport::MessageScript s;
            s.answer(Button::Retry);
            ui::Messages::confirm(QStringLiteral("是否?"));
        },
        "not a button");
}

TEST(MessageScript, OneButtonBoxesNeedNoAnswerButAreLogged)
{
    testsupport::MessageScript script;
    ui::Messages::information(QStringLiteral("过帐完成"));
    ui::Messages::warning(QStringLiteral("注意"), QStringLiteral("警告"));
    ASSERT_EQ(script.messages().size(), 2u);
    EXPECT_EQ(script.messages()[0].kind, MessageKind::Information);
    EXPECT_EQ(script.messages()[1].caption, QStringLiteral("警告"));
    EXPECT_EQ(script.asked()[1].answer, Button::Ok);
}

using MessagesDeathTest = ::testing::Test;

// No script is alive here, so nothing can answer the box. The threadsafe style starts the test
// program afresh for the child instead of carrying on in a bare fork, which matters once threads
// may be running. The text is matched against the child's stderr.
TEST_F(MessagesDeathTest, AnUnscriptedBoxOnAHeadlessScreenEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(ui::Messages::information(QStringLiteral("没有人回答")), "headless");
}

} // namespace

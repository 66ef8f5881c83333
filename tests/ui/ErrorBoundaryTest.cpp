// The error boundary: what a handler's exception shows, where the focus goes, and that the form
// survives to be used again.
#include "support/MessageScript.h"
#include "ui/Application.h"
#include "ui/Errors.h"
#include "ui/Form.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

// Checks that an exception thrown by a handler ends as a message box and leaves the form usable.
// The probe wires its signals through connectHandler; a click is counted, then runs the failure
// function the test has put in, which throws what the case describes. A MessageScript created
// beforehand records the resulting box. Further tests call guarded() directly, throw from a lambda
// handler, and let an exception escape a key event, which relies on the ui::Application object.
class TfrmProbe : public ui::Form
{
public:
    TfrmProbe()
        : ui::Form(QStringLiteral("frmProbe"))
    {
        editAmount = new QLineEdit(this);
        editAmount->setObjectName(QStringLiteral("editAmount"));
        editOther = new QLineEdit(this);
        btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
        btnOK->setObjectName(QStringLiteral("btnOK"));
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(editAmount);
        layout->addWidget(editOther);
        layout->addWidget(btnOK);
        // clicked carries a bool that btnOKClick does not take; connectHandler accepts the shorter
        // handler.
        ui::connectHandler(btnOK, &QPushButton::clicked, this, &TfrmProbe::btnOKClick);
        // textEdited fires for typing but not for setText(), so tests have to send keys to reach
        // this handler.
        ui::connectHandler(editAmount, &QLineEdit::textEdited, this, &TfrmProbe::editAmountChange);
    }

    void btnOKClick()
    {
        // Counted before the failure runs, so a click whose handler throws is counted too.
        ++clicks;
        if (failure)
            failure(this);
    }
    void editAmountChange(const QString &text) { lastEdited = text; }

    QLineEdit *editAmount;
    QLineEdit *editOther;
    QPushButton *btnOK;
    // Receives the form because a case is written before its form exists, yet may need to name one
    // of the form's widgets. Empty means the click succeeds.
    std::function<void(TfrmProbe *)> failure;
    int clicks = 0;
    QString lastEdited;
};

struct BoundaryCase
{
    const char *name;
    std::function<void(TfrmProbe *)> failure;
    bool boxShown;
    // Compared only when boxShown is true.
    QString text;
    bool focusOnAmount;
};

void PrintTo(const BoundaryCase &c, std::ostream *os)
{
    *os << c.name;
}

class ErrorBoundary : public ::testing::TestWithParam<BoundaryCase>
{
};

TEST_P(ErrorBoundary, ShowsTheErrorAndKeepsTheForm)
{
    const BoundaryCase &c = GetParam();
    TfrmProbe form;
    form.failure = c.failure;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // The focus starts on the other box, so a move to editAmount can be seen, and so can the lack
    // of one. click() itself does not move the focus.
    form.editOther->setFocus();

    testsupport::MessageScript script;
    form.btnOK->click();

    ASSERT_EQ(script.messages().size(), c.boxShown ? 1u : 0u);
    if (c.boxShown) {
        const ui::MessageRequest box = script.lastMessage();
        EXPECT_EQ(box.kind, ui::MessageKind::Error);
        EXPECT_EQ(box.caption, QStringLiteral("Velmora v5.1"));
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(box.icon, ui::Icon::Critical);
        EXPECT_EQ(box.buttons, ui::Buttons(ui::Button::Ok));
    }
    EXPECT_EQ(form.focusWidget(), c.focusOnAmount ? form.editAmount : form.editOther);

    // The form is still there and its handlers still run.
    EXPECT_TRUE(form.isVisible());
    // With the failure removed the second click runs through, and the count reaches 2: one failed
    // click and one good one.
    form.failure = nullptr;
    form.btnOK->click();
    EXPECT_EQ(form.clicks, 2);
}

// Only the first case names a widget, so only there does the focus move. Abort produces no box. A
// std::exception shows its what() text, while the thrown int has no text to show and gets a fixed
// message. The carriage return in the second case must reach the box unchanged.
INSTANTIATE_TEST_SUITE_P(Handlers, ErrorBoundary,
    ::testing::Values(BoundaryCase { "UserErrorWithFocus",
                          [](TfrmProbe *f) {
                              throw ui::UserError(
                                  QStringLiteral("单据编号已经存在"), f->editAmount);
                          },
                          true, QStringLiteral("单据编号已经存在"), true },
        BoundaryCase { "UserErrorWithoutFocus",
            [](TfrmProbe *) {
                throw ui::UserError(QStringLiteral("当前会计年度未定义...\r请查看 \"帐套信息\""));
            },
            true, QStringLiteral("当前会计年度未定义...\r请查看 \"帐套信息\""), false },
        BoundaryCase { "AbortIsSilent", [](TfrmProbe *) { throw ui::Abort(); }, false, {}, false },
        BoundaryCase { "EngineErrorShowsItsText",
            [](TfrmProbe *) { throw std::runtime_error("表已被锁定"); }, true,
            QStringLiteral("表已被锁定"), false },
        BoundaryCase { "UnknownException", [](TfrmProbe *) { throw 42; }, true,
            QStringLiteral("发生未知错误。"), false }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ErrorBoundaryCaption, FollowsTheApplicationTitle)
{
    ui::setAppTitle(QStringLiteral("测试帐套 v9"));
    testsupport::MessageScript script;
    // guarded() returns false when the action threw.
    EXPECT_FALSE(ui::guarded([] { throw ui::UserError(QStringLiteral("x")); }));
    // The title is shared by the whole program, so it is restored for other tests. The recorded
    // box still has the old one, which shows that the caption was settled when the box was raised.
    ui::setAppTitle(QStringLiteral("Velmora v5.1"));
    EXPECT_EQ(script.lastMessage().caption, QStringLiteral("测试帐套 v9"));
}

TEST(ConnectHandler, PassesTheSignalsArgumentsTheHandlerTakes)
{
    TfrmProbe form;
    testsupport::MessageScript script;
    QString seen;
    ui::connectHandler(form.editOther, &QLineEdit::textEdited, &form, [&seen](const QString &text) {
        seen = text;
        // Thrown after the argument is stored, so one key press checks both the passing of the
        // text and the box.
        throw ui::UserError(QStringLiteral("不能修改"));
    });
    // Two keys make two edits, "1" and then "12"; lastEdited holds the later one.
    QTest::keyClicks(form.editAmount, QStringLiteral("12"));
    QTest::keyClicks(form.editOther, QStringLiteral("7"));
    EXPECT_EQ(form.lastEdited, QStringLiteral("12"));
    EXPECT_EQ(seen, QStringLiteral("7"));
    EXPECT_EQ(script.lastMessage().text, QStringLiteral("不能修改"));
}

} // namespace

namespace {

// A window whose key handler throws, as a handler not wrapped by the boundary would.
class Unguarded : public QWidget
{
protected:
    // Throws straight into Qt's event delivery, with no connectHandler or guarded() in between.
    void keyPressEvent(QKeyEvent *) override { throw std::runtime_error("数据库已锁定"); }
};

TEST(ErrorBoundary, AnExceptionEscapingAnEventHandlerShowsItsBoxInTheTestsToo)
{
    // The test programs run under the program's own application object.
    ASSERT_NE(qobject_cast<ui::Application *>(QCoreApplication::instance()), nullptr);
    Unguarded window;
    testsupport::MessageScript script;
    // Nothing in the test catches this, so the box depends on the application object, whose type
    // is asserted above for that reason.
    QTest::keyClick(&window, Qt::Key_A);
    EXPECT_EQ(script.lastMessage().text, "数据库已锁定");
    EXPECT_EQ(script.lastMessage().kind, ui::MessageKind::Error);
}

} // namespace

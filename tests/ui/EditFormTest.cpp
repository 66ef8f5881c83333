// Edit forms: what closing asks and does in each record state, and Enter moving through the
// controls.
#include "ui/EditForm.h"
#include "support/MessageScript.h"
#include "ui/Errors.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <optional>

namespace {

using ui::Button;

// Drives edit forms through close() and the Enter key, using a probe form whose record state is
// plain flags and whose saves and discards are only counted. A close case copies its flags into
// the probe, queues the answer to the save question in a MessageScript, closes the form, then
// compares the return value, the counters and the recorded boxes. The script has to exist before
// close(), because the answer is taken from it. The Enter test uses the same probe as a window
// holding five controls.
class TfrmEditorProbe : public ui::EditForm
{
public:
    TfrmEditorProbe()
        : ui::EditForm(QStringLiteral("frmEditorProbe"))
    { }
    bool hasPendingChanges() const override { return pending; }
    bool isUntouchedNew() const override { return untouchedNew; }
    bool closeAsksToSave() const override { return asks; }
    // The attempt is counted before it can fail, so a refused save shows as saves == 1 while
    // pending stays true.
    void saveChanges() override
    {
        ++saves;
        if (saveFails)
            throw ui::UserError(QStringLiteral("单据编号已经存在"));
        pending = false;
    }
    // Clears pending just as a successful save does; only the counters tell the two apart.
    void discardChanges() override
    {
        ++discards;
        pending = false;
    }

    bool pending = false;
    bool untouchedNew = false;
    bool asks = true;
    bool saveFails = false;
    int saves = 0;
    int discards = 0;
};

struct CloseCase
{
    const char *name;
    bool pending;
    bool untouchedNew;
    bool asks;
    bool saveFails;
    std::optional<Button> answer; // the save question is asked only with an answer
    // Expected result of close(), and also whether the form object is gone once deferred deletes
    // have run.
    bool closes;
    int saves;
    int discards;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failures instead
// of the raw bytes of the struct.
void PrintTo(const CloseCase &c, std::ostream *os)
{
    *os << c.name;
}

class EditFormClose : public ::testing::TestWithParam<CloseCase>
{
};

TEST_P(EditFormClose, AsksAndActsByTheRecordState)
{
    const CloseCase &c = GetParam();
    // On the heap because closing may free the form. QPointer turns null when that happens, so the
    // test can ask without touching freed memory.
    QPointer<TfrmEditorProbe> form = new TfrmEditorProbe;
    form->pending = c.pending;
    form->untouchedNew = c.untouchedNew;
    form->asks = c.asks;
    form->saveFails = c.saveFails;
    form->show();

    testsupport::MessageScript script;
    // Without an expected question the script gets no answer; a question asked anyway shows up in
    // the message count below.
    if (c.answer)
        script.answer(*c.answer);
    EXPECT_EQ(form->close(), c.closes);
    // The counters can still be read after a successful close because the form's deletion is
    // deferred, not done inside close().
    EXPECT_EQ(form->saves, c.saves);
    EXPECT_EQ(form->discards, c.discards);

    const std::vector<ui::MessageRequest> asked = script.messages();
    // The question comes first and the save error last. Yes with a failing save gives 1 + 1 = 2
    // boxes, Cancel gives 1 + 0, and NothingPending gives 0.
    ASSERT_EQ(asked.size(), (c.answer ? 1u : 0u) + (c.saveFails ? 1u : 0u));
    if (c.answer) {
        const ui::MessageRequest &q = asked.front();
        EXPECT_EQ(q.text, QStringLiteral("需要保存变化吗?"));
        EXPECT_EQ(q.caption, QStringLiteral("Velmora v5.1"));
        EXPECT_EQ(q.buttons, Button::Yes | Button::No | Button::Cancel);
        EXPECT_EQ(q.defaultButton, Button::Yes);
        EXPECT_EQ(q.icon, ui::Icon::Warning);
    }
    if (c.saveFails) {
        EXPECT_EQ(asked.back().text, QStringLiteral("单据编号已经存在"));
    }

    // Deferred deletes wait for an event loop, and none runs here, so they are delivered by hand
    // before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(form.isNull(), c.closes) << "an edit form frees itself exactly when it closes";
    if (form) {
        EXPECT_TRUE(form->isVisible());
        // A form that refused to close has not freed itself, so the test must.
        delete form.data();
    }
}

// UntouchedNewIsDiscarded has pending set too, yet expects one discard and no question: an
// untouched new record outranks its pending changes. The last argument turns the case names into
// test names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(States, EditFormClose,
    ::testing::Values(
        CloseCase { "NothingPending", false, false, true, false, std::nullopt, true, 0, 0 },
        CloseCase { "UntouchedNewIsDiscarded", true, true, true, false, std::nullopt, true, 0, 1 },
        CloseCase {
            "NoQuestionStoresSilently", true, false, false, false, std::nullopt, true, 1, 0 },
        CloseCase { "YesStores", true, false, true, false, Button::Yes, true, 1, 0 },
        CloseCase { "NoDiscards", true, false, true, false, Button::No, true, 0, 1 },
        CloseCase { "CancelKeepsTheForm", true, false, true, false, Button::Cancel, false, 0, 0 },
        CloseCase {
            "YesWithAFailingSaveKeepsTheForm", true, false, true, true, Button::Yes, false, 1, 0 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(EditFormClose, EachFormKeepsItsOwnWording)
{
    for (const QString &wording :
        { QStringLiteral("需要保存改变吗?"), QStringLiteral("Do you want to save changes?") }) {
        TfrmEditorProbe form;
        form.setSaveQuestion(wording);
        form.pending = true;
        form.show();
        testsupport::MessageScript script;
        // Cancel keeps the form open, so the self-deletion that follows a close is not started on
        // this local object.
        script.answer(Button::Cancel);
        form.close();
        EXPECT_EQ(script.lastMessage().text, wording);
    }
}

// Enter moves on from edit boxes and closed combos; a memo and a grid keep it.
class EditFormEnter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Creation order matters as much as the layout: Qt's default tab order follows it, and the
        // test expects Enter to go the same way.
        first = new QLineEdit(&form);
        combo = new QComboBox(&form);
        combo->addItems({ QStringLiteral("总仓"), QStringLiteral("门市") });
        memo = new QPlainTextEdit(&form);
        grid = new QTableView(&form);
        grid->setModel(new QStandardItemModel(3, 3, grid));
        last = new QLineEdit(&form);
        auto *layout = new QVBoxLayout(&form);
        for (QWidget *w : std::initializer_list<QWidget *> { first, combo, memo, grid, last })
            layout->addWidget(w);
        form.show();
        // Keyboard focus needs an active window. A failed assertion in SetUp also keeps the test
        // body from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    // Enter on `from`; the widget that has the focus afterwards.
    QWidget *enterOn(QWidget *from)
    {
        from->setFocus();
        QTest::keyClick(from, Qt::Key_Return);
        return form.focusWidget();
    }

    // Parent of the controls below, which are freed with it.
    TfrmEditorProbe form;
    QLineEdit *first;
    QComboBox *combo;
    QPlainTextEdit *memo;
    QTableView *grid;
    QLineEdit *last;
};

TEST_F(EditFormEnter, MovesToTheNextControlExceptInMemosAndGrids)
{
    EXPECT_EQ(enterOn(first), combo);
    EXPECT_EQ(enterOn(combo), memo);
    EXPECT_EQ(enterOn(memo), memo);
    // The memo began empty, so exactly one line break proves that it received the key as well as
    // keeping the focus.
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("\n"));
    EXPECT_EQ(enterOn(grid), grid);
    // From the last control the focus wraps round to the first.
    EXPECT_EQ(enterOn(last), first);
}

} // namespace

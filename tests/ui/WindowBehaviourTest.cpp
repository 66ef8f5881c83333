// What every window shares: scaling and the recorded size, the hourglass, help topics, skins,
// the activation going back to the window that opened another.
#include "support/MessageScript.h"
#include "support/TempDir.h"
#include "ui/Application.h"
#include "ui/Dialog.h"
#include "ui/EditForm.h"
#include "ui/Form.h"
#include "ui/Help.h"
#include "ui/Hourglass.h"
#include "ui/ListForm.h"
#include "ui/Skins.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Checks behaviour that windows share, much of it resting on state that belongs to the whole
// program: the override cursor, the screen scale, the help folder, the style sheet and the active
// window. The tests set that state, build or show small windows under it, and put it back, through
// a fixture's destructor or by hand. Order matters in many of them: the scale is set before a
// window is built or shown, and a window must really be active before the next one opens from it.
Qt::CursorShape cursorShape()
{
    const QCursor *c = QApplication::overrideCursor();
    return c ? c->shape() : Qt::ArrowCursor;
}

TEST(Hourglass, NestedGuardsRestoreTheCursorOnlyAtTheOutermost)
{
    ASSERT_EQ(ui::Hourglass::depth(), 0);
    {
        ui::Hourglass outer;
        EXPECT_EQ(cursorShape(), Qt::WaitCursor);
        try {
            ui::Hourglass inner;
            EXPECT_EQ(ui::Hourglass::depth(), 2);
            throw std::runtime_error("posting failed");
        } catch (const std::runtime_error &) { }
        // Unwinding destroyed the inner guard, so the depth drops from 2 to 1 and the wait cursor
        // stays for the outer one.
        EXPECT_EQ(ui::Hourglass::depth(), 1);
        EXPECT_EQ(cursorShape(), Qt::WaitCursor);
    }
    EXPECT_EQ(ui::Hourglass::depth(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A window over a grid of three columns (100, 80, 60 wide), designed 300 high.
class TfrmScaled : public ui::EditForm
{
public:
    explicit TfrmScaled(bool asList)
        : ui::EditForm(QStringLiteral("frmScaled"))
    {
        grid = new QTableView(this);
        grid->setModel(new QStandardItemModel(2, 4, grid));
        // The fourth column is hidden below, so its 55 must not count in the scaled width.
        const int widths[] = { 100, 80, 60, 55 };
        for (int i = 0; i < 4; ++i)
            grid->horizontalHeader()->resizeSection(i, widths[i]);
        grid->setColumnHidden(3, true);
        panel = new QWidget(this);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(grid);
        layout->addWidget(panel);
        resize(500, 300);
        // Comes after the column widths and the 500 by 300 size, which the scaling starts from.
        if (asList)
            scaleListWindow(grid);
        else
            scaleEditorWindow(grid);
        setSizeRestorePanel(panel);
    }
    QTableView *grid;
    QWidget *panel;
};

struct ScaleCase
{
    double scale;
    QList<int> columns;
    QSize list;
    QSize editor;
};

void PrintTo(const ScaleCase &c, std::ostream *os)
{
    *os << "scale " << c.scale;
}

class Scaling : public ::testing::TestWithParam<ScaleCase>
{
protected:
    // The scale is shared by the whole program; the destructor resets it even after a failed
    // assertion.
    ~Scaling() override { ui::setScreenScale(1.0); }
};

QList<int> shownColumns(const QTableView *grid)
{
    QList<int> widths;
    for (int i = 0; i < 3; ++i)
        widths.append(grid->columnWidth(i));
    return widths;
}

TEST_P(Scaling, ScalesColumnsAndClientSizeAtCreation)
{
    const ScaleCase &c = GetParam();
    ui::setScreenScale(c.scale);
    TfrmScaled list(true);
    EXPECT_EQ(shownColumns(list.grid), c.columns);
    EXPECT_EQ(list.size(), c.list);
    EXPECT_EQ(list.recordedClientSize(), c.list);

    TfrmScaled editor(false);
    EXPECT_EQ(shownColumns(editor.grid), c.columns);
    EXPECT_EQ(editor.size(), c.editor);
}

// List: sum + columns - 1 + 20 × scale. Editor: columns + round(16 × scale) + 15 + all but the
// last shown column. Height: 300 × scale.
INSTANTIATE_TEST_SUITE_P(Factors, Scaling,
    ::testing::Values(ScaleCase { 1.0, { 100, 80, 60 }, { 500, 300 }, { 500, 300 } },
        ScaleCase { 1.25, { 125, 100, 75 }, { 300 + 2 + 25, 375 }, { 3 + 20 + 15 + 225, 375 } },
        ScaleCase { 1.5, { 150, 120, 90 }, { 360 + 2 + 30, 450 }, { 3 + 24 + 15 + 270, 450 } }));

TEST(Scaling, DoubleClickOnThePanelRestoresTheRecordedSize)
{
    ui::setScreenScale(1.5);
    TfrmScaled form(true);
    // Back to 1.0 before the double click, so the size restored must be the one recorded at 1.5:
    // 360 + 2 + 30 = 392 wide, 300 × 1.5 = 450 high.
    ui::setScreenScale(1.0);
    form.show();
    form.resize(800, 600);
    QTest::mouseDClick(form.panel, Qt::LeftButton);
    EXPECT_EQ(form.size(), QSize(392, 450));
}

TEST(Scaling, AWindowWithoutAGridScalesOnFirstShow)
{
    ui::setScreenScale(1.5);
    ui::Dialog dialog(QStringLiteral("frmPlain"));
    dialog.resize(400, 200);
    dialog.show();
    ui::setScreenScale(1.0);
    EXPECT_EQ(dialog.size(), QSize(600, 300));
    EXPECT_EQ(dialog.recordedClientSize(), QSize(600, 300));
    dialog.hide();
    dialog.show();
    EXPECT_EQ(dialog.size(), QSize(600, 300));
}

class Help : public ::testing::Test
{
protected:
    Help() { ui::setHelpDir(dir.path()); }
    // Runs before the member dir is destroyed, so the help code is not left pointing at a folder
    // that is going away.
    ~Help() override { ui::setHelpDir({}); }
    // The name carries the topic number. QFile closes when f leaves scope, so the content is on
    // disk when this returns.
    void writeTopic(const QString &name, const QByteArray &content)
    {
        QFile f(dir.file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    testsupport::TempDir dir;
};

TEST_F(Help, F1ShowsTheTopicOfTheFocusedWidgetOrItsForm)
{
    writeTopic(QStringLiteral("500.html"), "<html><body><p>关于本程序</p></body></html>");
    writeTopic(QStringLiteral("12.txt"), "客户编号说明");
    ui::Dialog form(QStringLiteral("frmAbout"));
    form.setHelpContext(500);
    auto *edit = new QLineEdit(&form);
    auto *editNo = new QLineEdit(&form);
    ui::setHelpContext(editNo, 12);

    testsupport::MessageScript script;
    QString shown;
    // Copies the text while the help window is open and closes nothing; the script ends a dialog
    // left open.
    const auto read
        = [&shown](QDialog &d) { shown = d.findChild<QTextBrowser *>()->toPlainText().trimmed(); };
    script.dialog(read).dialog(read);
    // This box has no topic of its own, so F1 falls back to the form's 500, while editNo brings
    // its own 12.
    QTest::keyClick(edit, Qt::Key_F1);
    EXPECT_EQ(shown, QStringLiteral("关于本程序"));
    QTest::keyClick(editNo, Qt::Key_F1);
    EXPECT_EQ(shown, QStringLiteral("客户编号说明"));
    EXPECT_EQ(script.asked().front().dialogName, QStringLiteral("dlgHelpTopic"));
}

TEST_F(Help, AMissingTopicIsNamedInAnInformationBox)
{
    testsupport::MessageScript script;
    ui::showHelp(77);
    const ui::MessageRequest box = script.lastMessage();
    EXPECT_EQ(box.kind, ui::MessageKind::Information);
    EXPECT_TRUE(box.text.contains(QStringLiteral("77"))) << qPrintable(box.text);
    EXPECT_EQ(ui::helpTopicFile(77), QString());
}

TEST(Skins, StoredSkinsChangeTheLookOthersLeaveIt)
{
    const QList<int> numbers = ui::skinNumbers();
    ASSERT_GE(numbers.size(), 4);
    QStringList sheets;
    for (int n : numbers) {
        EXPECT_TRUE(n >= 0 && n <= 95) << n;
        EXPECT_FALSE(ui::skinName(n).isEmpty());
        const QString sheet = ui::skinStyleSheet(n);
        EXPECT_FALSE(sheets.contains(sheet)) << "skin " << n << " repeats another";
        sheets.append(sheet);
    }

    ASSERT_TRUE(ui::applySkin(numbers[1]));
    EXPECT_EQ(qApp->styleSheet(), ui::skinStyleSheet(numbers[1]));
    EXPECT_EQ(ui::currentSkin(), numbers[1]);
    // 57 and 95 lie within the range checked above but have no skin, and -1 lies outside it. A
    // refused number must leave both the sheet and currentSkin as they were.
    for (int missing : { 57, 95, -1 }) {
        ASSERT_FALSE(ui::hasSkin(missing));
        EXPECT_FALSE(ui::applySkin(missing));
        EXPECT_EQ(qApp->styleSheet(), ui::skinStyleSheet(numbers[1]));
        EXPECT_EQ(ui::currentSkin(), numbers[1]);
    }
    // The style sheet belongs to the application, so it is cleared for the tests that follow.
    qApp->setStyleSheet({});
}

// An editor opened from a list and closed again leaves the user in the list, at the control that
// had the focus, not in whatever window the system picks. A window closed in the background
// takes nothing from the one the user is in.
TEST(Opener, ClosingAWindowGivesTheActivationBackToTheWindowThatOpenedIt)
{
    ui::Form list(QStringLiteral("frmOpenerList"));
    auto *box = new QLineEdit(&list);
    list.showModeless();
    // Activation arrives asynchronously, and the editor has to open while the list is active for
    // the list to count as its opener.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
    box->setFocus();

    ui::Form editor(QStringLiteral("frmOpenerEditor"));
    editor.showModeless();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    editor.close();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&list));
    EXPECT_EQ(QApplication::focusWidget(), box);

    ui::Form other(QStringLiteral("frmOpenerOther"));
    editor.showModeless();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    other.showModeless();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    editor.close();
    // There is no event to wait for when nothing should happen; the pause gives an unwanted
    // activation time to arrive.
    QTest::qWait(20);
    EXPECT_EQ(QApplication::activeWindow(), &other);
}

} // namespace

// A modeless window opened from another (an editor from its list) gives the activation back to
// that window when it closes; the window manager would otherwise hand it to the main window.
TEST(ModelessWindow, ClosingGivesTheActivationBackToTheWindowThatOpenedIt)
{
    // A third window, so the activation has somewhere wrong to go when the editor closes.
    ui::Form main(QStringLiteral("frmMainProbe"));
    ui::Form list(QStringLiteral("frmListProbe"));
    auto *listEdit = new QLineEdit(&list);
    main.showModeless();
    list.showModeless();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
    listEdit->setFocus();

    auto *editor = new ui::Form(QStringLiteral("frmEditorProbe"));
    // Closing also deletes this editor, so handing back the activation has to work for a window
    // about to be destroyed. The pointer is not used after close().
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->showModeless();
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
    editor->close();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&list));
    EXPECT_TRUE(listEdit->hasFocus());

    // A window closed while another is active takes nothing from it.
    ui::Form other(QStringLiteral("frmOtherProbe"));
    other.showModeless();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    list.close();
    QTest::qWait(20);
    EXPECT_EQ(QApplication::activeWindow(), &other);
}

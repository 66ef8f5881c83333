// The main window's own behaviour: menus and navigator as designed, the view switches and skins
// written at once, the centring of the navigator and the clock.
#include "KorvantaFormFixture.h"

#include "ui/ListForm.h"
#include "ui/Skins.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

using testsupport::KorvantaFormTest;

namespace {

TEST_F(KorvantaFormTest, MenusHoldTheirEntriesInOrder)
{
    // The window is never shown here. The visible state of an action is its own flag, so it can be
    // checked without a showing.
    shell::TfrmKorvanta &w = create();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Velmora v5.1"));
    QStringList top;
    for (QAction *a : w.MainMenu1->actions())
        top.append(a->text());
    EXPECT_EQ(top, (QStringList { "文件(&F)", "查看(&V)", "界面(&S)", "帮助(&H)" }));

    const QList<QAction *> file = w.mnuFile->actions();
    ASSERT_EQ(file.size(), 12);
    const QList<QMenu *> modules { w.mnuGeneral, w.mnuAP, w.mnuAR, w.mnuGL, w.mnuInventory,
        w.mnuSalesAnalysis, w.mnuTimeBilling, w.mnuCRM };
    const QStringList captions { "基本资料(&N)", "应付账款(&P)", "应收账款(&R)", "总分类帐(&G)",
        "库存管理(&I)", "销售分析(&S)", "工作计划(&T)", "客户管理(&M)" };
    // The first eight File entries are the module menus in the order of both lists. Index 6, 工作计划,
    // is present but hidden, so the positions of the later entries still count it.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(file[i], modules[i]->menuAction()) << i;
        EXPECT_EQ(file[i]->text(), captions[i]);
        EXPECT_EQ(file[i]->isVisible(), i != 6) << i;
    }
    EXPECT_TRUE(file[8]->isSeparator());
    EXPECT_EQ(file[9], w.mnuCompanies->menuAction());
    EXPECT_TRUE(file[10]->isSeparator());
    EXPECT_EQ(file[11], w.mnuExit);

    QStringList view;
    for (QAction *a : w.mnuView->actions())
        view.append(a->objectName());
    EXPECT_EQ(
        view, (QStringList { "mnuWizard", "mnuToolbar", "mnuCompanyName", "mnuConfirmExit" }));
    // The toolbar switch is hidden yet remains in the menu and keeps working: ViewSwitchTest
    // triggers it.
    EXPECT_FALSE(w.mnuToolbar->isVisible());

    ASSERT_EQ(w.skinEntries.size(), 96);
    EXPECT_EQ(w.skinEntries.first()->text(), QStringLiteral("界面1"));
    EXPECT_EQ(w.skinEntries.last()->text(), QStringLiteral("界面96"));
    // Captions count from 1 and the data from 0, so 界面96 carries 95. The data is the number stored
    // in the settings file.
    EXPECT_EQ(w.skinEntries.last()->data().toInt(), 95);
    // The entries join the skins menu as it opens, once however often it opens.
    for (int opened = 0; opened < 2; ++opened) {
        // Emitting the signal by hand stands for opening the menu. On the second pass the list
        // must still equal skinEntries, so nothing was added twice.
        emit w.mnuSkins->aboutToShow();
        EXPECT_EQ(w.mnuSkins->actions(), w.skinEntries);
    }

    EXPECT_FALSE(w.mnuHelpTopics->isVisible());
    EXPECT_TRUE(w.N17->isVisible());
    EXPECT_EQ(w.mnuAbout->text(), QStringLiteral("关于 Velmora (&A)"));
}

TEST_F(KorvantaFormTest, MenuEntriesAndNavigatorRunTheirCommands)
{
    // The commands are enabled because SetUp() registers a window for each of them, and the
    // fixture's runCommand hook notes the handler's name instead of opening one.
    shell::TfrmKorvanta &w = create();
    w.findChild<QAction *>(QStringLiteral("mnuItems"))->trigger();
    w.findChild<QAction *>(QStringLiteral("mnuTBCustomers"))->trigger();
    w.findChild<QAction *>(QStringLiteral("mnuARPOSReports"))->trigger();
    w.navigatorTile(QStringLiteral("TabSheet11_ARReports"))->click();
    w.navigatorTile(QStringLiteral("TabSheet3_GLHistory"))->click();
    // What is recorded is the handler's name, not the entry's: mnuItems gives mnuItemsClick. Menu
    // entries and navigator tiles share the one hook, so the list also proves the order of the
    // calls.
    EXPECT_EQ(commands,
        (QStringList {
            "mnuItemsClick", "mnuCustomersClick", "mnuARReportsClick", "mnuGLHistoryClick" }));
}

TEST_F(KorvantaFormTest, NavigatorButtonsShowTheirPages)
{
    shell::TfrmKorvanta &w = create();
    // Button and page numbers don't match throughout: BitBtn6 leads to TabSheet13 and BitBtn7 to
    // TabSheet16.
    const QList<std::pair<QToolButton *, QWidget *>> pairs {
        { w.BitBtn1, w.TabSheet1 },
        { w.BitBtn2, w.TabSheet2 },
        { w.BitBtn3, w.TabSheet3 },
        { w.BitBtn4, w.TabSheet4 },
        { w.BitBtn5, w.TabSheet5 },
        { w.BitBtn6, w.TabSheet13 },
        { w.BitBtn7, w.TabSheet16 },
    };
    for (const auto &[button, page] : pairs) {
        button->click();
        EXPECT_EQ(w.PageControl1->currentWidget(), page) << qPrintable(button->objectName());
    }
    // The receivables page always comes up on its retail tab.
    w.PageControl2->setCurrentWidget(w.TabSheet12);
    // Leaves the receivables page first, so that the click on BitBtn2 is a real return to it and
    // has to put the inner tab back.
    w.BitBtn7->click();
    w.BitBtn2->click();
    EXPECT_EQ(w.PageControl2->currentWidget(), w.TabSheet11);
    // Buttons stand top to bottom in the navigator's order, 99 by 58.
    const QList<QToolButton *> order { w.BitBtn7, w.BitBtn1, w.BitBtn2, w.BitBtn3, w.BitBtn4,
        w.BitBtn6, w.BitBtn5 };
    // Starts at 1 because each button is compared with the one before it. Equal positions fail
    // too.
    for (int i = 1; i < order.size(); ++i)
        EXPECT_GT(order[i]->y(), order[i - 1]->y());
    EXPECT_EQ(w.BitBtn1->size(), QSize(99, 58));
    EXPECT_EQ(w.BitBtn6->text(), QStringLiteral("客户关系管理"));
}

// A navigator page is made when it first shows, or when a tile of it is asked for before:
// either way its tiles stand in the same places and show with their page.
TEST_F(KorvantaFormTest, NavigatorPagesMadeLateStandAsPagesMadeEarly)
{
    // With the fixture's default the welcome is refused and the program ends, which would hide the
    // window before any page could be compared.
    welcomeResult = QDialog::Accepted;
    shell::TfrmKorvanta &w = create();
    // Asking for the tile before the first showing makes the TabSheet4 page early. TabSheet3 is
    // left to be made by the click on BitBtn3.
    QToolButton *early = w.navigatorTile(QStringLiteral("TabSheet4_Receipts"));
    ASSERT_NE(early, nullptr);
    w.show();
    settle();
    ASSERT_TRUE(w.isVisible());
    w.BitBtn3->click();
    QToolButton *late = w.navigatorTile(QStringLiteral("TabSheet3_JVs"));
    ASSERT_NE(late, nullptr);
    EXPECT_TRUE(late->isVisible());
    // The early tile exists but its page isn't the current one, so it must not show.
    EXPECT_FALSE(early->isVisible());
    // Both rectangles are taken while TabSheet3 is on show and compared once TabSheet4 is. The two
    // tiles hold the same place on their pages, and so do the two inner tab widgets.
    const QRect lateTile = late->geometry();
    const QRect lateOther
        = w.TabSheet3->findChild<QTabWidget *>(QStringLiteral("TabSheet3_Other"))->geometry();
    w.BitBtn4->click();
    EXPECT_TRUE(early->isVisible());
    EXPECT_FALSE(late->isVisible());
    EXPECT_EQ(early->geometry(), lateTile);
    EXPECT_EQ(w.TabSheet4->findChild<QTabWidget *>(QStringLiteral("TabSheet4_Other"))->geometry(),
        lateOther);
    EXPECT_TRUE(w.navigatorTile(QStringLiteral("TabSheet4_InvHistory"))->isVisible());
    // An unknown tile on a known page and an unknown page both give a null pointer, so callers
    // must test the result.
    EXPECT_EQ(w.navigatorTile(QStringLiteral("TabSheet4_Nothing")), nullptr);
    EXPECT_EQ(w.navigatorTile(QStringLiteral("Nowhere_Receipts")), nullptr);
}

// The command pictures are drawn when first asked for, also on pages never shown: each the size
// its button shows, a rounded tile (clear corners) in the page's colour, greyed when disabled.
TEST_F(KorvantaFormTest, CommandPicturesAreDrawnAtTheirSize)
{
    shell::TfrmKorvanta &w = create();
    // Takes in tiles of pages that were never shown. Each number is the side of the picture in
    // pixels.
    const QList<std::pair<QToolButton *, int>> buttons { { w.BitBtn3, 28 },
        { w.navigatorTile(QStringLiteral("TabSheet16_Items")), 48 },
        { w.navigatorTile(QStringLiteral("TabSheet3_JVs")), 48 },
        { w.navigatorTile(QStringLiteral("TabSheet3_GLHistory")), 20 },
        { w.navigatorTile(QStringLiteral("TabSheet11_ARReports")), 20 } };
    for (const auto &[button, size] : buttons) {
        ASSERT_NE(button, nullptr);
        SCOPED_TRACE(qPrintable(button->objectName()));
        const QIcon icon = button->icon();
        ASSERT_FALSE(icon.isNull());
        EXPECT_EQ(button->iconSize(), QSize(size, size));
        EXPECT_EQ(icon.actualSize(QSize(size, size)), QSize(size, size));
        // Half the size must come back as exactly half, so the icon can supply sizes other than
        // the one its button uses.
        EXPECT_EQ(icon.actualSize(QSize(size / 2, size / 2)), QSize(size / 2, size / 2));
        const QImage normal = icon.pixmap(QSize(size, size)).toImage();
        ASSERT_EQ(normal.size(), QSize(size, size));
        EXPECT_EQ(qAlpha(normal.pixel(0, 0)), 0);
        // A point in the middle of the third row below the top edge, (24, 3) for a 48-pixel
        // picture and (10, 3) for a 20-pixel one. It lies clear of the rounded corners and must be
        // opaque and not white.
        const QColor inside = normal.pixelColor(size / 2, 3);
        EXPECT_EQ(inside.alpha(), 255);
        EXPECT_NE(inside, QColor(Qt::white));
        const QImage disabled = icon.pixmap(QSize(size, size), QIcon::Disabled).toImage();
        ASSERT_EQ(disabled.size(), QSize(size, size));
        EXPECT_NE(disabled, normal);
    }
}

// Each view switch reverses its mark, shows or hides its strip and writes its key at once.
struct SwitchCase
{
    const char *name;
    const char *action;
    const char *strip; // nullptr: no strip
    const char *key;
    bool initially;
};

// Runs one test body for the four switches, each on a fresh settings file, so the initial state is
// the built-in default.
class ViewSwitchTest : public KorvantaFormTest, public ::testing::WithParamInterface<SwitchCase>
{
};

TEST_P(ViewSwitchTest, WritesAtOnce)
{
    const SwitchCase &c = GetParam();
    shell::TfrmKorvanta &w = create();
    auto *action = w.findChild<QAction *>(QLatin1String(c.action));
    ASSERT_NE(action, nullptr);
    // Null for the exit question's switch, which has no strip; the loop then checks just the mark
    // and the key.
    QWidget *strip = c.strip ? w.findChild<QWidget *>(QLatin1String(c.strip)) : nullptr;
    EXPECT_EQ(action->isChecked(), c.initially);
    // Goes away from the initial state and back, so both "1" and "0" are seen written whichever
    // way the switch starts.
    for (bool state : { !c.initially, c.initially }) {
        action->trigger();
        EXPECT_EQ(action->isChecked(), state);
        if (strip) {
            // isHidden() tells whether the strip itself was hidden. isVisible() would be false in
            // both states, as the window was never shown.
            EXPECT_EQ(strip->isHidden(), !state);
        }
        // settings() makes a new object on each call, so the value is read from the file as it
        // stands right after the click, with no exit in between.
        EXPECT_EQ(settings().file().value(QStringLiteral("General"), QString::fromUtf8(c.key)),
            state ? QStringLiteral("1") : QStringLiteral("0"));
    }
    // The next start reads what was written.
    action->trigger();
    // Replaces the window, after which w, action and strip point to freed objects. The check that
    // follows therefore goes through `window`.
    create();
    EXPECT_EQ(window->findChild<QAction *>(QLatin1String(c.action))->isChecked(), !c.initially);
}

// The first three switches start on and have a strip. The exit question starts off and has none.
INSTANTIATE_TEST_SUITE_P(View, ViewSwitchTest,
    ::testing::Values(SwitchCase { "Navigator", "mnuWizard", "Panel1", "显示导航窗口", true },
        SwitchCase { "Toolbar", "mnuToolbar", "panelToolbar", "显示工具栏", true },
        SwitchCase { "CompanyName", "mnuCompanyName", "panelCompanyName", "显示帐套名称", true },
        SwitchCase { "ConfirmExit", "mnuConfirmExit", nullptr, "显示退出确认", false }),
    [](const auto &info) { return std::string(info.param.name); });

// Skins: every entry is stored and checked; only a stored look changes the look.
struct SkinCase
{
    const char *name;
    int entry; // 0-based: 界面<entry + 1>, tag entry
    // Whether choosing the entry changes the application's skin and style sheet. False means that
    // just the number and the mark change.
    bool changesLook;
};

class SkinTest : public KorvantaFormTest, public ::testing::WithParamInterface<SkinCase>
{
};

TEST_P(SkinTest, IsStoredAndCheckedAgainAtTheNextStart)
{
    const SkinCase &c = GetParam();
    shell::TfrmKorvanta &w = create();
    // The skin and the style sheet belong to the whole application, not to one window, so the test
    // first makes sure that the default is in force before it compares against it.
    ASSERT_EQ(ui::currentSkin(), 46);
    const QString sheet = qApp->styleSheet();

    // Traced for Entry58: entry 57 is checked and "57" is stored, but ui::currentSkin() stays 46
    // and the style sheet is unchanged. For entry 0 the skin becomes 0 and the sheet differs.
    w.skinEntries[c.entry]->trigger();

    EXPECT_TRUE(w.skinEntries[c.entry]->isChecked());
    // The entries exclude one another, so the default loses its mark.
    EXPECT_FALSE(w.skinEntries[46]->isChecked());
    EXPECT_EQ(settings().file().value(QStringLiteral("General"), QStringLiteral("界面")),
        QString::number(c.entry));
    EXPECT_EQ(ui::currentSkin(), c.changesLook ? c.entry : 46);
    EXPECT_EQ(qApp->styleSheet() == sheet, !c.changesLook);

    // A second window on the same settings file must mark the stored entry again, even one that
    // has no look of its own.
    create();
    EXPECT_TRUE(window->skinEntries[c.entry]->isChecked());
}

INSTANTIATE_TEST_SUITE_P(Skins, SkinTest,
    ::testing::Values(SkinCase { "First", 0, true }, SkinCase { "Entry58", 57, false },
        SkinCase { "Last", 95, false }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(KorvantaFormTest, SkinNumberOutsideTheMenuReadsAsTheDefault)
{
    // The tags run from 0 to 95, so 120 has no entry. Reading it as 46 keeps the number from being
    // used as an index beyond the list.
    writeIni("[General]\n界面=120\n");
    shell::TfrmKorvanta &w = create();
    EXPECT_TRUE(w.skinEntries[46]->isChecked());
}

TEST_F(KorvantaFormTest, NavigatorStaysCentred)
{
    welcomeResult = QDialog::Accepted;
    shell::TfrmKorvanta &w = start();
    // The panel's size is noted once and must hold for the whole test; only its position is
    // expected to follow the window.
    const QSize panel = w.Panel1->size();
    QWidget *client = w.centralWidget();
    // Sizes with an odd difference on both sides of the panel's: the halves are cut toward
    // zero, so a client narrower than the panel puts it at -(|d| / 2), not one further left.
    for (const QSize delta : { QSize(301, 201), QSize(-171, -33), QSize(0, 0), QSize(2, 7) }) {
        // The wanted size is that of the client area, so the height taken by the window's other
        // parts, such as the menu bar, is added.
        w.resize(panel.width() + delta.width(),
            panel.height() + delta.height() + (w.height() - client->height()));
        // Lets the resize and the layout take effect before positions are read.
        QCoreApplication::processEvents();
        // Measured from the real client area, not taken from delta, so the check holds even if the
        // window settles on another size. For a difference of -171 the panel belongs at -(171 / 2)
        // = -85, where rounding down would give -86.
        const int dx = client->width() - panel.width();
        const int dy = client->height() - panel.height();
        EXPECT_EQ(w.Panel1->x(), dx < 0 ? -(-dx / 2) : dx / 2) << dx;
        EXPECT_EQ(w.Panel1->y(), dy < 0 ? -(-dy / 2) : dy / 2) << dy;
    }
    w.resize(500, 400);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.Panel1->x(), (client->width() - panel.width()) / 2);
    // Makes sure this size really is narrower than the panel: the panel then runs over both sides
    // evenly and isn't held at the left edge.
    EXPECT_LT(w.Panel1->x(), 0);
}

// Module windows belong to the main window and open below its menu bar and company-name strip,
// above the clock strip; hiding a strip gives its room to them.
TEST_F(KorvantaFormTest, ModuleWindowsAreOwnedAndOpenBelowTheStrips)
{
    welcomeResult = QDialog::Accepted;
    shell::TfrmKorvanta &w = start();
    w.resize(1000, 700);
    QCoreApplication::processEvents();
    // Gives the screen row just below a strip, which is where the area under it begins.
    auto globalBottom
        = [](const QWidget *strip) { return strip->mapToGlobal(QPoint(0, strip->height())).y(); };
    const int menuBottom = globalBottom(w.MainMenu1);
    const int stripBottom = globalBottom(w.panelCompanyName);
    // If the strip took up no room, the two expected tops would be equal and the test could not
    // tell them apart.
    ASSERT_GT(stripBottom, menuBottom);

    // No parent is passed, yet the main window must become the form's parent. The QPointer turns
    // null if the main window deletes the form first.
    QPointer<ui::ListForm> list = new ui::ListForm(QStringLiteral("frmVendors"));
    EXPECT_EQ(list->parentWidget(), &w);
    // The form has a parent but is still a window of its own, so its position is in screen
    // coordinates.
    EXPECT_TRUE(list->isWindow());
    list->show();
    EXPECT_EQ(list->pos(), QPoint(w.centralWidget()->mapToGlobal(QPoint()).x(), stripBottom));
    // QRect::bottom() is the last row inside the rectangle, one less than top plus height, hence
    // the + 1 to reach the clock strip's first row.
    EXPECT_EQ(w.workArea().bottom() + 1, w.panelToolbar->mapToGlobal(QPoint()).y());

    // Hides the company-name strip, so the work area's top must move up to the menu bar's lower
    // edge.
    w.mnuCompanyName->trigger();
    EXPECT_EQ(w.workArea().top(), menuBottom);
    delete list;
}

struct ClockCase
{
    const char *name;
    QDateTime at;
    QLocale locale;
    const char *text;
};

// Needs no window and no fixture, because clockText() is static and works from its two arguments.
class ClockTest : public ::testing::TestWithParam<ClockCase>
{
};

TEST_P(ClockTest, ShowsTheTwelveHourClock)
{
    EXPECT_EQ(shell::TfrmKorvanta::clockText(GetParam().at, GetParam().locale),
        QString::fromUtf8(GetParam().text));
}

// The locale decides the half-day mark alone: AM and PM here, 上午 and 下午 with the Chinese one. The
// rest of the text is the same for both.
const QLocale c = QLocale::c();
const QLocale zh(QLocale::Chinese, QLocale::China);

// Hours run from 12 through 01 to 11: 00:07 reads 12时07分 AM, 12:00 reads 12时00分 PM and 13:05 reads
// 01时05分 PM. Month, day, hour and minute are padded to two digits.
INSTANTIATE_TEST_SUITE_P(Clock, ClockTest,
    ::testing::Values(ClockCase { "Midnight", QDateTime(QDate(2024, 3, 5), QTime(0, 7)), c,
                          "当前时间：2024年03月05日 12时07分 AM" },
        ClockCase { "Morning", QDateTime(QDate(2024, 11, 25), QTime(9, 30)), c,
            "当前时间：2024年11月25日 09时30分 AM" },
        ClockCase { "Noon", QDateTime(QDate(2024, 3, 5), QTime(12, 0)), c,
            "当前时间：2024年03月05日 12时00分 PM" },
        ClockCase { "Afternoon", QDateTime(QDate(2024, 3, 5), QTime(13, 5)), c,
            "当前时间：2024年03月05日 01时05分 PM" },
        ClockCase { "ChineseEvening", QDateTime(QDate(2025, 1, 1), QTime(23, 59)), zh,
            "当前时间：2025年01月01日 11时59分 下午" },
        ClockCase { "ChineseMorning", QDateTime(QDate(2025, 1, 1), QTime(8, 0)), zh,
            "当前时间：2025年01月01日 08时00分 上午" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(KorvantaFormTest, ClockTicksEverySecond)
{
    shell::TfrmKorvanta &w = create();
    EXPECT_EQ(w.Timer1->interval(), 1000);
    EXPECT_TRUE(w.Timer1->isActive());
    // No event loop has run yet, so the text can't come from a tick: the constructor fills the
    // panel itself, and it isn't blank for the first second.
    EXPECT_TRUE(w.NowDatePanel->text().startsWith(QStringLiteral("当前时间：")));
}

TEST_F(KorvantaFormTest, AboutBoxIsModal)
{
    shell::TfrmKorvanta &w = create();
    // The handler must be in place before the trigger, because the modal box keeps trigger() from
    // returning until it is closed. The click on OK at the end closes it.
    script.dialog([](QDialog &d) {
        EXPECT_EQ(d.objectName(), QStringLiteral("frmAbout"));
        auto *product = d.findChild<QLabel *>(QStringLiteral("ProductName"));
        // A failed ASSERT leaves just this lambda, not the test, and keeps the null label from
        // being used.
        ASSERT_NE(product, nullptr);
        EXPECT_EQ(product->text(), QStringLiteral("财务进销存管理系统"));
        d.findChild<QPushButton *>(QStringLiteral("OKButton"))->click();
    });
    w.mnuAbout->trigger();
    EXPECT_EQ(script.asked().back().dialogResult, QDialog::Accepted);
}

// Not a check: a picture of the window for a person to look at, when VELMORA_SCREENSHOT names
// the file to write.
TEST_F(KorvantaFormTest, Screenshot)
{
    // Without the variable the test is reported as skipped, so ordinary runs write no picture.
    const QString file = qEnvironmentVariable("VELMORA_SCREENSHOT");
    if (file.isEmpty())
        GTEST_SKIP() << "VELMORA_SCREENSHOT not set";
    const QString a = makeCompany(QStringLiteral("A"), QStringLiteral("北京华联商贸有限公司"));
    registerCompany(QStringLiteral("华联商贸"), a);
    shell::TfrmKorvanta &w = start({ a });
    w.resize(1100, 720);
    w.BitBtn2->click();
    // Lets the new size and page be laid out before the picture is taken.
    QCoreApplication::processEvents();
    // save() picks the image format from the file name's suffix and returns false if it can't
    // write, for instance with an unknown suffix.
    EXPECT_TRUE(w.grab().save(file));
}

} // namespace

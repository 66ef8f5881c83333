/*
 * Builds the main window (menus, a company strip, a clock strip and a navigator of module pages)
 * and carries the open company from start to program end. The constructor makes the widgets first
 * and then calls FormCreate, which restores the saved settings; FormShow runs once the window is
 * on the screen and opens the company or welcomes the user. Module commands from menus and tiles
 * pass through RunCommand to the shell hooks. The session's CompanyDir, tblCompany and
 * engineActive_ describe the open company and change together in OpenCompany and
 * closeCompanyTables. The program ends through closeEvent, with questions after a user's request
 * and without them after Terminate, and finishClosing then releases the windows before the tables.
 */
#include "shell/KorvantaForm.h"

#include "core/CompanyTable.h"
#include "shell/AboutForm.h"
#include "shell/Backup.h"
#include "shell/Commands.h"
#include "shell/CompanyDatabaseForm.h"
#include "shell/KorvantaSettings.h"
#include "shell/SelectCompanyForm.h"
#include "shell/Session.h"
#include "shell/ShellHooks.h"
#include "shell/SplashForm.h"
#include "store/Company.h"
#include "store/Database.h"
#include "store/Error.h"
#include "store/ServerCompany.h"
#include "store/ServerConnection.h"
#include "ui/Application.h"
#include "ui/Errors.h"
#include "ui/FormRegistry.h"
#include "ui/Help.h"
#include "ui/Messages.h"
#include "ui/Skins.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCollator>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIconEngine>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>
namespace shell {

namespace {

    using shell::session;

    const QString moreEntry = QStringLiteral("更多...");

    // The forms a company switch neither closes nor checks: the main window and the company
    // dialogs, one of which may be the very caller of the switch.
    const QStringList keptDialogs = {
        QStringLiteral("frmKorvanta"),
        QStringLiteral("frmCompanyDatabase"),
        QStringLiteral("frmOrganizeCompanies"),
        QStringLiteral("frmSelectCompany"),
        QStringLiteral("frmWelcome"),
    };
    // Windows of the whole run: closed by a switch when visible, never freed.
    const QStringList lastingWindows = {
        QStringLiteral("frmCalendar"),
        QStringLiteral("frmDialer"),
        QStringLiteral("frmPreview"),
    };

    // Compares whole object names without regard to case, so "FRMCALENDAR" matches "frmCalendar"
    // but "frmCalendar2" does not.
    bool namedOneOf(const QWidget *w, const QStringList &names)
    {
        return std::any_of(names.begin(), names.end(),
            [w](const QString &n) { return w->objectName().compare(n, Qt::CaseInsensitive) == 0; });
    }

    // Built anew for each use from the session's path, so the session must know that path before
    // the window is constructed: FormCreate already reads from here.
    shell::KorvantaSettings settings()
    {
        return shell::KorvantaSettings(session().settingsPath());
    }

    // A command picture: a rounded tile in the page's colour with the caption's first character.
    QPixmap commandPixmap(const QString &caption, const QColor &colour, int size)
    {
        QPixmap pixmap(size, size);
        // A new pixmap holds undefined pixels; without this the corners outside the rounded tile
        // would show them.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient fill(0, 0, 0, size);
        fill.setColorAt(0, colour.lighter(125));
        fill.setColorAt(1, colour.darker(115));
        p.setPen(QPen(colour.darker(140), 1));
        p.setBrush(fill);
        // The half pixels put the one-pixel outline exactly on a pixel row. For size 48 the
        // rectangle runs from 1.5 to 46.5, so the line covers pixels 1 and 46 and leaves a clear
        // pixel at each edge; the corner radius is 9.6.
        p.drawRoundedRect(QRectF(1.5, 1.5, size - 3, size - 3), size / 5.0, size / 5.0);
        QFont font(QStringLiteral("Noto Sans CJK SC"));
        // The letter follows the tile: 26 pixels high for size 48, 15 for size 28.
        font.setPixelSize(int(size * 0.55));
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, caption.left(1));
        return pixmap;
    }

    // The command picture as an icon that draws it when it is first asked for a picture: most
    // tiles stand on navigator pages that are never shown. Until then it answers for its size
    // as an icon of the one finished picture does, and afterwards that icon answers.
    class CommandIconEngine final : public QIconEngine
    {
    public:
        // Keeps only what the drawing needs; `size` is the edge of the square picture in pixels.
        CommandIconEngine(const QString &caption, const QColor &colour, int size)
            : caption_(caption)
            , colour_(colour)
            , size_(size)
        { }

        void paint(
            QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
        {
            // The rectangle is in logical units and the picture in device pixels, so a 28 x 28
            // rectangle on a screen of ratio 2 asks for 56 x 56. A painter without a device falls
            // back on the application's ratio. The request ends in pixmap() below, so the first
            // painting is what makes the picture.
            const QPaintDevice *device = painter->device();
            const qreal ratio = device ? device->devicePixelRatio() : qApp->devicePixelRatio();
            painter->drawPixmap(rect, scaledPixmap(rect.size() * ratio, mode, state, ratio));
        }

        QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
        {
            // Shrinks to fit but never grows: a picture of 48 asked for 64 x 64 answers 48 x 48,
            // and asked for 24 x 40 answers 24 x 24. Buttons can be measured with this while
            // nothing is drawn yet.
            QSize actual(size_, size_);
            if (actual.width() > size.width() || actual.height() > size.height())
                actual.scale(size, Qt::KeepAspectRatio);
            return actual;
        }

        QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
        {
            // The size already counts device pixels, so the ratio passed on is 1.0; another value
            // would scale it a second time.
            return made().pixmap(size, 1.0, mode, state);
        }

        QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
        {
            // The finished icon holds one picture, added for the normal, unchecked state; the
            // other states are derived from it and have no size of their own.
            if (mode != QIcon::Normal || state != QIcon::Off)
                return {};
            return { QSize(size_, size_) };
        }

        // Answers without drawing. made_ stays null until a picture is asked for, so it must not
        // be taken as the sign of an empty icon.
        bool isNull() override { return false; }

        // The copy takes over the finished picture too, if there is one; the caller owns the
        // returned engine.
        QIconEngine *clone() const override { return new CommandIconEngine(*this); }

    private:
        // Draws on the first call and keeps the result, so caption, colour and size must not
        // change afterwards.
        const QIcon &made()
        {
            if (made_.isNull())
                made_ = QIcon(commandPixmap(caption_, colour_, size_));
            return made_;
        }

        QString caption_;
        QColor colour_;
        int size_;
        QIcon made_;
    };

    QIcon commandIcon(const QString &caption, const QColor &colour, int size)
    {
        // The icon takes ownership of the engine and deletes it with its last copy.
        return QIcon(new CommandIconEngine(caption, colour, size));
    }

    // Navigator colours, one per module page.
    const QColor colourGeneral(0x4f, 0x8a, 0x3a);
    const QColor colourAP(0xb0, 0x6a, 0x1e);
    const QColor colourAR(0x2f, 0x6d, 0xb5);
    const QColor colourGL(0x7a, 0x4f, 0xa8);
    const QColor colourInventory(0x2e, 0x8b, 0x85);
    const QColor colourSales(0xc0, 0x4a, 0x4a);
    const QColor colourCRM(0x5c, 0x70, 0x80);

    // Chooses by object name. TabSheet11 and TabSheet12 are the two inner pages of the receivables
    // page and share its colour; a name not listed, such as TabSheet16, gets the general colour.
    QColor pageColour(const QString &page)
    {
        if (page == QLatin1String("TabSheet1"))
            return colourAP;
        if (page == QLatin1String("TabSheet11") || page == QLatin1String("TabSheet12"))
            return colourAR;
        if (page == QLatin1String("TabSheet3"))
            return colourGL;
        if (page == QLatin1String("TabSheet4"))
            return colourInventory;
        if (page == QLatin1String("TabSheet5"))
            return colourSales;
        if (page == QLatin1String("TabSheet13"))
            return colourCRM;
        return colourGeneral;
    }

    // "mnuItemsClick" -> "Items": the part of a handler name that names its command.
    QString commandWord(const QString &handler)
    {
        // The two ends are cut independently, so a name that lacks the prefix or the suffix keeps
        // the rest unchanged.
        QString word = handler;
        if (word.startsWith(QLatin1String("mnu")))
            word = word.mid(3);
        if (word.endsWith(QLatin1String("Click")))
            word.chop(5);
        return word;
    }

    // A menu takes a single "&" as the mark of an underlined letter and does not show it; doubled,
    // "A&B" becomes "A&&B" and reads as "A&B" again.
    QString escapeMnemonic(QString caption)
    {
        return caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
    }

} // namespace

// The order matters: FormCreate comes last because it sets check marks and visibility on widgets
// that the build methods must have made, and fills the company menu.
TfrmKorvanta::TfrmKorvanta(const QStringList &arguments, QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmKorvanta"));
    setWindowTitle(QStringLiteral("Velmora v5.1"));
    setWindowIcon(QIcon(shell::logoPixmap(64)));
    // Module windows stay in front of the main window and open below its menu and strips. The
    // owner first: the window itself is entered next and must not become an earlier owner's.
    ui::formRegistry().setOwner(this, [this] { return workArea(); });
    ui::formRegistry().setPersistent(this);

    tblCompany = new core::CompanyTable(this);
    // Connected before any company is opened, so that the name strip follows the table from its
    // first change on.
    connect(tblCompany, &core::CompanyTable::changed, this, &TfrmKorvanta::showCompanyName);
    // The modules read the open company's settings row through the session.
    core::session().setCompanyTable(tblCompany);

    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("clientArea"));
    // A plain child widget does not paint its own background; without this the palette colour set
    // below would not appear.
    client_->setAutoFillBackground(true);
    QPalette palette = client_->palette();
    palette.setColor(QPalette::Window, QColor(0xe4, 0xf2, 0xdc));
    client_->setPalette(palette);
    // The filter centres the navigator on each resize and uses Panel1 for it, so buildNavigator
    // has to run before the client area receives its first resize event.
    client_->installEventFilter(this);
    setCentralWidget(client_);

    buildMenus();
    buildStrips(client_);
    buildNavigator(client_);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    ui::connectHandler(Timer1, &QTimer::timeout, this, &TfrmKorvanta::Timer1Timer);
    Timer1->start();
    // Sets the clock at once; otherwise the strip would stay empty until the first tick a second
    // later.
    Timer1Timer();

    resize(1024, 720);
    // Centres by subtracting half the window's size: on an available area of 1920 x 1080 the
    // middle (959, 539) less (511, 359) puts the corner at (448, 180). Without a screen the
    // position is left to the window system.
    if (const QScreen *screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    FormCreate(arguments);
}

TfrmKorvanta::~TfrmKorvanta()
{
    // Covers a window destroyed before its first showing or closing had taken the splash away;
    // after either of them this does nothing.
    hideSplash();
}

// --- Building the window ------------------------------------------------------------------

void TfrmKorvanta::buildMenus()
{
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));

    mnuFile = MainMenu1->addMenu(QStringLiteral("文件(&F)"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    // Called here so that the module menus stand at the top of the file menu, above the companies
    // and the exit entry.
    buildModuleMenus();
    mnuFile->addSeparator();
    mnuCompanies = mnuFile->addMenu(QStringLiteral("帐套(&C)"));
    mnuCompanies->setObjectName(QStringLiteral("mnuCompanies"));
    mnuNewCompany = mnuCompanies->addAction(QStringLiteral("新建帐套..."));
    mnuNewCompany->setObjectName(QStringLiteral("mnuNewCompany"));
    ui::connectHandler(mnuNewCompany, &QAction::triggered, this, &TfrmKorvanta::mnuNewCompanyClick);
    mnuOrganizeCompanies = mnuCompanies->addAction(QStringLiteral("帐套管理..."));
    mnuOrganizeCompanies->setObjectName(QStringLiteral("mnuOrganizeCompanies"));
    ui::connectHandler(
        mnuOrganizeCompanies, &QAction::triggered, this, &TfrmKorvanta::mnuOrganizeCompaniesClick);
    // BuildCompanyMenu appends the registered companies at the end of this menu, so they land
    // below this separator.
    mnuCompanies->addSeparator();
    mnuFile->addSeparator();
    mnuExit = mnuFile->addAction(QStringLiteral("退出(&X)"));
    mnuExit->setObjectName(QStringLiteral("mnuExit"));
    ui::connectHandler(mnuExit, &QAction::triggered, this, &TfrmKorvanta::mnuExitClick);

    mnuView = MainMenu1->addMenu(QStringLiteral("查看(&V)"));
    mnuView->setObjectName(QStringLiteral("mnuView"));
    // Makes a checkable entry. Qt flips the check mark before it emits triggered, so the handlers
    // read isChecked() as the state the user has just chosen.
    auto addSwitch
        = [this](const QString &caption, const QString &name, void (TfrmKorvanta::*handler)()) {
              QAction *a = mnuView->addAction(caption);
              a->setObjectName(name);
              a->setCheckable(true);
              ui::connectHandler(a, &QAction::triggered, this, handler);
              return a;
          };
    mnuWizard = addSwitch(
        QStringLiteral("导航窗口(&W)"), QStringLiteral("mnuWizard"), &TfrmKorvanta::mnuWizardClick);
    mnuToolbar = addSwitch(
        QStringLiteral("工具栏(&T)"), QStringLiteral("mnuToolbar"), &TfrmKorvanta::mnuToolbarClick);
    // The entry is hidden, but its check mark still carries the stored setting: FormCreate shows
    // or hides the clock strip by it.
    mnuToolbar->setVisible(false);
    mnuCompanyName = addSwitch(QStringLiteral("帐套名称(&C)"), QStringLiteral("mnuCompanyName"),
        &TfrmKorvanta::mnuCompanyNameClick);
    mnuConfirmExit = addSwitch(QStringLiteral("退出确认(&X)"), QStringLiteral("mnuConfirmExit"),
        &TfrmKorvanta::mnuConfirmExitClick);

    mnuSkins = MainMenu1->addMenu(QStringLiteral("界面(&S)"));
    mnuSkins->setObjectName(QStringLiteral("mnuSkins"));
    skinGroup = new QActionGroup(this);
    skinGroup->setObjectName(QStringLiteral("skinGroup"));
    skinGroup->setExclusive(true);
    // Tags count from 0 and captions and object names from 1: tag 0 is the entry "界面1" named
    // mnuSkin1. The tag is the number that is applied and stored, and also the index in
    // skinEntries.
    for (int tag = 0; tag < shell::KorvantaSettings::skinCount; ++tag) {
        auto *a = new QAction(QStringLiteral("界面%1").arg(tag + 1), mnuSkins);
        a->setObjectName(QStringLiteral("mnuSkin%1").arg(tag + 1));
        a->setCheckable(true);
        a->setData(tag);
        skinGroup->addAction(a);
        skinEntries.append(a);
        ui::connectHandler(a, &QAction::triggered, this, [this, a] { mnuSkin1Click(a); });
    }
    // The entries join the menu as it first opens: a menu measures every entry it holds
    // whenever it is sized, and this one is seldom opened.
    connect(mnuSkins, &QMenu::aboutToShow, this, [this] {
        // Later openings find the menu filled. Until the first one the entries are reached through
        // skinEntries, which is how FormCreate can check the saved look in a menu that is still
        // empty.
        if (mnuSkins->isEmpty())
            mnuSkins->addActions(skinEntries);
    });

    mnuHelp = MainMenu1->addMenu(QStringLiteral("帮助(&H)"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuHelpTopics = mnuHelp->addAction(QStringLiteral("目录(&H)"));
    mnuHelpTopics->setObjectName(QStringLiteral("mnuHelpTopics"));
    mnuHelpTopics->setVisible(false);
    ui::connectHandler(mnuHelpTopics, &QAction::triggered, this, &TfrmKorvanta::mnuHelpTopicsClick);
    N17 = mnuHelp->addAction(QStringLiteral("访问 Velmora 服务网站"));
    N17->setObjectName(QStringLiteral("N17"));
    ui::connectHandler(N17, &QAction::triggered, this, &TfrmKorvanta::N17Click);
    mnuHelp->addSeparator()->setVisible(false);
    mnuAbout = mnuHelp->addAction(QStringLiteral("关于 Velmora (&A)"));
    mnuAbout->setObjectName(QStringLiteral("mnuAbout"));
    ui::connectHandler(mnuAbout, &QAction::triggered, this, &TfrmKorvanta::mnuAboutClick);
}

void TfrmKorvanta::buildModuleMenus()
{
    // The command table gives the menus, their entries and their help contexts; every entry
    // runs through RunCommand, so the command hook sees each click.
    const QList<QMenu *> modules = shell::createModuleMenus(
        mnuFile, [this](const QString &handler) { RunCommand(handler); });
    // The menus come back unattached, in the order in which they are to appear.
    for (QMenu *menu : modules)
        mnuFile->addMenu(menu);
    // Finds a menu by its object name and throws when the command table has none of that name. So
    // the members set below are never null, which EnableMenus relies on as it uses them without a
    // test.
    auto module = [&modules](const char *name) {
        for (QMenu *menu : modules) {
            if (menu->objectName() == QLatin1String(name))
                return menu;
        }
        throw std::logic_error(std::string("no module menu ") + name);
    };
    mnuGeneral = module("mnuGeneral");
    mnuAP = module("mnuAP");
    mnuAR = module("mnuAR");
    mnuGL = module("mnuGL");
    mnuInventory = module("mnuInventory");
    mnuSalesAnalysis = module("mnuSalesAnalysis");
    mnuTimeBilling = module("mnuTimeBilling");
    mnuCRM = module("mnuCRM");
}

void TfrmKorvanta::buildStrips(QWidget *client)
{
    panelCompanyName = new QFrame(client);
    panelCompanyName->setObjectName(QStringLiteral("panelCompanyName"));
    panelCompanyName->setFrameShape(QFrame::StyledPanel);
    panelCompanyName->setFixedHeight(30);
    Label31 = new QLabel(QStringLiteral("当前帐套为："), panelCompanyName);
    Label31->setObjectName(QStringLiteral("Label31"));
    DBText1 = new QLabel(panelCompanyName);
    DBText1->setObjectName(QStringLiteral("DBText1"));
    QFont bold = DBText1->font();
    bold.setBold(true);
    DBText1->setFont(bold);
    // Stays empty until a user is logged in; LogIn and FormShow write the operator's name here.
    Label40 = new QLabel(panelCompanyName);
    Label40->setObjectName(QStringLiteral("Label40"));
    auto *top = new QHBoxLayout(panelCompanyName);
    top->setContentsMargins(8, 2, 8, 2);
    top->addWidget(Label31);
    top->addWidget(DBText1);
    top->addStretch();
    top->addWidget(Label40);

    panelToolbar = new QFrame(client);
    panelToolbar->setObjectName(QStringLiteral("panelToolbar"));
    panelToolbar->setFixedHeight(26);
    NowDatePanel = new QLabel(panelToolbar);
    NowDatePanel->setObjectName(QStringLiteral("NowDatePanel"));
    NowDatePanel->setFrameShape(QFrame::Panel);
    NowDatePanel->setFrameShadow(QFrame::Sunken);
    NowDatePanel->setMinimumWidth(300);
    NowDatePanel->setContentsMargins(6, 0, 6, 0);
    Panel3 = new QFrame(panelToolbar);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFrameShape(QFrame::Panel);
    Panel3->setFrameShadow(QFrame::Sunken);
    auto *bottom = new QHBoxLayout(panelToolbar);
    bottom->setContentsMargins(2, 2, 2, 2);
    bottom->setSpacing(2);
    bottom->addWidget(NowDatePanel);
    // The stretch factor gives this panel all the width that the clock does not need.
    bottom->addWidget(Panel3, 1);

    auto *layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panelCompanyName);
    // Keeps the strips at the top and bottom edges and gives the middle the height of a hidden
    // strip. The navigator is no part of this layout; it floats over the gap and is placed by
    // FormCanResize.
    layout->addStretch(1);
    layout->addWidget(panelToolbar);
}

// Makes an empty page and notes it as not yet filled; makePage adds the contents when the page is
// first shown or one of its tiles is asked for. The page has no parent here, so the caller must
// add it to a tab widget, which then owns it.
QWidget *TfrmKorvanta::addPage(const QString &name, const QString &title)
{
    auto *page = new QWidget;
    page->setObjectName(name);
    page->installEventFilter(this);
    pages_.push_back({ page, title, false });
    return page;
}

void TfrmKorvanta::makePage(QWidget *page)
{
    // A page already filled and a widget that is no navigator page both end here, so callers need
    // not test. The event filter depends on that, as it also passes the client area.
    auto entry = std::find_if(
        pages_.begin(), pages_.end(), [page](const NavigatorPage &p) { return p.page == page; });
    if (entry == pages_.end() || entry->made)
        return;
    // Set before the filling starts, so that a nested call for the same page cannot add the
    // contents twice.
    entry->made = true;
    const QString name = page->objectName();
    const QColor colour = pageColour(name);

    auto *heading = new QLabel(entry->title, page);
    QFont font = heading->font();
    font.setPointSize(font.pointSize() + 5);
    font.setBold(true);
    heading->setFont(font);
    heading->setStyleSheet(QStringLiteral("color: %1;").arg(colour.darker(120).name()));

    auto *grid = new QGridLayout;
    grid->setSpacing(6);
    auto *otherTabs = new QTabWidget(page);
    otherTabs->setObjectName(name + QStringLiteral("_Other"));
    auto *otherPage = new QWidget;
    auto *row = new QHBoxLayout(otherPage);
    row->setContentsMargins(4, 4, 4, 4);

    const shell::CommandRunner run = [this](const QString &handler) { RunCommand(handler); };
    int tiles = 0;
    for (const shell::NavigatorTile &tile : shell::navigatorTiles()) {
        // The tile table covers all pages in one list; each page picks out its own rows.
        if (name != QLatin1String(tile.page))
            continue;
        // Page TabSheet1 and handler "mnuItemsClick" give "TabSheet1_Items". navigatorTile takes
        // the part before the first underscore as the page, so page names must not contain one.
        const QString tileName = name + QLatin1Char('_') + commandWord(QLatin1String(tile.handler));
        // Tiles marked as other go to the small strip under the "其他" tab and the rest to the grid.
        // The holder is the parent, so the button and the action made for it are freed with the
        // page.
        QWidget *holder = tile.other ? otherPage : page;
        auto *b = new QToolButton(holder);
        b->setObjectName(tileName);
        // The button takes its caption, enabled state and tooltip from the command's action, so
        // updateCommandActions reaches the tiles as it reaches the menus.
        QAction *action = shell::createTileAction(tile, tileName, b, run);
        const int iconSize = tile.other ? 20 : 48;
        action->setIcon(commandIcon(action->text(), colour, iconSize));
        // Ties the button to the action, so the icon must be set on the action and not on the
        // button, whose look is taken from there.
        b->setDefaultAction(action);
        b->setIconSize(QSize(iconSize, iconSize));
        b->setAutoRaise(true);
        if (tile.other) {
            b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            row->addWidget(b);
        } else {
            b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            b->setFixedSize(100, 84);
            // Four tiles to a row: the sixth has tiles == 5 and goes to row 1, column 1. Only grid
            // tiles are counted, so tiles of the other strip leave no gaps.
            grid->addWidget(b, tiles / 4, tiles % 4);
            ++tiles;
        }
    }
    row->addStretch();
    otherTabs->addTab(otherPage, QStringLiteral("其他"));
    otherTabs->setFixedHeight(72);

    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(14, 10, 14, 8);
    layout->addWidget(heading);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addWidget(otherTabs);
    if (page->isVisible()) {
        // Made as the page shows: its children missed the showing of their parent.
        for (QWidget *child : page->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            child->show();
        // Places the children at once instead of at the next layout event, so the page that is
        // just showing is first painted with its tiles in position.
        layout->activate();
    }
}

QToolButton *TfrmKorvanta::navigatorTile(const QString &name)
{
    // "TabSheet1_Items" belongs to page "TabSheet1". The comparison is on the whole name, so
    // TabSheet11 is not confused with TabSheet1.
    const QString pageName = name.section(QLatin1Char('_'), 0, 0);
    for (const NavigatorPage &p : pages_) {
        if (p.page->objectName() == pageName) {
            // Fills a page that was never shown, so a tile can be found before the user has opened
            // its page. An unknown page or tile gives null.
            makePage(p.page);
            return p.page->findChild<QToolButton *>(name);
        }
    }
    return nullptr;
}

void TfrmKorvanta::buildNavigator(QWidget *client)
{
    // A child of the client area outside its layout: it keeps its own fixed size, and
    // FormCanResize has to move it.
    Panel1 = new QFrame(client);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel1->setAutoFillBackground(true);

    PageControl1 = new QTabWidget(Panel1);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The button column switches the pages, so the tabs are hidden and the pages get empty titles
    // below.
    PageControl1->tabBar()->hide();
    // Seven buttons of height 58 without spacing make 406, so the pages are as tall as the column
    // beside them. A change in the number or height of the buttons has to be made here too.
    PageControl1->setFixedSize(470, 7 * 58);

    TabSheet16 = addPage(QStringLiteral("TabSheet16"), QStringLiteral("基本资料"));
    TabSheet1 = addPage(QStringLiteral("TabSheet1"), QStringLiteral("应付账款"));
    TabSheet11 = addPage(QStringLiteral("TabSheet11"), QStringLiteral("零售POS"));
    TabSheet12 = addPage(QStringLiteral("TabSheet12"), QStringLiteral("代理分销"));
    // A shell around two inner pages and not a page of addPage: it has no tiles and no entry in
    // pages_. Its inner pages are filled by their own show events.
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl2 = new QTabWidget(TabSheet2);
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    PageControl2->setDocumentMode(true);
    PageControl2->addTab(TabSheet11, QStringLiteral("零售POS"));
    PageControl2->addTab(TabSheet12, QStringLiteral("代理分销"));
    auto *arLayout = new QVBoxLayout(TabSheet2);
    arLayout->setContentsMargins(0, 0, 0, 0);
    arLayout->addWidget(PageControl2);
    TabSheet3 = addPage(QStringLiteral("TabSheet3"), QStringLiteral("总分类账"));
    TabSheet4 = addPage(QStringLiteral("TabSheet4"), QStringLiteral("库存管理"));
    TabSheet5 = addPage(QStringLiteral("TabSheet5"), QStringLiteral("销售分析"));
    TabSheet13 = addPage(QStringLiteral("TabSheet13"), QStringLiteral("客户关系管理"));
    for (QWidget *page :
        { TabSheet16, TabSheet1, TabSheet2, TabSheet3, TabSheet4, TabSheet5, TabSheet13 }) {
        PageControl1->addTab(page, QString());
    }
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int) {
        // Each arrival at the receivables page starts at its first inner tab. Pressing its button
        // while it is already in front changes no page, so the inner tab then stays as the user
        // left it.
        if (PageControl1->currentWidget() == TabSheet2)
            ui::guarded([this] { TabSheet2Show(); });
    });

    // One row per button; `slot` is the address of the member that receives the button, through
    // which EnableMenus reaches it later.
    struct Button
    {
        QToolButton **slot;
        const char *name;
        const char *caption;
        void (TfrmKorvanta::*handler)();
    };
    // Top to bottom, as the navigator shows them.
    const Button buttons[] = {
        { &BitBtn7, "BitBtn7", "基本资料", &TfrmKorvanta::BitBtn7Click },
        { &BitBtn1, "BitBtn1", "应付账款", &TfrmKorvanta::BitBtn1Click },
        { &BitBtn2, "BitBtn2", "应收账款", &TfrmKorvanta::BitBtn2Click },
        { &BitBtn3, "BitBtn3", "总分类账", &TfrmKorvanta::BitBtn3Click },
        { &BitBtn4, "BitBtn4", "库存管理", &TfrmKorvanta::BitBtn4Click },
        { &BitBtn6, "BitBtn6", "客户关系管理", &TfrmKorvanta::BitBtn6Click },
        { &BitBtn5, "BitBtn5", "销售分析", &TfrmKorvanta::BitBtn5Click },
    };
    // Runs parallel to the rows above by position, so both lists must keep the same length and
    // order. CRM stands before sales here because BitBtn6 stands above BitBtn5.
    const QColor colours[]
        = { colourGeneral, colourAP, colourAR, colourGL, colourInventory, colourCRM, colourSales };
    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    int i = 0;
    for (const Button &b : buttons) {
        auto *button = new QToolButton(Panel1);
        button->setObjectName(QLatin1String(b.name));
        const QString caption = QString::fromUtf8(b.caption);
        button->setText(caption);
        button->setIcon(commandIcon(caption, colours[i++], 28));
        button->setIconSize(QSize(28, 28));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setFixedSize(99, 58);
        ui::connectHandler(button, &QToolButton::clicked, this, b.handler);
        *b.slot = button;
        column->addWidget(button);
    }

    auto *layout = new QHBoxLayout(Panel1);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addLayout(column);
    layout->addWidget(PageControl1);
    // Taken after the column and the pages are both in the layout, since the hint counts only what
    // has been added. FormCanResize needs this final size to centre the panel.
    Panel1->setFixedSize(layout->sizeHint());
    // Keeps the navigator above the strips, which are its siblings, when a small window makes them
    // overlap.
    Panel1->raise();
}

// --- Creation, showing, closing --------------------------------------------------------------

void TfrmKorvanta::FormCreate(const QStringList &arguments)
{
    shell::KorvantaSettings ini = settings();
    const QString programDir = session().programDir();
    try {
        ini.ensureSampleCompany(programDir);
    } catch (const shell::IniWriteError &e) {
        // Only a first start in a folder nobody may write to gets here; the rest of the start
        // does not depend on the entry.
        ui::Messages::error(e.text());
    }

    const int skin = ini.skin();
    ui::applySkin(skin);
    // A stored number outside the list leaves all entries unchecked instead of reaching past the
    // end of skinEntries.
    if (skin >= 0 && skin < skinEntries.size())
        skinEntries[skin]->setChecked(true);

    // setChecked does not emit triggered, so the click handlers do not run: each strip is shown or
    // hidden by hand here, and nothing is written back to the settings.
    mnuWizard->setChecked(ini.showNavigator());
    Panel1->setVisible(mnuWizard->isChecked());
    mnuToolbar->setChecked(ini.showToolbar());
    panelToolbar->setVisible(mnuToolbar->isChecked());
    mnuCompanyName->setChecked(ini.showCompanyName());
    panelCompanyName->setVisible(mnuCompanyName->isChecked());
    mnuConfirmExit->setChecked(ini.confirmExit());

    // Held until the end of the run, when FormClose hands it to saveAtExit together with the
    // company.
    system_ = ini.system();

    // The first argument overrides the stored company and the second the private folder; value()
    // gives an empty string for a missing one. When both sources are empty, CompanyDir stays empty
    // and FormShow welcomes the user.
    const QString companyArgument = arguments.value(0);
    session().CompanyDir = companyArgument.isEmpty() ? ini.database() : companyArgument;

    // Must follow ensureSampleCompany, so that the sample is listed, and precede FormShow, which
    // counts the entries.
    BuildCompanyMenu();

    // Temporary files of the database engine. SQLite sees what other copies of the program
    // wrote at every read, so nothing more is needed for them.
    QString privateDir = arguments.value(1);
    if (privateDir.isEmpty())
        privateDir = shell::joinPath(programDir, QStringLiteral("Priv"));
    // mkdir creates one level only, so the parent of the given folder has to exist already.
    if (!QDir(privateDir).exists())
        QDir().mkdir(privateDir);
    session().setPrivateDir(privateDir);

    if (mnuWizard->isChecked())
        FormCanResize();

    // 96 dots per inch count as scale 1.0, so a display of 144 gives 1.5.
    session().setScreenScale(logicalDpiX() / 96.0);
}

void TfrmKorvanta::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The client area may get its real size only with the showing, so the navigator is centred
    // again.
    FormCanResize();
}

void TfrmKorvanta::setVisible(bool visible)
{
    QMainWindow::setVisible(visible);
    // Only once the window is on the screen: the show event comes before that, and the boxes
    // and dialogs of the first showing (the welcome, the wizard) would stand over nothing.
    if (visible && isVisible() && !formShown_) {
        // Set before the call, because the dialogs in FormShow run their own event loops and could
        // bring a nested showing. Hiding the window and showing it again does not open the company
        // a second time.
        formShown_ = true;
        ui::guarded([this] { FormShow(); });
    }
}

// Has three outcomes: a company open with a user logged in, a window left standing with its module
// commands disabled, or the end of the program through Terminate.
void TfrmKorvanta::FormShow()
{
    // One registered company (the sample's, which every start registers) or no company known:
    // welcome the user instead of opening.
    const bool welcome = companyEntries().size() == 1 || session().CompanyDir.isEmpty();
    if (!welcome) {
        // No name is known at start, so messages about a failure carry the directory alone.
        const bool opened = OpenCompany(QString(), session().CompanyDir);
        hideSplash();
        // Nobody is asked to log in to a company that did not open. After a failed opening the
        // company menu stays enabled, so the user can choose another; a refused login has already
        // started the end of the program.
        if (!opened || !LogIn()) {
            EnableMenus(false);
            return;
        }
        // The company's settings table has no row yet, so the wizard runs to set it up.
        if (tblCompany->isEmpty())
            shell::hooks().runGettingStarted(*this, QString());
    } else {
        hideSplash();
        if (shell::hooks().runWelcome(*this) != QDialog::Accepted) {
            Terminate();
            return;
        }
    }
    // A dialog run above may have led to a refused login, which sets ending_ and closes the window
    // only later; nothing more is to be prepared then.
    if (ending_)
        return;
    PageControl1->setCurrentWidget(TabSheet16);
    Label40->setText(QStringLiteral("当前操作员：") + session().CurrentUser);
}

void TfrmKorvanta::closeEvent(QCloseEvent *event)
{
    // The closing work is done once; a further close request after it is simply accepted.
    if (closed_) {
        event->accept();
        return;
    }
    bool close = true;
    // Terminate clears exitSteps_, so an ending it began asks nothing. `close` starts as true and
    // only a completed FormClose can make it false.
    if (exitSteps_) {
        // An unexpected failure in the exit steps still ends the program: the user asked to.
        ui::guarded([&] { close = FormClose(); });
    }
    if (!close) {
        event->ignore();
        return;
    }
    event->accept();
    finishClosing();
}

// Returns false only when the user declines to quit. The answer about the backup decides whether
// one is started, not whether the program ends.
bool TfrmKorvanta::FormClose()
{
    using ui::Button;
    if (mnuConfirmExit->isChecked()
        && ui::Messages::question(QStringLiteral("您要关闭Velmora吗？")) != Button::Yes) {
        return false;
    }
    const QString companyDir = session().CompanyDir;
    try {
        settings().saveAtExit(companyDir, system_);
    } catch (const shell::IniWriteError &e) {
        // A settings file that cannot be written (a read-only program folder) must not keep
        // the program from ending: say so and go on.
        ui::Messages::error(e.text());
    }
    // Serves only the text of the question, since the backup is given the company itself. A server
    // company shows its backup file; a directory gets the folder name added, with a "/" put
    // between unless it already ends in one.
    const QString target = store::isConnectionText(companyDir) ? shell::serverBackupFile(companyDir)
        : companyDir.endsWith(u'/') ? companyDir + shell::backupFolderName
                                    : companyDir + u'/' + shell::backupFolderName;
    if (shell::canBackUp(companyDir)
        && ui::Messages::question(
               QStringLiteral("需要备份您的数据吗？   (将备份到 ") + target + QStringLiteral(")"))
            == Button::Yes) {
        shell::hooks().startBackup(companyDir);
    }
    return true;
}

void TfrmKorvanta::finishClosing()
{
    // The flags come first: while windows are being freed below, a nested close is accepted at
    // once and LogIn opens no box. The windows must go before the tables they read, and ended() is
    // sent when both are done.
    closed_ = true;
    ending_ = true;
    Timer1->stop();
    hideSplash();
    freeModuleWindows();
    closeCompanyTables();
    emit ended();
}

void TfrmKorvanta::freeModuleWindows()
{
    // The windows the main window owns would otherwise be asked to close when the program quits,
    // after the company's tables are closed, and an editor would ask its save question over
    // tables it can no longer read. They go now, without questions, as the program's end
    // always let them.
    // Only the modeless ones: a dialog may be the one whose login is ending the program, with
    // its handler still running.
    QList<QPointer<QWidget>> windows;
    // Dialogs and persistent windows are left alone. The pointers are guarded because deleting one
    // window can take others on the list with it; deleting a null pointer does nothing.
    for (QWidget *w : ui::formRegistry().windows()) {
        if (w != this && !ui::formRegistry().isPersistent(w) && !qobject_cast<QDialog *>(w))
            windows.append(w);
    }
    // Freeing one may free others it owns.
    for (const QPointer<QWidget> &w : std::as_const(windows))
        delete w.data();
}

void TfrmKorvanta::Terminate()
{
    if (ending_)
        return;
    // A second call finds this set and returns, so the closing is scheduled once.
    ending_ = true;
    // Makes closeEvent skip FormClose, so there is no question, no backup offer and no saving of
    // the settings on this way out.
    exitSteps_ = false;
    // Closing waits for the event loop, so the code that called this, often inside a login or
    // start step, can return before windows are freed.
    QTimer::singleShot(0, this, [this] { close(); });
}

void TfrmKorvanta::setSplash(QWidget *splash)
{
    // The window takes the splash over: hideSplash deletes it, so it must have been created with
    // new.
    splash_ = splash;
}

void TfrmKorvanta::hideSplash()
{
    if (splash_) {
        // Disappears at once so that it does not cover the next message or dialog, and is freed
        // later by the event loop. Clearing the pointer makes repeated calls harmless.
        splash_->hide();
        splash_->deleteLater();
        splash_.clear();
    }
}

// --- Companies ------------------------------------------------------------------------------

QList<QAction *> TfrmKorvanta::companyEntries() const
{
    // Leaves out the unused slots. The "更多..." entry counts as one, which does not disturb the
    // test for exactly one company in FormShow.
    QList<QAction *> entries;
    for (const QPointer<QAction> &slot : companySlots_) {
        if (slot)
            entries.append(slot);
    }
    return entries;
}

void TfrmKorvanta::BuildCompanyMenu()
{
    for (QPointer<QAction> &slot : companySlots_) {
        if (slot) {
            mnuCompanies->removeAction(slot);
            // Later: the entry being rebuilt may be the one whose click is running now.
            slot->deleteLater();
        }
        // The old entry still lives until the event loop deletes it, so its guarded pointer would
        // not become null by itself yet; companyEntries would go on counting it.
        slot.clear();
    }
    QStringList names = settings().companyNames();
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Names that compare as equal, such as two that differ only in case, keep the order in which
    // the settings list them.
    std::stable_sort(names.begin(), names.end(),
        [&collator](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    for (int j = 0; j < int(companySlots_.size()) && j < names.size(); ++j) {
        // Five companies give five named entries. A sixth name does not appear itself: index 5
        // becomes "更多...", and that company is reached through the selection dialog.
        const bool more = j == 5;
        auto *entry = new QAction(more ? moreEntry : escapeMnemonic(names[j]), mnuCompanies);
        entry->setObjectName(QStringLiteral("mnuCompany%1").arg(j + 1));
        // The name itself, so that a name holding "&" or reading "更多..." is never mistaken.
        entry->setData(more ? QVariant() : QVariant(names[j]));
        ui::connectHandler(
            entry, &QAction::triggered, this, [this, entry] { mnuSelectCompany(entry); });
        mnuCompanies->addAction(entry);
        companySlots_[j] = entry;
    }
}

void TfrmKorvanta::EnableMenus(bool enable)
{
    // Only the module menus and the navigator buttons are switched. The company, view and help
    // menus stay usable, so a user without an open company can still choose one.
    for (QMenu *menu : { mnuGeneral, mnuAP, mnuAR, mnuGL, mnuInventory, mnuSalesAnalysis,
             mnuTimeBilling, mnuCRM }) {
        // The menu too: the action of a hidden menu reads as disabled whatever it is set to.
        menu->setEnabled(enable);
        menu->menuAction()->setEnabled(enable);
    }
    for (QToolButton *button : { BitBtn1, BitBtn2, BitBtn3, BitBtn4, BitBtn5, BitBtn6, BitBtn7 })
        button->setEnabled(enable);
}

void TfrmKorvanta::mnuSelectCompany(QAction *entry)
{
    // Missing data marks the "更多..." entry; the caption is not consulted, as it may be escaped or
    // equal to a company's name.
    if (!entry->data().isValid()) {
        shell::hooks().runSelectCompany(*this);
        return;
    }
    shell::openRegisteredCompany(companyHost(), this, entry->data().toString());
}

shell::CompanyHost TfrmKorvanta::companyHost()
{
    // The functions capture this window, so the returned host must not be used after the window is
    // gone.
    shell::CompanyHost host;
    host.programDir = session().programDir();
    host.openCompany
        = [this](const QString &name, const QString &dir) { return OpenCompany(name, dir); };
    host.logIn = [this] { return LogIn(); };
    host.enableMenus = [this](bool enable) { EnableMenus(enable); };
    host.companyOpen = [this] { return tblCompany->isOpen(); };
    host.buildCompanyMenu = [this] { BuildCompanyMenu(); };
    host.reloadCompany = [this] { tblCompany->refresh(); };
    host.runWizard = [this](QWidget *, const QString &, const QString &name) {
        return shell::hooks().runGettingStarted(*this, name);
    };
    host.runSample = [this](QWidget *) {
        shell::CompanyChoice made;
        made.result = shell::hooks().runSampleCompany(*this);
        // Name and directory are filled in only when the sample was accepted; the directory is
        // read from the settings after the hook has returned, not remembered from earlier.
        if (made.accepted()) {
            made.name = shell::KorvantaSettings::sampleCompanyName;
            made.directory = settings().companyDirectory(made.name);
        }
        return made;
    };
    return host;
}

void TfrmKorvanta::mnuNewCompanyClick()
{
    if (shell::hooks().runNewCompany(*this) == QDialog::Accepted)
        BuildCompanyMenu();
}

void TfrmKorvanta::mnuOrganizeCompaniesClick()
{
    // The dialog answers with a button value, and Yes is the one that has the menu rebuilt.
    if (shell::hooks().runOrganizeCompanies(*this) == int(ui::Button::Yes))
        BuildCompanyMenu();
}

// Checks the location, tries the new company on a separate table, closes the old one and only then
// opens the new one for use. The failures tested here are shown to the user and give false; a
// window that refuses to close makes switchAwayFromCompany throw instead.
bool TfrmKorvanta::OpenCompany(const QString &name, const QString &directory)
{
    const bool server = store::isConnectionText(directory);
    // QDir("") is the current folder; an empty directory names none. A server company is
    // no path: a server that cannot be reached is named by the connection's own error.
    if (!server && (directory.isEmpty() || !QDir(directory).exists())) {
        ui::Messages::error(
            openErrorHead(name, directory) + QStringLiteral("...\r指定的路径不存在."));
        return false;
    }
    // Shared by the server and the folder branch, so that both report a place without a company in
    // the same words.
    const auto noDatabase = [&] {
        ui::Messages::error(
            openErrorHead(name, directory) + QStringLiteral("...\r指定的路径没有包含数据库."));
        return false;
    };
    // Only a server the store has no database for yet is probed with a connection of its own,
    // which ends with this block, before a table is opened. A server already known goes on to the
    // second test.
    if (server && !store::Database::find(directory)) {
        try {
            store::ServerConnection probe(directory);
            if (!store::isServerCompany(probe))
                return noDatabase();
        } catch (const store::Error &e) {
            ui::Messages::error(
                openErrorHead(name, directory) + QStringLiteral("...\r\r") + e.text());
            return false;
        }
    } else if (!store::isCompanyDirectory(directory)) {
        return noDatabase();
    }
    bool repaired = false;
    // With no company open there is nothing to protect, so the first opening goes straight to
    // tblCompany.
    if (engineActive_) {
        // The new company is tried on a table of its own before anything of the open one is
        // closed: a company that cannot be opened leaves the open one as the user had it.
        core::CompanyTable trial;
        const CompanyOpening tried = openCompanyTable(trial, name, directory);
        trial.close();
        if (tried == CompanyOpening::Failed)
            return false;
        // Remembered because the repair has already happened on the trial: the opening below will
        // find a sound table and report Opened, although the row may have been lost.
        repaired = tried == CompanyOpening::Repaired;
        switchAwayFromCompany();
    }

    // Assigned only after the old company is closed. When a window refuses to close, the exception
    // leaves before this line and the session still names the company that is open.
    session().CompanyDir = directory;
    const CompanyOpening opened = openCompanyTable(*tblCompany, name, directory);
    if (opened == CompanyOpening::Failed) {
        // Only a company that failed at start, or one that changed since it was tried, gets
        // here: no company is open any more.
        closeCompanyTables();
        return false;
    }
    engineActive_ = true;
    companyOpened();
    // An empty table alone is normal for a new company; only together with a repair does it mean
    // that the row was lost.
    if ((repaired || opened == CompanyOpening::Repaired) && tblCompany->isEmpty())
        repairLostCompanyRow();
    return true;
}

QString TfrmKorvanta::openErrorHead(const QString &name, const QString &dir)
{
    if (name.isEmpty())
        return QStringLiteral("打开帐套出错 '%1'").arg(dir);
    // Both texts go into one arg() call, so a company name that itself contains "%2" is not
    // replaced by the directory.
    return QStringLiteral("打开帐套出错 '%1', 数据库 '%2'").arg(name, dir);
}

// Tells the user about every failure itself, so callers only look at the result. A damaged table
// is the one error that does not return: it shows a warning and falls through to the repair below.
TfrmKorvanta::CompanyOpening TfrmKorvanta::openCompanyTable(
    core::CompanyTable &table, const QString &name, const QString &dir)
{
    try {
        table.open(dir);
        return CompanyOpening::Opened;
    } catch (const store::Error &e) {
        if (e.code() != store::code::damagedTable) {
            ui::Messages::error(openErrorHead(name, dir) + QStringLiteral("...\r\r") + e.text());
            return CompanyOpening::Failed;
        }
        ui::Messages::warning((name.isEmpty() ? QStringLiteral("打开数据库出错 '%1'").arg(dir)
                                              : openErrorHead(name, dir))
            + QStringLiteral("...\r\r") + e.text()
            + QStringLiteral("\r\r系统程序正在试图修复数据库."));
    } catch (const std::exception &e) {
        const QString head = name.isEmpty()
            ? openErrorHead(name, dir)
            : QStringLiteral("打开帐套出错 '%1',数据库  '%2'").arg(name, dir);
        ui::Messages::error(head + QStringLiteral("...\r\r") + QString::fromUtf8(e.what()));
        return CompanyOpening::Failed;
    }

    try {
        table.repair();
        return CompanyOpening::Repaired;
    } catch (const std::exception &e) {
        ui::Messages::error(
            openErrorHead(name, dir) + QStringLiteral("...\r\r") + QString::fromUtf8(e.what()));
        return CompanyOpening::Failed;
    }
}

void TfrmKorvanta::repairLostCompanyRow()
{
    // The company settings window shows the row; the user is to retype what was lost.
    if (!CheckSecurity(QStringLiteral("YourCompany"), QStringLiteral("帐套信息")))
        return;
    // The two question marks take, in order, the company name, a text asking for the data to be
    // entered again, and 1990 for FiscalYear. The row is written past tblCompany, which therefore
    // has to be refreshed before the settings window opens.
    tblCompany->database()->exec(
        QStringLiteral("INSERT INTO \"Company\" (\"CompanyNo\", \"CompanyName\", "
                       "\"FiscalYear\", \"APInvPONumbers\", \"APInvDescriptions\", "
                       "\"ARInvoiceStyle\", \"ARInvoiceAustralia\") VALUES (1, ?, ?, 0, 0, "
                       "0, 0)"),
        { QStringLiteral("数据丢失: 请重新输入"), 1990 });
    tblCompany->refresh();
    RunCommand(QStringLiteral("mnuYourCompanyClick"));
}

void TfrmKorvanta::switchAwayFromCompany()
{
    // Work on snapshots guarded by QPointer: closing a window may free it or others.
    auto snapshot = [] {
        QList<QPointer<QWidget>> list;
        // Taken from the end of the registry's list, so windows later in it are dealt with before
        // earlier ones.
        const QList<QWidget *> windows = ui::formRegistry().windows();
        for (auto it = windows.rbegin(); it != windows.rend(); ++it)
            list.append(*it);
        return list;
    };
    // The first pass only asks visible windows to close, and each may refuse, for instance after a
    // save question. The second pass works on a new list, as closing may have freed windows or
    // opened others.
    for (const QPointer<QWidget> &w : snapshot()) {
        if (w && w != this && w->isVisible() && !namedOneOf(w, keptDialogs))
            w->close();
    }
    QCoreApplication::processEvents();
    for (const QPointer<QWidget> &w : snapshot()) {
        if (!w || w == this || namedOneOf(w, keptDialogs))
            continue;
        // A window still visible has refused. The exception leaves before closeCompanyTables, so
        // the open company keeps its tables and the window its data.
        if (w->isVisible())
            throw ui::UserError(QStringLiteral("切换到别的帐套之前，所有的系统窗口必须关闭！"));
        // Hidden windows would keep the old company's data, so they are freed, but through the
        // event loop, since code of such a window may still be running. The lasting and the
        // persistent ones are kept for the next company.
        if (!namedOneOf(w, lastingWindows) && !ui::formRegistry().isPersistent(w))
            w->deleteLater();
    }
    closeCompanyTables();
}

void TfrmKorvanta::companyOpened()
{
    // Reads the directory from the session, so OpenCompany has to set CompanyDir before it calls
    // this.
    shell::hooks().openLookUps(session().CompanyDir);
    // A module registered since the window was built shows enabled from now on.
    shell::updateCommandActions(this);
}

void TfrmKorvanta::closeCompanyTables()
{
    // Also reached when no company was ever opened, at the end of the program or after a failed
    // start, so the database may be null. Datasets are closed first, then the look-ups, then the
    // company's own table.
    if (const store::DatabasePtr &db = tblCompany->database())
        db->closeDatasets();
    shell::hooks().closeLookUps();
    tblCompany->close();
    // The next OpenCompany then skips the trial and the switch, as nothing is open that could be
    // lost.
    engineActive_ = false;
}

bool TfrmKorvanta::LogIn()
{
    // The user gave up an earlier login and the program is ending: no second login box.
    if (ending_)
        return false;
    // A refused login ends the whole program, not just the opening of the company. The closing
    // comes later from the event loop, so callers must stop on false.
    if (!shell::hooks().logIn(*this)) {
        Terminate();
        return false;
    }
    // Also after a switch, so the strip never names the previous company's user.
    Label40->setText(QStringLiteral("当前操作员：") + session().CurrentUser);
    return true;
}

bool TfrmKorvanta::CheckSecurity(const QString &right, const QString &description)
{
    return shell::hooks().checkSecurity(right, description);
}

void TfrmKorvanta::RunCommand(const QString &handlerName)
{
    // The handler name is the command's key and is passed on unchanged, for example
    // "mnuYourCompanyClick"; menus, tiles and repairLostCompanyRow share this one way.
    shell::hooks().runCommand(handlerName);
}

void TfrmKorvanta::showCompanyName()
{
    DBText1->setText(tblCompany->companyName());
}

// --- Window handlers ------------------------------------------------------------------------

bool TfrmKorvanta::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sees the event before the page does, so an unfilled page gets its tiles just as
    // it appears. makePage ignores the client area, which is watched too.
    if (event->type() == QEvent::Show && watched->isWidgetType())
        makePage(static_cast<QWidget *>(watched));
    // The client area already has its new size when the event arrives, so the navigator can be
    // centred right away.
    if (watched == client_ && event->type() == QEvent::Resize)
        FormCanResize();
    return QMainWindow::eventFilter(watched, event);
}

QRect TfrmKorvanta::workArea() const
{
    // The result is in screen coordinates and leaves out the visible strips. bottom() is the last
    // row inside a rectangle: a strip of height 30 at the top ends at 29, so the area begins at
    // 30. In a client 680 high with the clock strip from 654 on, it ends at 653 and is 624 high.
    QRect area = client_->rect();
    // Visible to the client, so the area is right before the window is first shown.
    if (panelCompanyName->isVisibleTo(client_))
        area.setTop(panelCompanyName->geometry().bottom() + 1);
    if (panelToolbar->isVisibleTo(client_))
        area.setBottom(panelToolbar->geometry().top() - 1);
    // Only the corner needs mapping to the screen; the size is the same in both systems.
    return QRect(client_->mapToGlobal(area.topLeft()), area.size());
}

void TfrmKorvanta::FormCanResize()
{
    // A client 1000 wide and a panel 580 wide give 210 on each side. In a client narrower than the
    // panel the result is negative, so both sides are cut off alike: width 500 gives -40.
    const int left = (client_->width() - Panel1->width()) / 2;
    const int top = (client_->height() - Panel1->height()) / 2;
    Panel1->move(left, top);
}

QString TfrmKorvanta::clockText(const QDateTime &now, const QLocale &locale)
{
    const QDate d = now.date();
    const QTime t = now.time();
    // Turns the 24-hour value into a 12-hour one: 13 becomes 1, while 0 and 12 both give 0 here
    // and are shown as 12.
    int hour = t.hour() % 12;
    if (hour == 0)
        hour = 12;
    const QLatin1Char zero('0');
    // Numbers are filled with zeros to a fixed width, so the text keeps its length as the clock
    // runs. The last part is chosen by the 24-hour value: 00:05 reads 12时05分 with the morning
    // text, 15:07 reads 03时07分 with the afternoon one.
    return QStringLiteral("当前时间：%1年%2月%3日 %4时%5分 %6")
        .arg(d.year(), 4, 10, zero)
        .arg(d.month(), 2, 10, zero)
        .arg(d.day(), 2, 10, zero)
        .arg(hour, 2, 10, zero)
        .arg(t.minute(), 2, 10, zero)
        .arg(t.hour() < 12 ? locale.amText() : locale.pmText());
}

void TfrmKorvanta::Timer1Timer()
{
    NowDatePanel->setText(clockText(QDateTime::currentDateTime()));
}

void TfrmKorvanta::mnuWizardClick()
{
    // The view changes before the setting is stored, so the user's choice takes effect for this
    // run even when storing it throws. The two strip handlers below keep the same order.
    Panel1->setVisible(mnuWizard->isChecked());
    settings().setShowNavigator(mnuWizard->isChecked());
}

void TfrmKorvanta::mnuToolbarClick()
{
    panelToolbar->setVisible(mnuToolbar->isChecked());
    settings().setShowToolbar(mnuToolbar->isChecked());
}

void TfrmKorvanta::mnuCompanyNameClick()
{
    panelCompanyName->setVisible(mnuCompanyName->isChecked());
    settings().setShowCompanyName(mnuCompanyName->isChecked());
}

void TfrmKorvanta::mnuConfirmExitClick()
{
    settings().setConfirmExit(mnuConfirmExit->isChecked());
}

void TfrmKorvanta::mnuSkin1Click(QAction *entry)
{
    // The tag given in buildMenus, counted from 0. One handler serves all the skin entries,
    // whatever the number in its name.
    const int number = entry->data().toInt();
    // A number without a stored look keeps the look as it is.
    ui::applySkin(number);
    // A click has set the mark already; this keeps it right when the handler is called directly.
    // The exclusive group clears the mark of the former look.
    entry->setChecked(true);
    settings().setSkin(number);
}

void TfrmKorvanta::mnuExitClick()
{
    // Takes the same way as the window's own close button, so closeEvent asks its questions here
    // too.
    close();
}

void TfrmKorvanta::mnuAboutClick()
{
    TfrmAbout about(this);
    ui::exec(about);
}

void TfrmKorvanta::mnuHelpTopicsClick()
{
    ui::showHelp(0, this);
}

void TfrmKorvanta::N17Click()
{
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(shell::serviceWebAddress)));
}

void TfrmKorvanta::BitBtn1Click()
{
    PageControl1->setCurrentWidget(TabSheet1);
}

void TfrmKorvanta::BitBtn2Click()
{
    // The page change makes the navigator call TabSheet2Show, which brings the first inner tab to
    // the front.
    PageControl1->setCurrentWidget(TabSheet2);
}

void TfrmKorvanta::BitBtn3Click()
{
    PageControl1->setCurrentWidget(TabSheet3);
}

void TfrmKorvanta::BitBtn4Click()
{
    PageControl1->setCurrentWidget(TabSheet4);
}

void TfrmKorvanta::BitBtn5Click()
{
    PageControl1->setCurrentWidget(TabSheet5);
}

void TfrmKorvanta::BitBtn6Click()
{
    // Button and page numbers do not correspond from here on: BitBtn6 opens TabSheet13 and BitBtn7
    // opens TabSheet16.
    PageControl1->setCurrentWidget(TabSheet13);
}

void TfrmKorvanta::BitBtn7Click()
{
    PageControl1->setCurrentWidget(TabSheet16);
}

void TfrmKorvanta::TabSheet2Show()
{
    // Runs whenever the receivables page comes to the front, so the inner tab used last time is
    // not kept.
    PageControl2->setCurrentWidget(TabSheet11);
}

} // namespace shell

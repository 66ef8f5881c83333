#pragma once
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

class QAction;
class QActionGroup;
class QCloseEvent;
class QFrame;
class QLabel;
class QMenu;
class QMenuBar;
class QTabWidget;
class QTimer;
class QToolButton;

namespace core {
class CompanyTable;
}
namespace shell {

struct CompanyHost;

// The main window: menus, the navigator with its seven module pages, the company-name and
// clock strips, the skins and view switches, and the open company (`tblCompany`). It lives for
// the whole run; closing it ends the program.
//
// Construction is the window's creation (FormCreate): it reads the settings file, takes the
// company directory and the private directory from the command line, builds the company
// entries and sets the screen scale. The first showing (FormShow) opens the company or shows
// the welcome dialog; closing (FormClose) asks the exit and backup questions and writes
// "Database" and "System" back.
class TfrmKorvanta : public QMainWindow
{
    Q_OBJECT
public:
    // `arguments`: the command-line arguments after the program name. The first, when not
    // empty, is the company directory of this run; the second, when not empty, the private
    // directory (else "Priv" beside the program).
    explicit TfrmKorvanta(const QStringList &arguments = {}, QWidget *parent = nullptr);
    ~TfrmKorvanta() override;

    // --- Companies
    // Opens the company in `directory` as the open company; `name` (its display name, may be
    // empty) only words the messages. Switching away from an open company first asks every
    // module window to close and throws ui::UserError ("切换到别的帐套之前，所有的系统窗口必须
    // 关闭！") when one stays open; the open company then stays open. Returns true when
    // `tblCompany` is open on the directory; false after showing why not. A company that cannot
    // be opened (missing, not a company, damaged beyond repair) is found out before anything of
    // the open company is closed, so the open company then stays open and usable.
    bool OpenCompany(const QString &name, const QString &directory);
    // Rebuilds the company entries of the companies submenu from the settings file: the
    // registered names sorted without regard to case, at most five, then "更多..." when there
    // are six or more.
    void BuildCompanyMenu();
    // Enables or disables the eight module menus and the seven navigator buttons.
    void EnableMenus(bool enable);
    // The login into the open company (through the login hook). When the user abandons it the
    // program ends without the exit steps and false is returned.
    bool LogIn();
    // The rights check of a command (through the rights hook).
    bool CheckSecurity(const QString &right, const QString &description);
    // Runs a module command by its handler name (through the command hook).
    void RunCommand(const QString &handlerName);

    // The main window as the company dialogs see it: its OpenCompany, LogIn, EnableMenus and
    // BuildCompanyMenu, a re-read of tblCompany, and the wizard and sample dialog through their
    // hooks. Valid while the window lives.
    shell::CompanyHost companyHost();

    // The tile `name` ("TabSheet16_Items": its page, then its command word) of a navigator page,
    // the page made first when it has not been shown yet; null when no page holds such a tile.
    QToolButton *navigatorTile(const QString &name);

    // The company entries now in the companies submenu (at most six).
    QList<QAction *> companyEntries() const;
    // The "System" value read at start and written back at exit.
    QString System() const { return system_; }

    // Ends the program without the exit steps (no questions, nothing written): the welcome
    // dialog was cancelled or a login abandoned. The window closes once control returns to the
    // event loop.
    void Terminate();
    bool isEnding() const { return ending_; }
    // The main window has closed and the program is over.
    bool isClosed() const { return closed_; }

    // The splash window to hide and free when the company has been opened or before the welcome
    // dialog shows.
    void setSplash(QWidget *splash);

    // "当前时间：" and `now` as 2024年03月05日 01时07分 PM: the hour on the 12-hour clock, then the
    // locale's morning or afternoon designator.
    static QString clockText(const QDateTime &now, const QLocale &locale = QLocale());

    // --- Handlers
    void FormShow();
    // Centres the navigator in the client area, the remainders of the halving dropped toward
    // zero.
    void FormCanResize();
    // The client area that the company-name and clock strips leave free, in screen
    // coordinates: where module windows first open.
    QRect workArea() const;
    void Timer1Timer();
    void mnuWizardClick();
    void mnuToolbarClick();
    void mnuCompanyNameClick();
    void mnuConfirmExitClick();
    void mnuSkin1Click(QAction *entry);
    void mnuSelectCompany(QAction *entry);
    void mnuNewCompanyClick();
    void mnuOrganizeCompaniesClick();
    void mnuExitClick();
    void mnuAboutClick();
    void mnuHelpTopicsClick();
    void N17Click();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn5Click();
    void BitBtn6Click();
    void BitBtn7Click();
    void TabSheet2Show();

    // --- Components
    core::CompanyTable *tblCompany;

    QMenuBar *MainMenu1;
    QMenu *mnuFile;
    QMenu *mnuGeneral;
    QMenu *mnuAP;
    QMenu *mnuAR;
    QMenu *mnuGL;
    QMenu *mnuInventory;
    QMenu *mnuSalesAnalysis;
    QMenu *mnuTimeBilling;
    QMenu *mnuCRM;
    QMenu *mnuCompanies;
    QAction *mnuNewCompany;
    QAction *mnuOrganizeCompanies;
    QAction *mnuExit;
    QMenu *mnuView;
    QAction *mnuWizard;
    QAction *mnuToolbar;
    QAction *mnuCompanyName;
    QAction *mnuConfirmExit;
    QMenu *mnuSkins;
    QActionGroup *skinGroup;
    QList<QAction *> skinEntries; // mnuSkin1 .. mnuSkin96, tags (data) 0 .. 95
    QMenu *mnuHelp;
    QAction *mnuHelpTopics;
    QAction *N17;
    QAction *mnuAbout;

    QFrame *Panel1;
    QToolButton *BitBtn1;
    QToolButton *BitBtn2;
    QToolButton *BitBtn3;
    QToolButton *BitBtn4;
    QToolButton *BitBtn5;
    QToolButton *BitBtn6;
    QToolButton *BitBtn7;
    QTabWidget *PageControl1;
    QWidget *TabSheet16;
    QWidget *TabSheet1;
    QWidget *TabSheet2;
    QTabWidget *PageControl2; // the 零售POS and 代理分销 tabs of TabSheet2
    QWidget *TabSheet11;
    QWidget *TabSheet12;
    QWidget *TabSheet3;
    QWidget *TabSheet4;
    QWidget *TabSheet5;
    QWidget *TabSheet13;

    QFrame *panelCompanyName;
    QLabel *Label31;
    QLabel *DBText1;
    QLabel *Label40;
    QFrame *panelToolbar;
    QLabel *NowDatePanel;
    QFrame *Panel3;
    QTimer *Timer1;

signals:
    // The main window has closed for good: the program ends.
    void ended();

public:
    // Showing the window the first time runs FormShow, once the window is on the screen.
    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate(const QStringList &arguments);
    // The exit steps; false keeps the window open.
    bool FormClose();

    void buildMenus();
    void buildModuleMenus();
    void buildNavigator(QWidget *client);
    void buildStrips(QWidget *client);
    // An empty navigator page; its heading and tiles are made when it first shows (or a tile
    // of it is asked for): most pages are never shown in a run.
    QWidget *addPage(const QString &name, const QString &title);
    // Makes the heading and the tiles the command table places on the page, once.
    void makePage(QWidget *page);

    enum class CompanyOpening { Opened, Repaired, Failed };
    // "打开帐套出错 '<dir>'", or with the name "打开帐套出错 '<name>', 数据库 '<dir>'".
    static QString openErrorHead(const QString &name, const QString &dir);
    // Opens `table` on the company in `dir`, repairing a damaged settings table once; shows
    // why when it fails (the caller then closes the table).
    CompanyOpening openCompanyTable(
        core::CompanyTable &table, const QString &name, const QString &dir);
    void switchAwayFromCompany();
    // What follows every successful open: the lookups and the command entries follow it.
    void companyOpened();
    void closeCompanyTables();
    void repairLostCompanyRow();
    void hideSplash();
    void showCompanyName();
    void finishClosing();
    // Frees every modeless module window (all but the main window and the windows of the whole
    // run).
    void freeModuleWindows();

    struct NavigatorPage
    {
        QWidget *page;
        QString title;
        bool made;
    };
    std::vector<NavigatorPage> pages_;
    QWidget *client_ = nullptr;
    std::array<QPointer<QAction>, 6> companySlots_;
    QPointer<QWidget> splash_;
    QString system_;
    bool engineActive_ = false;
    bool formShown_ = false;
    bool exitSteps_ = true;
    bool ending_ = false;
    bool closed_ = false;
};

} // namespace shell

#pragma once
#include <QList>
#include <QString>
#include <QStringView>

#include <functional>
#include <span>

class QAction;
class QMenu;
class QObject;
class QWidget;

// The main window's module commands: the 55 commands guarded by a user right, as one table of
// data, and the one opener that runs them. The table gives each command's menu entry and
// navigator tile; the window behind it comes from the module that registered it in
// core::registry() under the command's form name. The windows implement core::ListWindow and
// their filter dialogs core::FilterDialog (core/ListWindow.h).
namespace shell {

// What a command does with its window when the window already exists, and which way it opens.
enum class Reuse {
    Refresh, // a list: re-read `dataset`, a table
    Requery, // a list: close and reopen `dataset`, a query
    Keep, // a list, tree or settings window: nothing
    Report, // report and wizard windows: found or created, then shown; nothing reset
    Dialog, // a modal dialog, made for each use and freed after
    SalesHistory, // the sales history's entry window: reset or created, shown without hourglass
    BankBook, // as Keep, and the default bank chosen before it shows
};

// What the command does to the list's `mnuOutstanding` mark.
enum class Outstanding {
    Untouched, // the list has none
    Off, // unchecked
    On, // checked, with `filterText` set on `dataset` and its filter switched on
};

// One guarded command. Texts are UTF-8; an empty text means none.
struct Command
{
    const char *right; // the Boolean field of Users checked first
    const char *description; // the command's name in the refusal message
    const char *menu; // object name of the module menu holding the entry
    const char *submenu; // caption of the submenu within it
    const char *caption; // the menu entry
    int helpContext; // of the menu entry; 0: none
    bool hidden; // the entry exists but the menu does not show it
    const char *navigator; // caption of the navigator tile (navigatorTiles() places it)
    const char *handler; // click handler, the name the main window calls it by
    const char *formName; // the window's name in the forms registry and core::registry()
    Reuse reuse;
    const char *dataset; // table or query refreshed/reopened and whose filter is set
    const char *filterDialog; // form name of the list's filter dialog
    Outstanding outstanding;
    const char *filterText; // with Outstanding::On
    const char *module; // the src/ folder whose module provides the window

    // The menu entry's object name: the handler without its "Click".
    QString actionName() const;
};

// The eight module menus of the file menu, in order.
struct ModuleMenu
{
    const char *name;
    const char *caption;
    int helpContext;
    bool hidden;
};

// Menu entries besides those of the commands: a second entry for one command, or an entry
// bound to nothing.
struct MenuExtra
{
    const char *menu;
    const char *submenu;
    const char *name;
    const char *caption;
    const char *handler; // empty: the entry runs nothing
    const char *before; // handler of the entry it precedes; empty: at the end
};

// One picture and caption on a navigator page; `other` puts it in the page's 其他 group.
struct NavigatorTile
{
    const char *page;
    bool other;
    const char *handler;
};

std::span<const Command> commands();
std::span<const ModuleMenu> moduleMenus();
std::span<const MenuExtra> menuExtras();
// The entries (by object name) that a separator precedes in their menu.
std::span<const char *const> menuSeparators();
// In page order and, within a page, in the order shown; a command may appear on two pages.
std::span<const NavigatorTile> navigatorTiles();

// The command whose handler is `handler` (letter case ignored), or nullptr.
const Command *findCommand(QStringView handler);

// The rights check: TfrmKorvanta::CheckSecurity(right, description). It shows its own refusal
// message and returns false when the right is off.
using CheckSecurity = std::function<bool(const QString &right, const QString &description)>;

// The check runCommand(handler) uses; until one is set every right passes, as when the open
// company has no users.
void setCheckSecurity(CheckSecurity check);

// The main window's hook: runs the command behind `handler` ("mnuVendorsClick") with the check
// set above. False when no command has that handler (the unguarded commands are the main
// window's own).
bool runCommand(QStringView handler);

// Runs `command` the way its reuse kind says, checking its right with `check` before anything
// else. Returns the window shown, or nullptr when the right was refused or the module is not
// available (then an information box says so); for a modal dialog, nullptr once it has closed.
QWidget *runCommand(const Command &command, const CheckSecurity &check);

// The common command of the lists, trees and settings windows (reuse Refresh, Requery, Keep):
// right check, hourglass, find the window or create it, refresh or requery it, reset its filter
// dialog, set its marks and filter, restore it when minimised, rerun FormShow when visible,
// show it in front. Errors while refreshing, requerying or resetting are ignored.
QWidget *OpenListForm(const Command &command, const CheckSecurity &check);

// True when the command's window can be opened: some module registered it (or it is open).
bool isAvailable(const Command &command);

// Said where a command's module is not built: the tooltip of its disabled entries and the
// box shown when it runs anyway.
QString notAvailableText();

// How a menu entry or navigator tile runs its command, given the handler name. Empty: the
// runCommand(handler) above, with the check set by setCheckSecurity. The main window passes its
// own RunCommand, so that its command hook sees every click.
using CommandRunner = std::function<void(const QString &handler)>;

// A menu entry or navigator action for `command`: named after its handler, with its caption,
// help context (property "helpContext"), hidden flag and availability; triggering it runs the
// command through `run` inside the error boundary.
QAction *createCommandAction(
    const Command &command, QObject *parent, const CommandRunner &run = {});

// Adds to `menu`, a module menu found by its object name (mnuGeneral, ...), its entries and
// submenus in order with their separators, sets the menu's help context and lets F1 on a
// highlighted entry open that entry's help topic (the menu's when the entry has none).
void populateModuleMenu(QMenu *menu, const CommandRunner &run = {});

// The eight module menus, named, captioned, with their help contexts and hidden flag, each
// populated; the caller adds them to its file menu in this order.
QList<QMenu *> createModuleMenus(QWidget *parent, const CommandRunner &run = {});

// The tile of the navigator for `tile`'s command: an action captioned with the command's
// navigator caption and named `objectName`, with the command's availability, running it through
// `run`. The page puts it on a button.
QAction *createTileAction(const NavigatorTile &tile, const QString &objectName, QObject *parent,
    const CommandRunner &run = {});

// Re-reads availability for every command action under `root`: disabled with the
// not-available tooltip when no module registered the window, else enabled. Run it after
// modules register.
void updateCommandActions(const QObject *root);

// The help topic F1 opens in `menu`: its highlighted entry's, else the menu's own.
int menuHelpContext(const QMenu *menu);

} // namespace shell

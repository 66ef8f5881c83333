/*
 * Takes a command from the table, checks the user's right and then that its window can be had, and
 * opens that window in the way the command's reuse kind asks. Except for modal dialogs, an open
 * window of the same form name is used before a factory is asked for a new one. The same table
 * builds menu entries and navigator tiles, whose actions carry the handler name and look the
 * command up again when triggered. The installed rights check is shared by the runs that go by
 * handler name. Availability is stored in the actions when they are built, so it must be re-read
 * after modules register later.
 */
#include "shell/Commands.h"

#include "core/ListWindow.h"
#include "core/Registry.h"
#include "ui/Errors.h"
#include "ui/FormRegistry.h"
#include "ui/Help.h"
#include "ui/Hourglass.h"
#include "ui/Messages.h"

#include <QAction>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QWidget>

#include <memory>
#include <stdexcept>

namespace shell {

namespace {

    // Marks an action as belonging to a command. updateCommandActions passes over actions without
    // it, and findEntry uses it to locate the entry another one is inserted before.
    const char handlerProperty[] = "commandHandler";
    // Set on menus as well as on actions. Where it is missing, toInt() gives 0, which
    // menuHelpContext takes as no topic.
    const char helpProperty[] = "helpContext";

    QString text(const char *utf8)
    {
        return QString::fromUtf8(utf8);
    }

    // Null and "" count alike, so a table row may leave a text out either way.
    bool isEmpty(const char *utf8)
    {
        return !utf8 || !*utf8;
    }

    // A function-local static is built on first use, so the order in which source files initialise
    // does not matter. The reference lets setCheckSecurity replace the check in place.
    CheckSecurity &installedCheck()
    {
        static CheckSecurity check;
        return check;
    }

    QWidget *findWindow(const char *formName)
    {
        return ui::formRegistry().find(text(formName));
    }

    // The module's window, made by the factory its module registered; nullptr when the factory
    // made none.
    QWidget *createWindow(const Command &command)
    {
        const QString name = text(command.formName);
        QWidget *window = core::registry().createWindow(name);
        if (!window)
            return nullptr;
        // The next command must find it again by name, whatever the factory did.
        if (window->objectName().isEmpty())
            window->setObjectName(name);
        ui::formRegistry().add(window);
        return window;
    }

    // The right first, then whether any module offers the window: a command of a module not
    // built yet says so instead of opening anything.
    bool mayRun(const Command &command, const CheckSecurity &check)
    {
        // Calling an empty std::function throws, so the check is tested before it is called; an
        // empty one lets the command pass.
        if (check && !check(text(command.right), text(command.description)))
            return false;
        if (isAvailable(command))
            return true;
        ui::Messages::information(notAvailableText());
        return false;
    }

    // dynamic_cast can cross from QWidget to an interface that is not itself a widget, which
    // static_cast cannot. A window without the interface raises logic_error: inside ignoringErrors
    // that is swallowed, elsewhere it reaches the caller.
    template <class Interface> Interface &as(QWidget *window, const char *what)
    {
        auto *typed = dynamic_cast<Interface *>(window);
        if (!typed) {
            throw std::logic_error(
                window->objectName().toStdString() + " does not implement " + what);
        }
        return *typed;
    }

    // Refreshing, requerying and resetting a reused window may fail without stopping the command:
    // the window then shows its previous data.
    template <class F> void ignoringErrors(F &&f)
    {
        // Exceptions derived from std::exception stop here, including the logic_error from as();
        // anything else still gets through.
        try {
            f();
        } catch (const std::exception &) { }
    }

    // A window without an action of that name is left as it is. setChecked emits toggled but not
    // triggered, so code connected to the user's click does not run.
    void setMark(QWidget *window, const char *name, bool checked)
    {
        if (auto *mark = window->findChild<QAction *>(QLatin1String(name)))
            mark->setChecked(checked);
    }

    // The command's window as it is open, else a new one; nullptr when no factory made one.
    QWidget *openOrCreateWindow(const Command &command)
    {
        if (QWidget *window = findWindow(command.formName))
            return window;
        return createWindow(command);
    }

    // Showing comes first because a hidden window can be neither raised nor activated.
    void bringToFront(QWidget *window)
    {
        window->show();
        window->raise();
        window->activateWindow();
    }

    // A window the command finds open comes back from the taskbar, refreshes its list as a
    // newly shown one would, and comes to the front.
    void restoreAndShow(QWidget *window)
    {
        // Clearing just the minimised bit keeps the others, so a window that was maximised before
        // it was minimised comes back maximised.
        if (window->isMinimized())
            window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        // A hidden window runs FormShow by being shown.
        if (window->isVisible()) {
            // Windows that are not lists have no FormShow to rerun here and are merely brought
            // forward. A window just created is still hidden, so it does not load twice.
            if (auto *list = dynamic_cast<core::ListWindow *>(window))
                list->FormShow();
        }
        bringToFront(window);
    }

    // Runs for new and reused windows alike. A filter dialog is reset only if it already exists;
    // none is created for the purpose. Without a dataset the function stops before asking for
    // core::ListWindow, so trees and settings windows need not implement it. With one, a window
    // lacking that interface makes the command fail.
    void resetListFilter(const Command &command, QWidget *window)
    {
        if (!isEmpty(command.filterDialog)) {
            if (QWidget *dialog = findWindow(command.filterDialog)) {
                ignoringErrors(
                    [&] { as<core::FilterDialog>(dialog, "core::FilterDialog").btnResetClick(); });
            }
        }
        if (isEmpty(command.dataset))
            return;
        setMark(window, "mnuFilter", false);
        auto &list = as<core::ListWindow>(window, "core::ListWindow");
        const QString dataset = text(command.dataset);
        switch (command.outstanding) {
        case Outstanding::On:
            setMark(window, "mnuOutstanding", true);
            // The text goes in before the filter is switched on, so the dataset is not filtered by
            // an earlier text in between.
            list.setDatasetFilter(dataset, text(command.filterText));
            list.setDatasetFiltered(dataset, true);
            break;
        case Outstanding::Off:
            setMark(window, "mnuOutstanding", false);
            list.setDatasetFiltered(dataset, false);
            break;
        // Clears the filter as Off does but leaves the mark alone.
        case Outstanding::Untouched:
            list.setDatasetFiltered(dataset, false);
            break;
        }
    }

    // Called for a window that was already open. Reuse::Keep matches neither branch, so its data
    // stays as it is.
    void reuseWindow(const Command &command, QWidget *window)
    {
        const QString dataset = text(command.dataset);
        if (command.reuse == Reuse::Refresh) {
            ignoringErrors(
                [&] { as<core::ListWindow>(window, "core::ListWindow").refreshDataset(dataset); });
        } else if (command.reuse == Reuse::Requery) {
            // A query that cannot be closed is not reopened.
            ignoringErrors([&] {
                auto &list = as<core::ListWindow>(window, "core::ListWindow");
                // If closing throws, the lambda ends there and the open is skipped.
                list.closeDataset(dataset);
                list.openDataset(dataset);
            });
        }
    }

    QWidget *openReport(const Command &command)
    {
        ui::Hourglass hourglass;
        QWidget *window = openOrCreateWindow(command);
        // bringToFront is used directly, so a report window that is already visible does not go
        // through FormShow again.
        if (window)
            bringToFront(window);
        return window;
    }

    QWidget *openSalesHistory(const Command &command)
    {
        QWidget *window = findWindow(command.formName);
        if (window) {
            // Here the command's own window is the filter dialog. It is reset only when found
            // open; a new one is shown as its factory made it.
            ignoringErrors(
                [&] { as<core::FilterDialog>(window, "core::FilterDialog").btnResetClick(); });
        } else {
            window = createWindow(command);
            if (!window)
                return nullptr;
        }
        bringToFront(window);
        return window;
    }

    QWidget *openBankBook(const Command &command)
    {
        ui::Hourglass hourglass;
        QWidget *window = openOrCreateWindow(command);
        if (!window)
            return nullptr;
        // Must precede restoreAndShow, because showing the window runs FormShow, which should find
        // the bank already chosen.
        as<core::BankBookWindow>(window, "core::BankBookWindow").SetDefaultBankID();
        restoreAndShow(window);
        return window;
    }

    // Never looks for an open window. The unique_ptr frees the dialog on each way out, the throw
    // included, so there is no window left to return.
    QWidget *runDialog(const Command &command)
    {
        std::unique_ptr<QWidget> window(createWindow(command));
        if (!window)
            return nullptr;
        auto *dialog = qobject_cast<QDialog *>(window.get());
        if (!dialog)
            throw std::logic_error(std::string(command.formName) + " is not a dialog");
        ui::exec(*dialog);
        return nullptr;
    }

    // Opens help for the highlighted entry when F1 is pressed in the menu it is installed on. Each
    // instance is a child of its menu and dies with it. Submenus need their own because a popup
    // receives its own key events.
    class MenuHelp : public QObject
    {
    public:
        using QObject::QObject;

    protected:
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            auto *menu = qobject_cast<QMenu *>(watched);
            if (menu && event->type() == QEvent::KeyPress
                && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F1) {
                // The guard keeps exceptions from passing through Qt's event dispatch, which does
                // not support them. Returning true afterwards consumes the key, so QMenu does not
                // handle it too.
                ui::guarded([&] { ui::showHelp(menuHelpContext(menu), menu); });
                return true;
            }
            return QObject::eventFilter(watched, event);
        }
    };

    // The first row naming a caption creates the submenu at the current end of the menu, and later
    // rows with exactly the same caption join it. Table order therefore decides where a submenu
    // stands.
    QMenu *submenuOf(QMenu *menu, const char *caption)
    {
        if (isEmpty(caption))
            return menu;
        const QString title = text(caption);
        for (QAction *action : menu->actions()) {
            if (action->menu() && action->menu()->title() == title)
                return action->menu();
        }
        auto *submenu = menu->addMenu(title);
        submenu->setToolTipsVisible(true);
        submenu->installEventFilter(new MenuHelp(submenu));
        // Entries without a topic of their own fall back on the module menu's.
        submenu->setProperty(helpProperty, menu->property(helpProperty));
        return submenu;
    }

    // Searches this menu's own entries, not those of submenus, so an anchor has to be in the same
    // menu as the entry placed before it. The handler is compared with letter case, unlike in
    // findCommand.
    QAction *findEntry(QMenu *menu, const char *handler)
    {
        for (QAction *action : menu->actions()) {
            if (action->property(handlerProperty).toString() == text(handler))
                return action;
        }
        return nullptr;
    }

    // The entry named `name` among `menu`'s entries and those of its submenus.
    QAction *findNamed(QMenu *menu, const QString &name)
    {
        for (QAction *action : menu->actions()) {
            // The parent test accepts only actions created for this menu, which is what lets
            // populateModuleMenu treat the parent as the menu to put the separator in.
            if (action->objectName() == name && action->parent() == menu)
                return action;
            if (QMenu *submenu = action->menu()) {
                if (QAction *found = findNamed(submenu, name))
                    return found;
            }
        }
        return nullptr;
    }

    // Sets both states in full, so it can be repeated as modules come and go. With an empty
    // tooltip QAction falls back to its text.
    void applyAvailability(QAction *action, const Command &command)
    {
        const bool available = isAvailable(command);
        action->setEnabled(available);
        action->setToolTip(available ? QString() : notAvailableText());
    }

} // namespace

QString Command::actionName() const
{
    QString name = text(handler);
    // The suffix is matched with letter case and is five characters long: "mnuVendorsClick" gives
    // "mnuVendors", while a handler without it is kept whole.
    if (name.endsWith(QLatin1String("Click")))
        name.chop(5);
    return name;
}

const Command *findCommand(QStringView handler)
{
    for (const Command &command : commands()) {
        if (handler.compare(QLatin1String(command.handler), Qt::CaseInsensitive) == 0)
            return &command;
    }
    return nullptr;
}

// Actions already built follow the new check too, because it is read at each run and not when they
// are created.
void setCheckSecurity(CheckSecurity check)
{
    installedCheck() = std::move(check);
}

bool runCommand(QStringView handler)
{
    const Command *command = findCommand(handler);
    if (!command)
        return false;
    // The result is dropped: true means that the handler is known, even when the right was refused
    // or no window opened.
    runCommand(*command, installedCheck());
    return true;
}

QWidget *runCommand(const Command &command, const CheckSecurity &check)
{
    // These kinds leave before mayRun below because OpenListForm calls it itself; checking here as
    // well would show a refusal twice.
    if (command.reuse == Reuse::Refresh || command.reuse == Reuse::Requery
        || command.reuse == Reuse::Keep) {
        return OpenListForm(command, check);
    }
    if (!mayRun(command, check))
        return nullptr;
    switch (command.reuse) {
    case Reuse::Report:
        return openReport(command);
    case Reuse::SalesHistory:
        return openSalesHistory(command);
    case Reuse::BankBook:
        return openBankBook(command);
    case Reuse::Dialog:
        return runDialog(command);
    default:
        return nullptr;
    }
}

QWidget *OpenListForm(const Command &command, const CheckSecurity &check)
{
    if (!mayRun(command, check))
        return nullptr;
    // Starts after mayRun, so its message boxes do not appear under a busy cursor, and ends on
    // each return or exception.
    ui::Hourglass hourglass;
    QWidget *window = findWindow(command.formName);
    if (window)
        reuseWindow(command, window);
    else
        window = createWindow(command);
    if (!window)
        return nullptr;
    // The filter is set after a requery has reopened the dataset and before the window comes to
    // the front.
    resetListFilter(command, window);
    restoreAndShow(window);
    return window;
}

bool isAvailable(const Command &command)
{
    return core::registry().hasWindow(text(command.formName)) || findWindow(command.formName);
}

QString notAvailableText()
{
    return QStringLiteral("该模块尚未提供");
}

QAction *createCommandAction(const Command &command, QObject *parent, const CommandRunner &run)
{
    auto *action = new QAction(text(command.caption), parent);
    action->setObjectName(command.actionName());
    action->setProperty(handlerProperty, text(command.handler));
    if (command.helpContext > 0)
        action->setProperty(helpProperty, command.helpContext);
    action->setVisible(!command.hidden);
    // The name and the runner are captured by value because the action outlives this call. With
    // the action as context object, the connection ends when the action is destroyed.
    const QString handler = text(command.handler);
    QObject::connect(action, &QAction::triggered, action, ui::guardedSlot([handler, run]() {
        if (run)
            run(handler);
        else
            runCommand(handler);
    }));
    applyAvailability(action, command);
    return action;
}

QAction *createTileAction(
    const NavigatorTile &tile, const QString &objectName, QObject *parent, const CommandRunner &run)
{
    const Command *command = findCommand(text(tile.handler));
    // A tile whose handler matches no command stops the building of the page at once, instead of
    // leaving a button that does nothing.
    if (!command)
        throw std::logic_error(std::string("no command for the tile ") + tile.handler);
    QAction *action = createCommandAction(*command, parent, run);
    // Replaces the name derived from the handler, since one command may have tiles on two pages
    // and each needs a name of its own.
    action->setObjectName(objectName);
    action->setText(text(command->navigator));
    // Tiles of hidden menu entries are shown all the same.
    action->setVisible(true);
    return action;
}

// The menu's object name must be set before the call, because table rows are matched against it.
// The steps build on each other: commands first, then extras, which are placed before existing
// entries, then separators, which may stand before either.
void populateModuleMenu(QMenu *menu, const CommandRunner &run)
{
    const QString name = menu->objectName();
    for (const ModuleMenu &module : moduleMenus()) {
        if (name == QLatin1String(module.name) && module.helpContext > 0)
            menu->setProperty(helpProperty, module.helpContext);
    }
    menu->installEventFilter(new MenuHelp(menu));
    // The entry of a module not built says so in its tooltip.
    menu->setToolTipsVisible(true);
    for (const Command &command : commands()) {
        if (name == QLatin1String(command.menu)) {
            QMenu *target = submenuOf(menu, command.submenu);
            target->addAction(createCommandAction(command, target, run));
        }
    }
    for (const MenuExtra &extra : menuExtras()) {
        if (name != QLatin1String(extra.menu))
            continue;
        QMenu *target = submenuOf(menu, extra.submenu);
        QAction *action = nullptr;
        if (const Command *command = findCommand(text(extra.handler))) {
            action = createCommandAction(*command, target, run);
            action->setText(text(extra.caption));
            // An invalid QVariant removes the property, so F1 on this second entry opens the
            // menu's topic and not the command's.
            action->setProperty(helpProperty, QVariant());
            action->setVisible(true);
        } else {
            // An entry bound to nothing gets no handler property, so updateCommandActions does not
            // touch it.
            action = new QAction(text(extra.caption), target);
        }
        action->setObjectName(text(extra.name));
        // A null anchor makes insertAction append, which covers both an empty `before` and one
        // that is not found in this menu.
        target->insertAction(
            isEmpty(extra.before) ? nullptr : findEntry(target, extra.before), action);
    }
    for (const char *entry : menuSeparators()) {
        // Only the entries of this menu and its submenus: another module menu may be populated
        // under the same parent.
        if (QAction *before = findNamed(menu, text(entry))) {
            auto *holder = qobject_cast<QMenu *>(before->parent());
            holder->insertSeparator(before);
        }
    }
}

QList<QMenu *> createModuleMenus(QWidget *parent, const CommandRunner &run)
{
    QList<QMenu *> list;
    for (const ModuleMenu &module : moduleMenus()) {
        auto *menu = new QMenu(text(module.caption), parent);
        // The name has to be in place before populateModuleMenu, which would otherwise find no
        // rows for the menu. The parent owns the menus; the returned list just points to them.
        menu->setObjectName(text(module.name));
        menu->menuAction()->setVisible(!module.hidden);
        populateModuleMenu(menu, run);
        list.append(menu);
    }
    return list;
}

void updateCommandActions(const QObject *root)
{
    // findChildren descends through all levels, so entries in submenus are reached as well.
    // Visibility is not changed: a hidden entry stays hidden when its module registers.
    for (QAction *action : root->findChildren<QAction *>()) {
        const QVariant handler = action->property(handlerProperty);
        if (!handler.isValid())
            continue;
        if (const Command *command = findCommand(handler.toString()))
            applyAvailability(action, *command);
    }
}

// Gives 0 when neither the highlighted entry nor the menu has a topic.
int menuHelpContext(const QMenu *menu)
{
    if (const QAction *active = menu->activeAction()) {
        if (const int context = active->property(helpProperty).toInt(); context > 0)
            return context;
    }
    return menu->property(helpProperty).toInt();
}

} // namespace shell

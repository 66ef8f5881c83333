/*
 * Finds, creates and shows windows by form name, and resets the filters of lists. Lookup goes
 * through the form registry of open windows first, and the core registry creates what is not
 * there. Windows are then used through interfaces such as ListWindow and FilterDialog.
 */
#include "core/WindowCommands.h"

#include "core/ListWindow.h"
#include "core/Registry.h"
#include "store/Error.h"
#include "ui/Errors.h"
#include "ui/Form.h"
#include "ui/FormRegistry.h"
#include "ui/Messages.h"

#include <QAction>
#include <QWidget>

namespace core {

namespace detail {

    // The logic_error marks a programming mistake, which isIgnorableError does not let pass as
    // ignorable.
    void notImplemented(QWidget *window, const char *what)
    {
        const std::string name = window ? window->objectName().toStdString() : "(no window)";
        throw std::logic_error(name + " does not implement " + what);
    }

    // Rethrows the error to sort it by type, so `error` must not be null. Exceptions outside the
    // listed types, std::bad_alloc for one, are not ignorable.
    bool isIgnorableError(const std::exception_ptr &error)
    {
        try {
            std::rethrow_exception(error);
        } catch (const std::logic_error &) {
            return false;
        } catch (const store::Error &) {
            return true;
        } catch (const ui::UserError &) {
            return true;
        } catch (const ui::Abort &) {
            return true;
        } catch (const std::runtime_error &) {
            return true;
        } catch (...) {
            return false;
        }
    }

} // namespace detail

QWidget *findWindow(QStringView formName)
{
    return ui::formRegistry().find(formName);
}

QWidget *createWindow(QStringView formName)
{
    QWidget *window = registry().createWindow(formName);
    if (!window)
        return nullptr;
    // The next command must find it again by name, whatever the factory did.
    if (window->objectName().isEmpty())
        window->setObjectName(formName.toString());
    // A factory may have registered the window already; the test avoids adding it twice.
    if (!ui::formRegistry().contains(window))
        ui::formRegistry().add(window);
    return window;
}

QWidget *findOrCreateWindow(QStringView formName)
{
    if (QWidget *window = findWindow(formName))
        return window;
    return createWindow(formName);
}

bool isWindowAvailable(QStringView formName)
{
    // A window that is already open counts as available even when no factory is registered for its
    // name.
    return registry().hasWindow(formName) || findWindow(formName);
}

bool isFormOpen(QStringView formName)
{
    for (QWidget *window : ui::formRegistry().windows()) {
        const QString name = window->objectName();
        if (name.compare(formName, Qt::CaseInsensitive) == 0)
            return true;
        // Numbered copies count as the same form: for "frmItem", "frmItem_2" matches, while
        // "frmItem_" is too short and "frmItem_x" fails the number test.
        if (name.size() > formName.size() + 1
            && QStringView(name).left(formName.size()).compare(formName, Qt::CaseInsensitive) == 0
            && name.at(formName.size()) == QLatin1Char('_')) {
            bool number = false;
            (void)QStringView(name).mid(formName.size() + 1).toInt(&number);
            if (number)
                return true;
        }
    }
    return false;
}

QString notAvailableText()
{
    return QStringLiteral("该模块尚未提供");
}

QWidget *notAvailable()
{
    ui::Messages::information(notAvailableText());
    // The null result lets a function that returns a window end with this call.
    return nullptr;
}

void bringToFront(QWidget *window)
{
    // A form remembers the window it was opened from, which gets the activation back on close.
    if (auto *form = qobject_cast<ui::Form *>(window))
        form->rememberOpener();
    window->show();
    window->raise();
    window->activateWindow();
}

void restoreAndShow(QWidget *window)
{
    // Only the minimized bit is cleared, so a maximized window comes back maximized.
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    // A visible window gets no new show event from show(), so its FormShow is called here; a
    // hidden list can run it from its own showEvent.
    if (window->isVisible()) {
        if (auto *list = dynamic_cast<ListWindow *>(window))
            list->FormShow();
    }
    bringToFront(window);
}

void resetFilterDialog(QStringView filterDialog)
{
    if (filterDialog.isEmpty())
        return;
    // Only a dialog that already exists is reset; none is created for it.
    if (QWidget *dialog = findWindow(filterDialog)) {
        ignoringErrors(
            [&] { windowAs<FilterDialog>(dialog, "core::FilterDialog").btnResetClick(); });
    }
}

void setMark(QWidget *window, const char *mark, bool checked)
{
    // A window without this action is left alone. setChecked does not emit triggered, so a command
    // connected to that signal does not run.
    if (auto *action = window->findChild<QAction *>(QLatin1String(mark)))
        action->setChecked(checked);
}

void resetListFilter(QWidget *window, QStringView filterDialog, const QString &dataset)
{
    resetFilterDialog(filterDialog);
    // Without a dataset name only the dialog is reset; the mark and the list's filter stay as they
    // are.
    if (dataset.isEmpty())
        return;
    setMark(window, "mnuFilter", false);
    windowAs<ListWindow>(window, "core::ListWindow").setDatasetFiltered(dataset, false);
}

} // namespace core

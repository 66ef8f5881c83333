#include "core/OpenAndLocate.h"

#include "core/ListWindow.h"
#include "core/ModuleContext.h"
#include "core/WindowCommands.h"
#include "ui/Hourglass.h"

#include <QWidget>

namespace core {

QWidget *OpenAndLocate(
    const ModuleContext &context, const ListAtRecord &list, std::optional<qint64> key)
{
    if (!context.checkSecurity(list.right, list.description))
        return nullptr;
    ui::Hourglass hourglass;
    QWidget *window = findWindow(list.formName);
    if (window && list.partyList) {
        if (auto *reused = dynamic_cast<ListWindow *>(window))
            ignoringErrors([&] { reused->refreshDataset(list.dataset); });
    }
    if (!window)
        window = createWindow(list.formName);
    if (!window)
        return notAvailable();
    auto &target = windowAs<ListWindow>(window, "core::ListWindow");
    if (list.partyList) {
        resetFilterDialog(list.filterDialog);
        setMark(window, "mnuFilter", false);
        target.setDatasetFiltered(list.dataset, false);
    }
    restoreAndShow(window);
    target.locateRecord(list.dataset, list.keyField, key);
    return window;
}

} // namespace core

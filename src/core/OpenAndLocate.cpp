/*
 * Takes a ListAtRecord through a rights check to a shown window positioned on a record, and builds
 * the descriptions of three such lists. The partyList flag picks the longer route, on which an
 * open window's table is re-read and its filter dropped. The filter goes off before
 * locateRecord(), so that it cannot hide the row sought.
 */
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
    // A found window that is not a ListWindow skips the re-read, and so does one made below.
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

namespace {

    ListAtRecord describedList(const char *right, const char *description, const char *formName,
        const char *dataset, const char *keyField, const char *filterDialog)
    {
        ListAtRecord list;
        list.right = QString::fromLatin1(right);
        // The descriptions hold Chinese: "员工" is six UTF-8 bytes, which fromLatin1 would turn into
        // six wrong characters.
        list.description = QString::fromUtf8(description);
        list.formName = QString::fromLatin1(formName);
        list.dataset = QString::fromLatin1(dataset);
        list.keyField = QString::fromLatin1(keyField);
        list.filterDialog = QString::fromLatin1(filterDialog);
        // Replaces the struct's default of true: naming "frmVendorsFilter" makes the vendors a
        // party list.
        list.partyList = !list.filterDialog.isEmpty();
        return list;
    }

} // namespace

ListAtRecord salesmenList()
{
    return describedList("Salesmen", "员工", "frmSalesmen", "tblSalesman", "SalesmanID", "");
}

ListAtRecord banksList()
{
    return describedList("Banks", "银行", "frmBanks", "tblBank", "BankID", "");
}

ListAtRecord vendorsList()
{
    return describedList(
        "Vendors", "供应商", "frmVendors", "tblVendor", "VendorID", "frmVendorsFilter");
}

} // namespace core

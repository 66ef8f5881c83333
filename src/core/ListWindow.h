#pragma once
#include "core/ContextWindow.h"

#include <QString>

#include <optional>

// What the main window's module commands need of the windows they open and reuse. A module's
// window implements these next to its widget base:
//
//   class TfrmVendors : public ui::ListForm, public core::ListWindow { ... };
//   class TfrmVendorsFilter : public ui::Dialog, public core::FilterDialog { ... };
//
// Besides these, a list with a filter carries the check-mark entries `mnuFilter` and, for
// document lists, `mnuOutstanding` as QAction children under exactly those object names; the
// commands find them by name. Its filter dialog is a window named after the list with "Filter"
// appended, found in the forms registry.
namespace core {

class ListWindow : public ContextWindow
{
public:
    virtual ~ListWindow() = default;

    // Moves the main table or query to its first row (some lists also focus their grid) and
    // sets the caption from the check marks of `mnuFilter` and `mnuOutstanding`: the list's
    // plain name while both are off. The window runs it itself each time it is shown (from its
    // showEvent, for show events that are not spontaneous: a window coming back from the task
    // bar is not being shown); the commands call it only for a window that is already visible.
    virtual void FormShow() = 0;

    // The dataset operations take the object name of one of the window's tables or queries
    // ("tblVendor", "qryIBalance"), always one the window owns. The defaults act on the
    // window's child dataset of that name (letter case ignored) and throw std::logic_error
    // naming the window and dataset when it has none; a window overrides one where it does
    // more (its own filter parsing, lookups refreshed with the table).

    // Re-reads the table so that rows written elsewhere show.
    virtual void refreshDataset(const QString &name);
    // Closes and opens the query, so that it runs again.
    virtual void closeDataset(const QString &name);
    virtual void openDataset(const QString &name);
    // The dataset's filter text, and whether its filter applies.
    virtual void setDatasetFilter(const QString &name, const QString &text);
    virtual void setDatasetFiltered(const QString &name, bool filtered);
    // Puts the window on the row of the dataset whose `keyField` holds `key` and returns true;
    // when no row does (or no key is given: 0 is a key) it goes to the first row and returns
    // false. The default moves the child dataset; a window whose current row is shown some
    // other way (a tree) overrides it.
    virtual bool locateRecord(
        const QString &name, const QString &keyField, std::optional<qint64> key);
};

class FilterDialog
{
public:
    virtual ~FilterDialog() = default;

    // 重置(&R): puts the criteria back to their defaults, touches no table and, when the dialog
    // is visible, focuses its first criterion. The list applies criteria only on OK.
    virtual void btnResetClick() = 0;
};

// The bank book's step before it is shown by the main menu.
class BankBookWindow
{
public:
    virtual ~BankBookWindow() = default;

    // Chooses the first bank in the company's home currency (no bank when there is none).
    virtual void SetDefaultBankID() = 0;
};

} // namespace core

/*
 * Supplies the default dataset operations of a list window by looking up a child dataset by object
 * name and forwarding the call to it. The lookup is repeated on each call and nothing is cached,
 * so a dataset has to be a QObject descendant of the window and keep its object name.
 */
#include "core/ListWindow.h"

#include "store/Dataset.h"

#include <QObject>

#include <stdexcept>
#include <typeinfo>

namespace core {

namespace {
    [[noreturn]] void missing(const ListWindow *window, const char *what, const QString &name)
    {
        // The window is cast across to QObject for its name; failing that, the C++ type name
        // stands in. A window frmVendors could give "frmVendors has no table to refresh
        // tblVendor".
        const auto *object = dynamic_cast<const QObject *>(window);
        const std::string who
            = object ? object->objectName().toStdString() : typeid(*window).name();
        throw std::logic_error(who + " has no " + what + " " + name.toStdString());
    }

    // The window's own table or query of that object name (letter case ignored).
    store::Dataset &dataset(const ListWindow *window, const char *what, const QString &name)
    {
        if (const auto *object = dynamic_cast<const QObject *>(window)) {
            // Its own datasets before those of windows and widgets it holds.
            for (const Qt::FindChildOptions depth :
                { Qt::FindDirectChildrenOnly, Qt::FindChildrenRecursively }) {
                // The empty name matches every dataset, as findChildren() would compare names with
                // case; the loop below does the comparison without it.
                const auto all = object->findChildren<store::Dataset *>(QString(), depth);
                for (store::Dataset *d : all) {
                    if (d->objectName().compare(name, Qt::CaseInsensitive) == 0)
                        return *d;
                }
            }
        }
        missing(window, what, name);
    }
} // namespace

void ListWindow::refreshDataset(const QString &name)
{
    dataset(this, "table to refresh", name).refresh();
}

void ListWindow::closeDataset(const QString &name)
{
    dataset(this, "dataset to close", name).close();
}

void ListWindow::openDataset(const QString &name)
{
    dataset(this, "dataset to open", name).open();
}

void ListWindow::setDatasetFilter(const QString &name, const QString &text)
{
    dataset(this, "dataset to filter", name).setFilter(text);
}

void ListWindow::setDatasetFiltered(const QString &name, bool filtered)
{
    dataset(this, "dataset to filter", name).setFiltered(filtered);
}

bool ListWindow::locateRecord(
    const QString &name, const QString &keyField, std::optional<qint64> key)
{
    store::Dataset &d = dataset(this, "dataset to locate in", name);
    // The optional is tested for presence, so key 0 is searched for like any other.
    if (key && d.locate(keyField, { *key }))
        return true;
    d.first();
    return false;
}

} // namespace core

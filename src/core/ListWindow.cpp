#include "core/ListWindow.h"

#include <QObject>

#include <stdexcept>
#include <typeinfo>

namespace core {

namespace {
    [[noreturn]] void missing(const ListWindow *window, const char *what, const QString &name)
    {
        const auto *object = dynamic_cast<const QObject *>(window);
        const std::string who
            = object ? object->objectName().toStdString() : typeid(*window).name();
        throw std::logic_error(who + " has no " + what + " " + name.toStdString());
    }
} // namespace

void ListWindow::refreshDataset(const QString &name)
{
    missing(this, "table to refresh", name);
}

void ListWindow::closeDataset(const QString &name)
{
    missing(this, "dataset to close", name);
}

void ListWindow::openDataset(const QString &name)
{
    missing(this, "dataset to open", name);
}

void ListWindow::setDatasetFilter(const QString &name, const QString &text)
{
    Q_UNUSED(text);
    missing(this, "dataset to filter", name);
}

void ListWindow::setDatasetFiltered(const QString &name, bool filtered)
{
    Q_UNUSED(filtered);
    missing(this, "dataset to filter", name);
}

} // namespace core

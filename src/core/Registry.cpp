#include "core/Registry.h"

#include <QWidget>

namespace core {

Registry &registry()
{
    static Registry instance;
    return instance;
}

void Registry::registerWindow(const QString &formName, WindowFactory make)
{
    windows_.insert_or_assign(formName, std::move(make));
}

void Registry::unregisterWindow(QStringView formName)
{
    if (auto it = windows_.find(formName); it != windows_.end())
        windows_.erase(it);
}

bool Registry::hasWindow(QStringView formName) const
{
    auto it = windows_.find(formName);
    return it != windows_.end() && it->second;
}

QWidget *Registry::createWindow(QStringView formName) const
{
    auto it = windows_.find(formName);
    if (it == windows_.end() || !it->second)
        return nullptr;
    const WindowFactory make = it->second;
    return make();
}

void Registry::registerDocumentOpener(
    const QString &source, const QString &type, DocumentOpener open)
{
    openers_.insert_or_assign({ source, type }, std::move(open));
}

void Registry::unregisterDocumentOpener(const QString &source, const QString &type)
{
    openers_.erase({ source, type });
}

bool Registry::hasDocumentOpener(const QString &source, const QString &type) const
{
    auto it = openers_.find({ source, type });
    return it != openers_.end() && it->second;
}

bool Registry::openDocument(const QString &source, const QString &type, qint64 id) const
{
    auto it = openers_.find({ source, type });
    if (it == openers_.end() || !it->second)
        return false;
    // A copy: the opener may register or unregister while it runs.
    const DocumentOpener open = it->second;
    open(id);
    return true;
}

void Registry::clear()
{
    windows_.clear();
    openers_.clear();
}

} // namespace core

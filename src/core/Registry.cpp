#include "core/Registry.h"

#include <QWidget>

namespace core {

Registry &registry()
{
    static Registry instance;
    return instance;
}

Registration Registry::registerWindow(const QString &formName, WindowFactory make)
{
    const quint64 serial = ++serial_;
    windows_.insert_or_assign(formName, Entry<WindowFactory> { std::move(make), serial });
    return Registration([this, formName, serial] {
        if (auto it = windows_.find(formName); it != windows_.end() && it->second.serial == serial)
            windows_.erase(it);
    });
}

bool Registry::hasWindow(QStringView formName) const
{
    auto it = windows_.find(formName);
    return it != windows_.end() && it->second.value;
}

QStringList Registry::windowNames() const
{
    QStringList names;
    for (const auto &[name, entry] : windows_) {
        if (entry.value)
            names << name;
    }
    return names;
}

QWidget *Registry::createWindow(QStringView formName) const
{
    auto it = windows_.find(formName);
    if (it == windows_.end() || !it->second.value)
        return nullptr;
    const WindowFactory make = it->second.value;
    return make();
}

Registration Registry::registerDocumentOpener(
    const QString &source, const QString &type, DocumentOpener open)
{
    const quint64 serial = ++serial_;
    const std::pair<QString, QString> words { source, type };
    openers_.insert_or_assign(words, Entry<DocumentOpener> { std::move(open), serial });
    return Registration([this, words, serial] {
        if (auto it = openers_.find(words); it != openers_.end() && it->second.serial == serial)
            openers_.erase(it);
    });
}

bool Registry::hasDocumentOpener(const QString &source, const QString &type) const
{
    auto it = openers_.find({ source, type });
    return it != openers_.end() && it->second.value;
}

bool Registry::openDocument(const QString &source, const QString &type, qint64 key) const
{
    auto it = openers_.find({ source, type });
    if (it == openers_.end() || !it->second.value)
        return false;
    // A copy: the opener may register or withdraw openers while it runs.
    const DocumentOpener open = it->second.value;
    open(key);
    return true;
}

void Registry::clear()
{
    windows_.clear();
    openers_.clear();
}

} // namespace core

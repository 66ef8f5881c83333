/*
 * Keeps window factories and document openers in two maps and runs them on request. Each
 * registration stores its function with a fresh serial and returns a handle whose withdrawal
 * removes the entry only while that serial is still in place. Looking up an opener goes through
 * findOpener(), which tries the entries with a party field before the general one.
 */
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
        // If registration 1 was replaced by registration 2 under the same name, the first handle
        // finds serial 2 here and leaves the newer entry alone.
        if (auto it = windows_.find(formName); it != windows_.end() && it->second.serial == serial)
            windows_.erase(it);
    });
}

bool Registry::hasWindow(QStringView formName) const
{
    auto it = windows_.find(formName);
    // An entry holding an empty function counts as not registered.
    return it != windows_.end() && it->second.value;
}

QWidget *Registry::createWindow(QStringView formName) const
{
    auto it = windows_.find(formName);
    if (it == windows_.end() || !it->second.value)
        return nullptr;
    // Copied first, so the factory may replace or withdraw its own entry while it runs.
    const WindowFactory make = it->second.value;
    return make();
}

Registration Registry::registerDocumentOpener(
    const QString &source, const QString &type, DocumentOpener open)
{
    return registerDocumentOpener(source, type, QString(), std::move(open));
}

Registration Registry::registerDocumentOpener(
    const QString &source, const QString &type, const QString &partyField, DocumentOpener open)
{
    const quint64 serial = ++serial_;
    const OpenerKey words { source, type, partyField };
    openers_.insert_or_assign(words, Entry<DocumentOpener> { std::move(open), serial });
    return Registration([this, words, serial] {
        if (auto it = openers_.find(words); it != openers_.end() && it->second.serial == serial)
            openers_.erase(it);
    });
}

const DocumentOpener *Registry::findOpener(
    const QString &source, const QString &type, const RowFields *row) const
{
    // Without a row, or with an empty RowFields, only the entry without a party field can match.
    if (row && *row) {
        // The entries of the words lie together, the one without a party field first.
        for (auto it = openers_.lower_bound({ source, type, QString() }); it != openers_.end()
             && std::get<0>(it->first) == source && std::get<1>(it->first) == type;
             ++it) {
            const QString &party = std::get<2>(it->first);
            // Only the presence of a value counts, so a row whose party key is 0 still matches.
            if (!party.isEmpty() && it->second.value && (*row)(party).has_value())
                return &it->second.value;
        }
    }
    auto it = openers_.find({ source, type, QString() });
    if (it == openers_.end() || !it->second.value)
        return nullptr;
    return &it->second.value;
}

bool Registry::hasDocumentOpener(const QString &source, const QString &type) const
{
    return findOpener(source, type, nullptr) != nullptr;
}

bool Registry::openDocument(const QString &source, const QString &type, qint64 key) const
{
    return openDocument(source, type, RowFields(), key);
}

bool Registry::openDocument(
    const QString &source, const QString &type, const RowFields &row, qint64 key) const
{
    const DocumentOpener *found = findOpener(source, type, &row);
    if (!found)
        return false;
    // A copy: the opener may register or withdraw openers while it runs.
    const DocumentOpener open = *found;
    open(key);
    return true;
}

void Registry::clear()
{
    // serial_ keeps counting, so a handle from before the clearing cannot withdraw an entry
    // registered after it.
    windows_.clear();
    openers_.clear();
}

} // namespace core

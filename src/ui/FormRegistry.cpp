#include "ui/FormRegistry.h"

#include <QPointer>

#include <algorithm>

namespace ui {

FormRegistry &formRegistry()
{
    static FormRegistry registry;
    return registry;
}

void FormRegistry::add(QWidget *window)
{
    if (!window || contains(window))
        return;
    entries_.push_back({ window, false });
    QObject::connect(window, &QObject::destroyed, [this](QObject *gone) { remove(gone); });
}

bool FormRegistry::contains(const QWidget *window) const
{
    return std::any_of(entries_.begin(), entries_.end(),
                       [window](const Entry &e) { return e.window == window; });
}

void FormRegistry::remove(QObject *window)
{
    std::erase_if(entries_, [window](const Entry &e) { return e.window == window; });
}

QWidget *FormRegistry::find(QStringView name) const
{
    if (name.isEmpty())
        return nullptr;
    for (const Entry &e : entries_) {
        if (e.window->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return e.window;
    }
    return nullptr;
}

QList<QWidget *> FormRegistry::windows() const
{
    QList<QWidget *> list;
    list.reserve(qsizetype(entries_.size()));
    for (const Entry &e : entries_)
        list.append(e.window);
    return list;
}

QString FormRegistry::uniqueName(const QString &base) const
{
    if (!find(base))
        return base;
    for (int n = 1;; ++n) {
        QString name = base + QLatin1Char('_') + QString::number(n);
        if (!find(name))
            return name;
    }
}

void FormRegistry::setPersistent(QWidget *window, bool persistent)
{
    add(window);
    for (Entry &e : entries_) {
        if (e.window == window)
            e.persistent = persistent;
    }
}

bool FormRegistry::isPersistent(const QWidget *window) const
{
    return std::any_of(entries_.begin(), entries_.end(),
                       [window](const Entry &e) { return e.window == window && e.persistent; });
}

QList<QWidget *> FormRegistry::closeAll()
{
    QList<QPointer<QWidget>> snapshot;
    for (const Entry &e : entries_) {
        if (!e.persistent && e.window->isVisible())
            snapshot.append(e.window);
    }
    QList<QWidget *> refused;
    for (const QPointer<QWidget> &w : snapshot) {
        if (w && w->isVisible() && !w->close() && w)
            refused.append(w);
    }
    return refused;
}

void FormRegistry::freeHidden()
{
    QList<QPointer<QWidget>> snapshot;
    for (const Entry &e : entries_) {
        if (!e.persistent && !e.window->isVisible())
            snapshot.append(e.window);
    }
    for (const QPointer<QWidget> &w : snapshot)
        delete w.data();
}

} // namespace ui

#pragma once
#include <QList>
#include <QString>
#include <QStringView>
#include <QWidget>

#include <vector>

namespace ui {

// The application's windows in creation order. Forms and dialogs of this layer enter it when
// they are constructed and leave it when destroyed; other windows may be added by hand.
class FormRegistry
{
public:
    void add(QWidget *window);
    bool contains(const QWidget *window) const;

    // The first window whose object name equals `name` without regard to letter case.
    QWidget *find(QStringView name) const;
    template<class T>
    T *find(QStringView name) const
    {
        return dynamic_cast<T *>(find(name));
    }
    // The window named `name`, made by `make()` (which names it) when there is none yet.
    template<class T, class Make>
    T *findOrCreate(QStringView name, Make make)
    {
        if (T *found = find<T>(name))
            return found;
        return make();
    }

    QList<QWidget *> windows() const;

    // `base` when no window bears that name, else `base` followed by "_" and the lowest number
    // from 1 that makes the name free: the names of the second and later copies of a form.
    QString uniqueName(const QString &base) const;

    // Persistent windows (the main window, the date picker) live for the whole run: closeAll()
    // and freeHidden() pass them by.
    void setPersistent(QWidget *window, bool persistent = true);
    bool isPersistent(const QWidget *window) const;

    // Asks every visible, non-persistent window to close, in creation order, and returns those
    // that refused. Works on a snapshot, so windows that close or free others on the way are
    // safe.
    QList<QWidget *> closeAll();
    // Frees every hidden, non-persistent window (the lists kept for reuse).
    void freeHidden();

private:
    struct Entry
    {
        QWidget *window;
        bool persistent;
    };
    void remove(QObject *window);
    std::vector<Entry> entries_;
};

FormRegistry &formRegistry();

} // namespace ui

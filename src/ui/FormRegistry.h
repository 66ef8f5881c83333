#pragma once
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringView>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace ui {

// The application's windows in creation order. Forms and dialogs of this layer enter it when
// they are constructed and leave it when destroyed; other windows may be added by hand.
class FormRegistry
{
public:
    // Enters `window`. While an owner is set (see setOwner), a window that comes without a
    // parent becomes the owner's: still a separate top-level window, but one the window manager
    // keeps in front of the owner (a modeless one takes the dialog kind, the only kind X11
    // window managers keep in front of its parent), and one freed with the owner.
    void add(QWidget *window);
    bool contains(const QWidget *window) const;

    // The first window whose object name equals `name` without regard to letter case.
    QWidget *find(QStringView name) const;
    template <class T> T *find(QStringView name) const { return dynamic_cast<T *>(find(name)); }
    // The window named `name`, made by `make()` (which names it) when there is none yet.
    template <class T, class Make> T *findOrCreate(QStringView name, Make make)
    {
        if (T *found = find<T>(name))
            return found;
        return make();
    }

    QList<QWidget *> windows() const;

    // The main window, which owns every window entered from now on that has no parent of its
    // own (those entered before keep theirs). `workArea` gives, in screen coordinates, the part
    // of the owner that its menu and strips leave free; a modeless window that has not been
    // placed is shown there the first time, so it covers neither the menu bar nor the strips.
    // Without it the owner's whole client area counts. The owner is forgotten when it is
    // destroyed.
    void setOwner(QWidget *owner, std::function<QRect()> workArea = {});
    QWidget *owner() const { return owner_; }
    // Where `window` goes when shown the first time: the top-left corner of the owner's work
    // area, stepped down and right for each other owned modeless window showing, so that
    // windows opened one after the other do not hide each other completely. None without an
    // owner.
    std::optional<QPoint> firstPosition(const QWidget *window) const;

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
    void adopt(QWidget *window);
    std::vector<Entry> entries_;
    QPointer<QWidget> owner_;
    std::function<QRect()> workArea_;
};

FormRegistry &formRegistry();

} // namespace ui

#include "ui/FormRegistry.h"

#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QWindow>

#include <algorithm>

namespace ui {

namespace {

    // Puts an owned modeless window into the owner's work area when it is first shown, unless
    // it was placed already; then it goes, and later showings keep wherever the user moved the
    // window to.
    class FirstPlacement : public QObject
    {
    public:
        explicit FirstPlacement(QWidget *window)
            : QObject(window)
            , window_(window)
        {
            window->installEventFilter(this);
        }

    protected:
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            // The show event comes before the window reaches the screen, so the move is where
            // it first appears.
            if (watched == window_ && event->type() == QEvent::Show) {
                window_->removeEventFilter(this);
                if (!window_->testAttribute(Qt::WA_Moved)) {
                    if (const std::optional<QPoint> at = formRegistry().firstPosition(window_))
                        place(*at);
                }
                deleteLater();
            }
            return false;
        }

    private:
        // The window's frame, title bar included, goes to `at`. The frame's size is not known
        // before the window manager has framed the window, so the native window is told that
        // its position includes the frame and the window manager puts the frame there.
        void place(QPoint at)
        {
            window_->move(at);
            if (QWindow *native = window_->windowHandle())
                native->setFramePosition(at);
        }

        QWidget *window_;
    };

    bool isModeless(const QWidget *window)
    {
        return !qobject_cast<const QDialog *>(window);
    }

} // namespace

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
    adopt(window);
}

void FormRegistry::adopt(QWidget *window)
{
    if (!owner_ || window == owner_ || window->parentWidget())
        return;
    // Giving a parent hides a window; one entered while showing is shown again.
    const bool shown = window->isVisible();
    if (isModeless(window)) {
        // A window of its own, with its title, minimise, maximise and close buttons. Of a
        // parent's windows X11 window managers keep only the dialog kind in front of the
        // parent (Qt marks only those "transient for" it), so a modeless form is of that kind.
        window->setParent(owner_,
            (window->windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog | Qt::WindowTitleHint
                | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                | Qt::WindowCloseButtonHint);
        new FirstPlacement(window);
    } else {
        // Dialogs centre themselves over their parent.
        window->setParent(owner_, window->windowFlags());
    }
    if (shown)
        window->show();
}

void FormRegistry::setOwner(QWidget *owner, std::function<QRect()> workArea)
{
    owner_ = owner;
    workArea_ = std::move(workArea);
}

std::optional<QPoint> FormRegistry::firstPosition(const QWidget *window) const
{
    if (!owner_)
        return std::nullopt;
    const QRect area = workArea_ ? workArea_() : owner_->geometry();
    int others = 0;
    for (const Entry &e : entries_) {
        if (e.window != window && e.window->parentWidget() == owner_ && e.window->isVisible()
            && isModeless(e.window)) {
            ++others;
        }
    }
    // After eight steps the next window starts over at the corner.
    constexpr int step = 24;
    const int k = others % 8;
    return area.topLeft() + QPoint(k * step, k * step);
}

bool FormRegistry::contains(const QWidget *window) const
{
    return std::any_of(
        entries_.begin(), entries_.end(), [window](const Entry &e) { return e.window == window; });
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

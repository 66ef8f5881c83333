#include "ui/FormBehaviour.h"

#include "ui/Application.h"
#include "ui/Errors.h"
#include "ui/Help.h"
#include "ui/Scaling.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QTableView>
#include <QToolBar>
#include <QWidget>

namespace ui {

namespace {

    // One filter on the application gives every window of this layer the first look at its keys.
    // Qt offers a key that a widget ignores to its parents one by one, and the application's
    // filters see each of these offers; only the first offer of an event is the one to preview.
    class KeyPreviewFilter final : public QObject
    {
    public:
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            const QEvent::Type type = event->type();
            if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
                return false;
            if (event == lastEvent_ && type == lastType_ && lastTarget_ && watched != lastTarget_
                && watched->isWidgetType()
                && static_cast<QWidget *>(watched)->isAncestorOf(lastTarget_)) {
                return false;
            }
            lastEvent_ = event;
            lastType_ = type;
            lastTarget_ = qobject_cast<QWidget *>(watched);
            if (type != QEvent::KeyPress || !lastTarget_)
                return false;
            auto *form = dynamic_cast<FormBehaviour *>(lastTarget_->window());
            if (!form)
                return false;
            bool consumed = false;
            if (!guarded([&] {
                    consumed = form->keyPreview(lastTarget_, static_cast<QKeyEvent *>(event));
                }))
                consumed = true;
            return consumed;
        }

    private:
        const QEvent *lastEvent_ = nullptr;
        QEvent::Type lastType_ = QEvent::None;
        QPointer<QWidget> lastTarget_;
    };

    void installKeyPreview()
    {
        static QPointer<KeyPreviewFilter> filter;
        if (!filter && qApp) {
            filter = new KeyPreviewFilter;
            filter->setParent(qApp);
            qApp->installEventFilter(filter);
        }
    }

    class PanelWatch final : public QObject
    {
    public:
        PanelWatch(FormBehaviour *form, QWidget *panel)
            : QObject(panel)
            , form_(form)
        {
            panel->installEventFilter(this);
        }
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::MouseButtonDblClick)
                form_->restoreClientSize();
            return false;
        }

    private:
        FormBehaviour *form_;
    };

} // namespace

FormBehaviour::FormBehaviour(QWidget *window)
    : window_(window)
{
    installKeyPreview();
}

FormBehaviour::~FormBehaviour()
{
    delete panelWatch_.data();
}

void FormBehaviour::setHelpContext(int context)
{
    ui::setHelpContext(window_, context);
}

int FormBehaviour::helpContext() const
{
    return ui::helpContext(window_);
}

void FormBehaviour::showHelp()
{
    ui::showHelp(helpContext(), window_);
}

void FormBehaviour::scaleClientSize()
{
    if (screenScale() != 1.0)
        window_->resize(scaled(window_->size()));
    recordClientSize();
}

void FormBehaviour::scaleListWindow(QTableView *grid)
{
    if (screenScale() != 1.0) {
        scaleGridColumns(grid);
        window_->resize(listClientWidth(grid), scaled(window_->height()));
    }
    recordClientSize();
}

void FormBehaviour::scaleEditorWindow(QTableView *grid)
{
    if (screenScale() != 1.0) {
        scaleGridColumns(grid);
        window_->resize(editorClientWidth(grid), scaled(window_->height()));
    }
    recordClientSize();
}

void FormBehaviour::recordClientSize()
{
    fitBars(window_);
    recorded_ = window_->size();
    sized_ = true;
}

void FormBehaviour::restoreClientSize()
{
    if (recorded_.isValid())
        window_->resize(recorded_);
}

void FormBehaviour::setSizeRestorePanel(QWidget *panel)
{
    delete panelWatch_.data();
    panelWatch_ = panel ? new PanelWatch(this, panel) : nullptr;
}

namespace {

    // Tool buttons draw their caption without its accelerator and take no Alt key of their own;
    // Alt and the letter of "新建(&N)" presses the one enabled tool button that has it, as the
    // buttons of a dialog do. Menu titles and real shortcuts are served before a key gets here.
    bool pressToolButton(QWidget *window, QKeyEvent *event)
    {
        const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
        if (mods != Qt::AltModifier || event->key() < Qt::Key_A || event->key() > Qt::Key_Z)
            return false;
        const QKeySequence wanted(QKeyCombination(Qt::AltModifier, Qt::Key(event->key())));
        QAction *found = nullptr;
        for (QToolBar *bar : window->findChildren<QToolBar *>()) {
            if (!bar->isVisible())
                continue;
            for (QAction *action : bar->actions()) {
                if (!action->isVisible() || !action->isEnabled()
                    || QKeySequence::mnemonic(action->text()) != wanted)
                    continue;
                if (found && found != action)
                    return false;
                found = action;
            }
        }
        if (!found)
            return false;
        found->trigger();
        return true;
    }

} // namespace

bool FormBehaviour::keyPreview(QWidget *target, QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        ui::showHelp(ui::helpContext(target), window_);
        return true;
    }
    return pressToolButton(window_, event);
}

void FormBehaviour::scaleOnFirstShow()
{
    if (!sized_)
        scaleClientSize();
}

} // namespace ui

#pragma once
#include <QPointer>
#include <QSize>

class QKeyEvent;
class QTableView;
class QWidget;

namespace ui {

// What every window of this layer shares, modeless form or modal dialog: its help topic, its
// scaling by the screen scale factor with the recorded ("designed") client size, and a look at
// every key aimed at one of its widgets before that widget sees it.
class FormBehaviour
{
public:
    explicit FormBehaviour(QWidget *window);
    virtual ~FormBehaviour();
    FormBehaviour(const FormBehaviour &) = delete;
    FormBehaviour &operator=(const FormBehaviour &) = delete;

    // The help topic number shown by F1 and showHelp() (0: none).
    void setHelpContext(int context);
    int helpContext() const;
    void showHelp();

    // Scaling at creation. Each scales only when the screen scale factor is not 1 and then
    // records the client size. A window that calls none of them before it is first shown gets
    // scaleClientSize() then.
    void scaleClientSize();
    // A list window: scaled column widths, the list formula for the width, height scaled.
    void scaleListWindow(QTableView *grid);
    // A document editor: scaled line-grid columns, the editor formula, height scaled.
    void scaleEditorWindow(QTableView *grid);

    void recordClientSize();
    QSize recordedClientSize() const { return recorded_; }
    void restoreClientSize();
    // A double click on `panel` (the form's button panel) restores the recorded client size.
    void setSizeRestorePanel(QWidget *panel);

    // Sees every key press aimed at a widget of this window before the widget does; returning
    // true consumes the key. Runs inside the error boundary. The default shows help on F1.
    virtual bool keyPreview(QWidget *target, QKeyEvent *event);

protected:
    // Call from the window's showEvent: scales a window that has not been scaled yet.
    void scaleOnFirstShow();

private:
    QWidget *window_;
    QSize recorded_;
    bool sized_ = false;
    QPointer<QObject> panelWatch_;
};

} // namespace ui

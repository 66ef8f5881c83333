/*
 * Sends every message box and modal dialog of this layer through one replaceable prompter. The
 * Messages helpers build a request, completed() fills in what the caller left open, and the
 * current prompter answers it; ui::exec() hands dialogs to the same prompter. The built-in one
 * shows real Qt boxes and gives the focus back afterwards, or ends the process when the platform
 * has no screen. setPrompter() swaps in another, which then receives both kinds of call.
 */
#include "ui/Messages.h"

#include "ui/Application.h"
#include "ui/Scaling.h"

#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QSpacerItem>

#include <cstdio>
#include <cstdlib>

namespace ui {

namespace {

    // Without a display nobody can answer a box: a modal loop there would wait for ever, so a box
    // that no script answers ends the process at once, saying what was asked.
    [[noreturn]] void refuseHeadless(const QString &what)
    {
        std::fprintf(
            stderr, "Velmora: no one can answer this on a headless screen: %s\n", qPrintable(what));
        // abort() need not flush open streams, so the text is pushed out first.
        std::fflush(stderr);
        std::abort();
    }

    bool headless()
    {
        const QString platform = QGuiApplication::platformName();
        return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
    }

    QMessageBox::Icon toQt(Icon icon)
    {
        switch (icon) {
        case Icon::Information:
            return QMessageBox::Information;
        case Icon::Warning:
            return QMessageBox::Warning;
        case Icon::Critical:
            return QMessageBox::Critical;
        case Icon::Question:
            return QMessageBox::Question;
        case Icon::None:
            break;
        }
        return QMessageBox::NoIcon;
    }

    // A dialog owned by the application has no parent window: when it closes, the window manager
    // hands the focus to the main window, and the editor that asked lies behind it with no key
    // reaching it. The window and widget that had the focus get it back.
    class FocusReturn
    {
    public:
        FocusReturn()
            : window(QApplication::activeWindow())
            , widget(QApplication::focusWidget())
        { }
        FocusReturn(const FocusReturn &) = delete;
        FocusReturn &operator=(const FocusReturn &) = delete;
        ~FocusReturn()
        {
            // The pointers are guarded because the window or widget may be destroyed while the box
            // is open; a window hidden meanwhile is not brought back.
            if (!window || !window->isVisible())
                return;
            window->raise();
            window->activateWindow();
            // The widget may have moved to another window in the meantime, and focusing it there
            // would not help this one.
            if (widget && widget->isVisible() && widget->window() == window)
                widget->setFocus(Qt::OtherFocusReason);
        }

    private:
        QPointer<QWidget> window;
        QPointer<QWidget> widget;
    };

    class ScreenPrompter final : public Prompter
    {
    public:
        Button message(const MessageRequest &request) override
        {
            // The check sits in this prompter and not in Messages::ask(), so a prompter set by
            // setPrompter() can still answer on a headless platform.
            if (headless())
                refuseHeadless(request.caption + QStringLiteral(": ") + request.text);
            const std::unique_ptr<QMessageBox> box = makeMessageBox(request);
            // Created before the box is shown, while the asking window still has the focus. Being
            // declared after the box, it is destroyed first.
            const FocusReturn focusReturn;
            box->exec();
            // The casts here and in makeMessageBox() rely on Button having the same values as
            // QMessageBox::StandardButton.
            return static_cast<Button>(box->standardButton(box->clickedButton()));
        }

        int exec(QDialog &dialog) override
        {
            if (headless())
                refuseHeadless(QString::fromLatin1(dialog.metaObject()->className())
                    + QStringLiteral(" ") + dialog.windowTitle());
            const FocusReturn focusReturn;
            return dialog.exec();
        }
    };

    ScreenPrompter screenPrompter;
    // The prompter in use, never null: setPrompter() puts the built-in one in place of a null
    // pointer.
    Prompter *current = &screenPrompter;

} // namespace

std::unique_ptr<QMessageBox> makeMessageBox(const MessageRequest &request)
{
    QString text = request.text;
    // Pairs go first: were lone carriage returns replaced before them, "a\r\nb" would become two
    // line breaks instead of one.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // With neither a given parent nor an active window the box has no parent.
    QWidget *parent = request.parent ? request.parent : QApplication::activeWindow();
    auto box = std::make_unique<QMessageBox>(toQt(request.icon), request.caption, text,
        QMessageBox::StandardButtons(request.buttons.toInt()), parent);
    if (request.defaultButton != Button::None)
        box->setDefaultButton(static_cast<QMessageBox::StandardButton>(request.defaultButton));
    // The box sizes itself to its text on showing, leaving a short text's caption to be cut by
    // the title bar: a spacer across its grid holds it as wide as the caption needs.
    if (auto *grid = qobject_cast<QGridLayout *>(box->layout())) {
        // The layout adds its margins outside the grid's columns, so they are taken off: a caption
        // needing 300 with margins of 11 on each side gets a spacer of 278. It goes into a new
        // last row across all columns and has no height of its own.
        const int margins = grid->contentsMargins().left() + grid->contentsMargins().right();
        grid->addItem(new QSpacerItem(captionWidth(request.caption) - margins, 0,
                          QSizePolicy::Minimum, QSizePolicy::Minimum),
            grid->rowCount(), 0, 1, grid->columnCount());
    }
    return box;
}

Prompter *setPrompter(Prompter *prompter)
{
    // The prompter is not owned, so it must stay alive until another one is set.
    Prompter *previous = current;
    current = prompter ? prompter : &screenPrompter;
    // The built-in prompter is reported as null. A caller can thus keep the result and pass it
    // back later to restore whatever was in place, the built-in one included.
    return previous == &screenPrompter ? nullptr : previous;
}

Prompter *prompter()
{
    return current;
}

// Fills only the fields left empty, so explicit choices stand. The buttons must be settled before
// the default button, which is picked from among them.
MessageRequest Messages::completed(MessageRequest r)
{
    if (r.caption.isEmpty())
        r.caption = appTitle();
    if (!r.buttons)
        r.buttons
            = r.kind == MessageKind::Question ? Button::Yes | Button::No : Buttons(Button::Ok);
    if (r.defaultButton == Button::None) {
        // The order is one of preference and ends with Cancel: Yes and No give Yes, Retry and
        // Cancel give Retry. If none of these is present, the default stays None and the box is
        // left to choose.
        for (Button b : { Button::Ok, Button::Yes, Button::No, Button::Retry, Button::Abort,
                 Button::Ignore, Button::Cancel }) {
            if (r.buttons.testFlag(b)) {
                r.defaultButton = b;
                break;
            }
        }
    }
    // The kind decides only when no icon was given, so a question asked with Icon::Warning keeps
    // the warning sign.
    if (r.icon == Icon::None) {
        switch (r.kind) {
        case MessageKind::Information:
            r.icon = Icon::Information;
            break;
        case MessageKind::Warning:
            r.icon = Icon::Warning;
            break;
        case MessageKind::Error:
            r.icon = Icon::Critical;
            break;
        case MessageKind::Question:
            r.icon = Icon::Question;
            break;
        }
    }
    return r;
}

Button Messages::ask(MessageRequest request)
{
    // Completing happens here, so a replacement prompter also sees the final caption, buttons,
    // default and icon.
    return current->message(completed(std::move(request)));
}

void Messages::information(const QString &text, const QString &caption)
{
    ask(MessageRequest(MessageKind::Information, text).withCaption(caption));
}

void Messages::warning(const QString &text, const QString &caption)
{
    ask(MessageRequest(MessageKind::Warning, text).withCaption(caption));
}

void Messages::error(const QString &text, const QString &caption)
{
    ask(MessageRequest(MessageKind::Error, text).withCaption(caption));
}

Button Messages::question(
    const QString &text, Buttons buttons, Button defaultButton, Icon icon, const QString &caption)
{
    return ask(MessageRequest(MessageKind::Question, text)
                   .withCaption(caption)
                   .withButtons(buttons)
                   .withDefault(defaultButton)
                   .withIcon(icon));
}

bool Messages::confirm(const QString &text, const QString &caption)
{
    // Any answer other than Yes counts as a refusal. The default is left as None, which
    // completed() turns into Yes.
    return question(text, Button::Yes | Button::No, Button::None, Icon::Question, caption)
        == Button::Yes;
}

int exec(QDialog &dialog)
{
    // The dialog stays the caller's, and its fields can still be read after the call. Calling
    // dialog.exec() directly would bypass a replacement prompter, the headless check and the
    // return of the focus.
    return current->exec(dialog);
}

} // namespace ui

#pragma once
#include <QFlags>
#include <QString>

#include <memory>
#include <utility>

class QDialog;
class QMessageBox;
class QWidget;

namespace ui {

// Buttons of a message box. The values are Qt's standard-button values, so a button can be
// handed to QMessageBox as it stands.
enum class Button : unsigned {
    None = 0,
    Ok = 0x00000400,
    Yes = 0x00004000,
    No = 0x00010000,
    Abort = 0x00040000,
    Retry = 0x00080000,
    Ignore = 0x00100000,
    Cancel = 0x00400000,
};
Q_DECLARE_FLAGS(Buttons, Button)
Q_DECLARE_OPERATORS_FOR_FLAGS(Buttons)

enum class Icon { None, Information, Warning, Critical, Question };

// What the asking code meant; logged for tests, and the source of the defaults below.
enum class MessageKind { Information, Warning, Error, Question };

// One message box. Defaults: caption = the application title; buttons, default button and icon
// follow the kind when left empty (Information/Warning/Error: OK with the kind's icon;
// Question: Yes and No, the first of them the default, question icon). Built in one expression:
//   Messages::ask(MessageRequest(MessageKind::Question, text)
//                     .withButtons(Button::Ok | Button::Cancel)
//                     .withDefault(Button::Cancel)
//                     .withIcon(Icon::Warning)
//                     .withCaption(QStringLiteral("警告")));
struct MessageRequest
{
    MessageRequest() = default;
    MessageRequest(MessageKind kind, QString text)
        : kind(kind)
        , text(std::move(text))
    { }

    MessageRequest &withCaption(QString c)
    {
        caption = std::move(c);
        return *this;
    }
    MessageRequest &withButtons(Buttons b)
    {
        buttons = b;
        return *this;
    }
    MessageRequest &withDefault(Button b)
    {
        defaultButton = b;
        return *this;
    }
    MessageRequest &withIcon(Icon i)
    {
        icon = i;
        return *this;
    }
    MessageRequest &withParent(QWidget *p)
    {
        parent = p;
        return *this;
    }

    MessageKind kind = MessageKind::Information;
    QString text; // "\r" breaks a line, as the program's texts are written
    QString caption; // empty: the application title
    Buttons buttons = {};
    Button defaultButton = Button::None;
    Icon icon = Icon::None;
    QWidget *parent = nullptr;
};

// Every message box and question of the program goes through here.
class Messages
{
public:
    // The general form; returns the button chosen (the escape button when the box is closed).
    static Button ask(MessageRequest request);

    static void information(const QString &text, const QString &caption = {});
    static void warning(const QString &text, const QString &caption = {});
    static void error(const QString &text, const QString &caption = {});
    static Button question(const QString &text, Buttons buttons = Button::Yes | Button::No,
        Button defaultButton = Button::None, Icon icon = Icon::Question,
        const QString &caption = {});
    // The usual yes/no test: true only for Yes.
    static bool confirm(const QString &text, const QString &caption = {});

    // `request` with every empty field given its default.
    static MessageRequest completed(MessageRequest request);
};

// The box the program shows for `request` (its defaults already filled in), not yet shown: the
// text with "\r" as line breaks, the buttons with Qt's (translated) standard texts, the default
// button, and wide enough for its caption to show whole in the title bar.
std::unique_ptr<QMessageBox> makeMessageBox(const MessageRequest &request);

// Runs a modal dialog and returns its result (QDialog::Accepted / Rejected or a done() code).
// Every modal dialog of the program is shown through here.
int exec(QDialog &dialog);

// The seam behind Messages and exec. The program uses the real boxes and event loops; a test
// installs its own to script the answers and log what was asked.
class Prompter
{
public:
    virtual ~Prompter() = default;
    virtual Button message(const MessageRequest &request) = 0;
    virtual int exec(QDialog &dialog) = 0;
};

// Installs `prompter` (nullptr: the real one) and returns the one it replaces.
Prompter *setPrompter(Prompter *prompter);
Prompter *prompter();

} // namespace ui

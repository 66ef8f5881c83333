/*
 * Builds a dialog from one wrapped text and an optional OK button; show() runs it from the stack,
 * so the box is destroyed before the call returns.
 */
#include "ui/HelpBox.h"

#include "ui/Buttons.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

HelpBox::HelpBox(
    const QString &name, const QString &caption, const QString &text, QWidget *parent, bool ok)
    : Dialog(name, parent)
{
    setWindowTitle(caption);
    lblHelp = new QLabel(text, this);
    lblHelp->setObjectName(QStringLiteral("lblHelp"));
    lblHelp->setWordWrap(true);
    // Without this the label would guess the format, and a text containing tags could be rendered
    // as markup.
    lblHelp->setTextFormat(Qt::PlainText);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblHelp);
    if (ok) {
        btnOK = okButton(this, &QDialog::accept);
        layout->addLayout(buttonRow({ btnOK }));
    }
    // Wide enough for a paragraph; a short text keeps the box low.
    resize(text.size() > 60 ? 420 : 360, text.size() > 120 ? 220 : 130);
}

void HelpBox::show(
    const QString &name, const QString &caption, const QString &text, int helpContext, bool ok)
{
    HelpBox box(name, caption, text, nullptr, ok);
    // With 0 the box's own help number is left untouched.
    if (helpContext)
        box.setHelpContext(helpContext);
    box.execute();
}

} // namespace ui

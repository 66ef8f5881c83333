#pragma once
#include "ui/Errors.h"

#include <QPushButton>
#include <QString>

#include <initializer_list>

class QHBoxLayout;

namespace ui {

// A dialog's push button named `name` (tests and tools find it by that name), captioned
// `caption`, whose click runs `handler` inside the error boundary; `handler` is a method of
// `dialog` (or a lambda), as for ui::connectHandler.
template <class Dialog, class Handler>
QPushButton *makeButton(
    Dialog *dialog, const QString &name, const QString &caption, Handler handler)
{
    auto *button = new QPushButton(caption, dialog);
    button->setObjectName(name);
    connectHandler(button, &QPushButton::clicked, dialog, handler);
    return button;
}

// btnOK, "确定(&O)" unless told otherwise: the dialog's default button, which Enter presses.
//   btnOK = ui::okButton(this, &TfrmX::btnOKClick);
template <class Dialog, class Handler>
QPushButton *okButton(
    Dialog *dialog, Handler handler, const QString &caption = QStringLiteral("确定(&O)"))
{
    QPushButton *button = makeButton(dialog, QStringLiteral("btnOK"), caption, handler);
    button->setDefault(true);
    return button;
}

// btnCancel, "取消(&C)" unless told otherwise:
//   btnCancel = ui::cancelButton(this, &QDialog::reject);
template <class Dialog, class Handler>
QPushButton *cancelButton(
    Dialog *dialog, Handler handler, const QString &caption = QStringLiteral("取消(&C)"))
{
    return makeButton(dialog, QStringLiteral("btnCancel"), caption, handler);
}

// btnReset, "重置(&R)": puts a filter dialog's choices back to "everything".
template <class Dialog, class Handler> QPushButton *resetButton(Dialog *dialog, Handler handler)
{
    return makeButton(dialog, QStringLiteral("btnReset"), QStringLiteral("重置(&R)"), handler);
}

// The small "..." button beside a box that opens a list or a picker for it: named `name`,
// `width` pixels wide at screen scale 1 (scaled with the screen), never taking the focus from the
// box. Every skin draws its three dots whole: the skins give it no padding of its own.
QPushButton *lookupButton(QWidget *parent, const QString &name, int width = 24);

// A dialog's row of buttons: `leading` at the left edge, `trailing` at the right edge.
QHBoxLayout *buttonRow(
    std::initializer_list<QWidget *> leading, std::initializer_list<QWidget *> trailing);
// The usual row: the buttons at the right edge.
QHBoxLayout *buttonRow(std::initializer_list<QWidget *> trailing);

} // namespace ui

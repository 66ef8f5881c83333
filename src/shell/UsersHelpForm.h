#pragma once
#include "ui/Dialog.h"

class QLabel;

namespace shell {

// The users list's help: one text saying what the rights are for and warning that at least one
// user must keep access to the users window.
class TfrmUsersHelp : public ui::Dialog
{
    Q_OBJECT
public:
    explicit TfrmUsersHelp(QWidget *parent = nullptr);

    // The text the dialog shows.
    static QString helpText();

    QLabel *lblHelp;
};

} // namespace shell

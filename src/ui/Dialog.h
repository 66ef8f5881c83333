#pragma once
#include "ui/FormBehaviour.h"

#include <QDialog>
#include <QString>

namespace ui {

// A modal dialog: in the forms registry under `name` like a form, scaled on first showing, at
// least as wide as its caption needs on every showing, with its help topic and key preview. Show it
// with execute() (or ui::exec).
class Dialog : public QDialog, public FormBehaviour
{
    Q_OBJECT
public:
    explicit Dialog(const QString &name, QWidget *parent = nullptr);

    // ui::exec(*this): the dialog's result, QDialog::Accepted or QDialog::Rejected.
    int execute();

protected:
    void showEvent(QShowEvent *event) override;
};

} // namespace ui

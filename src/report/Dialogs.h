#pragma once
#include <QString>
#include <functional>

class QPrintDialog;
class QWidget;

namespace report {

// The three places where the report windows ask the user something. They
// stand in for the form layer's seams (ui::exec for the dialogs,
// ui::Messages for the error box) until the report windows are switched over
// to them; nothing else in src/report opens a modal loop.
bool runPrintDialog(QPrintDialog &dialog);
// An empty result means the user cancelled.
QString askPdfFileName(QWidget *parent, const QString &suggested);
void showError(QWidget *parent, const QString &text);

// Tests answer for the user here; an empty function means "ask for real".
struct DialogHooks
{
    std::function<bool(QPrintDialog &)> printDialog;
    std::function<QString(QWidget *, const QString &)> pdfFileName;
    std::function<void(QWidget *, const QString &)> error;
};
DialogHooks &dialogHooks();

} // namespace report

#pragma once
#include <QString>

class QPrintDialog;
class QWidget;

namespace report {

// The places where the report windows ask the user something, all through
// the form layer's seams (ui::exec, ui::Messages) so tests script them.
bool runPrintDialog(QPrintDialog &dialog);
// An empty result means the user cancelled.
QString askPdfFileName(QWidget *parent, const QString &suggested);
void showError(QWidget *parent, const QString &text);

} // namespace report

#include "report/Dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>

namespace report {

DialogHooks &dialogHooks()
{
    static DialogHooks hooks;
    return hooks;
}

// SEAM: switch to ui::exec once the form layer is in.
bool runPrintDialog(QPrintDialog &dialog)
{
    if (dialogHooks().printDialog)
        return dialogHooks().printDialog(dialog);
    return dialog.exec() == QDialog::Accepted;
}

// SEAM: switch to ui::exec once the form layer is in.
QString askPdfFileName(QWidget *parent, const QString &suggested)
{
    if (dialogHooks().pdfFileName)
        return dialogHooks().pdfFileName(parent, suggested);
    return QFileDialog::getSaveFileName(parent, QStringLiteral("保存为 PDF"), suggested,
                                        QStringLiteral("PDF 文件 (*.pdf)"));
}

// SEAM: switch to ui::Messages once the form layer is in.
void showError(QWidget *parent, const QString &text)
{
    if (dialogHooks().error) {
        dialogHooks().error(parent, text);
        return;
    }
    QMessageBox::critical(parent, QApplication::applicationName(), text);
}

} // namespace report

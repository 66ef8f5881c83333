/*
 * Gives the report code its print, PDF name and error dialogs, each run through the shared ui
 * helpers instead of being executed directly.
 */
#include "report/Dialogs.h"

#include "ui/Messages.h"

#include <QFileDialog>
#include <QPrintDialog>

namespace report {

bool runPrintDialog(QPrintDialog &dialog)
{
    return ui::exec(dialog) == QDialog::Accepted;
}

QString askPdfFileName(QWidget *parent, const QString &suggested)
{
    QFileDialog dialog(
        parent, QStringLiteral("保存为 PDF"), suggested, QStringLiteral("PDF 文件 (*.pdf)"));
    dialog.setObjectName(QStringLiteral("dlgSavePdf"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets this one: list becomes list.pdf.
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    // Cancelling yields an empty string, which callers must take as no file chosen.
    if (ui::exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void showError(QWidget *parent, const QString &text)
{
    ui::Messages::ask(ui::MessageRequest(ui::MessageKind::Error, text).withParent(parent));
}

} // namespace report

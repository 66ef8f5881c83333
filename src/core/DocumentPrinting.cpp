/*
 * Creates a registered print dialog by name, narrows it to one document if asked, and reduces its
 * modal run to accepted or not.
 */
#include "core/DocumentPrinting.h"

#include "core/WindowCommands.h"
#include "ui/Messages.h"

#include <QDialog>

#include <memory>

namespace core {

bool printDocuments(QStringView formName, std::optional<qint64> document)
{
    std::unique_ptr<QWidget> window(createWindow(formName));
    if (!window) {
        notAvailable();
        return false;
    }
    // Both references borrow from window, which still frees the dialog if either cast throws.
    auto &dialog = windowAs<QDialog>(window.get(), "a modal print dialog");
    auto &printing = windowAs<DocumentPrintDialog>(window.get(), "core::DocumentPrintDialog");
    if (document)
        printing.selectDocument(*document);
    return ui::exec(dialog) == QDialog::Accepted;
}

} // namespace core

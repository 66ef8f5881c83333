#pragma once
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <optional>

namespace core {

// A family's batch print dialog as the document lists open it through the registry: every
// document not printed yet (batch mode, as the factory makes it) or one chosen document (single
// mode). The list knows the dialog by its form name only; the mode is this one call.
class DocumentPrintDialog
{
public:
    virtual ~DocumentPrintDialog() = default;
    // Single mode: the dialog prints the document `key` only (0 is a key like any other).
    virtual void selectDocument(qint64 key) = 0;
};

// Opens the print dialog registered under `formName` modally (ui::exec): batch mode without
// `document`, single mode for it. True when the dialog ended with OK, that is when it marked
// documents printed and the list should read its rows again. A name no module registered shows
// the not-yet-available box and gives false; a window registered under it that is not a
// DocumentPrintDialog dialog is a fault of its module (std::logic_error). The dialog is freed
// afterwards.
bool printDocuments(QStringView formName, std::optional<qint64> document = std::nullopt);

} // namespace core

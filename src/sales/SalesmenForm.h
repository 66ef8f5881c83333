#pragma once
#include "core/DocumentListWindow.h"

#include <optional>

namespace sales {

// The salesman list (frmSalesmen, "销售员"): every salesman by name, new and edit through the
// salesman editor, delete refused while a customer or buyer names the salesman, print, help.
// Closing hides it; the salesman pickers of the documents open it at their salesman.
class TfrmSalesmen : public core::DocumentListWindow
{
    Q_OBJECT
public:
    explicit TfrmSalesmen(const store::DatabasePtr &db, QWidget *parent = nullptr);

    store::Table *tblSalesman;

    void FormShow() override;
};

// The salesman picker of the editors: after the right "Salesmen", the list found or made, shown,
// and put on salesman `key` (on its first salesman when there is none). nullptr when refused.
QWidget *openSalesmenAt(const core::ModuleContext *context, std::optional<qint64> key);

} // namespace sales

#pragma once
#include "core/TypeTreeForm.h"

#include <optional>

namespace sales {

// The customer type tree (frmCusTypesTree): the tree alone, no settings page and no printed
// list. A type with a customer or with types below it is not deleted.
class TfrmCusTypesTree : public core::TypeTreeForm
{
    Q_OBJECT
public:
    explicit TfrmCusTypesTree(const store::DatabasePtr &db, QWidget *parent = nullptr);

protected:
    std::unique_ptr<ui::Dialog> createHelp() override;
};

// Opens the tree (after the right "CustomerTypes", checked through `context`) on type `key`, or on
// its first type when there is no such type; nullptr when refused. For the customer editor's type
// button.
QWidget *openCustomerTypesAt(const core::ModuleContext *context, std::optional<qint64> key);

} // namespace sales

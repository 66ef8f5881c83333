#pragma once
#include "core/TypeTreeForm.h"

namespace ui {
class DbCheck;
class DbRadioGroup;
} // namespace ui

namespace inventory {

// The item type tree (frmItemTypesTree) with the page 类别属性 of the selected type: whether its
// items are stocked and how their cost is taken. Types are copied with Ctrl+drag.
class TfrmItemTypesTree : public core::TypeTreeForm
{
    Q_OBJECT
public:
    explicit TfrmItemTypesTree(const store::DatabasePtr &db, QWidget *parent = nullptr);

    ui::DbCheck *chkInventory;
    ui::DbRadioGroup *radioCostingMethod;
};

// Opens the tree (after the right "ItemTypes", checked through `context`) on type `key`, or on its
// first type when there is no such type; nullptr when refused.
QWidget *openItemTypesAt(const core::ModuleContext *context, std::optional<qint64> key);

} // namespace inventory

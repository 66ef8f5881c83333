#pragma once
#include "core/TypeTreeForm.h"

namespace retail {

// The buyer type tree (frmBuyerTypesTree, "顾客类别"): the tree alone, no settings page and no
// printed list; its help entry does nothing. A type with a buyer or with types below it is not
// deleted.
class TfrmBuyerTypesTree : public core::TypeTreeForm
{
    Q_OBJECT
public:
    explicit TfrmBuyerTypesTree(const store::DatabasePtr &db, QWidget *parent = nullptr);
};

} // namespace retail

#include "retail/BuyerTypesTreeForm.h"

#include "retail/Buyer.h"

#include <QTabWidget>

namespace retail {

TfrmBuyerTypesTree::TfrmBuyerTypesTree(const store::DatabasePtr &db, QWidget *parent)
    : core::TypeTreeForm(buyerTypeKind(), db, parent)
{
    // A buyer type has no settings of its own.
    PageControl1->hide();
}

} // namespace retail

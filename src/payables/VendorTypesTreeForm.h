#pragma once
#include "core/TypeTreeForm.h"

#include <optional>

namespace payables {

// The vendor type tree (frmVendorTypesTree, "供应商类别"): the tree alone, no settings page, no
// printed list and a help entry that shows nothing. A type with a vendor or with types below it
// is not deleted. The node images follow the parent's key: 150 to 199 the first, above 200 the
// second, any other the third; top-level types keep the tree's own.
class TfrmVendorTypesTree : public core::TypeTreeForm
{
    Q_OBJECT
public:
    explicit TfrmVendorTypesTree(const store::DatabasePtr &db, QWidget *parent = nullptr);

    QIcon nodeImage(const QModelIndex &node) const override;
    // Which of the three images a node under the type `parentKey` shows.
    static int imageIndexFor(qint64 parentKey);
    QIcon VendorImages[3];
};

} // namespace payables

/*
 * Sets up the vendor type tree on the shared tree form and picks its node icons. For a node below
 * the top level, nodeImage reads the parent's key, imageIndexFor turns it into an index, and that
 * index selects one of the icons loaded in the constructor.
 */
#include "payables/VendorTypesTreeForm.h"

#include "payables/VendorTypes.h"
#include "ui/DbTree.h"
#include "ui/TypeTreeModel.h"

#include <QStyle>
#include <QTabWidget>

namespace payables {

TfrmVendorTypesTree::TfrmVendorTypesTree(const store::DatabasePtr &db, QWidget *parent)
    : core::TypeTreeForm(vendorTypeKind(), db, parent)
{
    // A vendor type has no settings of its own.
    PageControl1->hide();
    VendorImages[0] = style()->standardIcon(QStyle::SP_DirOpenIcon);
    VendorImages[1] = style()->standardIcon(QStyle::SP_DirClosedIcon);
    VendorImages[2] = style()->standardIcon(QStyle::SP_FileIcon);
}

int TfrmVendorTypesTree::imageIndexFor(qint64 parentKey)
{
    if (parentKey >= 150 && parentKey <= 199)
        return 0;
    // Small keys pass both tests: a child of type 12 gets index 2, the file icon.
    if (parentKey > 200)
        return 1;
    return 2;
}

QIcon TfrmVendorTypesTree::nodeImage(const QModelIndex &node) const
{
    if (!node.isValid() || !node.parent().isValid())
        return {};
    const QVariant parentKey = DBTreeView1->treeModel()->keyOf(node.parent());
    return VendorImages[imageIndexFor(parentKey.toLongLong())];
}

} // namespace payables

/*
 * Adds one page to the shared type tree window, where the selected type's stock flag and costing
 * method are edited, and opens that window on a wanted type. Both controls are bound to the tree's
 * own source, so they follow its current row. The opening function checks the right first, then
 * finds or makes the window, shows it and only then moves to the type.
 */
#include "inventory/ItemTypesTreeForm.h"

#include "core/ContextWindow.h"
#include "core/WindowCommands.h"
#include "inventory/ItemTypes.h"
#include "ui/DbCheck.h"
#include "ui/DbRadioGroup.h"
#include "ui/Hourglass.h"

#include <QFormLayout>
#include <QTabWidget>

namespace inventory {

TfrmItemTypesTree::TfrmItemTypesTree(const store::DatabasePtr &db, QWidget *parent)
    : core::TypeTreeForm(itemTypeKind(), db, parent)
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet1"));
    PageControl1->addTab(page, QStringLiteral("类别属性"));
    auto *form = new QFormLayout(page);
    chkInventory = new ui::DbCheck(page);
    chkInventory->setObjectName(QStringLiteral("chkInventory"));
    chkInventory->setDataSource(source);
    chkInventory->setDataField(QStringLiteral("Inventory"));
    form->addRow(QStringLiteral("库存商品:"), chkInventory);
    radioCostingMethod = new ui::DbRadioGroup(page);
    radioCostingMethod->setObjectName(QStringLiteral("radioCostingMethod"));
    radioCostingMethod->setTitle(QStringLiteral("指定库存商品成本计算方法"));
    // The values run parallel to the labels: 移动加权平均法 is kept as 1 and 标准 as 2.
    radioCostingMethod->setItems(
        { QStringLiteral("移动加权平均法"), QStringLiteral("标准") }, { 1, 2 });
    radioCostingMethod->setDataSource(source);
    radioCostingMethod->setDataField(QStringLiteral("CostingMethod"));
    form->addRow(radioCostingMethod);
}

QWidget *openItemTypesAt(const core::ModuleContext *context, std::optional<qint64> key)
{
    if (!core::checkSecurity(context, QStringLiteral("ItemTypes"), QStringLiteral("商品类别")))
        return nullptr;
    ui::Hourglass hourglass;
    auto *tree = dynamic_cast<TfrmItemTypesTree *>(core::findOrCreateWindow(u"frmItemTypesTree"));
    // Null both for a missing window and for one of another class.
    if (!tree)
        return core::notAvailable();
    core::restoreAndShow(tree);
    if (!key || !tree->locateType(*key))
        tree->FormShow();
    return tree;
}

} // namespace inventory

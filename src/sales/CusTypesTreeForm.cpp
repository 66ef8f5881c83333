/*
 * Fits the shared type tree window to customer types by giving it their description and help text,
 * and opens it at a wanted type after checking the user's right.
 */
#include "sales/CusTypesTreeForm.h"

#include "core/ContextWindow.h"
#include "core/WindowCommands.h"
#include "sales/CustomerTypes.h"
#include "ui/HelpBox.h"
#include "ui/Hourglass.h"

#include <QTabWidget>

namespace sales {

TfrmCusTypesTree::TfrmCusTypesTree(const store::DatabasePtr &db, QWidget *parent)
    : core::TypeTreeForm(customerTypeKind(), db, parent)
{
    // A customer type has no settings of its own.
    PageControl1->hide();
}

std::unique_ptr<ui::Dialog> TfrmCusTypesTree::createHelp()
{
    const core::TypeTreeKind &kind = customerTypeKind();
    auto help = std::make_unique<ui::HelpBox>(QStringLiteral("frmCusTypesHelp"),
        QString::fromUtf8(kind.caption) + QStringLiteral(" 帮助"), QString::fromUtf8(kind.helpText),
        this);
    help->setHelpContext(kind.helpContext);
    return help;
}

QWidget *openCustomerTypesAt(const core::ModuleContext *context, std::optional<qint64> key)
{
    if (!core::checkSecurity(context, QStringLiteral("CustomerTypes"), QStringLiteral("客户类型")))
        return nullptr;
    ui::Hourglass hourglass;
    auto *tree = dynamic_cast<TfrmCusTypesTree *>(core::findOrCreateWindow(u"frmCusTypesTree"));
    // The cast gives null both when no window came back and when it is of another class; either
    // way the caller gets the notAvailable result.
    if (!tree)
        return core::notAvailable();
    core::restoreAndShow(tree);
    // locateType is tried only with a key. Without one, or when the type is not found, FormShow
    // runs instead.
    if (!key || !tree->locateType(*key))
        tree->FormShow();
    return tree;
}

} // namespace sales

#include "ledger/AccountWindows.h"

#include "core/ListWindow.h"
#include "core/ModuleContext.h"
#include "core/Registry.h"
#include "core/WindowCommands.h"
#include "ledger/GLAccountSearchForm.h"
#include "ledger/GLAccountsForm.h"
#include "ledger/GLAccountsTreeForm.h"
#include "ui/FormRegistry.h"
#include "ui/Hourglass.h"

#include <QAction>
#include <QWidget>

namespace ledger {

namespace {

    QWidget *findOrCreate(const QString &formName)
    {
        return core::findOrCreateWindow(formName);
    }

    // The common steps of a command that opens a list at an account: the filter dialog reset,
    // the filter mark off and the dataset's filter off, the window restored and shown (its
    // FormShow run again when it was visible already), then the account located.
    void resetAndShow(QWidget *window, const QString &filterDialog, const QString &dataset)
    {
        core::resetFilterDialog(filterDialog);
        core::setMark(window, "mnuFilter", false);
        if (auto *list = dynamic_cast<core::ListWindow *>(window))
            core::ignoringErrors([&] { list->setDatasetFiltered(dataset, false); });
        core::restoreAndShow(window);
    }

    // Without an account (the caller's row had none) the window stays on its first row.
    void locate(QWidget *window, std::optional<qint64> accountId)
    {
        auto *locator = dynamic_cast<AccountLocator *>(window);
        if (locator && (!accountId || !locator->locateAccount(*accountId))) {
            if (auto *list = dynamic_cast<core::ListWindow *>(window))
                list->FormShow();
        }
    }

    bool mayOpen(const core::ModuleContext *context, const char *right, const char *description)
    {
        return core::checkSecurity(
            context, QString::fromLatin1(right), QString::fromUtf8(description));
    }

} // namespace

void registerAccountWindows(core::ModuleContext &context)
{
    core::ModuleContext *ctx = &context;
    context.registerWindow(
        QStringLiteral("frmGLAccounts"), [ctx] { return new TfrmGLAccounts(ctx->company()); });
    context.registerWindow(QStringLiteral("frmGLAccountsTree"),
        [ctx] { return new TfrmGLAccountsTree(ctx->company()); });
    context.registerWindow(QStringLiteral("frmGLAccountSearch"),
        [ctx] { return new TfrmGLAccountSearch(ctx->company()); });
    // The chart's own calling order: type filter off, positioned at the account shown.
    context.setPicker(accountPickerKind(), [ctx](std::optional<qint64> current, QWidget *) {
        return chooseAccount(ctx->company(), current);
    });
}

QString accountPickerKind()
{
    return QStringLiteral("account");
}

QWidget *openGLAccountsAt(
    const core::ModuleContext *context, std::optional<qint64> accountId, const QString &description)
{
    if (!core::checkSecurity(context, QStringLiteral("GLAccounts"), description))
        return nullptr;
    ui::Hourglass hourglass;
    QWidget *window = findOrCreate(QStringLiteral("frmGLAccounts"));
    if (!window)
        return core::notAvailable();
    resetAndShow(window, QStringLiteral("frmGLAccountsFilter"), QStringLiteral("tblGLAccnt"));
    locate(window, accountId);
    return window;
}

namespace {

    // A list over the query qryGLAccnt opened at an account: the query run again when the window
    // exists, the filter reset, the window shown and put on the account.
    QWidget *openAccountQueryList(const QString &formName, std::optional<qint64> accountId)
    {
        ui::Hourglass hourglass;
        const QString query = QStringLiteral("qryGLAccnt");
        QWidget *window = ui::formRegistry().find(formName);
        if (window) {
            if (auto *list = dynamic_cast<core::ListWindow *>(window)) {
                core::ignoringErrors([&] {
                    list->closeDataset(query);
                    list->openDataset(query);
                });
            }
        } else {
            window = findOrCreate(formName);
        }
        if (!window)
            return core::notAvailable();
        resetAndShow(window, formName + QStringLiteral("Filter"), query);
        locate(window, accountId);
        return window;
    }

} // namespace

QWidget *openAccountTotals(const core::ModuleContext *context, std::optional<qint64> accountId)
{
    if (!mayOpen(context, "GLBalances", "科目汇总"))
        return nullptr;
    return openAccountQueryList(QStringLiteral("frmGLBalances"), accountId);
}

QWidget *openAccountBudget(const core::ModuleContext *context, std::optional<qint64> accountId)
{
    if (!mayOpen(context, "GLBudget", "预算"))
        return nullptr;
    return openAccountQueryList(QStringLiteral("frmGLBudget"), accountId);
}

QWidget *openAccountHistory(const core::ModuleContext *context, std::optional<qint64> accountId)
{
    if (!mayOpen(context, "GLHistory", "历史记录"))
        return nullptr;
    ui::Hourglass hourglass;
    QWidget *window = findOrCreate(QStringLiteral("frmGLHistory"));
    if (!window)
        return core::notAvailable();
    QWidget *dialog = findOrCreate(QStringLiteral("frmGLHistoryFilter"));
    if (auto *filter = dynamic_cast<core::FilterDialog *>(dialog))
        core::ignoringErrors([&] { filter->btnResetClick(); });
    if (auto *byAccount = dynamic_cast<AccountFilterDialog *>(dialog))
        byAccount->SetGLAccountID(accountId);
    const QString table = QStringLiteral("tblGLHist");
    if (auto *list = dynamic_cast<core::ListWindow *>(window)) {
        // A row without an account opens the whole history, as the main menu does.
        if (accountId)
            list->setDatasetFilter(table, QStringLiteral("(GLAccountID = %1)").arg(*accountId));
        list->setDatasetFiltered(table, accountId.has_value());
        core::setMark(window, "mnuFilter", accountId.has_value());
        core::ignoringErrors([&] { list->refreshDataset(table); });
    }
    core::restoreAndShow(window);
    return window;
}

} // namespace ledger

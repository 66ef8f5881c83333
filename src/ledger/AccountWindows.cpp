#include "ledger/AccountWindows.h"

#include "core/ListWindow.h"
#include "core/Registry.h"
#include "core/Session.h"
#include "ledger/GLAccountSearchForm.h"
#include "ledger/GLAccountsForm.h"
#include "ledger/GLAccountsTreeForm.h"
#include "store/Error.h"
#include "ui/FormRegistry.h"
#include "ui/Hourglass.h"
#include "ui/Messages.h"

#include <QAction>
#include <QWidget>

namespace ledger {

namespace {

    CompanyDatabase &installedCompany()
    {
        static CompanyDatabase company;
        return company;
    }

    CheckSecurity &installedCheck()
    {
        static CheckSecurity check;
        return check;
    }

    // Errors while reusing a window leave it with its previous rows, as the main menu's commands
    // do.
    template <class F> void ignoringErrors(F &&f)
    {
        try {
            f();
        } catch (const std::exception &) { }
    }

    QWidget *findOrCreate(const QString &formName)
    {
        if (QWidget *window = ui::formRegistry().find(formName))
            return window;
        QWidget *window = core::registry().createWindow(formName);
        if (!window)
            return nullptr;
        if (window->objectName().isEmpty())
            window->setObjectName(formName);
        ui::formRegistry().add(window);
        return window;
    }

    // The common steps of a command that opens a list at an account: the filter dialog reset,
    // the filter mark off and the dataset's filter off, the window restored and shown (its
    // FormShow run again when it was visible already), then the account located.
    void resetAndShow(QWidget *window, const QString &filterDialog, const QString &dataset)
    {
        if (auto *dialog
            = dynamic_cast<core::FilterDialog *>(ui::formRegistry().find(filterDialog)))
            ignoringErrors([&] { dialog->btnResetClick(); });
        if (auto *mark = window->findChild<QAction *>(QStringLiteral("mnuFilter")))
            mark->setChecked(false);
        auto *list = dynamic_cast<core::ListWindow *>(window);
        if (list)
            ignoringErrors([&] { list->setDatasetFiltered(dataset, false); });
        if (window->isMinimized())
            window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        if (window->isVisible() && list)
            list->FormShow();
        window->show();
        window->raise();
        window->activateWindow();
    }

    void locate(QWidget *window, qint64 accountId)
    {
        auto *locator = dynamic_cast<AccountLocator *>(window);
        if (locator && !locator->locateAccount(accountId)) {
            if (auto *list = dynamic_cast<core::ListWindow *>(window))
                list->FormShow();
        }
    }

    QWidget *unavailable()
    {
        ui::Messages::information(QStringLiteral("该模块尚未提供"));
        return nullptr;
    }

} // namespace

void registerAccountWindows(CompanyDatabase company, CheckSecurity check)
{
    installedCompany() = std::move(company);
    installedCheck() = std::move(check);
    core::Registry &registry = core::registry();
    registry.registerWindow(
        QStringLiteral("frmGLAccounts"), [] { return new TfrmGLAccounts(companyDatabase()); });
    registry.registerWindow(QStringLiteral("frmGLAccountsTree"),
        [] { return new TfrmGLAccountsTree(companyDatabase()); });
    registry.registerWindow(QStringLiteral("frmGLAccountSearch"),
        [] { return new TfrmGLAccountSearch(companyDatabase()); });
}

void unregisterAccountWindows()
{
    for (const char *name : { "frmGLAccounts", "frmGLAccountsTree", "frmGLAccountSearch" })
        core::registry().unregisterWindow(QString::fromLatin1(name));
    installedCompany() = {};
    installedCheck() = {};
}

store::DatabasePtr companyDatabase()
{
    if (installedCompany())
        return installedCompany()();
    store::DatabasePtr db = core::session().database();
    if (!db)
        throw store::Error(store::code::invalidUse, QStringLiteral("没有打开的帐套"));
    return db;
}

bool checkSecurity(const QString &right, const QString &description)
{
    return !installedCheck() || installedCheck()(right, description);
}

QWidget *openGLAccountsAt(qint64 accountId)
{
    if (!checkSecurity(QStringLiteral("GLAccounts"), QStringLiteral("科目")))
        return nullptr;
    ui::Hourglass hourglass;
    QWidget *window = findOrCreate(QStringLiteral("frmGLAccounts"));
    if (!window)
        return unavailable();
    resetAndShow(window, QStringLiteral("frmGLAccountsFilter"), QStringLiteral("tblGLAccnt"));
    locate(window, accountId);
    return window;
}

QWidget *openAccountTotals(qint64 accountId)
{
    if (!checkSecurity(QStringLiteral("GLBalances"), QStringLiteral("科目汇总")))
        return nullptr;
    ui::Hourglass hourglass;
    const QString query = QStringLiteral("qryGLAccnt");
    QWidget *window = ui::formRegistry().find(QStringLiteral("frmGLBalances"));
    if (window) {
        if (auto *list = dynamic_cast<core::ListWindow *>(window)) {
            ignoringErrors([&] {
                list->closeDataset(query);
                list->openDataset(query);
            });
        }
    } else {
        window = findOrCreate(QStringLiteral("frmGLBalances"));
    }
    if (!window)
        return unavailable();
    resetAndShow(window, QStringLiteral("frmGLBalancesFilter"), query);
    locate(window, accountId);
    return window;
}

QWidget *openAccountHistory(qint64 accountId)
{
    if (!checkSecurity(QStringLiteral("GLHistory"), QStringLiteral("历史记录")))
        return nullptr;
    ui::Hourglass hourglass;
    QWidget *window = findOrCreate(QStringLiteral("frmGLHistory"));
    if (!window)
        return unavailable();
    QWidget *dialog = findOrCreate(QStringLiteral("frmGLHistoryFilter"));
    if (auto *filter = dynamic_cast<core::FilterDialog *>(dialog))
        ignoringErrors([&] { filter->btnResetClick(); });
    if (auto *byAccount = dynamic_cast<AccountFilterDialog *>(dialog))
        byAccount->SetGLAccountID(accountId);
    const QString table = QStringLiteral("tblGLHist");
    if (auto *list = dynamic_cast<core::ListWindow *>(window)) {
        list->setDatasetFilter(table, QStringLiteral("(GLAccountID = %1)").arg(accountId));
        list->setDatasetFiltered(table, true);
        if (auto *mark = window->findChild<QAction *>(QStringLiteral("mnuFilter")))
            mark->setChecked(true);
        ignoringErrors([&] { list->refreshDataset(table); });
        if (window->isMinimized())
            window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        if (window->isVisible())
            list->FormShow();
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

} // namespace ledger

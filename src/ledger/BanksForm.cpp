/*
 * Adds the bank book to the shared list window and supplies the bank editor and report it uses. A
 * menu or popup click passes the right check, finds or creates the book window, points it at the
 * list's current bank and shows it.
 */
#include "ledger/BanksForm.h"

#include "core/ModuleContext.h"
#include "core/WindowCommands.h"
#include "ledger/AccountWindows.h"
#include "ledger/BankBookForm.h"
#include "ledger/BankForm.h"
#include "ledger/BanksReport.h"
#include "ui/Actions.h"
#include "ui/Hourglass.h"
#include "ui/Messages.h"

#include <QAction>
#include <QMenu>

namespace ledger {

TfrmBanks::TfrmBanks(const store::DatabasePtr &db, QWidget *parent)
    : MasterListForm(bankKind(), db, parent)
    , tblBank(table)
    , dsBank(source)
{
    mnuBankBook = ui::addCommand(mnuView, QStringLiteral("mnuBankBook"),
        QStringLiteral("银行存折(&B)"), this, &TfrmBanks::mnuBankBookClick);
    // addCommand put it at the menu's end; inserting an action already there moves it, here in
    // front of Refresh.
    mnuView->insertAction(mnuRefresh, mnuBankBook);
    mnuView->insertSeparator(mnuRefresh);
    PopupMenu->addSeparator();
    ui::addCommand(PopupMenu, QStringLiteral("popBankBook"), QStringLiteral("银行存折"), this,
        &TfrmBanks::mnuBankBookClick);
}

MasterEditForm *TfrmBanks::createEditor()
{
    return new TfrmBank(database());
}

std::unique_ptr<MasterListReport> TfrmBanks::createReport()
{
    return std::make_unique<TrptBanks>(database());
}

void TfrmBanks::mnuBankBookClick()
{
    if (!checkSecurity(QStringLiteral("BankBook"), QStringLiteral("银行存折")))
        return;
    ui::Hourglass hourglass;
    auto *book
        = dynamic_cast<TfrmBankBook *>(core::findOrCreateWindow(QStringLiteral("frmBankBook")));
    if (!book)
        return;
    if (const std::optional<qint64> key = currentKey())
        book->SetBankID(*key);
    else
        book->SetDefaultBankID();
    // A hidden book reads its rows when it is shown; one already open must be told.
    if (book->isVisible())
        book->Refresh();
    core::restoreAndShow(book);
}

void TfrmBanks::mnuHelpClick()
{
    showMasterHelp(QStringLiteral("frmBanksHelp"), bankKind());
}

} // namespace ledger

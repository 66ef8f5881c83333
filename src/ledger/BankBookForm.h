#pragma once
#include "core/ListWindow.h"
#include "store/Database.h"
#include "ui/ListForm.h"

#include <optional>

class QAction;
class QComboBox;
class QTableWidget;

namespace ledger {

// The bank book (frmBankBook, "银行存折"): the movements of the chosen bank's ledger account with
// the running balance, the last 300 shown, the newest at the bottom and selected. The banks come
// from the lookups module; the grid draws amounts and balances right-aligned.
class TfrmBankBook : public ui::ListForm, public core::BankBookWindow
{
    Q_OBJECT
public:
    explicit TfrmBankBook(const store::DatabasePtr &db, QWidget *parent = nullptr);

    QWidget *pnlTop;
    QComboBox *cboBank;
    QTableWidget *StringGrid1;
    QAction *mnuExit, *mnuRefresh, *mnuHelp;

    // A bank in the company's home currency, or none when no home currency is set or no bank
    // keeps it.
    void SetDefaultBankID() override;
    // Chooses the bank; nothing chooses none.
    void SetBankID(std::optional<qint64> bankId);
    // The bank chosen; nothing when none is (0 is a bank's key).
    std::optional<qint64> bankId() const;
    // Reads the chosen bank's movements again; with no bank chosen the grid keeps its rows.
    void Refresh();
    void mnuHelpClick();
    void mnuExitClick() { close(); }

protected:
    void formShown() override { Refresh(); }

private:
    void loadBanks();

    store::DatabasePtr db_;
};

} // namespace ledger

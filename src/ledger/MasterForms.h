#pragma once
#include "ledger/MasterRecords.h"
#include "store/Database.h"
#include "ui/EditForm.h"
#include "ui/ListForm.h"

#include <QDateTime>
#include <QHash>

#include <memory>

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;

namespace core {
class ModuleContext;
}
namespace report {
class PreparedReport;
}
namespace store {
class Table;
}
namespace ui {
class DataSource;
class DbGrid;
class DbLookupCombo;
} // namespace ui
namespace ledger {

// The list window of one small master (currencies frmCurrencies, taxes frmTaxes, banks
// frmBanks), driven by its ledger::MasterKind: a read-only grid of the table in name order,
// new/edit opening a further editor each, delete through the guard, refresh, print, help.
class TfrmMasterList : public ui::ListForm
{
    Q_OBJECT
public:
    TfrmMasterList(
        const ledger::MasterKind &kind, const store::DatabasePtr &db, QWidget *parent = nullptr);

    const ledger::MasterKind &kind() const { return kind_; }

    store::Table *table; // tblCurrency, tblTax, tblBank
    ui::DataSource *source;
    ui::DbGrid *DBGrid1;
    QMenu *PopupMenu;
    QAction *mnuPrint, *mnuExit, *mnuNew, *mnuEdit, *mnuDelete, *mnuRefresh, *mnuHelp;
    QAction *btnNew, *btnEdit, *btnDelete;

    void FormShow();
    void mnuNewClick();
    void mnuEditClick();
    void mnuDeleteClick();
    void mnuRefreshClick();
    void mnuPrintClick();
    void mnuHelpClick();
    // 银行存折: the bank book on the current bank (right "BankBook").
    void mnuBankBookClick();
    void mnuExitClick() { close(); }
    bool locateKey(qint64 key);
    qint64 currentKey() const;
    void editCurrentRow() override { mnuEditClick(); }

protected:
    void formShown() override { FormShow(); }

private:
    bool confirmDelete();

    const ledger::MasterKind &kind_;
    store::DatabasePtr db_;
    store::Table *currencyLookup_ = nullptr;
    bool confirmed_ = false;
};

// The editor of one small master (frmCurrency, frmTax, frmBank): the kind's controls on one or
// two tabs, account rows of number box, lookup combo and chart button, the kind's checks in
// order before the row is stored, a new row's key the highest plus one.
class TfrmMasterEdit : public ui::EditForm
{
    Q_OBJECT
public:
    TfrmMasterEdit(
        const ledger::MasterKind &kind, const store::DatabasePtr &db, QWidget *parent = nullptr);
    ~TfrmMasterEdit() override;

    store::Table *table;
    ui::DataSource *source;
    store::Table *accountLookup;
    store::Table *currencyLookup = nullptr;
    QTabWidget *PageControl1;
    QPushButton *btnOK;
    QPushButton *btnCancel;

    void NewRecord();
    bool EditRecord(qint64 key);
    // An account row's number box was left: the number typed becomes the key (empty clears it);
    // an unknown number keeps the focus there and fails with "科目 '<number>' 未找到".
    void accountNumberEntered(const QString &keyField);
    void SaveRecord();
    void btnOKClick();
    void btnCancelClick();
    void FormShow();
    qint64 key() const;

    void saveChanges() override { SaveRecord(); }
    void discardChanges() override;
    bool keyPreview(QWidget *target, QKeyEvent *event) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *controlOf(const QString &field) const;
    void updateCaption();
    void showAccountNumbers();
    void guardCurrencyChange();

    const ledger::MasterKind &kind_;
    store::DatabasePtr db_;
    QHash<QString, QWidget *> controls_;
    QHash<QString, QLineEdit *> accountBoxes_;
    QHash<QString, QVariant> shownCurrency_;
    bool guarding_ = false;
};

// Registers frmCurrencies, frmTaxes and frmBanks.
void registerMasterWindows(core::ModuleContext &context);
void unregisterMasterWindows();
// The master list's command for the buttons of other editors: the right, the list created or
// reused, restored and shown, then put on `key` (else its first row). nullptr when refused.
QWidget *openMasterListAt(const MasterKind &kind, qint64 key);
// The printed list of a master (TrptCurrencies, TrptTaxes, TrptBanks): its query on A4 with the
// title, the column headings, one line per row and the page number and print time at the foot.
std::shared_ptr<report::PreparedReport> prepareMasterList(
    const store::DatabasePtr &db, const MasterKind &kind, const QDateTime &printTime = {});

} // namespace ledger

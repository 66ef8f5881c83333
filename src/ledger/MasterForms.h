#pragma once
#include "core/ListWindow.h"
#include "ledger/MasterRecords.h"
#include "report/Report.h"
#include "store/Database.h"
#include "ui/Dialog.h"
#include "ui/EditForm.h"
#include "ui/ListForm.h"

#include <QDateTime>
#include <QHash>

#include <memory>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;

namespace core {
class ModuleContext;
}
namespace report {
class DatasetSource;
class PreparedReport;
} // namespace report
namespace store {
class Query;
class Table;
} // namespace store
namespace ui {
class AccountEntryRow;
class DataSource;
class DbGrid;
class DbLookupCombo;
} // namespace ui

// What the currency, tax and bank windows share, driven by their ledger::MasterKind: the list
// window, the editor, the printed list and the help dialog. The named windows (TfrmCurrencies,
// TfrmCurrency, TrptCurrencies ...) are thin subclasses that tie a kind to these.
namespace ledger {

class MasterEditForm;
class MasterListReport;

// The list window of one master: a read-only grid of the table in name order; new and edit open
// a further editor each; delete through the question and the guard; refresh, print, help.
class MasterListForm : public ui::ListForm, public core::ListWindow
{
    Q_OBJECT
public:
    MasterListForm(const MasterKind &kind, const store::DatabasePtr &db, QWidget *parent = nullptr);

    const MasterKind &kind() const { return kind_; }
    const store::DatabasePtr &database() const { return db_; }

    store::Table *table; // tblCurrency, tblTax, tblBank
    ui::DataSource *source;
    ui::DbGrid *DBGrid1;
    QMenu *mnuView;
    QMenu *PopupMenu;
    QAction *mnuPrint, *mnuExit, *mnuNew, *mnuEdit, *mnuDelete, *mnuRefresh, *mnuHelp;
    QAction *btnNew, *btnEdit, *btnDelete;

    // Focuses the grid and goes to the first row.
    void FormShow() override;
    void mnuNewClick();
    void mnuEditClick();
    void mnuDeleteClick();
    void mnuRefreshClick();
    void mnuPrintClick();
    virtual void mnuHelpClick();
    void mnuExitClick() { close(); }
    bool locateKey(qint64 key);
    // The key of the current row; nothing when the list is empty (0 is a key).
    std::optional<qint64> currentKey() const;
    void editCurrentRow() override { mnuEditClick(); }

protected:
    // A new editor of the kind (TfrmCurrency ...), not yet shown.
    virtual MasterEditForm *createEditor() = 0;
    // The kind's printed list (TrptCurrencies ...).
    virtual std::unique_ptr<MasterListReport> createReport() = 0;
    void formShown() override { FormShow(); }

private:
    // createEditor() with the list's context, which its account and currency buttons use.
    MasterEditForm *editorInContext();
    bool confirmDelete();

    const MasterKind &kind_;
    store::DatabasePtr db_;
    bool confirmed_ = false;
};

// The editor of one master: the kind's controls on one or two tabs, each account as a
// ui::AccountEntryRow over the lookups' accounts, the kind's checks in order before the row is
// stored, a new row's key the highest plus one. An existing row opens in edit, so closing it asks
// the save question whether or not anything was changed.
class MasterEditForm : public ui::EditForm, public core::ContextWindow
{
    Q_OBJECT
public:
    MasterEditForm(const MasterKind &kind, const store::DatabasePtr &db, QWidget *parent = nullptr);
    ~MasterEditForm() override;

    const MasterKind &kind() const { return kind_; }

    store::Table *table;
    ui::DataSource *source;
    QTabWidget *PageControl1;
    QWidget *pnlButtons;
    QPushButton *btnOK;
    QPushButton *btnCancel;

    // A new row in insert mode.
    void NewRecord();
    // The row with key `key`, in edit mode; false when there is none.
    bool EditRecord(qint64 key);
    // The kind's checks, the new key and the post, in one transaction; then the lookups and the
    // list are refreshed and the list put on the row. Throws ui::UserError.
    void SaveRecord();
    void btnOKClick();
    void btnCancelClick();
    void FormShow();
    // The record changed: the caption follows it.
    void dsDataChange();
    qint64 key() const;
    ui::AccountEntryRow *accountRow(const QString &keyField) const;

    void saveChanges() override { SaveRecord(); }
    void discardChanges() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *controlOf(const QString &field) const;
    void guardCurrencyChange(const QVariant &value);

    const MasterKind &kind_;
    store::DatabasePtr db_;
    QHash<QString, QWidget *> controls_;
    QHash<QString, ui::AccountEntryRow *> accountRows_;
};

// The printed list of one master: the kind's query on A4 with its title, the column headings,
// one line per row and the page number and print time at the foot.
class MasterListReport : public report::Report
{
public:
    MasterListReport(const MasterKind &kind, const store::DatabasePtr &db);
    ~MasterListReport() override;

    store::Query *query() const { return query_.get(); }
    // Runs the query and lays out the pages.
    const report::PreparedReport &run();

private:
    std::unique_ptr<store::Query> query_;
    std::unique_ptr<report::DatasetSource> rows_;
};

// Shows the kind's help box (frmCurrenciesHelp, frmBanksHelp): the kind's caption and " 帮助" as
// its title, the kind's help text and OK.
void showMasterHelp(const QString &formName, const MasterKind &kind);

// Registers frmCurrencies, frmTaxes, frmBanks and frmBankBook.
void registerMasterWindows(core::ModuleContext &context);

// A master list with no window class of its own: the kind's plain editor and printed list (the
// inventory's warehouses and stock count types).
class PlainMasterList : public MasterListForm
{
    Q_OBJECT
public:
    using MasterListForm::MasterListForm;
    // The kind's help text in an information box; nothing when it has none.
    void mnuHelpClick() override;

protected:
    MasterEditForm *createEditor() override;
    std::unique_ptr<MasterListReport> createReport() override;
};

// The master list's command for the buttons of other editors: the right (checked through
// `context`, the context of the window that runs the command), the list created or reused,
// restored and shown (its show handler run again when it was visible), then put on `key`, else
// its first row (also when there is no key). nullptr when refused.
QWidget *openMasterListAt(
    const core::ModuleContext *context, const MasterKind &kind, std::optional<qint64> key);

} // namespace ledger

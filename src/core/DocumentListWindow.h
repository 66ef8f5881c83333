#pragma once
#include "core/DocumentEditor.h"
#include "core/ListWindow.h"
#include "core/PostingDialog.h"
#include "store/Database.h"
#include "store/Filter.h"
#include "ui/DatasetModel.h"
#include "ui/ListForm.h"

#include <QKeySequence>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QToolBar;

namespace report {
class Report;
}
namespace store {
class Dataset;
class Table;
} // namespace store
namespace ui {
class DataSource;
class DbGrid;
class Dialog;
} // namespace ui

namespace core {

class DocumentListWindow;

// One entry of the list's sort menu ("排序(&S)"). Entries that name a `group` sit in a submenu of
// that caption whose own entry (`groupName`) is checked while one of them is chosen.
struct ListSort
{
    QString name; // "mnuSortAscending"
    QString caption; // "向上(&A)"
    QString index; // "PeriodJVNumber"
    QString group; // "日期(&P)"; empty: directly in the sort menu
    QString groupName; // "mnuSortDate"
};

// The menu a family's command sits in.
enum class ListMenu { Records, File, View };

// A command of the family's own (party, receipts applied, dial, mail, printing): in one of the
// menus and, with a pop-up caption, in the grid's pop-up menu.
struct ListCommand
{
    ListCommand() = default;
    ListCommand(QString name, QString caption, QString popupCaption,
        std::function<void(DocumentListWindow &)> run, ListMenu menu = ListMenu::Records)
        : name(std::move(name))
        , caption(std::move(caption))
        , popupCaption(std::move(popupCaption))
        , run(std::move(run))
        , menu(menu)
    { }

    QString name; // "mnuCustomer"
    QString caption; // "客户(&C)"; empty: only in the pop-up, whose entry is then named `name`
    QString popupCaption; // "客户"; empty: not in the pop-up
    std::function<void(DocumentListWindow &)> run;
    ListMenu menu = ListMenu::Records;
    bool visible = true; // false: the entry exists, hidden
    QKeySequence shortcut;
    // Whether the command applies to the current row (a telephone to dial); asked again as the
    // row moves. Empty: always enabled.
    std::function<bool(const DocumentListWindow &)> enabled;
    QString popupName; // the pop-up entry's name when the command is in a menu too
};

// The right a command needs (TfrmKorvanta::CheckSecurity through the list's module context).
struct CommandRight
{
    QString right; // "Customers"
    QString description; // "客户"
};

// What a document list is made of: the document family's tables and texts, its grid, the commands
// it shows and the windows it opens. The list window builds menus, tool bar, pop-up and grid from
// it and runs the commands every document list shares.
struct DocumentListFamily
{
    QString formName; // "frmInvReceipts"
    QString caption; // "进货单"
    int helpContext = 0;
    QSize size { 720, 420 };

    // The document table shown, its component name and its first index.
    QString table; // "IReceipt"
    QString tableName; // "tblIReceipt"
    QString dataSourceName; // "dsIReceipt"
    QString keyField; // "ReceiptID"
    QStringList lineTables; // deleted with the document
    QString index; // "PeriodDateDESC"
    // Other names the main window's commands give the document table (letter case ignored).
    QStringList tableAliases;
    // The document date, shown "yyyy mmm dd"; Posted is shown "是" or "否".
    QString dateField; // "ReceiptDate"
    // Fields added to the table before it opens (calculated and lookup fields, display hooks);
    // the lookup tables it needs are made as children of the window.
    std::function<void(store::Table &, DocumentListWindow &)> prepareTable;
    // The filter text names stored fields only (calculated and lookup fields are not columns);
    // otherwise the table's own parse of the text.
    bool storedFieldsFilter = false;
    QList<ui::GridColumn> columns;
    std::vector<ListSort> sorts;

    // The commands shown beyond new, edit, delete, refresh and exit.
    bool filter = true;
    bool find = true;
    bool post = true;
    bool outstanding = false; // "未付(&O)", the mnuOutstanding check mark
    QString outstandingMark; // "未付" or "未收", the caption's word for it
    QString outstandingFilter; // the filter while only the outstanding view is on: "Owing <> 0"
    bool toolBarPostAndPrint = false; // "登帐(&P)" and "打印(&R)" on the tool bar too
    QString printCaption = QStringLiteral("打印(&P)..."); // the file menu's list printing
    std::vector<ListCommand> commands;
    // The rights of commands, by the command's name: a shared one ("mnuNew", "mnuEdit",
    // "mnuDelete", "mnuFind", "mnuFilter", "mnuOutstanding", "mnuPost", "mnuPrint") or one of
    // `commands` ("mnuCustomer"). Such a command asks its right first, through the list's
    // context (whose check shows the refusal the program shows everywhere), and does nothing
    // when it is refused; its menu entry, tool button and pop-up entry alike. Without a context
    // every right passes.
    std::map<QString, CommandRight> commandRights;
    QString helpMenuText; // "进货单 帮助(&H)"; empty: no help entry
    QString helpCaption; // "进货单 帮助"
    QString helpText; // empty: the help entry shows nothing

    // The editor.
    // `context`: the list's module context (the editor's pickers and rights), when it has one.
    std::function<void(const store::DatabasePtr &, const ModuleContext *context)> showNew;
    std::function<void(const store::DatabasePtr &, qint64, const ModuleContext *context)>
        showDocument;
    bool newUnderHourglass = false;

    // Delete: the question (the document's number or description) and the refusals. `checkDelete`
    // refuses what the family never deletes (ui::UserError); the posted refusal is read as
    // stored, after the posting's table locks are had.
    std::function<QString(const store::Dataset &)> deleteQuestion;
    std::function<void(const store::Dataset &)> checkDelete;
    std::function<QString(const store::Dataset &)> postedRefusal;
    // A list of records that are never posted (parties, salesmen) deletes the row itself, after
    // the question and checkDelete, in place of the posting's locks and the unposted-document
    // delete (postedRefusal is then not used). Throws ui::UserError to refuse.
    std::function<void(DocumentListWindow &, qint64 key)> deleteRecord;

    // The filter and find dialogs, found in the forms registry by name or made here.
    QString filterDialogName;
    std::function<ui::Dialog *(DocumentListWindow &)> makeFilterDialog;
    QString findDialogName;
    std::function<ui::Dialog *(DocumentListWindow &)> makeFindDialog;

    // The printed list over the rows the list shows, not yet prepared.
    std::function<std::unique_ptr<report::Report>(const DocumentListWindow &)> report;

    // The posting: its dialog, and the tables it locks in its order (the delete takes the same).
    std::function<std::unique_ptr<PostingDialog>(const store::DatabasePtr &)> makePostDialog;
    std::vector<PostingLock> postingLocks;
    // Runs after a posting that ended with OK, before the list is re-read (the voucher posting
    // offered when vouchers wait).
    std::function<void(const store::DatabasePtr &)> afterPosting;
};

// A filter or find dialog that works on a document list; the list hands itself over each time it
// shows the dialog.
class ListCompanion
{
public:
    virtual ~ListCompanion() = default;
    virtual void setList(DocumentListWindow *list) = 0;
};

// The document list window: every document of a family in a lazy grid, newest first, with the
// commands to write, open, delete, filter, find, sort, print and post them. Closing it offers
// the posting when documents wait; it is then hidden and reused.
//
// Delete: asks; refuses what the family refuses; takes the posting's table locks in its order
// (each with its Cancel/Retry question while another copy holds it), then deletes the document
// with its lines in one transaction unless it is posted as stored by then. A delete and a posting
// run therefore wait on each other only in that order and never both at once.
class DocumentListWindow : public ui::ListForm, public ListWindow, public DocumentList
{
    Q_OBJECT
public:
    DocumentListWindow(DocumentListFamily family, store::DatabasePtr db, QWidget *parent = nullptr);
    ~DocumentListWindow() override;

    const DocumentListFamily &family() const { return family_; }
    const store::DatabasePtr &database() const { return db_; }
    store::Table *table() const { return table_; }
    // A read-only table of the company named "tbl" + `table`, opened with the list before the
    // document table that looks into it.
    store::Table *lookupTable(const QString &table);

    ui::DataSource *dataSource;
    ui::DbGrid *DBGrid1;
    QMenuBar *MainMenu1;
    QToolBar *ToolBar1;
    QMenu *PopupMenu1;
    // nullptr where the family does not show the command.
    QAction *mnuPrint = nullptr, *mnuExit = nullptr, *mnuNew = nullptr, *mnuEdit = nullptr;
    QAction *mnuDelete = nullptr, *mnuFind = nullptr, *mnuPost = nullptr, *mnuFilter = nullptr;
    QAction *mnuOutstanding = nullptr, *mnuRefresh = nullptr, *mnuHelp = nullptr;
    QAction *btnNew = nullptr, *btnEdit = nullptr, *btnDelete = nullptr, *btnFilter = nullptr;
    QAction *btnFind = nullptr, *btnPost = nullptr, *btnPrint = nullptr;

    void mnuNewClick();
    void mnuEditClick();
    void mnuDeleteClick();
    void mnuFilterClick();
    void mnuOutstandingClick();
    void mnuFindClick();
    void mnuPostClick();
    void mnuPrintClick();
    void mnuRefreshClick();
    void mnuHelpClick();

    // The filter the filter dialog chose: its text and, for choices the text does not carry (the
    // party's currency), a condition over the table's columns with bound values. Neither
    // switches the dialog's filter off (the outstanding view stays); a condition alone filters
    // with an empty text. Either way the list goes to its first row and sets its caption.
    void applyFilter(const QString &text, const store::FilterSql &condition = {});
    // The filter text the table has (the dialog's clauses and the outstanding view's).
    QString filterText() const { return filterText_; }
    // The dialog's condition while its filter is on; empty otherwise.
    store::FilterSql filterCondition() const;
    bool isOutstanding() const;

    // The caption the check marks give: the family's caption, then "〖未付,筛选〗"-style marks.
    QString captionFor(bool outstanding, bool filtered) const;

    // The sort entry `name` becomes the order (hourglass, first row).
    void sortBy(const QString &name);

    // Makes the document `key` current; false when the list (as filtered) does not hold it.
    bool locateKey(qint64 key);

    // The dialogs, found in the forms registry or made, and given this list.
    ui::Dialog *filterDialog();
    ui::Dialog *findDialog();

    // core::ListWindow, core::DocumentList.
    void FormShow() override;
    void refreshDataset(const QString &name) override;
    void setDatasetFilter(const QString &name, const QString &text) override;
    void setDatasetFiltered(const QString &name, bool filtered) override;
    void locateDocument(qint64 key) override { locateKey(key); }
    void editCurrentRow() override { mnuEditClick(); }

    // Enables the family's commands by whether they apply to the current row.
    void updateCommands();

protected:
    void formShown() override;
    void closeEvent(QCloseEvent *event) override;
    void updateCaption() override;

private:
    void buildWindow();
    void addFamilyCommands(ListMenu menu, QMenu *into, bool separated);
    // False, after the check's own message, when the command's right is refused.
    bool mayRun(const QString &command) const;
    void checkName(const QString &name) const;
    void applyTableFilter();
    void offerPosting(bool always);
    ui::Dialog *companion(
        const QString &name, const std::function<ui::Dialog *(DocumentListWindow &)> &make);

    DocumentListFamily family_;
    store::DatabasePtr db_;
    store::Table *table_;
    QString filterText_; // as the table has it
    QString dialogText_; // as the filter dialog chose it
    store::FilterSql dialogCondition_; // what the dialog chose beyond its text
    std::vector<std::pair<QAction *, std::function<bool(const DocumentListWindow &)>>> rowCommands_;
    std::vector<QAction *> sortActions_;
};

// The documents of one party (or any record a document names) in the document list `formName`,
// found or made through the registry: its filter dialog reset, the record chosen in the dialog's
// choice over `field` where it has one, the list filtered by "(field = key)" together with its
// outstanding view, re-read and shown. The caller checks the right first. Returns the list, or
// nullptr after the not-yet-available box when no module offers it.
QWidget *showDocumentsOf(QStringView formName, const QString &field, qint64 key);

// The pop-up entries "电话" (popDial) and "E-Mail" (popEMail) of a list whose rows name a party:
// the dialer with the row's `nameField` and telephone, "mailto:" and the row's address through
// the shell; each enabled only while the current row has a telephone or an address.
std::vector<ListCommand> contactCommands(const QString &nameField,
    const QString &phoneField = QStringLiteral("Phone"),
    const QString &mailField = QStringLiteral("EMail"));
// The same with a name the row's fields make up (a salesman's full name).
std::vector<ListCommand> contactCommands(std::function<QString(const store::Dataset &row)> name,
    const QString &phoneField, const QString &mailField = QStringLiteral("EMail"));

} // namespace core

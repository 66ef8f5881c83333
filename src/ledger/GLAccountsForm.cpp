/*
 * Runs the windows that list the chart of accounts: a shared base opens the table, builds the
 * menus and handles filter, find, print and sort, and the flat list adds tool buttons, a grid and
 * the editor commands. Menu, popup and tool bar commands end in the same handlers, which work on
 * tblGLAccnt and its current row. The filter lives in three places that must agree: filter_ holds
 * the criteria, the table holds their text and on/off state, and the mark of mnuFilter is what
 * FormShow reads. A derived constructor hands its grid or tree to setBody.
 */
#include "ledger/GLAccountsForm.h"

#include "core/WindowCommands.h"
#include "ledger/AccountUsage.h"
#include "ledger/GLAccountForm.h"
#include "ledger/GLAccountsFilterForm.h"
#include "ledger/GLAccountsFindForm.h"
#include "ledger/GLAccountsReport.h"
#include "store/Key.h"
#include "store/Table.h"
#include "ui/Actions.h"
#include "ui/DataSource.h"
#include "ui/DbGrid.h"
#include "ui/Errors.h"
#include "ui/HelpBox.h"
#include "ui/Hourglass.h"
#include "ui/Messages.h"
#include "ui/Scaling.h"

#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <stdexcept>
namespace ledger {

namespace {

    const QString tableName = QStringLiteral("tblGLAccnt");

    // Case is ignored, so "TBLGLACCNT" passes. A different name is a mistake in the calling code,
    // not in the user's input, so it raises logic_error and not ui::UserError.
    void checkTableName(const QString &name)
    {
        if (name.compare(tableName, Qt::CaseInsensitive) != 0)
            throw std::logic_error("the account windows have no dataset " + name.toStdString());
    }

    // The delete guard of the account lists, for the current row of `accounts`: asks
    // "删除 '<number>: <name>'?" (OK, Cancel) and stops silently unless the answer is OK; then
    // refuses when any column still names the account.
    void checkAccountDelete(store::Database &db, const store::Dataset &accounts)
    {
        // Both the question and the refusal quote these two: account 1001 named 现金 asks "删除 '1001:
        // 现金'?".
        const QString number = accounts.fieldByName(QStringLiteral("GLAccount"))->asString();
        const QString name = accounts.fieldByName(QStringLiteral("AccountName"))->asString();
        const ui::Button answer = ui::Messages::ask(ui::MessageRequest(ui::MessageKind::Question,
            QStringLiteral("删除 '") + number + QStringLiteral(": ") + name + QStringLiteral("'?"))
                                                        .withButtons(
                                                            ui::Button::Ok | ui::Button::Cancel)
                                                        .withDefault(ui::Button::Ok));
        // Either refusal leaves by an exception, which is how the beforeDelete hook keeps the
        // deletion from going on. Abort carries no text; UserError carries the one to show.
        if (answer != ui::Button::Ok)
            throw ui::Abort();
        const qint64 id = accounts.fieldByName(QStringLiteral("GLAccountID"))->asLargeInt();
        // A null result means that no use was found, and the guard then returns normally, which
        // lets the deletion proceed.
        if (const ledger::AccountUse *use = ledger::findAccountUse(db, id))
            throw ui::UserError(ledger::accountInUseText(*use, number, name));
    }

} // namespace

// GLAccountsWindow -------------------------------------------------------------------------------

GLAccountsWindow::GLAccountsWindow(
    const QString &name, const store::DatabasePtr &db, QWidget *parent)
    : ui::ListForm(name, parent)
    , db_(db)
{
    setCaptionBase(QStringLiteral("会计科目"));
    setHelpContext(310);

    tblGLAccnt = new store::Table(db, QStringLiteral("GLAccnt"), this);
    tblGLAccnt->setObjectName(tableName);
    tblGLAccnt->setIndexName(QStringLiteral("GLAccount"));
    ledger::addAccountTypeNameField(*tblGLAccnt);
    // Every deletion from the window's table, whichever command asks for it, passes the guard.
    tblGLAccnt->hooks.beforeDelete
        = [this](store::Dataset &accounts) { checkAccountDelete(*db_, accounts); };
    // Opened only after the index, the added field and the delete guard are in place, so no row
    // can be deleted from the open table without the guard.
    tblGLAccnt->open();
    dsGLAccnt = new ui::DataSource(tblGLAccnt, this);
    dsGLAccnt->setObjectName(QStringLiteral("dsGLAccnt"));

    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    QMenu *file = MainMenu->addMenu(QStringLiteral("文件(&F)"));
    mnuPrint = ui::addCommand(file, QStringLiteral("mnuPrint"), QStringLiteral("打印(&P)..."), this,
        &GLAccountsWindow::mnuPrintClick);
    file->addSeparator();
    mnuExit = ui::addCommand(file, QStringLiteral("mnuExit"), QStringLiteral("退出(&X)"), this,
        &GLAccountsWindow::mnuExitClick);

    QMenu *record = MainMenu->addMenu(QStringLiteral("记录(&R)"));
    // New, edit and delete are pure virtual in this class. A pointer to a virtual member calls the
    // override of the finished window, so connecting them here works, but calling one from this
    // constructor would not.
    mnuNew = ui::addCommand(record, QStringLiteral("mnuNew"), QStringLiteral("新建(&N)"), this,
        &GLAccountsWindow::mnuNewClick);
    mnuEdit = ui::addCommand(record, QStringLiteral("mnuEdit"), QStringLiteral("编辑(&E)"), this,
        &GLAccountsWindow::mnuEditClick);
    mnuDelete = ui::addCommand(record, QStringLiteral("mnuDelete"), QStringLiteral("删除(&D)"),
        this, &GLAccountsWindow::mnuDeleteClick);
    record->addSeparator();
    mnuFind = ui::addCommand(record, QStringLiteral("mnuFind"), QStringLiteral("查询(&F)..."), this,
        &GLAccountsWindow::mnuFindClick, QKeySequence(Qt::CTRL | Qt::Key_F));

    QMenu *view = MainMenu->addMenu(QStringLiteral("查看(&V)"));
    mnuFilter = new QAction(QStringLiteral("筛选(&F)..."), this);
    mnuFilter->setObjectName(QStringLiteral("mnuFilter"));
    mnuFilter->setCheckable(true);
    // The mark says whether the filter applies; choosing the entry opens the dialog, it does not
    // toggle the mark.
    connect(mnuFilter, &QAction::triggered, this,
        [this] { mnuFilter->setChecked(tblGLAccnt->filtered()); });
    // Connected after the lambda above because Qt calls slots in the order of connection: the
    // click flips the mark, the lambda puts it back to the table's state, and then the dialog
    // opens.
    ui::connectHandler(mnuFilter, &QAction::triggered, this, &GLAccountsWindow::mnuFilterClick);
    view->addAction(mnuFilter);
    QMenu *sort = view->addMenu(QStringLiteral("排序(&S)"));
    auto *sortGroup = new QActionGroup(this);
    mnuSortNumber = ui::addCommand(sort, QStringLiteral("mnuSortNumber"),
        QStringLiteral("编号(&A)"), this, &GLAccountsWindow::mnuSortNumberClick);
    mnuSortName = ui::addCommand(sort, QStringLiteral("mnuSortName"), QStringLiteral("名称(&N)"),
        this, &GLAccountsWindow::mnuSortNameClick);
    // A QActionGroup is exclusive by default, so checking one order clears the other; sortBy
    // relies on this and checks only the new item.
    for (QAction *item : { mnuSortNumber, mnuSortName }) {
        item->setCheckable(true);
        sortGroup->addAction(item);
    }
    // Matches the index "GLAccount" the table was opened with. Change both together, or the menu
    // shows an order the rows do not have.
    mnuSortNumber->setChecked(true);
    view->addSeparator();
    mnuTotals = ui::addCommand(view, QStringLiteral("mnuTotals"), QStringLiteral("汇总(&T)"), this,
        &GLAccountsWindow::mnuTotalsClick);
    mnuHistory = ui::addCommand(view, QStringLiteral("mnuHistory"), QStringLiteral("历史记录(&H)"),
        this, &GLAccountsWindow::mnuHistoryClick);
    view->addSeparator();
    mnuRefresh = ui::addCommand(view, QStringLiteral("mnuRefresh"), QStringLiteral("刷新(&R)"),
        this, &GLAccountsWindow::mnuRefreshClick, QKeySequence(Qt::Key_F5));

    QMenu *help = MainMenu->addMenu(QStringLiteral("帮助(&H)"));
    mnuHelp = ui::addCommand(help, QStringLiteral("mnuHelp"), QStringLiteral("会计科目 帮助(&H)"),
        this, &GLAccountsWindow::mnuHelpClick);

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    // The popup entries keep no member pointers, so code that disables or marks a menu action does
    // not reach its twin here.
    ui::addCommand(PopupMenu, QStringLiteral("popNew"), QStringLiteral("新建"), this,
        &GLAccountsWindow::mnuNewClick);
    ui::addCommand(PopupMenu, QStringLiteral("popEdit"), QStringLiteral("编辑"), this,
        &GLAccountsWindow::mnuEditClick);
    ui::addCommand(PopupMenu, QStringLiteral("popDelete"), QStringLiteral("删除"), this,
        &GLAccountsWindow::mnuDeleteClick);
    PopupMenu->addSeparator();
    ui::addCommand(PopupMenu, QStringLiteral("popTotals"), QStringLiteral("汇总"), this,
        &GLAccountsWindow::mnuTotalsClick);
    ui::addCommand(PopupMenu, QStringLiteral("popHistory"), QStringLiteral("历史记录"), this,
        &GLAccountsWindow::mnuHistoryClick);

    // Left empty here; the derived constructors add their own buttons.
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBar->setMovable(false);
    setSizeRestorePanel(ToolBar);

    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    layout_->setMenuBar(MainMenu);
    layout_->addWidget(ToolBar);
}

GLAccountsWindow::~GLAccountsWindow() = default;

void GLAccountsWindow::setBody(QWidget *body)
{
    // The stretch of 1 gives the body all the spare height; the tool bar keeps its own.
    layout_->addWidget(body, 1);
    // Without this policy Qt does not emit customContextMenuRequested, and PopupMenu would not
    // appear.
    body->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(body, &QWidget::customContextMenuRequested, this,
        [this, body](const QPoint &at) { PopupMenu->popup(body->mapToGlobal(at)); });
}

void GLAccountsWindow::FormShow()
{
    tblGLAccnt->first();
    // Passes on the mark, not the table's own state, so whoever changes the filter must set
    // mnuFilter before calling FormShow, as applyFilter does.
    setFiltered(mnuFilter->isChecked());
}

void GLAccountsWindow::setDatasetFiltered(const QString &name, bool filtered)
{
    checkTableName(name);
    // Empty criteria cannot switch the filter on: a request for true while filter_ is empty leaves
    // the table unfiltered.
    tblGLAccnt->setFiltered(filtered && !filter_.isEmpty());
}

// Returns false when the table has no such row to offer; the find dialog turns that into its "not
// found" message.
bool GLAccountsWindow::locateAccount(qint64 accountId)
{
    return tblGLAccnt->locate(QStringLiteral("GLAccountID"), { accountId });
}

void GLAccountsWindow::applyFilter(const ledger::AccountFilter &filter)
{
    // filter_ is replaced first because setDatasetFiltered and accountFilter read it, and the new
    // text goes to the table before filtering is switched, so the old conditions are not the ones
    // switched on.
    filter_ = filter;
    tblGLAccnt->setFilter(filter.filterText());
    tblGLAccnt->setFiltered(!filter.isEmpty());
    // Must come before FormShow, which reads this mark. With empty criteria the table is
    // unfiltered, the mark goes off and FormShow passes false; with criteria it passes true.
    mnuFilter->setChecked(tblGLAccnt->filtered());
    tblGLAccnt->refresh();
    FormShow();
}

ledger::AccountFilter GLAccountsWindow::accountFilter() const
{
    // filter_ keeps its criteria while filtering is off, so callers must ask here and not read
    // filter_, or they would apply conditions the window is not using.
    return tblGLAccnt->filtered() ? filter_ : ledger::AccountFilter();
}

QStringList GLAccountsWindow::printSql() const
{
    const ledger::AccountFilter filter = accountFilter();
    // An index other than "AccountName1" counts as order by number. Sorted by name with no filter,
    // the call below becomes accountListSql(true, nullptr).
    const bool byName
        = tblGLAccnt->indexName().compare(QLatin1String("AccountName1"), Qt::CaseInsensitive) == 0;
    // The pointer refers to the local copy and is meant for this call alone. Criteria go to the
    // printed list only if the mark is on as well.
    return ledger::accountListSql(
        byName, mnuFilter->isChecked() && !filter.isEmpty() ? &filter : nullptr);
}

std::optional<qint64> GLAccountsWindow::currentAccountId() const
{
    // An empty table has no current row to read a key from, so this test must precede the field
    // access.
    if (tblGLAccnt->isEmpty())
        return std::nullopt;
    return store::keyOf(*tblGLAccnt->fieldByName(QStringLiteral("GLAccountID")));
}

void GLAccountsWindow::mnuFilterClick()
{
    TfrmGLAccountsFilter *dialog = TfrmGLAccountsFilter::instance();
    // The dialog comes from a shared instance(), so the target is set at each opening; otherwise
    // its OK could still go to the window that used it before.
    dialog->setTarget(this);
    dialog->execute();
}

void GLAccountsWindow::mnuFindClick()
{
    TfrmGLAccountsFind *dialog = TfrmGLAccountsFind::instance(db_);
    // One find dialog serves several windows and locates in the one named here, so the name must
    // be stored before execute().
    dialog->setCallerName(objectName());
    dialog->execute();
}

void GLAccountsWindow::mnuPrintClick()
{
    ui::Hourglass hourglass;
    // printSql reads the order and filter at the moment of the click, so the preview follows the
    // window as it stands, not as it was opened.
    previewGLAccounts(db_, printSql());
}

void GLAccountsWindow::sortBy(const QString &indexName, QAction *item)
{
    ui::Hourglass hourglass;
    tblGLAccnt->setIndexName(indexName);
    // setChecked does not emit triggered, so marking the item does not run the sort handler again.
    item->setChecked(true);
    // Sorting gives up the current row: the list starts again at the top of the new order.
    tblGLAccnt->first();
}

void GLAccountsWindow::mnuSortNumberClick()
{
    sortBy(QStringLiteral("GLAccount"), mnuSortNumber);
}

void GLAccountsWindow::mnuSortNameClick()
{
    sortBy(QStringLiteral("AccountName1"), mnuSortName);
}

void GLAccountsWindow::mnuTotalsClick()
{
    // On an empty list this passes no account, not zero, so the callee has to accept an absent id;
    // mnuHistoryClick does the same.
    ledger::openAccountTotals(context(), currentAccountId());
}

void GLAccountsWindow::mnuHistoryClick()
{
    ledger::openAccountHistory(context(), currentAccountId());
}

void GLAccountsWindow::mnuRefreshClick()
{
    ui::Hourglass hourglass;
    tblGLAccnt->refresh();
}

void GLAccountsWindow::mnuHelpClick()
{
    ui::HelpBox::show(QStringLiteral("frmGLAccountsHelp"), QStringLiteral("科目 帮助"),
        QStringLiteral("公司的每一笔业务都记录在一系列会计科目中。系统提供的科目是通用的科目，"
                       "您可以删除不需要的科目，也可以增加您需要的科目。"),
        310);
}

void GLAccountsWindow::mnuExitClick()
{
    close();
}

// TfrmGLAccounts ---------------------------------------------------------------------------------

TfrmGLAccounts::TfrmGLAccounts(const store::DatabasePtr &db, QWidget *parent)
    : GLAccountsWindow(QStringLiteral("frmGLAccounts"), db, parent)
{
    btnNew = ui::addCommand(ToolBar, QStringLiteral("btnNew"), QStringLiteral("新建(&N)"), this,
        &TfrmGLAccounts::mnuNewClick);
    btnEdit = ui::addCommand(ToolBar, QStringLiteral("btnEdit"), QStringLiteral("编辑(&E)"), this,
        &TfrmGLAccounts::mnuEditClick);
    btnDelete = ui::addCommand(ToolBar, QStringLiteral("btnDelete"), QStringLiteral("删除(&D)"),
        this, &TfrmGLAccounts::mnuDeleteClick);
    ToolBar->addSeparator();
    btnFilter = ui::addCommand(ToolBar, QStringLiteral("btnFilter"), QStringLiteral("筛选(&T)"),
        this, &TfrmGLAccounts::mnuFilterClick);
    btnFind = ui::addCommand(ToolBar, QStringLiteral("btnFind"), QStringLiteral("查询(&I)"), this,
        &TfrmGLAccounts::mnuFindClick);

    DBGrid1 = new ui::DbGrid(dsGLAccnt, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // Each column is a field, its heading and a width: 90 + 260 + 80 = 430 in all. The window's
    // starting width is worked out from the grid, so these numbers affect it too.
    DBGrid1->setColumns({ { QStringLiteral("GLAccount"), QStringLiteral("会计科目"), 90 },
        { QStringLiteral("AccountName"), QStringLiteral("科目名称"), 260 },
        { QStringLiteral("AccountTypeName"), QStringLiteral("科目类别"), 80 } });
    // Accounts are not typed into the grid; a double click opens the current one in TfrmGLAccount
    // instead.
    DBGrid1->setReadOnly(true);
    ui::connectHandler(
        DBGrid1, &QAbstractItemView::doubleClicked, this, &TfrmGLAccounts::mnuEditClick);
    setListGrid(DBGrid1);
    setBody(DBGrid1);

    resize(ui::listClientWidth(DBGrid1), 420);
    scaleListWindow(DBGrid1);
}

void TfrmGLAccounts::mnuNewClick()
{
    ui::Hourglass hourglass;
    // Each call makes a new editor, so several accounts can be open at once; NewRecord prepares it
    // as part of showing.
    core::showPrepared(new TfrmGLAccount(database()), [](TfrmGLAccount &f) { f.NewRecord(); });
}

void TfrmGLAccounts::mnuEditClick()
{
    // With no row to edit, edit acts as new. This also covers a filter that leaves no rows.
    if (tblGLAccnt->isEmpty()) {
        mnuNewClick();
        return;
    }
    const std::optional<qint64> account = currentAccountId();
    // The list is not empty here, so this stops only a row that yields no key.
    if (!account)
        return;
    ui::Hourglass hourglass;
    // The lambda captures this plain copy of the id, so the editor gets this account even if the
    // table's current row changes.
    const qint64 id = *account;
    core::showPrepared(
        new TfrmGLAccount(database()), [id](TfrmGLAccount &f) { return f.EditRecord(id); });
}

void TfrmGLAccounts::mnuDeleteClick()
{
    // deleteRecord runs the beforeDelete guard, which asks the question, so none is asked here. An
    // empty list is left alone without a message.
    if (!tblGLAccnt->isEmpty())
        tblGLAccnt->deleteRecord();
}

} // namespace ledger

/*
 * Runs a list window over one table, taking from a DocumentListFamily whatever differs between
 * kinds of documents. The constructor prepares the table, builds the grid, menus, tool bar and
 * pop-up on it, and opens it last. Menu, tool bar and pop-up entries of one command share a
 * handler; those that create, change, post, filter or print ask mayRun() first and then call the
 * family's functions. The table's filter has two sources, the filter dialog and the outstanding
 * view, and applyTableFilter() merges them. showDocumentsOf() drives such a window from outside,
 * filtered on one field.
 */
#include "core/DocumentListWindow.h"

#include "core/FilterDialogBase.h"
#include "core/WindowCommands.h"
#include "report/Format.h"
#include "report/PreviewWindow.h"
#include "report/Report.h"
#include "store/DocumentDelete.h"
#include "store/LockGuard.h"
#include "store/SchemaLookup.h"
#include "store/Table.h"
#include "ui/Actions.h"
#include "ui/DataSource.h"
#include "ui/DbGrid.h"
#include "ui/Desktop.h"
#include "ui/Dialog.h"
#include "ui/Errors.h"
#include "ui/FormRegistry.h"
#include "ui/HelpBox.h"
#include "ui/Hourglass.h"
#include "ui/Messages.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <optional>
#include <stdexcept>

namespace core {

// The base class is initialised first, so family.formName is read before the parameter is moved
// into family_. The constructor's body has to use family_, since the parameter is empty by then.
DocumentListWindow::DocumentListWindow(
    DocumentListFamily family, store::DatabasePtr db, QWidget *parent)
    : ui::ListForm(family.formName, parent)
    , family_(std::move(family))
    , db_(std::move(db))
{
    setCaptionBase(family_.caption);
    if (family_.helpContext)
        setHelpContext(family_.helpContext);

    table_ = new store::Table(db_, family_.table, this);
    table_->setObjectName(family_.tableName);
    table_->setIndexName(family_.index);
    if (!family_.dateField.isEmpty()) {
        table_->fieldByName(family_.dateField)->hooks.getText = [](const store::Field &f, bool) {
            return report::displayText(f.value(), QStringLiteral("yyyy mmm dd"));
        };
    }
    // The field is optional here, unlike the date field: findField() gives null for a table
    // without it, and the hook is then left out.
    if (store::Field *posted = table_->findField(QStringLiteral("Posted"))) {
        posted->hooks.getText = [](const store::Field &f, bool) {
            return f.asBool() ? QStringLiteral("是") : QStringLiteral("否");
        };
    }
    // The family's changes to the table and its lookup tables come before the grid is built on it
    // and before anything is opened.
    if (family_.prepareTable)
        family_.prepareTable(*table_, *this);
    dataSource = new ui::DataSource(table_, this);
    dataSource->setObjectName(family_.dataSourceName);

    buildWindow();

    // The lookup tables the family made open before the table that looks into them.
    for (store::Table *t : findChildren<store::Table *>(QString(), Qt::FindDirectChildrenOnly)) {
        // table_ is a direct child of the window too, so the search finds it and it has to be
        // passed over here to be opened last.
        if (t != table_)
            t->open();
    }
    table_->open();
    scaleListWindow(DBGrid1);
}

DocumentListWindow::~DocumentListWindow() = default;

// The window owns the table, and being its direct child is what gets it opened in the constructor.
// A lookup table made after that has to be opened by its caller.
store::Table *DocumentListWindow::lookupTable(const QString &table)
{
    auto *t = new store::Table(db_, table, this);
    t->setObjectName(QStringLiteral("tbl") + table);
    t->setReadOnly(true);
    return t;
}

// Runs before the constructor opens the table, so nothing here may depend on a current row.
// Commands such as mnuFind, mnuPost, mnuOutstanding and mnuHelp are made only for a family that
// has them, so code using one of these pointers must test it first, as isOutstanding() does.
void DocumentListWindow::buildWindow()
{
    DBGrid1 = new ui::DbGrid(dataSource, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setColumns(family_.columns);
    DBGrid1->setReadOnly(true);
    setListGrid(DBGrid1);

    using W = DocumentListWindow;
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    QMenu *file = MainMenu1->addMenu(QStringLiteral("文件(&F)"));
    mnuPrint = ui::addCommand(file, "mnuPrint", family_.printCaption, this, &W::mnuPrintClick);
    addFamilyCommands(ListMenu::File, file, false);
    file->addSeparator();
    mnuExit = new QAction(QStringLiteral("退出(&X)"), this);
    mnuExit->setObjectName(QStringLiteral("mnuExit"));
    connect(mnuExit, &QAction::triggered, this, &QWidget::close);
    file->addAction(mnuExit);

    QMenu *records = MainMenu1->addMenu(QStringLiteral("记录(&R)"));
    mnuNew = ui::addCommand(records, "mnuNew", QStringLiteral("新建(&N)"), this, &W::mnuNewClick);
    mnuEdit
        = ui::addCommand(records, "mnuEdit", QStringLiteral("编辑(&E)"), this, &W::mnuEditClick);
    mnuDelete = ui::addCommand(
        records, "mnuDelete", QStringLiteral("删除(&D)"), this, &W::mnuDeleteClick);
    if (family_.find) {
        records->addSeparator();
        mnuFind = ui::addCommand(records, "mnuFind", QStringLiteral("查询(&F)..."), this,
            &W::mnuFindClick, QKeySequence(Qt::CTRL | Qt::Key_F));
    }
    if (family_.post) {
        records->addSeparator();
        mnuPost = ui::addCommand(
            records, "mnuPost", QStringLiteral("登帐(&P)..."), this, &W::mnuPostClick);
    }
    addFamilyCommands(ListMenu::Records, records, true);

    QMenu *view = MainMenu1->addMenu(QStringLiteral("查看(&V)"));
    if (family_.outstanding) {
        mnuOutstanding = ui::addCommand(view, "mnuOutstanding", QStringLiteral("未付(&O)"), this,
            &W::mnuOutstandingClick, QKeySequence(Qt::CTRL | Qt::Key_O));
        mnuOutstanding->setCheckable(true);
    }
    // The check mark of mnuFilter says whether a filter applies, not what the click made of it.
    mnuFilter = new QAction(QStringLiteral("筛选(&F)..."), this);
    mnuFilter->setObjectName(QStringLiteral("mnuFilter"));
    mnuFilter->setCheckable(true);
    // Qt has already toggled the mark when triggered arrives, so toggling it again restores it
    // before the dialog opens; applyFilter() gives it its real state. This stands here and not in
    // mnuFilterClick() because btnFilter calls that handler too, without having touched the mark.
    ui::connectHandler(mnuFilter, &QAction::triggered, this, [this] {
        mnuFilter->setChecked(!mnuFilter->isChecked());
        mnuFilterClick();
    });
    view->addAction(mnuFilter);
    // Hidden but still made for a family without a filter: FormShow(), filterCondition() and
    // applyTableFilter() read its check mark without testing the pointer.
    mnuFilter->setVisible(family_.filter);
    if (!family_.sorts.empty()) {
        QMenu *sort = view->addMenu(QStringLiteral("排序(&S)"));
        QMenu *group = nullptr;
        for (const ListSort &s : family_.sorts) {
            QMenu *into = sort;
            // Only the submenu made last is compared, so the sorts of one group must follow each
            // other in the family: groups A, A, B, A would make three submenus. An ungrouped sort
            // between two of the same group does not end it.
            if (!s.group.isEmpty()) {
                if (!group || group->title() != s.group) {
                    group = sort->addMenu(s.group);
                    group->menuAction()->setObjectName(s.groupName);
                    group->menuAction()->setCheckable(true);
                }
                into = group;
            }
            QAction *a = into->addAction(s.caption);
            a->setObjectName(s.name);
            a->setCheckable(true);
            a->setChecked(s.index == family_.index);
            // group may still point at the submenu of an earlier sort, so into is compared as
            // well; otherwise an ungrouped starting sort would mark a group it is not in.
            if (group && into == group && a->isChecked())
                group->menuAction()->setChecked(true);
            const QString name = s.name;
            ui::connectHandler(a, &QAction::triggered, this, [this, name] { sortBy(name); });
            sortActions_.push_back(a);
        }
    }
    addFamilyCommands(ListMenu::View, view, true);
    view->addSeparator();
    mnuRefresh = ui::addCommand(view, "mnuRefresh", QStringLiteral("刷新(&R)"), this,
        &W::mnuRefreshClick, QKeySequence(Qt::Key_F5));
    QMenu *help = MainMenu1->addMenu(QStringLiteral("帮助(&H)"));
    if (!family_.helpMenuText.isEmpty())
        mnuHelp = ui::addCommand(help, "mnuHelp", family_.helpMenuText, this, &W::mnuHelpClick);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btnNew = ui::addCommand(ToolBar1, "btnNew", QStringLiteral("新建(&N)"), this, &W::mnuNewClick);
    btnEdit
        = ui::addCommand(ToolBar1, "btnEdit", QStringLiteral("编辑(&E)"), this, &W::mnuEditClick);
    btnDelete = ui::addCommand(
        ToolBar1, "btnDelete", QStringLiteral("删除(&D)"), this, &W::mnuDeleteClick);
    ToolBar1->addSeparator();
    btnFilter = ui::addCommand(
        ToolBar1, "btnFilter", QStringLiteral("筛选(&T)"), this, &W::mnuFilterClick);
    btnFilter->setVisible(family_.filter);
    if (family_.find)
        btnFind = ui::addCommand(
            ToolBar1, "btnFind", QStringLiteral("查询(&I)"), this, &W::mnuFindClick);
    if (family_.toolBarPostAndPrint) {
        ToolBar1->addSeparator();
        if (family_.post)
            btnPost = ui::addCommand(
                ToolBar1, "btnPost", QStringLiteral("登帐(&P)"), this, &W::mnuPostClick);
        btnPrint = ui::addCommand(
            ToolBar1, "btnPrint", QStringLiteral("打印(&R)"), this, &W::mnuPrintClick);
    }
    setSizeRestorePanel(ToolBar1);

    ui::addCommand(PopupMenu1, "popNew", QStringLiteral("新建"), this, &W::mnuNewClick);
    ui::addCommand(PopupMenu1, "popEdit", QStringLiteral("编辑"), this, &W::mnuEditClick);
    ui::addCommand(PopupMenu1, "popDelete", QStringLiteral("删除"), this, &W::mnuDeleteClick);
    // The pop-up entries of the family's commands follow in the order the family gives them.
    for (const ListCommand &c : family_.commands) {
        if (c.popupCaption.isEmpty())
            continue;
        auto run = [this, f = c.run, name = c.name] {
            if (mayRun(name))
                f(*this);
        };
        QAction *pop = new QAction(c.popupCaption, this);
        // A command without a menu caption exists in the pop-up alone, because addFamilyCommands()
        // skips it, so the entry carries the command's own name. One that is in a menu as well
        // needs popupName to keep the two actions apart.
        pop->setObjectName(c.caption.isEmpty() ? c.name : c.popupName);
        ui::connectHandler(pop, &QAction::triggered, this, run);
        PopupMenu1->addAction(pop);
        if (c.enabled)
            rowCommands_.emplace_back(pop, c.enabled);
    }
    // The tests of the family's commands are repeated on a move to another row, after a reload and
    // just before the pop-up opens. The last catches a change that came with neither signal.
    connect(table_, &store::Dataset::currentChanged, this, [this] { updateCommands(); });
    connect(table_, &store::Dataset::dataReset, this, [this] { updateCommands(); });
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] { updateCommands(); });
    layOutList(MainMenu1, ToolBar1, DBGrid1, PopupMenu1);
    resize(family_.size);
    // The handlers refuse by throwing, and an exception must not pass through Qt's signal
    // delivery, so this plain connection wraps the call itself.
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
        [this] { ui::guarded([this] { mnuEditClick(); }); });
}

// Adds the commands the family assigns to one menu, in the family's order. With `separated`, the
// separator is added at the first command that qualifies, so a menu without such commands gets no
// stray line. The right is checked when a command is triggered, not here: a user without it still
// sees the entry.
void DocumentListWindow::addFamilyCommands(ListMenu menu, QMenu *into, bool separated)
{
    bool first = true;
    for (const ListCommand &c : family_.commands) {
        if (c.menu != menu || c.caption.isEmpty())
            continue;
        if (first && separated)
            into->addSeparator();
        first = false;
        auto *a = new QAction(c.caption, this);
        a->setObjectName(c.name);
        a->setVisible(c.visible);
        if (!c.shortcut.isEmpty())
            a->setShortcut(c.shortcut);
        ui::connectHandler(a, &QAction::triggered, this, [this, f = c.run, name = c.name] {
            if (mayRun(name))
                f(*this);
        });
        into->addAction(a);
        if (c.enabled)
            rowCommands_.emplace_back(a, c.enabled);
    }
}

// Touches only the actions in rowCommands_, which are the family's commands with an enabled test.
// A command without one stays enabled on an empty list, so its run function has to cope with
// having no current row.
void DocumentListWindow::updateCommands()
{
    for (const auto &[action, enabled] : rowCommands_) {
        bool on = false;
        // A row that cannot be read leaves the command off rather than failing the move.
        try {
            // The order of the tests matters: enabled() may read the current row, so it is asked
            // only once the table is known to be open and to have rows.
            on = table_->isOpen() && !table_->isEmpty() && enabled(*this);
        } catch (const std::exception &) {
            on = false;
        }
        action->setEnabled(on);
    }
}

// A command without an entry in commandRights runs unchecked; one with an entry is put to
// checkSecurity(). The built-in handlers pass the menu action's name, so the entry "mnuDelete"
// also covers btnDelete and popDelete.
bool DocumentListWindow::mayRun(const QString &command) const
{
    const auto it = family_.commandRights.find(command);
    return it == family_.commandRights.end()
        || checkSecurity(it->second.right, it->second.description);
}

// Showing, caption and datasets -----------------------------------------------------------------

void DocumentListWindow::formShown()
{
    ui::guarded([this] { FormShow(); });
}

void DocumentListWindow::FormShow()
{
    // Also run by applyFilter() and mnuOutstandingClick() after they change the filter, so the
    // list starts at its first row again. The window counts as filtered by the mark of mnuFilter
    // alone; the outstanding view is shown separately in the caption.
    table_->first();
    setFiltered(mnuFilter->isChecked());
}

bool DocumentListWindow::isOutstanding() const
{
    return mnuOutstanding && mnuOutstanding->isChecked();
}

// Builds the title from its arguments and not from the window's state. With 未付 as the outstanding
// mark and both flags set, the caption 销售单据 becomes 销售单据〖未付,筛选〗; with neither it stays plain.
QString DocumentListWindow::captionFor(bool outstanding, bool filtered) const
{
    QStringList marks;
    if (outstanding)
        marks << family_.outstandingMark;
    if (filtered)
        marks << QStringLiteral("筛选");
    if (marks.isEmpty())
        return family_.caption;
    return family_.caption + QStringLiteral("〖") + marks.join(QLatin1Char(','))
        + QStringLiteral("〗");
}

void DocumentListWindow::updateCaption()
{
    setWindowTitle(captionFor(isOutstanding(), isFiltered()));
}

// Guards the calls that name a dataset: the table's object name and the family's aliases are
// accepted without regard to case. Another name is a programming error, hence logic_error and not
// a message meant for the user.
void DocumentListWindow::checkName(const QString &name) const
{
    if (name.compare(table_->objectName(), Qt::CaseInsensitive) == 0)
        return;
    for (const QString &alias : family_.tableAliases) {
        if (name.compare(alias, Qt::CaseInsensitive) == 0)
            return;
    }
    throw std::logic_error(objectName().toStdString() + " has no dataset " + name.toStdString());
}

void DocumentListWindow::refreshDataset(const QString &name)
{
    checkName(name);
    table_->refresh();
}

// Sets what the filter says but does not switch it on; setDatasetFiltered() or applyTableFilter()
// does that. With storedFieldsFilter the text is parsed against the table's definition and handed
// over as a condition with bound values; otherwise the table interprets the text itself.
void DocumentListWindow::setDatasetFilter(const QString &name, const QString &text)
{
    checkName(name);
    filterText_ = text;
    if (family_.storedFieldsFilter) {
        const store::TableDef *def = table_->definition();
        const store::FilterSql where = store::parseFilter(
            text, def ? store::tableFilterResolver(*def) : store::FilterResolver {});
        table_->setFilterWhere(where.where, where.values);
    } else {
        table_->setFilter(text);
    }
}

void DocumentListWindow::setDatasetFiltered(const QString &name, bool filtered)
{
    checkName(name);
    table_->setFiltered(filtered);
}

store::FilterSql DocumentListWindow::filterCondition() const
{
    return mnuFilter->isChecked() ? dialogCondition_ : store::FilterSql {};
}

// Builds the filter anew from both sources on every call, so switching one of them off leaves the
// other in force.
void DocumentListWindow::applyTableFilter()
{
    // The dialog's clauses, then the outstanding view's (bracketed only beside others); no
    // clause and no condition at all: the filter is off.
    QString text = mnuFilter->isChecked() ? dialogText_ : QString();
    if (isOutstanding() && !family_.outstandingFilter.isEmpty()) {
        // The dialog's text goes in as it stands and must bring its own brackets where it needs
        // them. "(CustomerID = 7)" with an outstanding filter "Paid = 0" becomes "(CustomerID = 7)
        // AND (Paid = 0)".
        text = text.isEmpty()
            ? family_.outstandingFilter
            : text + QStringLiteral(" AND (") + family_.outstandingFilter + QStringLiteral(")");
    }
    const store::FilterSql condition = filterCondition();
    if (text.isEmpty() && condition.isEmpty()) {
        table_->setFiltered(false);
        return;
    }
    // Text alone takes the way the family chose with storedFieldsFilter. Beside a condition it is
    // parsed whatever the family chose, since the two can only be joined as SQL.
    if (condition.isEmpty()) {
        setDatasetFilter(table_->objectName(), text);
    } else {
        // The text as the table reads it, and the condition beside it, both bound.
        filterText_ = text;
        const store::TableDef *def = table_->definition();
        const store::FilterSql parsed = store::parseFilter(
            text, def ? store::tableFilterResolver(*def) : store::FilterResolver {});
        QString where = QStringLiteral("(") + condition.where + QStringLiteral(")");
        QVariantList values = condition.values;
        // The values must stand in the order of their placeholders, so the text's go in front
        // together with its clause. "A = ?" with 7 and a condition "B IN (?, ?)" with 1 and 2 give
        // "(A = ?) AND (B IN (?, ?))" with 7, 1, 2.
        if (!parsed.isEmpty()) {
            where = QStringLiteral("(") + parsed.where + QStringLiteral(") AND ") + where;
            values = parsed.values + values;
        }
        table_->setFilterWhere(where, values);
    }
    table_->setFiltered(true);
}

void DocumentListWindow::applyFilter(const QString &text, const store::FilterSql &condition)
{
    // The mark comes before applyTableFilter(), which uses the dialog's text and condition only
    // while mnuFilter is checked. An empty text with an empty condition removes the dialog's
    // filter and leaves the outstanding view as it is.
    mnuFilter->setChecked(!text.isEmpty() || !condition.isEmpty());
    dialogText_ = text;
    dialogCondition_ = condition;
    applyTableFilter();
    FormShow();
}

void DocumentListWindow::mnuOutstandingClick()
{
    if (!mayRun(QStringLiteral("mnuOutstanding"))) {
        // The click has turned the check mark already; a refused view leaves the list as it was.
        mnuOutstanding->setChecked(!mnuOutstanding->isChecked());
        return;
    }
    ui::Hourglass hourglass;
    applyTableFilter();
    FormShow();
}

bool DocumentListWindow::locateKey(qint64 key)
{
    // The re-read comes first so that a document stored since the list was last read can be found.
    table_->refresh();
    return table_->locate(family_.keyField, { key });
}

// Keeps the sort marks exclusive by hand. Choosing the current sort again sets the mark that the
// click has just cleared.
void DocumentListWindow::sortBy(const QString &name)
{
    for (QAction *a : sortActions_)
        a->setChecked(a->objectName() == name);
    // Group marks are cleared in a pass of their own because several sorts share one group: in a
    // single pass, a later sort of the same group would clear the mark the chosen one had set.
    for (const ListSort &s : family_.sorts) {
        if (!s.groupName.isEmpty()) {
            if (auto *group = findChild<QAction *>(s.groupName))
                group->setChecked(false);
        }
    }
    for (const ListSort &s : family_.sorts) {
        if (s.name != name)
            continue;
        if (!s.groupName.isEmpty()) {
            if (auto *group = findChild<QAction *>(s.groupName))
                group->setChecked(true);
        }
        ui::Hourglass hourglass;
        table_->setIndexName(s.index);
        table_->first();
    }
}

// Commands ---------------------------------------------------------------------------------------

void DocumentListWindow::mnuNewClick()
{
    if (!mayRun(QStringLiteral("mnuNew")))
        return;
    // Declared outside the condition so that the hourglass, once made, lasts until showNew() has
    // returned.
    std::optional<ui::Hourglass> hourglass;
    if (family_.newUnderHourglass)
        hourglass.emplace();
    family_.showNew(db_, context());
}

void DocumentListWindow::mnuEditClick()
{
    if (!mayRun(QStringLiteral("mnuEdit")))
        return;
    // Editing in an empty list starts a new document instead. mnuNewClick() asks for its own
    // right, so the right to edit alone is not enough here. A double click in the grid comes
    // through this handler too.
    if (table_->isEmpty()) {
        mnuNewClick();
        return;
    }
    family_.showDocument(db_, table_->fieldByName(family_.keyField)->asLargeInt(), context());
}

void DocumentListWindow::mnuDeleteClick()
{
    if (!mayRun(QStringLiteral("mnuDelete")))
        return;
    if (table_->isEmpty())
        return;
    if (ui::Messages::ask(
            ui::MessageRequest(ui::MessageKind::Question, family_.deleteQuestion(*table_))
                .withButtons(ui::Button::Ok | ui::Button::Cancel)
                .withDefault(ui::Button::Ok))
        != ui::Button::Ok)
        return;
    // A family's check refuses by throwing, which ends the command before anything is locked or
    // deleted.
    if (family_.checkDelete)
        family_.checkDelete(*table_);
    const qint64 key = table_->fieldByName(family_.keyField)->asLargeInt();
    // A family with its own delete takes over completely: the posted refusal, the posting locks
    // and the line tables further down apply only to families without one.
    if (family_.deleteRecord) {
        // The list is re-read after a refusal too: the row may have gone meanwhile.
        struct Refresh
        {
            store::Table *table;
            ~Refresh() { table->refresh(); }
        } refresh { table_ };
        family_.deleteRecord(*this, key);
        return;
    }
    // Composed now, while the document is still the current row: the refresh that comes before the
    // throw may move to another row or drop this one.
    const QString refusal = family_.postedRefusal(*table_);

    // The posting's locks in the posting's order before any write: a delete that began its
    // transaction first and then waited for a table a posting holds would keep that posting
    // waiting for the transaction in turn.
    store::TableLockGuard locks(*db_);
    for (const PostingLock &lock : family_.postingLocks)
        lockWithRetry(locks, lock.table, lock.question);
    const store::DeleteOutcome outcome = store::deleteUnpostedDocument(
        *db_, { family_.table, family_.keyField, family_.lineTables }, key);
    // Given back before the list is re-read, so that a waiting posting is not held up by the
    // refresh.
    locks.release();
    // The delete itself reports whether the document was posted; the row in the list may be older
    // than a posting made elsewhere.
    if (outcome == store::DeleteOutcome::posted) {
        table_->refresh();
        throw ui::UserError(refusal);
    }
    table_->refresh();
}

void DocumentListWindow::mnuRefreshClick()
{
    ui::Hourglass hourglass;
    table_->refresh();
}

// With `always`, as from the menu, the dialog opens even when it has nothing to post. Without it,
// as on closing, it opens only when there are records. In both cases the list is re-read and
// afterPosting runs only after the dialog was accepted.
void DocumentListWindow::offerPosting(bool always)
{
    if (!family_.makePostDialog)
        return;
    std::unique_ptr<PostingDialog> dialog;
    {
        // The block ends the hourglass before the dialog waits for the user.
        ui::Hourglass hourglass;
        dialog = family_.makePostDialog(db_);
    }
    // A family whose posting no module offers yet: the command says so, closing asks nothing.
    if (!dialog) {
        if (always)
            notAvailable();
        return;
    }
    if (!always && dialog->recordCount() == 0)
        return;
    if (dialog->execute() != QDialog::Accepted)
        return;
    if (family_.afterPosting)
        family_.afterPosting(db_);
    table_->refresh();
}

void DocumentListWindow::mnuPostClick()
{
    if (!mayRun(QStringLiteral("mnuPost")))
        return;
    offerPosting(true);
}

// Reuses the dialog registered under this name and makes one only when there is none. A reused
// dialog may last have served another list window, so it is pointed at this list on every call; a
// dialog that is no ListCompanion is left alone.
ui::Dialog *DocumentListWindow::companion(
    const QString &name, const std::function<ui::Dialog *(DocumentListWindow &)> &make)
{
    auto *dialog = ui::formRegistry().find<ui::Dialog>(name);
    if (!dialog)
        dialog = make(*this);
    if (auto *c = dynamic_cast<ListCompanion *>(dialog))
        c->setList(this);
    return dialog;
}

ui::Dialog *DocumentListWindow::filterDialog()
{
    return companion(family_.filterDialogName, family_.makeFilterDialog);
}

ui::Dialog *DocumentListWindow::findDialog()
{
    return companion(family_.findDialogName, family_.makeFindDialog);
}

void DocumentListWindow::mnuFilterClick()
{
    if (!mayRun(QStringLiteral("mnuFilter")))
        return;
    filterDialog()->execute();
}

void DocumentListWindow::mnuFindClick()
{
    if (!mayRun(QStringLiteral("mnuFind")))
        return;
    findDialog()->execute();
}

void DocumentListWindow::mnuPrintClick()
{
    if (!mayRun(QStringLiteral("mnuPrint")))
        return;
    // Declared outside the block because the report object and the hourglass both end with it,
    // while the prepared pages are still needed by the preview.
    std::shared_ptr<report::PreparedReport> pages;
    {
        ui::Hourglass hourglass;
        std::unique_ptr<report::Report> rpt = family_.report(*this);
        rpt->prepare();
        pages = rpt->pages();
    }
    report::preview(pages);
}

void DocumentListWindow::mnuHelpClick()
{
    // The menu entry depends on helpMenuText alone, so a family may have the entry without any
    // text to show; the click then does nothing.
    if (!family_.helpText.isEmpty())
        ui::HelpBox::show(
            family_.formName + QStringLiteral("Help"), family_.helpCaption, family_.helpText);
}

void DocumentListWindow::closeEvent(QCloseEvent *event)
{
    // Documents left unposted are offered for posting; the list closes whatever the answer.
    ui::guarded([this] { offerPosting(false); });
    // Stands outside the guarded call, so an error while posting does not keep the window from
    // closing.
    ui::ListForm::closeEvent(event);
}

// Finds or creates the list window and filters it to the documents whose `field` holds `key`:
// CustomerID and 7 give "(CustomerID = 7)". When there is no such window the result is that of
// notAvailable(), so the caller cannot count on getting a list.
QWidget *showDocumentsOf(QStringView formName, const QString &field, qint64 key)
{
    ui::Hourglass hourglass;
    QWidget *window = findOrCreateWindow(formName);
    if (!window)
        return notAvailable();
    auto &list = windowAs<DocumentListWindow>(window, "core::DocumentListWindow");
    QString text = QStringLiteral("(") + field + QStringLiteral(" = ") + QString::number(key)
        + QStringLiteral(")");
    // filterDialog() calls makeFilterDialog when no dialog is registered, and calling an empty
    // function would throw. It is therefore asked only when one of the two exists.
    if (list.family().makeFilterDialog
        || ui::formRegistry().find<ui::Dialog>(list.family().filterDialogName)) {
        if (auto *dialog = dynamic_cast<FilterDialogBase *>(list.filterDialog())) {
            // The dialog is cleared first, so that criteria left from earlier use do not stand
            // beside the new choice. A failing reset is ignored because the list's filter does not
            // depend on it.
            ignoringErrors([&] { dialog->btnResetClick(); });
            const std::vector<FilterChoice> &choices = dialog->criteria().choices;
            for (size_t i = 0; i < choices.size(); ++i) {
                if (choices[i].field.compare(field, Qt::CaseInsensitive) == 0)
                    dialog->choose(int(i), key);
            }
        }
    }
    // Comes after the dialog was reset and set, so the text built here decides the list's filter
    // whatever those steps did to it. An outstanding view that is switched on stays on and narrows
    // the list further.
    list.applyFilter(text);
    list.table()->refresh();
    restoreAndShow(&list);
    return &list;
}

std::vector<ListCommand> contactCommands(
    const QString &nameField, const QString &phoneField, const QString &mailField)
{
    // The field name is captured by value, because the commands are kept by the family long after
    // this call has returned.
    return contactCommands(
        [nameField](const store::Dataset &row) { return row.fieldByName(nameField)->asString(); },
        phoneField, mailField);
}

// Makes two commands with an empty menu caption, so they show up in the pop-up only. Their
// functions hold copies of the name function and the field names.
std::vector<ListCommand> contactCommands(std::function<QString(const store::Dataset &row)> name,
    const QString &phoneField, const QString &mailField)
{
    // An empty list and an empty field both give an empty string, so the callers need a single
    // test for having nothing to dial or write to.
    const auto text = [](const DocumentListWindow &list, const QString &field) {
        store::Table *table = list.table();
        return table->isEmpty() ? QString() : table->fieldByName(field)->asString();
    };
    ListCommand dial(QStringLiteral("popDial"), QString(), QStringLiteral("电话"),
        [=](DocumentListWindow &list) {
            const QString phone = text(list, phoneField);
            if (!phone.isEmpty())
                ui::dial(name(*list.table()), phone);
        });
    // The same test as in the command itself: here it greys the entry out, there it still covers a
    // row that changed after the last updateCommands().
    dial.enabled
        = [=](const DocumentListWindow &list) { return !text(list, phoneField).isEmpty(); };
    ListCommand mail(QStringLiteral("popEMail"), QString(), QStringLiteral("E-Mail"),
        [=](DocumentListWindow &list) {
            const QString address = text(list, mailField);
            if (!address.isEmpty())
                ui::openUrl(QUrl(QStringLiteral("mailto:") + address));
        });
    mail.enabled = [=](const DocumentListWindow &list) { return !text(list, mailField).isEmpty(); };
    return { dial, mail };
}

} // namespace core

/*
 * Builds the list window, the editor and the printed list of a master table from one MasterKind
 * description, which supplies table, fields, captions, controls and SQL. The list opens a separate
 * editor for each new or edited row; the editor works on its own table object, saves in one
 * transaction, then refreshes the lookups and puts an existing list window on the saved row.
 * Deletion runs through hooks on the list's table, so the question, the in-use guard and the
 * dependent rows are tied to the table and not to one menu item. The windows keep a reference to
 * their kind, which must outlive them. Calculated fields must be added before a table is opened,
 * and an editor needs its context before its buttons are used.
 */
#include "ledger/MasterForms.h"

#include "core/LookUpsData.h"
#include "core/ModuleContext.h"
#include "core/WindowCommands.h"
#include "ledger/AccountWindows.h"
#include "report/DatasetSource.h"
#include "report/ListFrame.h"
#include "report/PreviewWindow.h"
#include "store/Error.h"
#include "store/Key.h"
#include "store/Query.h"
#include "store/Table.h"
#include "store/Transaction.h"
#include "ui/AccountEntryRow.h"
#include "ui/Actions.h"
#include "ui/Buttons.h"
#include "ui/DataSource.h"
#include "ui/DbEdit.h"
#include "ui/DbGrid.h"
#include "ui/DbLookupCombo.h"
#include "ui/Errors.h"
#include "ui/FormRegistry.h"
#include "ui/Help.h"
#include "ui/HelpBox.h"
#include "ui/Hourglass.h"
#include "ui/Messages.h"
#include "ui/Scaling.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShowEvent>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <QValidator>

#include <vector>

namespace ledger {

namespace {

    // Browse state gives false, which is how saving and discarding know that there is nothing to
    // do.
    bool isEditing(const store::Dataset *dataset)
    {
        return dataset->state() == store::DatasetState::Edit
            || dataset->state() == store::DatasetState::Insert;
    }

    QString text(const char *utf8)
    {
        return QString::fromUtf8(utf8);
    }

    // The object name follows the table name: a kind on table "Tax" gives "tblTax".
    QString tableComponent(const MasterKind &kind)
    {
        return QStringLiteral("tbl") + QLatin1String(kind.table);
    }

    // The lookups module's table component on company table `name`.
    store::Table *lookupTable(core::TdmLookUps &lookUps, const char *name)
    {
        // Table names are compared without regard to case, and the match is opened before it is
        // returned, so a lookup field can use it at once.
        for (store::Table *table : lookUps.tables()) {
            if (table->tableName().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return lookUps.openTable(table);
        }
        // A kind that names a table the lookups do not hold is a programming error, hence
        // logic_error and not a message for the user.
        throw std::logic_error(std::string("no lookup table on ") + name);
    }

    // One letter, upper-cased before the box takes it, so what is stored is what is shown.
    class CodeLetter : public QValidator
    {
    public:
        using QValidator::QValidator;

        // Changes the input in place before judging it: "b" becomes "B" and is accepted, while "7"
        // and "AB" are refused. Empty text is acceptable so that the box can be cleared.
        State validate(QString &input, int &) const override
        {
            input = input.toUpper();
            return input.isEmpty()
                    || (input.size() == 1 && input[0] >= QLatin1Char('A')
                        && input[0] <= QLatin1Char('Z'))
                ? Acceptable
                : Invalid;
        }
    };

    // The list window of `kind` when it exists, for the editors that put it on their row.
    MasterListForm *listOf(const MasterKind &kind)
    {
        // Null when no window has that name or when it is of another class; callers must test the
        // result.
        return dynamic_cast<MasterListForm *>(
            ui::formRegistry().find(QString::fromLatin1(kind.listName)));
    }

} // namespace

// MasterListForm ---------------------------------------------------------------------------------

MasterListForm::MasterListForm(
    const MasterKind &kind, const store::DatabasePtr &db, QWidget *parent)
    : ui::ListForm(QLatin1String(kind.listName), parent)
    , kind_(kind)
    , db_(db)
{
    setCaptionBase(text(kind.caption));
    setHelpContext(kind.helpContext);

    table = new store::Table(db, QLatin1String(kind.table), this);
    table->setObjectName(tableComponent(kind));
    table->setIndexName(QLatin1String(kind.nameIndex));
    // The lookup field has to exist before table->open() below. It shows a text from another table
    // in the grid, found through the key stored in this row.
    if (const MasterLookup *lookup = kind.listLookup) {
        table->addLookupField(QLatin1String(lookup->field), store::FieldType::Text, lookup->size,
            QLatin1String(lookup->key), lookupTable(core::lookUpsOf(db), lookup->table),
            QLatin1String(lookup->lookupKey), QLatin1String(lookup->result));
    }
    // Every deletion from the list's table passes the question and the guard, and takes the
    // rows that go with the master along.
    table->hooks.beforeDelete = [this](store::Dataset &row) {
        // The name is read first because the refusal text needs it. A throw from here stops the
        // deletion: first the declined question, then the guard. Dependent rows are removed last,
        // once nothing can refuse any more.
        const QString name = row.fieldByName(QLatin1String(kind_.nameField))->asString();
        if (!confirmed_ && !confirmDelete())
            throw ui::Abort();
        const qint64 id = row.fieldByName(QLatin1String(kind_.keyField))->asLargeInt();
        if (const MasterUse *use = findMasterUse(*db_, kind_, id))
            throw ui::UserError(masterInUseText(kind_, *use, name));
        removeMasterDependents(*db_, kind_, id);
    };
    table->hooks.afterDelete = [this](store::Dataset &) {
        // Lookup lists elsewhere may still offer the deleted row, so those on this table are
        // refreshed after the flush.
        db_->flush();
        core::refreshLookUps(QLatin1String(kind_.table));
    };
    table->open();
    source = new ui::DataSource(table, this);
    source->setObjectName(QStringLiteral("ds") + QLatin1String(kind.table));

    auto *menu = new QMenuBar(this);
    menu->setObjectName(QStringLiteral("MainMenu"));
    QMenu *file = menu->addMenu(QStringLiteral("文件(&F)"));
    mnuPrint = ui::addCommand(file, QStringLiteral("mnuPrint"), QStringLiteral("打印(&P)..."), this,
        &MasterListForm::mnuPrintClick);
    file->addSeparator();
    mnuExit = ui::addCommand(file, QStringLiteral("mnuExit"), QStringLiteral("退出(&X)"), this,
        &MasterListForm::mnuExitClick);
    QMenu *record = menu->addMenu(QStringLiteral("记录(&R)"));
    mnuNew = ui::addCommand(record, QStringLiteral("mnuNew"), QStringLiteral("新建(&N)"), this,
        &MasterListForm::mnuNewClick);
    mnuEdit = ui::addCommand(record, QStringLiteral("mnuEdit"), QStringLiteral("编辑(&E)"), this,
        &MasterListForm::mnuEditClick);
    mnuDelete = ui::addCommand(record, QStringLiteral("mnuDelete"), QStringLiteral("删除(&D)"),
        this, &MasterListForm::mnuDeleteClick);
    // The refresh key is chosen by comparing addresses, so the tax list must be built with the
    // object taxKind() returns; a copy of it would get F5.
    mnuView = menu->addMenu(text(kind.viewMenu));
    // The tax list's refresh has no key of its own.
    mnuRefresh = ui::addCommand(mnuView, QStringLiteral("mnuRefresh"), QStringLiteral("刷新(&R)"),
        this, &MasterListForm::mnuRefreshClick,
        &kind == &taxKind() ? QKeySequence() : QKeySequence(Qt::Key_F5));
    QMenu *help = menu->addMenu(QStringLiteral("帮助(&H)"));
    mnuHelp = ui::addCommand(
        help, QStringLiteral("mnuHelp"), text(kind.helpItem), this, &MasterListForm::mnuHelpClick);

    // The popup and the tool bar run the same handlers as the menu, so a change to new, edit or
    // delete reaches all three.
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    ui::addCommand(PopupMenu, QStringLiteral("popNew"), QStringLiteral("新建"), this,
        &MasterListForm::mnuNewClick);
    ui::addCommand(PopupMenu, QStringLiteral("popEdit"), QStringLiteral("编辑"), this,
        &MasterListForm::mnuEditClick);
    ui::addCommand(PopupMenu, QStringLiteral("popDelete"), QStringLiteral("删除"), this,
        &MasterListForm::mnuDeleteClick);

    auto *toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBar"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    toolBar->setMovable(false);
    btnNew = ui::addCommand(toolBar, QStringLiteral("btnNew"), QStringLiteral("新建(&N)"), this,
        &MasterListForm::mnuNewClick);
    btnEdit = ui::addCommand(toolBar, QStringLiteral("btnEdit"), QStringLiteral("编辑(&E)"), this,
        &MasterListForm::mnuEditClick);
    btnDelete = ui::addCommand(toolBar, QStringLiteral("btnDelete"), QStringLiteral("删除(&D)"),
        this, &MasterListForm::mnuDeleteClick);
    setSizeRestorePanel(toolBar);

    DBGrid1 = new ui::DbGrid(source, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    QList<ui::GridColumn> columns;
    for (const MasterColumn &c : kind.columns) {
        // A column that is not centred passes an empty alignment, which leaves the choice to the
        // grid.
        columns.append(ui::GridColumn(QLatin1String(c.field), text(c.title), c.width)
                           .withAlignment(c.centred ? Qt::AlignCenter : Qt::Alignment()));
    }
    DBGrid1->setColumns(columns);
    // Rows are changed in the editor, where the kind's checks run, so typing in the grid is turned
    // off.
    DBGrid1->setReadOnly(true);
    ui::connectHandler(
        DBGrid1, &QAbstractItemView::doubleClicked, this, &MasterListForm::mnuEditClick);
    layOutList(menu, toolBar, DBGrid1, PopupMenu);
    setListGrid(DBGrid1); // Enter in the grid edits the row
    // The width is derived from the grid's columns, so this must follow setColumns().
    resize(ui::listClientWidth(DBGrid1), 320);
    scaleListWindow(DBGrid1);
}

// Also called directly by openMasterListAt() for a list that is already visible, so it must stay
// harmless when run repeatedly.
void MasterListForm::FormShow()
{
    DBGrid1->setFocus();
    table->first();
    updateCaption();
}

std::optional<qint64> MasterListForm::currentKey() const
{
    // Without a row there is no key field to read, and a zero could not stand for "none" because
    // zero is a valid key.
    if (table->isEmpty())
        return std::nullopt;
    return store::keyOf(*table->fieldByName(QLatin1String(kind_.keyField)));
}

bool MasterListForm::locateKey(qint64 key)
{
    // Gives false when no row has the key; openMasterListAt() then falls back to the first row.
    return table->locate(QLatin1String(kind_.keyField), { key });
}

void MasterListForm::mnuNewClick()
{
    ui::Hourglass hourglass;
    // Each call creates a further editor and puts it in insert mode through the callback handed to
    // showPrepared().
    core::showPrepared(editorInContext(), [](MasterEditForm &editor) { editor.NewRecord(); });
}

void MasterListForm::mnuEditClick()
{
    const std::optional<qint64> key = currentKey();
    // Editing in an empty list starts a new record instead, which also covers Enter and a double
    // click in the empty grid.
    if (!key) {
        mnuNewClick();
        return;
    }
    ui::Hourglass hourglass;
    const qint64 id = *key;
    // The callback returns EditRecord()'s result, which is false when the row has disappeared
    // since the list read it. The key is captured by value, so moving the list's cursor cannot
    // change which row is edited.
    core::showPrepared(
        editorInContext(), [id](MasterEditForm &editor) { return editor.EditRecord(id); });
}

MasterEditForm *MasterListForm::editorInContext()
{
    MasterEditForm *editor = createEditor();
    // Set before the editor is shown, because its currency and account buttons pass this context
    // on when they open other windows.
    editor->setContext(context());
    return editor;
}

bool MasterListForm::confirmDelete()
{
    // Reads the current row, so the caller must make sure that there is one. Closing the question
    // with anything but OK counts as a refusal.
    const QString name = table->fieldByName(QLatin1String(kind_.nameField))->asString();
    return ui::Messages::ask(ui::MessageRequest(
               ui::MessageKind::Question, QStringLiteral("删除 '") + name + QStringLiteral("'?"))
                                 .withButtons(ui::Button::Ok | ui::Button::Cancel)
                                 .withDefault(ui::Button::Ok))
        == ui::Button::Ok;
}

void MasterListForm::mnuDeleteClick()
{
    if (!currentKey())
        return;
    // Asked before the write lock is taken; the guard, the rows that go along and the master's
    // own row are then one transaction.
    if (!confirmDelete())
        return;
    // Tells the beforeDelete hook that the question has been answered, so it does not ask again
    // while the transaction is open. The old value comes back on every way out, including a throw
    // from the guard.
    QScopedValueRollback confirmed(confirmed_, true);
    store::Transaction transaction(db_);
    // Runs the hooks set in the constructor. When the guard or the removal of dependent rows
    // throws, commit() is not reached.
    table->deleteRecord();
    transaction.commit();
}

void MasterListForm::mnuRefreshClick()
{
    ui::Hourglass hourglass;
    table->refresh();
}

void MasterListForm::mnuPrintClick()
{
    // A kind may have no printed list; a null and an empty SQL text both mean that.
    if (!kind_.reportSql || !*kind_.reportSql)
        return;
    ui::Hourglass hourglass;
    std::unique_ptr<MasterListReport> printed = createReport();
    // The pages exist only after run(), so it must come before the preview.
    printed->run();
    report::preview(printed->pages());
}

void MasterListForm::mnuHelpClick()
{
    ui::showHelp(kind_.helpContext, this);
}

// MasterEditForm ---------------------------------------------------------------------------------

MasterEditForm::MasterEditForm(
    const MasterKind &kind, const store::DatabasePtr &db, QWidget *parent)
    : ui::EditForm(QLatin1String(kind.editName), parent)
    , kind_(kind)
    , db_(db)
{
    setWindowTitle(text(kind.caption));
    setSaveQuestion(text(kind.saveQuestion));
    setHelpContext(kind.helpContext);

    core::TdmLookUps &lookUps = core::lookUpsOf(db);
    // Opened first because the number fields added below look up their account in it.
    store::Table *accounts = lookUps.openTable(lookUps.tblGLAccnt);
    table = new store::Table(db, QLatin1String(kind.table), this);
    table->setObjectName(tableComponent(kind));
    // Every account control gets an extra field that shows the account number for the stored
    // account key. As with the list's lookup, this has to happen before the table is opened.
    for (const MasterControl &c : kind.controls) {
        if (c.kind == ControlKind::Account) {
            ui::AccountEntryRow::addNumberField(
                *table, QLatin1String(c.lookup), QLatin1String(c.field), *accounts);
        }
    }
    table->open();
    source = new ui::DataSource(table, this);
    source->setObjectName(QStringLiteral("ds") + QLatin1String(kind.table));
    setRecordDataset(table);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The second entry stays null for a kind with one tab, so such a kind must give all its
    // controls tab 0; tab 1 is valid only with twoTabs.
    QFormLayout *tabs[2] = {};
    const int tabCount = kind.twoTabs ? 2 : 1;
    const char *tabNames[2] = { "概要", "总帐" };
    for (int i = 0; i < tabCount; ++i) {
        auto *page = new QWidget;
        page->setObjectName(i ? QStringLiteral("tabGL") : QStringLiteral("tabGeneral"));
        PageControl1->addTab(page, text(tabNames[i]));
        tabs[i] = new QFormLayout(page);
    }

    // Builds one labelled row per control and files its input widget under the field name.
    // SaveRecord() uses that map to find the box a failed check belongs to, so two controls on one
    // field would hide the first.
    for (const MasterControl &c : kind.controls) {
        QWidget *page = PageControl1->widget(c.tab);
        const QString field = QLatin1String(c.field);
        QWidget *control = nullptr;
        switch (c.kind) {
        case ControlKind::Text:
        case ControlKind::Number:
        case ControlKind::Code: {
            auto *edit = new ui::DbEdit(source, field, page);
            edit->setObjectName(QLatin1String(c.name));
            // Only code boxes get the one-letter validator; it is a child of the box and is
            // deleted with it.
            if (c.kind == ControlKind::Code)
                edit->setValidator(new CodeLetter(edit));
            control = edit;
            tabs[c.tab]->addRow(text(c.label), edit);
            break;
        }
        case ControlKind::Currency: {
            auto *combo = new ui::DbLookupCombo(page);
            combo->setObjectName(QLatin1String(c.name));
            lookUps.openTable(lookUps.tblCurrency);
            combo->setDataSource(source);
            combo->setDataField(field);
            combo->setListSource(lookUps.dsCurrency);
            combo->setKeyField(QStringLiteral("CurrencyID"));
            combo->setListFields(QStringLiteral("CurrencyName"));
            QPushButton *button = ui::lookupButton(page, QStringLiteral("btnCurrency"));
            // The field is read at the click, so the list opens on the currency chosen by then. Qt
            // does not support exceptions that leave a slot, hence the guarded call.
            connect(button, &QPushButton::clicked, this, [this, field] {
                ui::guarded([&] {
                    openMasterListAt(
                        context(), currencyKind(), store::keyOf(*table->fieldByName(field)));
                });
            });
            // A bank's currency is fixed once a cheque is drawn on it.
            table->fieldByName(field)->hooks.validate
                = [this](store::Field &, const QVariant &value) { guardCurrencyChange(value); };
            auto *row = new QHBoxLayout;
            row->addWidget(combo, 1);
            row->addWidget(button);
            tabs[c.tab]->addRow(text(c.label), row);
            control = combo;
            break;
        }
        case ControlKind::Account: {
            auto *row = new ui::AccountEntryRow(
                source, field, QLatin1String(c.lookup), lookUps.dsGLAccnt, page);
            row->setMissingAccountText(text(kind.missingAccount));
            row->setPicker([this](std::optional<qint64> accountId) {
                openGLAccountsAt(context(), accountId);
            });
            tabs[c.tab]->addRow(text(c.label), row);
            accountRows_.insert(field, row);
            // The map takes the text box inside the row, not the row itself, so that the focus and
            // the hint go to where the user types.
            control = row->edit();
            break;
        }
        }
        if (*c.hint)
            control->setToolTip(text(c.hint));
        controls_.insert(field, control);
    }

    pnlButtons = new QWidget(this);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    btnOK = new QPushButton(text(kind.okCaption), pnlButtons);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), pnlButtons);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    ui::connectHandler(btnOK, &QPushButton::clicked, this, &MasterEditForm::btnOKClick);
    ui::connectHandler(btnCancel, &QPushButton::clicked, this, &MasterEditForm::btnCancelClick);
    auto *buttons = ui::buttonRow({ btnOK, btnCancel });
    pnlButtons->setLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addWidget(pnlButtons);
    resize(440, kind.twoTabs ? 300 : 220);
    scaleClientSize();
    setSizeRestorePanel(pnlButtons);

    // All three signals lead to the caption update. They are connected last, when the controls and
    // the table are ready.
    connect(source, &ui::DataSource::stateChanged, this, [this] { dsDataChange(); });
    connect(source, &ui::DataSource::currentChanged, this, [this] { dsDataChange(); });
    connect(source, &ui::DataSource::fieldChanged, this, [this] { dsDataChange(); });
}

MasterEditForm::~MasterEditForm()
{
    // The table and its source are child objects, destroyed by the base class after this class's
    // own members are gone. A late signal or a validation would then call into a half-destroyed
    // editor, so the connections and the currency hook are removed here.
    disconnect(source, nullptr, this, nullptr);
    for (const MasterControl &c : kind_.controls) {
        if (c.kind == ControlKind::Currency)
            table->fieldByName(QLatin1String(c.field))->hooks.validate = nullptr;
    }
}

QWidget *MasterEditForm::controlOf(const QString &field) const
{
    // Null for a field that has no control; callers test for it.
    return controls_.value(field);
}

ui::AccountEntryRow *MasterEditForm::accountRow(const QString &keyField) const
{
    return accountRows_.value(keyField);
}

qint64 MasterEditForm::key() const
{
    // Read from the current row, so the answer changes when SaveRecord() gives a new row its key.
    return table->fieldByName(QLatin1String(kind_.keyField))->asLargeInt();
}

void MasterEditForm::NewRecord()
{
    table->append();
    // The caption is set directly, so it is right even if the source sent no signal.
    dsDataChange();
}

bool MasterEditForm::EditRecord(qint64 id)
{
    // When the row is missing the table is left out of edit mode, and the caller can drop the
    // editor.
    if (!table->locate(QLatin1String(kind_.keyField), { id }))
        return false;
    table->edit();
    dsDataChange();
    return true;
}

void MasterEditForm::dsDataChange()
{
    // A signal may arrive while the table is closed, and then there are no fields to read.
    if (!table->isOpen())
        return;
    const QString name = table->fieldByName(QLatin1String(kind_.nameField))->asString();
    // A row with a nonzero key shows its name even when that is empty. With key zero the caption
    // is the kind's text for a new record until a name is entered: an empty name gives newCaption,
    // "ABC" gives "ABC".
    if (key() != 0)
        setWindowTitle(name);
    else
        setWindowTitle(name.isEmpty() ? text(kind_.newCaption) : name);
}

void MasterEditForm::guardCurrencyChange(const QVariant &value)
{
    // A new bank has no key and so no cheques.
    const store::Field *current = table->fieldByName(QStringLiteral("CurrencyID"));
    // Setting the value that is already there is no change and passes without counting cheques.
    if (current->value() == value)
        return;
    if (bankChequeCount(*db_, key()) > 0)
        throw ui::UserError(QStringLiteral("货币不能更该... \r付款结帐已经存在"));
}

// Checks, stores and announces the record, in that order. Any refusal leaves by exception before
// the commit, with the table still in edit or insert, so the user can correct the entry and save
// again.
void MasterEditForm::SaveRecord()
{
    // Nothing is pending in browse state; btnOKClick() then simply closes the window.
    if (!isEditing(table))
        return;
    // Brings what the controls still hold into the row, so that the checks below see the text as
    // typed.
    source->updateRecord();
    if (const auto failure = checkMasterRecord(*db_, kind_, *table)) {
        QWidget *control = controlOf(failure->field);
        if (control) {
            // Climbs from the failing control to the tab page that holds it. indexOf() gives -1
            // for widgets that are not pages; for a box on the second page the climb ends at index
            // 1. The page must be in front before the error is thrown, since a control on a hidden
            // page cannot take the focus.
            for (QWidget *w = control->parentWidget(); w; w = w->parentWidget()) {
                const int index = PageControl1->indexOf(w);
                if (index >= 0) {
                    PageControl1->setCurrentIndex(index);
                    break;
                }
            }
        }
        throw ui::UserError(failure->message, control);
    }
    // The highest key is read inside the write transaction; the key violation is the last guard.
    store::Transaction transaction(db_);
    // An edited row keeps its key; a new one is given its number just before the post.
    if (table->state() == store::DatasetState::Insert)
        table->fieldByName(QLatin1String(kind_.keyField))->setAsInteger(nextMasterKey(*db_, kind_));
    try {
        table->post();
    } catch (const store::Error &e) {
        // A key violation is reported as the kind's duplicate text on the name box, with the first
        // tab brought forward. Other storage errors pass on unchanged.
        if (e.code() == store::code::keyViolation) {
            PageControl1->setCurrentIndex(0);
            throw ui::UserError(text(kind_.duplicate), controlOf(QLatin1String(kind_.nameField)));
        }
        throw;
    }
    transaction.commit();
    db_->flush();
    // Follows the commit, so the lookups read the stored row.
    core::refreshLookUps(QLatin1String(kind_.table));
    // The record is already stored at this point, so trouble in refreshing the list is handled
    // apart and does not look like a failed save.
    ui::guarded([&] {
        if (MasterListForm *list = listOf(kind_)) {
            // The list has its own table object and would not find a new row without this refresh,
            // so it comes before locateKey().
            list->table->refresh();
            list->locateKey(key());
        }
    });
}

void MasterEditForm::btnOKClick()
{
    // A throw skips close(), which keeps the editor open with the user's entries.
    SaveRecord();
    close();
}

void MasterEditForm::btnCancelClick()
{
    // Done before close(), because a row still in edit would bring up the save question.
    discardChanges();
    close();
}

void MasterEditForm::discardChanges()
{
    // Cancelling is meant for a pending edit or insert, so a table in browse state is left alone.
    if (isEditing(table))
        table->cancel();
}

void MasterEditForm::FormShow()
{
    // The tab is switched first because the name box receives the focus next.
    PageControl1->setCurrentIndex(0);
    if (QWidget *name = controlOf(QLatin1String(kind_.nameField)))
        name->setFocus();
}

void MasterEditForm::showEvent(QShowEvent *event)
{
    ui::EditForm::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Ignoring them keeps the user's tab and focus.
    if (!event->spontaneous())
        FormShow();
}

// MasterListReport -------------------------------------------------------------------------------

MasterListReport::MasterListReport(const MasterKind &kind, const store::DatabasePtr &db)
    : query_(std::make_unique<store::Query>(db))
{
    std::vector<report::ListColumn> columns;
    qreal x = 0;
    // Places the columns side by side with a gap of 4. Widths 100, 50 and 80 start at 0, 104 and
    // 158.
    for (const MasterColumn &c : kind.reportColumns) {
        columns.push_back(report::ListColumn { c.title, c.field, x, qreal(c.width) });
        x += c.width + 4;
    }
    query_->setObjectName(QStringLiteral("qry") + QLatin1String(kind.table));
    query_->setSql(QString::fromUtf8(kind.reportSql));
    // Refers to the query, so query_ must outlive it; the member order in the class ensures this,
    // as rows_ is destroyed first.
    rows_ = std::make_unique<report::DatasetSource>(*query_);
    setSource(rows_.get());
    // The frame and the detail line receive the same columns, which keeps headings above their
    // values.
    report::addStandardListFrame(*this, QString::fromUtf8(kind.reportTitle), columns);
    report::addListDetail(*this, columns);
}

// Defined here because the header only forward-declares the query and source classes, and
// unique_ptr needs the full types to delete them.
MasterListReport::~MasterListReport() = default;

const report::PreparedReport &MasterListReport::run()
{
    // Closing first makes a repeated run read the rows again instead of reusing an earlier result.
    query_->close();
    query_->open();
    return prepare();
}

// Help ---------------------------------------------------------------------------------

void showMasterHelp(const QString &formName, const MasterKind &kind)
{
    ui::HelpBox::show(formName, text(kind.caption) + QStringLiteral(" 帮助"), text(kind.helpText),
        kind.helpContext);
}

// Commands ---------------------------------------------------------------------------------------

QWidget *openMasterListAt(
    const core::ModuleContext *context, const MasterKind &kind, std::optional<qint64> key)
{
    // The right is checked before the window is looked up or created, so a refusal leaves no
    // window behind.
    if (!core::checkSecurity(
            context, QString::fromLatin1(kind.right), QString::fromUtf8(kind.caption)))
        return nullptr;
    ui::Hourglass hourglass;
    auto *list = dynamic_cast<MasterListForm *>(
        core::findOrCreateWindow(QString::fromLatin1(kind.listName)));
    // Covers both a missing window and one of another class under that name.
    if (!list)
        return core::notAvailable();
    // A visible window gets no new show event, so its show handler is run by hand. Putting the
    // list on the key must come afterwards, because FormShow() moves to the first row.
    if (list->isVisible())
        list->FormShow();
    core::restoreAndShow(list);
    // The first row is chosen both without a key and for a key that is not found.
    if (!key || !list->locateKey(*key))
        list->table->first();
    return list;
}

MasterEditForm *PlainMasterList::createEditor()
{
    // Created without a parent; editorInContext() supplies the context.
    return new MasterEditForm(kind(), database());
}

void PlainMasterList::mnuHelpClick()
{
    // The help text must be a valid pointer; an empty one shows nothing.
    if (*kind().helpText)
        ui::Messages::information(QString::fromUtf8(kind().helpText),
            QString::fromUtf8(kind().caption) + QStringLiteral(" 帮助"));
}

std::unique_ptr<MasterListReport> PlainMasterList::createReport()
{
    return std::make_unique<MasterListReport>(kind(), database());
}

} // namespace ledger

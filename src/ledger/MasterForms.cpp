#include "ledger/MasterForms.h"

#include "core/LookUpsData.h"
#include "core/ModuleContext.h"
#include "core/Registry.h"
#include "core/WindowCommands.h"
#include "ledger/AccountWindows.h"
#include "ledger/BankBookForm.h"
#include "report/DatasetSource.h"
#include "report/ListFrame.h"
#include "report/PreviewWindow.h"
#include "store/Error.h"
#include "store/Query.h"
#include "store/Table.h"
#include "store/Transaction.h"
#include "ui/Actions.h"
#include "ui/Buttons.h"
#include "ui/DataSource.h"
#include "ui/DbEdit.h"
#include "ui/DbGrid.h"
#include "ui/DbLookupCombo.h"
#include "ui/Errors.h"
#include "ui/FormRegistry.h"
#include "ui/Hourglass.h"
#include "ui/Messages.h"
#include "ui/Scaling.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QShowEvent>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <vector>
namespace ledger {

namespace {

    bool isEditing(const store::Dataset *dataset)
    {
        return dataset->state() == store::DatasetState::Edit
            || dataset->state() == store::DatasetState::Insert;
    }

    QString text(const char *utf8)
    {
        return QString::fromUtf8(utf8);
    }

    QString tableComponent(const ledger::MasterKind &kind)
    {
        return QStringLiteral("tbl") + QLatin1String(kind.table);
    }

    // The shared lookups show the master in other windows' combos; an open copy reads it again.
    void refreshLookup(const ledger::MasterKind &kind)
    {
        ui::guarded([&] {
            for (store::Table *lookup : core::dmLookUps().tables()) {
                if (lookup->isOpen()
                    && lookup->tableName().compare(QLatin1String(kind.table), Qt::CaseInsensitive)
                        == 0)
                    lookup->refresh();
            }
        });
    }

} // namespace

// TfrmMasterList ---------------------------------------------------------------------------------

TfrmMasterList::TfrmMasterList(
    const ledger::MasterKind &kind, const store::DatabasePtr &db, QWidget *parent)
    : ui::ListForm(QLatin1String(kind.listName), parent)
    , kind_(kind)
    , db_(db)
{
    setCaptionBase(text(kind.caption));
    setHelpContext(kind.helpContext);

    table = new store::Table(db, QLatin1String(kind.table), this);
    table->setObjectName(tableComponent(kind));
    table->setIndexName(QLatin1String(kind.nameIndex));
    if (&kind == &ledger::bankKind()) {
        currencyLookup_ = new store::Table(db, QStringLiteral("Currency"), this);
        currencyLookup_->open();
        table->addLookupField(QStringLiteral("CurrencyName"), store::FieldType::Text, 30,
            QStringLiteral("CurrencyID"), currencyLookup_, QStringLiteral("CurrencyID"),
            QStringLiteral("CurrencyName"));
    }
    // Every deletion from the list's table passes the question and the guard, and takes the
    // rows that go with the master along.
    table->hooks.beforeDelete = [this](store::Dataset &row) {
        const QString name = row.fieldByName(QLatin1String(kind_.nameField))->asString();
        if (!confirmed_ && !confirmDelete())
            throw ui::Abort();
        const qint64 id = row.fieldByName(QLatin1String(kind_.keyField))->asLargeInt();
        if (const ledger::MasterUse *use = ledger::findMasterUse(*db_, kind_, id))
            throw ui::UserError(ledger::masterInUseText(kind_, *use, name));
        ledger::removeMasterDependents(*db_, kind_, id);
    };
    table->hooks.afterDelete = [this](store::Dataset &) { refreshLookup(kind_); };
    table->open();
    source = new ui::DataSource(table, this);
    source->setObjectName(QStringLiteral("ds") + QLatin1String(kind.table));

    auto *menu = new QMenuBar(this);
    menu->setObjectName(QStringLiteral("MainMenu"));
    QMenu *file = menu->addMenu(QStringLiteral("文件(&F)"));
    mnuPrint = ui::addCommand(file, QStringLiteral("mnuPrint"), QStringLiteral("打印(&P)..."), this,
        &TfrmMasterList::mnuPrintClick);
    file->addSeparator();
    mnuExit = ui::addCommand(file, QStringLiteral("mnuExit"), QStringLiteral("退出(&X)"), this,
        &TfrmMasterList::mnuExitClick);
    QMenu *record = menu->addMenu(QStringLiteral("记录(&R)"));
    mnuNew = ui::addCommand(record, QStringLiteral("mnuNew"), QStringLiteral("新建(&N)"), this,
        &TfrmMasterList::mnuNewClick);
    mnuEdit = ui::addCommand(record, QStringLiteral("mnuEdit"), QStringLiteral("编辑(&E)"), this,
        &TfrmMasterList::mnuEditClick);
    mnuDelete = ui::addCommand(record, QStringLiteral("mnuDelete"), QStringLiteral("删除(&D)"),
        this, &TfrmMasterList::mnuDeleteClick);
    QMenu *view = menu->addMenu(text(kind.viewMenu));
    if (&kind == &ledger::bankKind()) {
        ui::addCommand(view, QStringLiteral("mnuBankBook"), QStringLiteral("银行存折(&B)"), this,
            &TfrmMasterList::mnuBankBookClick);
        view->addSeparator();
    }
    // The tax list's refresh has no key of its own.
    mnuRefresh = ui::addCommand(view, QStringLiteral("mnuRefresh"), QStringLiteral("刷新(&R)"),
        this, &TfrmMasterList::mnuRefreshClick,
        &kind == &ledger::taxKind() ? QKeySequence() : QKeySequence(Qt::Key_F5));
    QMenu *help = menu->addMenu(QStringLiteral("帮助(&H)"));
    mnuHelp = ui::addCommand(
        help, QStringLiteral("mnuHelp"), text(kind.helpItem), this, &TfrmMasterList::mnuHelpClick);

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    ui::addCommand(PopupMenu, QStringLiteral("popNew"), QStringLiteral("新建"), this,
        &TfrmMasterList::mnuNewClick);
    ui::addCommand(PopupMenu, QStringLiteral("popEdit"), QStringLiteral("编辑"), this,
        &TfrmMasterList::mnuEditClick);
    ui::addCommand(PopupMenu, QStringLiteral("popDelete"), QStringLiteral("删除"), this,
        &TfrmMasterList::mnuDeleteClick);
    if (&kind == &ledger::bankKind()) {
        PopupMenu->addSeparator();
        ui::addCommand(PopupMenu, QStringLiteral("popBankBook"), QStringLiteral("银行存折"), this,
            &TfrmMasterList::mnuBankBookClick);
    }

    auto *toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBar"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    toolBar->setMovable(false);
    btnNew = ui::addCommand(toolBar, QStringLiteral("btnNew"), QStringLiteral("新建(&N)"), this,
        &TfrmMasterList::mnuNewClick);
    btnEdit = ui::addCommand(toolBar, QStringLiteral("btnEdit"), QStringLiteral("编辑(&E)"), this,
        &TfrmMasterList::mnuEditClick);
    btnDelete = ui::addCommand(toolBar, QStringLiteral("btnDelete"), QStringLiteral("删除(&D)"),
        this, &TfrmMasterList::mnuDeleteClick);
    setSizeRestorePanel(toolBar);

    DBGrid1 = new ui::DbGrid(source, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    QList<ui::GridColumn> columns;
    for (const ledger::MasterColumn &c : kind.columns)
        columns.append(ui::GridColumn(QLatin1String(c.field), text(c.title), c.width));
    DBGrid1->setColumns(columns);
    DBGrid1->setReadOnly(true);
    ui::connectHandler(
        DBGrid1, &QAbstractItemView::doubleClicked, this, &TfrmMasterList::mnuEditClick);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &at) { PopupMenu->popup(DBGrid1->mapToGlobal(at)); });
    setListGrid(DBGrid1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(menu);
    layout->addWidget(toolBar);
    layout->addWidget(DBGrid1, 1);
    resize(ui::listClientWidth(DBGrid1), 320);
    scaleListWindow(DBGrid1);
}

void TfrmMasterList::FormShow()
{
    DBGrid1->setFocus();
    table->first();
    updateCaption();
}

qint64 TfrmMasterList::currentKey() const
{
    if (table->isEmpty())
        return 0;
    return table->fieldByName(QLatin1String(kind_.keyField))->asLargeInt();
}

bool TfrmMasterList::locateKey(qint64 key)
{
    return table->locate(QLatin1String(kind_.keyField), { key });
}

void TfrmMasterList::mnuNewClick()
{
    ui::Hourglass hourglass;
    auto *editor = new TfrmMasterEdit(kind_, db_);
    editor->NewRecord();
    editor->showModeless();
}

void TfrmMasterList::mnuEditClick()
{
    const qint64 key = currentKey();
    if (!key) {
        mnuNewClick();
        return;
    }
    ui::Hourglass hourglass;
    auto *editor = new TfrmMasterEdit(kind_, db_);
    if (!editor->EditRecord(key)) {
        delete editor;
        return;
    }
    editor->showModeless();
}

bool TfrmMasterList::confirmDelete()
{
    const QString name = table->fieldByName(QLatin1String(kind_.nameField))->asString();
    return ui::Messages::ask(ui::MessageRequest(
               ui::MessageKind::Question, QStringLiteral("删除 '") + name + QStringLiteral("'?"))
                                 .withButtons(ui::Button::Ok | ui::Button::Cancel)
                                 .withDefault(ui::Button::Ok))
        == ui::Button::Ok;
}

void TfrmMasterList::mnuDeleteClick()
{
    if (!currentKey())
        return;
    // Asked before the write lock is taken; the guard, the rows that go along and the master's
    // own row are then one transaction.
    if (!confirmDelete())
        return;
    QScopedValueRollback confirmed(confirmed_, true);
    store::Transaction transaction(db_);
    table->deleteRecord();
    transaction.commit();
}

void TfrmMasterList::mnuRefreshClick()
{
    ui::Hourglass hourglass;
    if (currencyLookup_)
        currencyLookup_->refresh();
    table->refresh();
}

void TfrmMasterList::mnuPrintClick()
{
    if (!kind_.reportSql || !*kind_.reportSql)
        return;
    ui::Hourglass hourglass;
    report::preview(ledger::prepareMasterList(db_, kind_));
}

void TfrmMasterList::mnuBankBookClick()
{
    if (!ledger::accountContext().checkSecurity(
            QStringLiteral("BankBook"), QStringLiteral("银行存折")))
        return;
    ui::Hourglass hourglass;
    auto *book
        = dynamic_cast<TfrmBankBook *>(core::findOrCreateWindow(QStringLiteral("frmBankBook")));
    if (!book)
        return;
    if (const qint64 key = currentKey())
        book->SetBankID(key);
    else
        book->SetDefaultBankID();
    if (book->isVisible())
        book->Refresh();
    core::restoreAndShow(book);
}

void TfrmMasterList::mnuHelpClick()
{
    // Taxes have a help topic, not a dialog of their own.
    if (*kind_.helpText)
        ui::Messages::information(
            text(kind_.helpText), text(kind_.caption) + QStringLiteral(" 帮助"));
}

// TfrmMasterEdit ---------------------------------------------------------------------------------

TfrmMasterEdit::TfrmMasterEdit(
    const ledger::MasterKind &kind, const store::DatabasePtr &db, QWidget *parent)
    : ui::EditForm(QLatin1String(kind.editName), parent)
    , kind_(kind)
    , db_(db)
{
    setWindowTitle(text(kind.caption));
    setSaveQuestion(text(kind.saveQuestion));
    setHelpContext(kind.helpContext);

    table = new store::Table(db, QLatin1String(kind.table), this);
    table->setObjectName(tableComponent(kind));
    table->open();
    source = new ui::DataSource(table, this);
    source->setObjectName(QStringLiteral("ds") + QLatin1String(kind.table));
    setRecordDataset(table);
    accountLookup = new store::Table(db, QStringLiteral("GLAccnt"), this);
    accountLookup->setIndexName(QStringLiteral("GLAccount"));
    accountLookup->open();
    auto *accounts = new ui::DataSource(accountLookup, this);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    QFormLayout *tabs[2] = {};
    const int tabCount = kind.twoTabs ? 2 : 1;
    const char *tabNames[2] = { "概要", "总帐" };
    for (int i = 0; i < tabCount; ++i) {
        auto *page = new QWidget;
        page->setObjectName(i ? QStringLiteral("tabGL") : QStringLiteral("tabGeneral"));
        PageControl1->addTab(page, text(tabNames[i]));
        tabs[i] = new QFormLayout(page);
    }

    for (const ledger::MasterControl &c : kind.controls) {
        QWidget *page = PageControl1->widget(c.tab);
        const QString field = QLatin1String(c.field);
        QWidget *control = nullptr;
        switch (c.kind) {
        case ledger::ControlKind::Text:
        case ledger::ControlKind::Number:
        case ledger::ControlKind::Code: {
            auto *edit = new ui::DbEdit(source, field, page);
            if (c.kind == ledger::ControlKind::Code) {
                // One letter, shown and stored in upper case.
                edit->setValidator(new QRegularExpressionValidator(
                    QRegularExpression(QStringLiteral("[A-Za-z]?")), edit));
                connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &typed) {
                    if (typed != typed.toUpper())
                        edit->setText(typed.toUpper());
                });
            }
            control = edit;
            tabs[c.tab]->addRow(text(c.label), edit);
            break;
        }
        case ledger::ControlKind::Currency: {
            currencyLookup = new store::Table(db, QStringLiteral("Currency"), this);
            currencyLookup->setIndexName(QStringLiteral("CurrencyName1"));
            currencyLookup->open();
            auto *combo = new ui::DbLookupCombo(page);
            combo->setDataSource(source);
            combo->setDataField(field);
            combo->setListSource(new ui::DataSource(currencyLookup, this));
            combo->setKeyField(QStringLiteral("CurrencyID"));
            combo->setListFields(QStringLiteral("CurrencyName"));
            auto *button = new QPushButton(QStringLiteral("..."), page);
            button->setObjectName(QStringLiteral("btnCurrency"));
            button->setFixedWidth(32);
            connect(button, &QPushButton::clicked, this, [this, field] {
                ui::guarded([&] {
                    ledger::openMasterListAt(
                        ledger::currencyKind(), table->fieldByName(field)->asLargeInt());
                });
            });
            auto *row = new QHBoxLayout;
            row->addWidget(combo, 1);
            row->addWidget(button);
            tabs[c.tab]->addRow(text(c.label), row);
            control = combo;
            break;
        }
        case ledger::ControlKind::Account: {
            const QString lookup = QLatin1String(c.lookup);
            auto *number = new QLineEdit(page);
            number->setFixedWidth(90);
            auto *combo = new ui::DbLookupCombo(page);
            combo->setObjectName(QStringLiteral("cbo") + lookup);
            combo->setDataSource(source);
            combo->setDataField(field);
            combo->setListSource(accounts);
            combo->setKeyField(QStringLiteral("GLAccountID"));
            combo->setListFields(QStringLiteral("AccountName;GLAccount"));
            combo->view()->setMinimumWidth(270);
            auto *button = new QPushButton(QStringLiteral("..."), page);
            button->setObjectName(QStringLiteral("btn") + lookup);
            button->setFixedWidth(32);
            connect(button, &QPushButton::clicked, this, [this, field] {
                ui::guarded(
                    [&] { ledger::openGLAccountsAt(table->fieldByName(field)->asLargeInt()); });
            });
            connect(number, &QLineEdit::editingFinished, this,
                [this, field] { ui::guarded([&] { accountNumberEntered(field); }); });
            auto *row = new QHBoxLayout;
            row->addWidget(number);
            row->addWidget(combo, 1);
            row->addWidget(button);
            tabs[c.tab]->addRow(text(c.label), row);
            accountBoxes_.insert(field, number);
            control = number;
            break;
        }
        }
        control->setObjectName(QLatin1String(c.name));
        if (*c.hint)
            control->setToolTip(text(c.hint));
        controls_.insert(field, control);
    }

    btnOK = new QPushButton(text(kind.okCaption), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    ui::connectHandler(btnOK, &QPushButton::clicked, this, &TfrmMasterEdit::btnOKClick);
    ui::connectHandler(btnCancel, &QPushButton::clicked, this, &TfrmMasterEdit::btnCancelClick);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(ui::buttonRow({ btnOK, btnCancel }));
    resize(440, kind.twoTabs ? 300 : 220);

    connect(source, &ui::DataSource::stateChanged, this, [this] { updateCaption(); });
    connect(source, &ui::DataSource::currentChanged, this, [this] {
        updateCaption();
        showAccountNumbers();
    });
    connect(source, &ui::DataSource::fieldChanged, this, [this](store::Field *field) {
        updateCaption();
        showAccountNumbers();
        if (field && field->name() == QLatin1String("CurrencyID"))
            ui::guarded([&] { guardCurrencyChange(); });
    });
}

TfrmMasterEdit::~TfrmMasterEdit()
{
    disconnect(source, nullptr, this, nullptr);
}

QWidget *TfrmMasterEdit::controlOf(const QString &field) const
{
    return controls_.value(field);
}

qint64 TfrmMasterEdit::key() const
{
    return table->fieldByName(QLatin1String(kind_.keyField))->asLargeInt();
}

void TfrmMasterEdit::NewRecord()
{
    table->append();
    updateCaption();
    showAccountNumbers();
}

bool TfrmMasterEdit::EditRecord(qint64 id)
{
    const bool found = table->locate(QLatin1String(kind_.keyField), { id });
    if (found && currencyLookup)
        shownCurrency_.insert(QStringLiteral("CurrencyID"),
            table->fieldByName(QStringLiteral("CurrencyID"))->value());
    updateCaption();
    showAccountNumbers();
    return found;
}

void TfrmMasterEdit::updateCaption()
{
    if (!table->isOpen())
        return;
    const QString name = table->fieldByName(QLatin1String(kind_.nameField))->asString();
    if (table->state() == store::DatasetState::Insert || key() == 0)
        setWindowTitle(name.isEmpty() ? text(kind_.newCaption) : name);
    else
        setWindowTitle(name);
}

void TfrmMasterEdit::showAccountNumbers()
{
    for (auto it = accountBoxes_.begin(); it != accountBoxes_.end(); ++it) {
        QString number;
        const store::Field *field = table->fieldByName(it.key());
        if (!field->isNull()) {
            store::Statement st = db_->prepare(
                QStringLiteral("SELECT GLAccount FROM GLAccnt WHERE GLAccountID = ?"));
            st.bind(1, field->asLargeInt());
            if (st.step())
                number = st.column(0).toString();
        }
        if (!it.value()->hasFocus() || it.value()->text() != number)
            it.value()->setText(number);
    }
}

void TfrmMasterEdit::accountNumberEntered(const QString &keyField)
{
    QLineEdit *box = accountBoxes_.value(keyField);
    const QString typed = box->text();
    store::Field *field = table->fieldByName(keyField);
    QString shown;
    if (!field->isNull()) {
        store::Statement st
            = db_->prepare(QStringLiteral("SELECT GLAccount FROM GLAccnt WHERE GLAccountID = ?"));
        st.bind(1, field->asLargeInt());
        if (st.step())
            shown = st.column(0).toString();
    }
    if (typed == shown)
        return;
    if (typed.isEmpty()) {
        if (!isEditing(table))
            table->edit();
        field->clear();
        return;
    }
    store::Statement st
        = db_->prepare(QStringLiteral("SELECT GLAccountID FROM GLAccnt WHERE GLAccount = ?"));
    st.bind(1, typed);
    if (!st.step()) {
        box->setFocus();
        throw ui::UserError(QStringLiteral("科目 '") + typed + QStringLiteral("' 未找到"), box);
    }
    const qint64 id = st.columnInt64(0);
    if (!isEditing(table))
        table->edit();
    field->setAsInteger(id);
}

void TfrmMasterEdit::guardCurrencyChange()
{
    if (guarding_ || !currencyLookup)
        return;
    // A new bank has no key and so no cheques; the change is refused once a cheque is drawn.
    const qint64 id = key();
    if (!id || ledger::bankChequeCount(*db_, id) == 0) {
        shownCurrency_.insert(QStringLiteral("CurrencyID"),
            table->fieldByName(QStringLiteral("CurrencyID"))->value());
        return;
    }
    guarding_ = true;
    table->fieldByName(QStringLiteral("CurrencyID"))
        ->setValue(shownCurrency_.value(QStringLiteral("CurrencyID")));
    guarding_ = false;
    throw ui::UserError(QStringLiteral("货币不能更该... \r付款结帐已经存在"));
}

void TfrmMasterEdit::SaveRecord()
{
    if (!isEditing(table))
        return;
    source->updateRecord();
    if (const auto failure = ledger::checkMasterRecord(*db_, kind_, *table)) {
        QWidget *control = controlOf(failure->field);
        if (control) {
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
    if (table->state() == store::DatasetState::Insert)
        table->fieldByName(QLatin1String(kind_.keyField))
            ->setAsInteger(ledger::nextMasterKey(*db_, kind_));
    try {
        table->post();
    } catch (const store::Error &e) {
        if (e.code() == store::code::keyViolation) {
            PageControl1->setCurrentIndex(0);
            throw ui::UserError(text(kind_.duplicate), controlOf(QLatin1String(kind_.nameField)));
        }
        throw;
    }
    transaction.commit();
    refreshLookup(kind_);
    ui::guarded([&] {
        if (auto *list = dynamic_cast<TfrmMasterList *>(
                ui::formRegistry().find(QString::fromLatin1(kind_.listName)))) {
            list->table->refresh();
            list->locateKey(key());
        }
    });
}

void TfrmMasterEdit::btnOKClick()
{
    SaveRecord();
    close();
}

void TfrmMasterEdit::btnCancelClick()
{
    discardChanges();
    close();
}

void TfrmMasterEdit::discardChanges()
{
    if (isEditing(table))
        table->cancel();
}

bool TfrmMasterEdit::keyPreview(QWidget *target, QKeyEvent *event)
{
    // Escape in an account number box puts the account's number back.
    if (event->type() == QEvent::KeyPress && event->key() == Qt::Key_Escape) {
        for (QLineEdit *box : std::as_const(accountBoxes_)) {
            if (box == target) {
                box->clear();
                showAccountNumbers();
                return true;
            }
        }
    }
    return ui::EditForm::keyPreview(target, event);
}

void TfrmMasterEdit::FormShow()
{
    PageControl1->setCurrentIndex(0);
    if (QWidget *name = controlOf(QLatin1String(kind_.nameField)))
        name->setFocus();
}

void TfrmMasterEdit::showEvent(QShowEvent *event)
{
    ui::EditForm::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

// Registration -----------------------------------------------------------------------------------

namespace {
    const MasterKind *const kinds[] = { &currencyKind(), &taxKind(), &bankKind() };
}

void registerMasterWindows(core::ModuleContext &context)
{
    core::ModuleContext *ctx = &context;
    for (const MasterKind *kind : kinds) {
        context.registry().registerWindow(QLatin1String(kind->listName),
            [ctx, kind] { return new TfrmMasterList(*kind, ctx->company()); });
    }
    context.registry().registerWindow(
        QStringLiteral("frmBankBook"), [ctx] { return new TfrmBankBook(ctx->company()); });
}

std::shared_ptr<report::PreparedReport> prepareMasterList(
    const store::DatabasePtr &db, const MasterKind &kind, const QDateTime &printTime)
{
    std::vector<report::ListColumn> columns;
    qreal x = 0;
    for (const MasterColumn &c : kind.reportColumns) {
        columns.push_back(report::ListColumn { c.title, c.field, x, qreal(c.width) });
        x += c.width + 4;
    }
    store::Query query(db);
    query.setObjectName(QStringLiteral("qry") + QLatin1String(kind.table));
    query.setSql(QString::fromUtf8(kind.reportSql));
    query.open();
    report::DatasetSource rows(query);
    report::Report printed;
    if (printTime.isValid())
        printed.setPrintTime(printTime);
    printed.setSource(&rows);
    report::addStandardListFrame(printed, QString::fromUtf8(kind.reportTitle), columns);
    report::addListDetail(printed, columns);
    printed.prepare();
    return printed.pages();
}

QWidget *openMasterListAt(const MasterKind &kind, qint64 key)
{
    if (!accountContext().checkSecurity(
            QString::fromLatin1(kind.right), QString::fromUtf8(kind.caption)))
        return nullptr;
    ui::Hourglass hourglass;
    auto *list = dynamic_cast<TfrmMasterList *>(
        core::findOrCreateWindow(QString::fromLatin1(kind.listName)));
    if (!list)
        return core::notAvailable();
    core::restoreAndShow(list);
    if (!list->locateKey(key))
        list->FormShow();
    return list;
}

void unregisterMasterWindows()
{
    for (const MasterKind *kind : kinds)
        core::registry().unregisterWindow(QString::fromLatin1(kind->listName));
    core::registry().unregisterWindow(u"frmBankBook");
}

} // namespace ledger

/*
 * Builds the window over one table of types, whose rows the tree view adds, renames, moves and
 * deletes. The table's hooks supply a missing key, refuse an empty name, and confirm and guard a
 * deletion, whether a command or the Delete key started it. Checks that need the whole tree load a
 * new TypeTree from the database and refuse by throwing. A copied subtree is written straight to
 * the database instead, so the table must be re-read and the tree rebuilt before the copy can be
 * selected.
 */
#include "core/TypeTreeForm.h"

#include "report/PreviewWindow.h"
#include "store/Table.h"
#include "ui/Actions.h"
#include "ui/Buttons.h"
#include "ui/DataSource.h"
#include "ui/DbTree.h"
#include "ui/Errors.h"
#include "ui/Hourglass.h"
#include "ui/Messages.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QShowEvent>
#include <QSplitter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace core {

namespace {

    // Draws each node with its image from the form.
    class NodeImages : public QStyledItemDelegate
    {
    public:
        NodeImages(const TypeTreeForm *form, QObject *parent)
            : QStyledItemDelegate(parent)
            , form_(form)
        { }

    protected:
        void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
        {
            // The base call fills the option from the model, so the form's image has to be set
            // after it or it would be overwritten.
            QStyledItemDelegate::initStyleOption(option, index);
            const QIcon image = form_->nodeImage(index);
            if (image.isNull())
                return;
            option->icon = image;
            // Without this flag the style leaves no room for the icon and does not draw it when
            // the model itself supplies no decoration.
            option->features |= QStyleOptionViewItem::HasDecoration;
        }

    private:
        const TypeTreeForm *form_;
    };

} // namespace

// Keeps `kind` by reference, so the descriptor must outlive the window. The table is opened only
// after its hooks are in place, and the tree is rebuilt only after its fields, top-parent rule and
// data source are set.
TypeTreeForm::TypeTreeForm(const TypeTreeKind &kind, const store::DatabasePtr &db, QWidget *parent)
    : ui::Form(QString::fromLatin1(kind.formName), parent)
    , kind_(kind)
    , db_(db)
{
    // Closing deletes the object, so it must be created with new, and pointers to it are dead
    // after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(text(kind.caption));
    setHelpContext(kind.helpContext);

    table = new store::Table(db, QLatin1String(kind.table), this);
    table->setObjectName(QStringLiteral("tbl") + QLatin1String(kind.table));
    table->setIndexName(QLatin1String(kind.nameIndex));
    // The tree names the rows it adds; a row added by other means gets the same key.
    table->hooks.newRecord = [this](store::Dataset &row) {
        store::Field *key = row.fieldByName(QLatin1String(kind_.keyField));
        // A key already present is kept. Otherwise the stored types are read again for the number:
        // with keys 0, 1 and 4 stored the new row gets 5, and the first row of an empty table gets
        // 0.
        if (key->isNull())
            key->setAsInteger(TypeTree::load(*db_, kind_).nextKey());
    };
    table->hooks.beforePost = [this](store::Dataset &row) {
        // Throwing here stops the post, so a nameless type never reaches the table by way of this
        // dataset.
        if (row.fieldByName(QLatin1String(kind_.nameField))->asString().isEmpty())
            throw ui::UserError(
                QStringLiteral("字段 '%1' 必须输入数值").arg(text(kind_.nameField)));
    };
    // Every row deleted, by the command or the Delete key, is asked for and guarded.
    table->hooks.beforeDelete = [this](store::Dataset &row) {
        const QString name = row.fieldByName(QLatin1String(kind_.nameField))->asString();
        // The question comes first; a refusal by the user ends the deletion with ui::Abort, before
        // either of the database checks below is run.
        if (!confirmDelete(name))
            throw ui::Abort();
        const qint64 key = row.fieldByName(QLatin1String(kind_.keyField))->asLargeInt();
        // A subtree goes deepest first, so only a type whose children outlived it is refused.
        refuseWithChildren(key, name);
        if (const TypeUse *use = findTypeUse(*db_, kind_, key))
            throw ui::UserError(typeInUseText(*use, name));
    };
    table->open();
    source = new ui::DataSource(table, this);
    source->setObjectName(QStringLiteral("ds") + QLatin1String(kind.table));

    auto *menu = new QMenuBar(this);
    menu->setObjectName(QStringLiteral("MainMenu"));
    QMenu *file = menu->addMenu(QStringLiteral("文件(&F)"));
    mnuPrint = ui::addCommand(file, QStringLiteral("mnuPrint"), QStringLiteral("打印(&P)..."), this,
        &TypeTreeForm::mnuPrintClick);
    // The title is dereferenced without a null test: a kind that prints nothing must give an empty
    // string, not a null pointer.
    file->addSeparator()->setVisible(*kind.reportTitle != 0);
    mnuPrint->setVisible(*kind.reportTitle != 0);
    mnuExit = ui::addCommand(file, QStringLiteral("mnuExit"), QStringLiteral("退出(&X)"), this,
        &TypeTreeForm::mnuExitClick);
    QMenu *record = menu->addMenu(QStringLiteral("记录(&R)"));
    mnuNew = ui::addCommand(record, QStringLiteral("mnuNew"), QStringLiteral("新建(&N)"), this,
        &TypeTreeForm::btnNewClick);
    mnuEdit = ui::addCommand(record, QStringLiteral("mnuEdit"), QStringLiteral("编辑(&E)"), this,
        &TypeTreeForm::btnEditClick);
    mnuDelete = ui::addCommand(record, QStringLiteral("mnuDelete"), QStringLiteral("删除(&D)"),
        this, &TypeTreeForm::btnDeleteClick);
    QMenu *view = menu->addMenu(QStringLiteral("查看(&V)"));
    mnuRefresh = ui::addCommand(view, QStringLiteral("mnuRefresh"), QStringLiteral("刷新(&R)"),
        this, &TypeTreeForm::mnuRefreshClick, QKeySequence(Qt::Key_F5));
    QMenu *help = menu->addMenu(QStringLiteral("帮助(&H)"));
    mnuHelp = ui::addCommand(
        help, QStringLiteral("mnuHelp"), text(kind.helpItem), this, &TypeTreeForm::mnuHelpClick);

    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBar->setMovable(false);
    btnNew = ui::addCommand(ToolBar, QStringLiteral("btnNew"), QStringLiteral("新建分类(&N)"), this,
        &TypeTreeForm::btnNewClick);
    SpeedButton1 = ui::addCommand(ToolBar, QStringLiteral("SpeedButton1"),
        QStringLiteral("新建子类(&N)"), this, &TypeTreeForm::SpeedButton1Click);
    btnEdit = ui::addCommand(ToolBar, QStringLiteral("btnEdit"), QStringLiteral("编辑(&E)"), this,
        &TypeTreeForm::btnEditClick);
    btnDelete = ui::addCommand(ToolBar, QStringLiteral("btnDelete"), QStringLiteral("删除(&D)"),
        this, &TypeTreeForm::btnDeleteClick);
    SpeedButton2 = ui::addCommand(ToolBar, QStringLiteral("SpeedButton2"),
        QStringLiteral("移到父级(&D)"), this, &TypeTreeForm::SpeedButton2Click);
    setSizeRestorePanel(ToolBar);

    DBTreeView1 = new ui::DbTree(this);
    DBTreeView1->setObjectName(QStringLiteral("DBTreeView1"));
    DBTreeView1->setFields(QLatin1String(kind.keyField), QLatin1String(kind.parentField),
        QLatin1String(kind.nameField));
    // The model has to write top-level rows the way the table stores them: type 4 at the top has 4
    // as its parent under OwnKey, and null otherwise.
    DBTreeView1->treeModel()->setTopParent(kind.topIsOwnKey ? ui::TypeTreeModel::TopParent::OwnKey
                                                            : ui::TypeTreeModel::TopParent::Null);
    DBTreeView1->setDataSource(source);
    // The check refuses by throwing, so it returns nothing when the move is allowed.
    DBTreeView1->treeModel()->setMoveCheck(
        [this](const QVariant &key, const QVariant &newParent) { checkMove(key, newParent); });
    // Copying by drop is offered only to kinds that list fields to copy; for the others no copy
    // handler is installed.
    if (!kind.copiedFields.empty()) {
        DBTreeView1->setCopyDrop([this](const QModelIndex &dragged, const QModelIndex &target) {
            const ui::TypeTreeModel *model = DBTreeView1->treeModel();
            // An invalid target index means the drop was not on a node, and the copy then goes to
            // the top level.
            copyType(model->keyOf(dragged).toLongLong(),
                target.isValid() ? std::optional(model->keyOf(target).toLongLong()) : std::nullopt);
        });
    }
    ImageList1[0] = style()->standardIcon(QStyle::SP_DirIcon);
    ImageList1[1] = style()->standardIcon(QStyle::SP_FileIcon);
    // The delegate asks the form for each image while painting, so a subclass's nodeImage takes
    // effect without touching the model.
    DBTreeView1->setItemDelegate(new NodeImages(this, DBTreeView1));
    DBTreeView1->rebuild();

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto *splitter = new QSplitter(this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->addWidget(DBTreeView1);
    splitter->addWidget(PageControl1);
    splitter->setStretchFactor(0, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(menu);
    layout->addWidget(ToolBar);
    layout->addWidget(splitter, 1);
    resize(560, 420);
}

TypeTreeForm::~TypeTreeForm()
{
    // The hooks capture this form. They are emptied while its members still exist, so that nothing
    // the table does later in the destruction calls back into it.
    table->hooks = {};
}

void TypeTreeForm::FormShow()
{
    table->first();
    DBTreeView1->setFocus();
}

void TypeTreeForm::showEvent(QShowEvent *event)
{
    ui::Form::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored; skipping them keeps the user's current type instead of jumping to the first.
    if (!event->spontaneous())
        FormShow();
}

void TypeTreeForm::closeEvent(QCloseEvent *event)
{
    // A setting changed on the page and not stored by a tree command is dropped.
    if (table->state() == store::DatasetState::Edit
        || table->state() == store::DatasetState::Insert)
        table->cancel();
    ui::Form::closeEvent(event);
}

void TypeTreeForm::checkMove(const QVariant &key, const QVariant &newParent)
{
    // A null parent means the top level, where no loop can arise.
    if (newParent.isNull())
        return;
    // The test uses the stored rows, not the view. With 2 under 1 and 5 under 2, moving 1 under 5
    // is refused because 5 lies below 1, while moving 5 under 1 passes.
    if (ParentIsDescendant(TypeTree::load(*db_, kind_), key.toLongLong(), newParent.toLongLong()))
        throw ui::UserError(QStringLiteral("循环"));
}

void TypeTreeForm::refuseWithChildren(qint64 key, const QString &name) const
{
    // For a kind without a children reason the test stops here and no query is run; its types are
    // deleted together with those below them.
    if (kind_.childrenReason && hasChildTypes(*db_, kind_, key))
        throw ui::UserError(typeRefusalText(kind_.childrenReason, name));
}

bool TypeTreeForm::confirmDelete(const QString &name) const
{
    // Ok is the default button, so Enter confirms. Since beforeDelete calls this for each row, a
    // type with two types below it brings up three questions.
    return ui::Messages::ask(ui::MessageRequest(
               ui::MessageKind::Question, QStringLiteral("删除 '") + name + QStringLiteral("'?"))
                                 .withButtons(ui::Button::Ok | ui::Button::Cancel)
                                 .withDefault(ui::Button::Ok))
        == ui::Button::Ok;
}

void TypeTreeForm::btnNewClick()
{
    const QModelIndex selected = DBTreeView1->currentIndex();
    // The new node is a sibling: it gets the parent of the selected one. A selected top-level node
    // has an invalid parent index, which gives a top-level type, just as no selection does.
    DBTreeView1->addNode(
        selected.isValid() ? selected.parent() : QModelIndex(), text(kind_.newName));
}

void TypeTreeForm::SpeedButton1Click()
{
    const QModelIndex selected = DBTreeView1->currentIndex();
    if (!selected.isValid())
        return;
    // The suffix is appended to the parent's current name, so a child made under such a child
    // carries the suffix twice until it is renamed.
    QString name = DBTreeView1->treeModel()->nameOf(selected) + text(kind_.childSuffix);
    DBTreeView1->addNode(selected, name);
}

void TypeTreeForm::btnEditClick()
{
    DBTreeView1->editCurrentName();
}

void TypeTreeForm::SpeedButton2Click()
{
    const QModelIndex selected = DBTreeView1->currentIndex();
    // A node already at the top has no parent to leave, so the command does nothing.
    if (!selected.isValid() || !selected.parent().isValid())
        return;
    // With C under B under A, C moves beside B under A; a second call finds A's parent invalid and
    // puts C at the top.
    DBTreeView1->moveNode(selected, selected.parent().parent());
}

void TypeTreeForm::btnDeleteClick()
{
    const QModelIndex selected = DBTreeView1->currentIndex();
    if (!selected.isValid())
        return;
    const ui::TypeTreeModel *model = DBTreeView1->treeModel();
    // This runs before the usage check, so a kind that keeps types with children reports the
    // children first.
    refuseWithChildren(model->keyOf(selected).toLongLong(), model->nameOf(selected));
    // The types below go with it: any of them in use refuses the whole deletion before a row
    // goes.
    const TypeTree tree = TypeTree::load(*db_, kind_);
    // The list starts with the selected type itself and comes from the same tree that find()
    // searches, so the index is valid for each key. The refusal names the type in use, which may
    // be one far below the selected one.
    for (qint64 key : tree.subtreeKeys(model->keyOf(selected).toLongLong())) {
        if (const TypeUse *use = findTypeUse(*db_, kind_, key))
            throw ui::UserError(typeInUseText(*use, tree.nodes()[tree.find(key)].name));
    }
    DBTreeView1->removeNode(selected);
}

void TypeTreeForm::mnuRefreshClick()
{
    ui::Hourglass hourglass;
    // The rows are re-read before the rebuild, so that the tree shows what is stored now.
    table->refresh();
    DBTreeView1->rebuild();
}

void TypeTreeForm::mnuPrintClick()
{
    if (!*kind_.reportTitle)
        return;
    std::shared_ptr<report::PreparedReport> pages;
    {
        // The inner block ends the hourglass once the pages are ready, before the preview opens.
        ui::Hourglass hourglass;
        pages = prepareTypeList(db_, kind_);
    }
    report::preview(pages);
}

void TypeTreeForm::mnuHelpClick()
{
    // A subclass's own help box wins over the kind's text. The text may be null or empty, and then
    // nothing is shown.
    if (std::unique_ptr<ui::Dialog> help = createHelp())
        help->execute();
    else if (kind_.helpText && *kind_.helpText)
        ui::Messages::information(
            text(kind_.helpText), text(kind_.caption) + QStringLiteral(" 帮助"));
}

QIcon TypeTreeForm::nodeImage(const QModelIndex &node) const
{
    if (!node.isValid())
        return {};
    return ImageList1[node.parent().isValid() ? 1 : 0];
}

// The order matters: copySubtree writes past the open table, so the new rows must be fetched and
// given nodes before the copy's key can be found. If the copy throws, the view stays as it was.
void TypeTreeForm::copyType(qint64 key, std::optional<qint64> target)
{
    const qint64 copy = copySubtree(*db_, kind_, key, target);
    table->refresh();
    DBTreeView1->rebuild();
    locateType(copy);
}

bool TypeTreeForm::locateType(qint64 key)
{
    const QModelIndex node = DBTreeView1->treeModel()->indexOfKey(key);
    if (!node.isValid())
        return false;
    // The view's selection and the table's current row are set separately; the result tells
    // whether the row was reached too.
    DBTreeView1->setCurrentIndex(node);
    return DBTreeView1->treeModel()->locate(node);
}

bool TypeTreeForm::keyPreview(QWidget *target, QKeyEvent *event)
{
    // Delete in the tree (a name being edited has its own editor as target) runs the command for
    // a kind that says so; otherwise it asks the tree's own question first and skips the check of
    // the command. Each row is still asked for and guarded.
    if (event->type() == QEvent::KeyPress && event->key() == Qt::Key_Delete
        && target == DBTreeView1) {
        // The command checks the whole subtree for use before a row goes. The other branch relies
        // on the beforeDelete hook alone, which tests each row as its turn comes.
        if (kind_.deleteKeyRunsCommand) {
            btnDeleteClick();
            return true;
        }
        const QModelIndex selected = DBTreeView1->currentIndex();
        if (selected.isValid()) {
            const QString question = QStringLiteral("Do you want to delete the item \"")
                + DBTreeView1->treeModel()->nameOf(selected) + QLatin1Char('"');
            if (ui::Messages::ask(ui::MessageRequest(ui::MessageKind::Question, question)
                                      .withButtons(ui::Button::Ok | ui::Button::Cancel)
                                      .withDefault(ui::Button::Ok))
                == ui::Button::Ok)
                DBTreeView1->removeNode(selected);
        }
        // The key counts as handled even when nothing was selected or the question was declined,
        // so the base form does not see it.
        return true;
    }
    return ui::Form::keyPreview(target, event);
}

bool TypeTreeForm::locateRecord(const QString &, const QString &, std::optional<qint64> key)
{
    // Only the key is used for the search. False still leaves the window usable, on the first
    // type.
    if (key && locateType(*key))
        return true;
    FormShow();
    return false;
}

} // namespace core

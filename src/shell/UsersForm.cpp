#include "shell/UsersForm.h"

#include "shell/Security.h"
#include "shell/UserForm.h"
#include "shell/UsersHelpForm.h"
#include "store/Table.h"
#include "ui/Errors.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace shell {

namespace {

    const QString userNameField = QStringLiteral("UserName");

} // namespace

// The grid's one column over tblUsers, read row by row as the grid paints, so the list costs
// what it shows. It starts afresh whenever the table's rows may have changed.
class UsersModel : public QAbstractTableModel
{
public:
    UsersModel(store::Table &table, QObject *parent)
        : QAbstractTableModel(parent)
        , table_(table)
    {
        connect(&table_, &store::Dataset::dataReset, this, [this] {
            beginResetModel();
            endResetModel();
        });
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() || !table_.isOpen() ? 0 : table_.recordCount();
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : 1;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        QString name;
        table_.withRow(
            index.row() + 1, [&] { name = table_.fieldByName(userNameField)->displayText(); });
        return name;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section == 0)
            return QStringLiteral("用户姓名");
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    store::Table &table_;
};

TfrmUsers::TfrmUsers(store::Table &tblUsers, const Session &session, QWidget *parent)
    : ui::ListForm(QStringLiteral("frmUsers"), parent)
    , tblUsers_(tblUsers)
    , session_(session)
{
    setCaptionBase(QStringLiteral("用户权限管理"));
    setHelpContext(470);
    if (!tblUsers_.isOpen())
        tblUsers_.open();
    if (!tblUsers_.hooks.beforeDelete) {
        tblUsers_.hooks.beforeDelete
            = [&session](store::Dataset &users) { tblUsersBeforeDelete(users, session); };
    }

    auto action = [this](const char *name, const QString &caption) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    mnuExit = action("mnuExit", QStringLiteral("退出(&X)"));
    mnuNew = action("mnuNew", QStringLiteral("新建(&N)"));
    mnuEdit = action("mnuEdit", QStringLiteral("编辑(&E)"));
    mnuDelete = action("mnuDelete", QStringLiteral("删除(&D)"));
    mnuRefresh = action("mnuRefresh", QStringLiteral("刷新(&R)"));
    mnuRefresh->setShortcut(QKeySequence(Qt::Key_F5));
    mnuHelp = action("mnuHelp", QStringLiteral("用户权限管理 帮助(&H)"));

    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    auto menu = [this](const char *name, const QString &caption, QList<QAction *> entries) {
        QMenu *m = MainMenu->addMenu(caption);
        m->setObjectName(QLatin1String(name));
        m->addActions(entries);
        return m;
    };
    menu("mnuFile", QStringLiteral("文件(&F)"), { mnuExit });
    menu("mnuRecord", QStringLiteral("记录(&R)"), { mnuNew, mnuEdit, mnuDelete });
    menu("mnuView", QStringLiteral("查看(&V)"), { mnuRefresh });
    menu("mnuHelpMenu", QStringLiteral("帮助(&H)"), { mnuHelp });

    // The pop-up menu has entries of its own: the record menu's carry accelerators it has not.
    popUsers = new QMenu(this);
    popUsers->setObjectName(QStringLiteral("popUsers"));
    QAction *popNew = popUsers->addAction(QStringLiteral("新建"));
    popNew->setObjectName(QStringLiteral("popNew"));
    QAction *popEdit = popUsers->addAction(QStringLiteral("编辑"));
    popEdit->setObjectName(QStringLiteral("popEdit"));
    QAction *popDelete = popUsers->addAction(QStringLiteral("删除"));
    popDelete->setObjectName(QStringLiteral("popDelete"));

    grdUsers = new QTableView(this);
    grdUsers->setObjectName(QStringLiteral("grdUsers"));
    model_ = new UsersModel(tblUsers_, this);
    grdUsers->setModel(model_);
    grdUsers->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdUsers->setSelectionMode(QAbstractItemView::SingleSelection);
    grdUsers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdUsers->verticalHeader()->hide();
    grdUsers->horizontalHeader()->setStretchLastSection(true);
    grdUsers->setContextMenuPolicy(Qt::CustomContextMenu);
    setListGrid(grdUsers);

    btnNew = new QPushButton(QStringLiteral("新建(&N)"), this);
    btnNew->setObjectName(QStringLiteral("btnNew"));
    btnEdit = new QPushButton(QStringLiteral("编辑(&E)"), this);
    btnEdit->setObjectName(QStringLiteral("btnEdit"));
    btnDelete = new QPushButton(QStringLiteral("删除(&D)"), this);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnNew);
    buttons->addWidget(btnEdit);
    buttons->addWidget(btnDelete);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(MainMenu);
    layout->addWidget(grdUsers);
    layout->addLayout(buttons);
    resize(300, 320);

    for (auto [button, entry, pop, handler] : {
             std::tuple { btnNew, mnuNew, popNew, &TfrmUsers::btnNewClick },
             std::tuple { btnEdit, mnuEdit, popEdit, &TfrmUsers::btnEditClick },
             std::tuple { btnDelete, mnuDelete, popDelete, &TfrmUsers::btnDeleteClick },
         }) {
        ui::connectHandler(button, &QPushButton::clicked, this, handler);
        ui::connectHandler(entry, &QAction::triggered, this, handler);
        ui::connectHandler(pop, &QAction::triggered, this, handler);
    }
    ui::connectHandler(mnuExit, &QAction::triggered, this, &TfrmUsers::mnuExitClick);
    ui::connectHandler(mnuRefresh, &QAction::triggered, this, &TfrmUsers::mnuRefreshClick);
    ui::connectHandler(mnuHelp, &QAction::triggered, this, &TfrmUsers::mnuHelpClick);
    ui::connectHandler(grdUsers, &QTableView::doubleClicked, this, &TfrmUsers::btnEditClick);
    connect(grdUsers, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &at) { popUsers->popup(grdUsers->viewport()->mapToGlobal(at)); });
    ui::connectHandler(grdUsers->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this](const QModelIndex &current, const QModelIndex &) { gridRowChanged(current.row()); });
    connect(model_, &QAbstractItemModel::modelReset, this, &TfrmUsers::selectCurrentRow);
    connect(&tblUsers_, &store::Dataset::currentChanged, this, &TfrmUsers::selectCurrentRow);

    scaleListWindow(grdUsers);
}

TfrmUsers::~TfrmUsers() = default;

void TfrmUsers::showEvent(QShowEvent *event)
{
    ui::ListForm::showEvent(event);
    if (!event->spontaneous())
        ui::guarded([this] { FormShow(); });
}

void TfrmUsers::FormShow()
{
    updateCaption();
    tblUsers_.first();
    selectCurrentRow();
    grdUsers->setFocus();
}

QString TfrmUsers::currentName() const
{
    if (!tblUsers_.isOpen() || tblUsers_.isEmpty())
        return {};
    return tblUsers_.fieldByName(userNameField)->asString();
}

TfrmUser *TfrmUsers::openEditor()
{
    auto *editor = new TfrmUser(tblUsers_.database(), session_);
    connect(editor, &TfrmUser::saved, this, &TfrmUsers::userSaved);
    lastEditor_ = editor;
    return editor;
}

void TfrmUsers::btnNewClick()
{
    TfrmUser *editor = openEditor();
    try {
        editor->newUser();
    } catch (...) {
        delete editor;
        throw;
    }
    editor->showModeless();
}

void TfrmUsers::btnEditClick()
{
    const QString name = currentName();
    if (name.isEmpty()) {
        btnNewClick();
        return;
    }
    TfrmUser *editor = openEditor();
    bool found = false;
    try {
        found = editor->editUser(name);
    } catch (...) {
        delete editor;
        throw;
    }
    if (!found) {
        // Another copy of the program deleted or renamed the user meanwhile: show what is there.
        delete editor;
        tblUsers_.refresh();
        return;
    }
    editor->showModeless();
}

void TfrmUsers::editCurrentRow()
{
    btnEditClick();
}

void TfrmUsers::btnDeleteClick()
{
    if (currentName().isEmpty())
        return;
    // The confirmation is tblUsers' own (tblUsersBeforeDelete); the store writes at once.
    tblUsers_.deleteRecord();
}

void TfrmUsers::mnuRefreshClick()
{
    tblUsers_.refresh();
}

void TfrmUsers::mnuExitClick()
{
    close();
}

void TfrmUsers::mnuHelpClick()
{
    TfrmUsersHelp help(this);
    help.execute();
}

void TfrmUsers::userSaved(const QString &name)
{
    // Showing the new or renamed user is a courtesy: the user was written whatever happens here.
    try {
        tblUsers_.refresh();
        tblUsers_.locate(userNameField, { name });
        grdUsers->setFocus();
    } catch (const std::exception &) { }
}

void TfrmUsers::selectCurrentRow()
{
    if (syncing_ || !tblUsers_.isOpen())
        return;
    const int row = tblUsers_.recNo() - 1;
    syncing_ = true;
    if (row >= 0)
        grdUsers->setCurrentIndex(model_->index(row, 0));
    syncing_ = false;
}

void TfrmUsers::gridRowChanged(int row)
{
    if (syncing_ || row < 0 || !tblUsers_.isOpen())
        return;
    syncing_ = true;
    try {
        tblUsers_.moveTo(row + 1);
    } catch (...) {
        syncing_ = false;
        throw;
    }
    syncing_ = false;
}

} // namespace shell

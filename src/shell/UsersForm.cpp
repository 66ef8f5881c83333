/*
 * Shows the users table in a read-only grid and sends the buttons, menu entries and pop-up entries
 * for new, edit and delete to shared handlers. The table belongs to the caller, and its current
 * row decides which user is edited or deleted. New and edit run in separate TfrmUser windows with
 * a table of their own; their saved signal makes the list read its table again and move to the
 * saved user. Deleting works on the list's table directly, where the beforeDelete hook asks first.
 */
#include "shell/UsersForm.h"

#include "core/WindowCommands.h"
#include "shell/Security.h"
#include "shell/UserForm.h"
#include "store/Table.h"
#include "ui/DataSource.h"
#include "ui/DbGrid.h"
#include "ui/Errors.h"
#include "ui/HelpBox.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace shell {

namespace {

    // The grid column, the current name and the search after a save must all mean the same field,
    // so they share this name.
    const QString userNameField = QStringLiteral("UserName");

} // namespace

TfrmUsers::TfrmUsers(store::Table &tblUsers, const Session &session, QWidget *parent)
    : ui::ListForm(QStringLiteral("frmUsers"), parent)
    , tblUsers_(tblUsers)
    , session_(session)
{
    setCaptionBase(QStringLiteral("用户权限管理"));
    setHelpContext(470);
    if (!tblUsers_.isOpen())
        tblUsers_.open();
    // A hook that the table already carries is kept. The one set here captures the session and not
    // the list, so it does not dangle when the list is destroyed before the table; the session
    // must live as long as the hook can run.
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

    dsUsers = new ui::DataSource(&tblUsers_, this);
    dsUsers->setObjectName(QStringLiteral("dsUsers"));
    grdUsers = new ui::DbGrid(dsUsers, this);
    grdUsers->setObjectName(QStringLiteral("grdUsers"));
    grdUsers->setColumns({ ui::GridColumn(userNameField, QStringLiteral("用户姓名")) });
    // Names change only in the editor; typing in the grid would bypass it.
    grdUsers->setReadOnly(true);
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
    // This window is a plain widget without a menu area of its own, so the layout reserves the
    // strip above the grid for the menu bar.
    layout->setMenuBar(MainMenu);
    layout->addWidget(grdUsers);
    layout->addLayout(buttons);
    resize(300, 320);

    // Each row ties a button, its menu entry and its pop-up entry to one handler, so the three
    // ways to a command cannot drift apart. The list deduces a single tuple type, so a further row
    // needs the same pointer types and a handler without parameters.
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
    // A scroll area reports the menu position in the coordinates of its viewport, not of the whole
    // grid. Mapping from the grid itself would shift the menu by the height of the header.
    connect(grdUsers, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &at) { popUsers->popup(grdUsers->viewport()->mapToGlobal(at)); });

    scaleListWindow(grdUsers);
}

TfrmUsers::~TfrmUsers() = default;

void TfrmUsers::showEvent(QShowEvent *event)
{
    ui::ListForm::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimised window is
    // restored. Running FormShow() then would throw the user back to the first row.
    if (!event->spontaneous())
        ui::guarded([this] { FormShow(); });
}

void TfrmUsers::FormShow()
{
    updateCaption();
    tblUsers_.first();
    grdUsers->setFocus();
}

// Returns an empty string when the table is closed, holds no rows or has a blank name in the
// current row. The callers treat all three as "no user selected": editing turns into adding, and
// deleting does nothing.
QString TfrmUsers::currentName() const
{
    if (!tblUsers_.isOpen() || tblUsers_.isEmpty())
        return {};
    return tblUsers_.fieldByName(userNameField)->asString();
}

// Makes a new editor on each call, so several can be open side by side. It has no parent and frees
// itself when closed; lastEditor_ is a QPointer and turns null by itself then. The signal is
// connected before the caller shows the editor, so no save can be missed.
TfrmUser *TfrmUsers::openEditor()
{
    auto *editor = new TfrmUser(tblUsers_.database(), session_);
    connect(editor, &TfrmUser::saved, this, &TfrmUsers::userSaved);
    lastEditor_ = editor;
    return editor;
}

void TfrmUsers::btnNewClick()
{
    core::showPrepared(openEditor(), [](TfrmUser &editor) { editor.newUser(); });
}

void TfrmUsers::btnEditClick()
{
    // The user is handed over by name because the editor looks the row up in its own table, and
    // the list's cursor is of no use there. The copy also stays valid if that cursor moves.
    const QString name = currentName();
    if (name.isEmpty()) {
        btnNewClick();
        return;
    }
    // The result of editUser() comes back through showPrepared(): false means that no row has this
    // name any more.
    if (!core::showPrepared(
            openEditor(), [&](TfrmUser &editor) { return editor.editUser(name); })) {
        // Another copy of the program deleted or renamed the user meanwhile: show what is there.
        tblUsers_.refresh();
    }
}

void TfrmUsers::editCurrentRow()
{
    btnEditClick();
}

void TfrmUsers::btnDeleteClick()
{
    // Keeps the delete and its confirmation from starting when there is no user to delete.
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
    // Closing only hides the list, so the open editors stay connected to it and can still report a
    // save.
    close();
}

void TfrmUsers::mnuHelpClick()
{
    ui::HelpBox::show(QStringLiteral("frmUsersHelp"), QStringLiteral("用户 帮助"),
        QStringLiteral("用户：管理用户权限，防止非法用户查看您的公司资料。要激活检查用户权限, 选择"
                       "\"激活用户权限检查\""
                       " 框。重要提示:如果你设置了激活检查用户权限,必须允许最少一个用户访问 "
                       "\"用户权限管理\""
                       " 窗体，否则你将无法再次访问该窗体."),
        0, false);
}

void TfrmUsers::userSaved(const QString &name)
{
    // Showing the new or renamed user is a courtesy: the user was written whatever happens here.
    try {
        // The refresh has to come first: the row was written through the editor's table, and
        // locate() can find a new or changed name only once this table has read it.
        tblUsers_.refresh();
        tblUsers_.locate(userNameField, { name });
        grdUsers->setFocus();
    } catch (const std::exception &) { }
}

} // namespace shell

#pragma once
#include "core/ListWindow.h"
#include "shell/UserForm.h"
#include "ui/ListForm.h"

#include <QPointer>

class QAction;
class QMenu;
class QMenuBar;
class QPushButton;
class QTableView;

namespace store {
class Table;
}

namespace shell {

class Session;
class UsersModel;

// The users list: the company's users by name, with commands to add, edit and delete them.
// Closing hides it; the next opening shows the same window.
class TfrmUsers : public ui::ListForm, public core::ListWindow
{
    Q_OBJECT
public:
    // `tblUsers` (pointed at the company; opened here when closed) and `session` must outlive
    // the list. Deleting goes through tblUsers' beforeDelete confirmation; a table without one
    // gets tblUsersBeforeDelete.
    TfrmUsers(store::Table &tblUsers, const Session &session, QWidget *parent = nullptr);
    ~TfrmUsers() override;

    // Focuses the grid and moves to the first user.
    void FormShow() override;

    void btnNewClick();
    void btnEditClick();
    void btnDeleteClick();
    void mnuRefreshClick();
    void mnuExitClick();
    void mnuHelpClick();
    void editCurrentRow() override;

    // The editor opened last by 新建 or 编辑 while it is open.
    TfrmUser *lastEditor() const { return lastEditor_; }

    QMenuBar *MainMenu;
    QAction *mnuExit;
    QAction *mnuNew;
    QAction *mnuEdit;
    QAction *mnuDelete;
    QAction *mnuRefresh;
    QAction *mnuHelp;
    QMenu *popUsers;
    QTableView *grdUsers;
    QPushButton *btnNew;
    QPushButton *btnEdit;
    QPushButton *btnDelete;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString currentName() const;
    TfrmUser *openEditor();
    void userSaved(const QString &name);
    void selectCurrentRow();
    void gridRowChanged(int row);

    store::Table &tblUsers_;
    const Session &session_;
    UsersModel *model_;
    QPointer<TfrmUser> lastEditor_;
    bool syncing_ = false;
};

} // namespace shell

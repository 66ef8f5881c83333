#pragma once
#include "core/ListWindow.h"
#include "shell/UserForm.h"
#include "ui/ListForm.h"

#include <QPointer>

class QAction;
class QMenu;
class QMenuBar;
class QPushButton;

namespace store {
class Table;
}

namespace ui {
class DataSource;
class DbGrid;
}

namespace shell {

class Session;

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
    ui::DataSource *dsUsers;
    ui::DbGrid *grdUsers;
    QPushButton *btnNew;
    QPushButton *btnEdit;
    QPushButton *btnDelete;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString currentName() const;
    TfrmUser *openEditor();
    void userSaved(const QString &name);

    store::Table &tblUsers_;
    const Session &session_;
    QPointer<TfrmUser> lastEditor_;
};

} // namespace shell

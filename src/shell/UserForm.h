#pragma once
#include "store/Database.h"
#include "ui/EditForm.h"

#include <QList>
#include <QString>

#include <memory>
#include <span>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace store {
class Table;
}

namespace shell {

class Session;

// One check box of the user editor: its caption and the right (a Boolean field of Users).
struct RightBox
{
    const char *caption;
    const char *right;
    bool hidden;
};

// One page of rights: its tab, its group box and its check boxes in order. The page's 全选 and
// 不选 set exactly the rights of its boxes, hidden ones included.
struct RightsPage
{
    const char *name; // object name of the page; its buttons are btnAll<name> and btnNone<name>
    const char *tab;
    const char *group;
    bool tabHidden;
    std::span<const RightBox> boxes;
};

// The eight pages of the user editor, in order.
std::span<const RightsPage> rightsPages();

// The user editor: one user's name, password and rights, on its own table over Users. Several
// may be open at once; each frees itself when closed.
//
// The password box never shows a stored password: for a user who has one it shows a mask of
// fixed length, and the first key typed into it (Backspace and Delete included) starts a new
// password. A box left alone keeps the stored value; a password typed, even an empty one, is
// stored as its hash.
class TfrmUser : public ui::EditForm
{
    Q_OBJECT
public:
    // `session` (its SecurityOn decides the rule on the right Security) must outlive the editor.
    TfrmUser(const store::DatabasePtr &db, const Session &session, QWidget *parent = nullptr);
    ~TfrmUser() override;

    // A new row: every right off, no name, no password.
    void newUser();
    // The row of the user named `name` (compared exactly); false leaves the editor without data.
    bool editUser(const QString &name);

    store::Table &table() const { return *tblUser_; }

    // Handlers.
    void btnOKClick();
    void btnCancelClick();
    void selectAll(int page, bool on); // the page's 全选 (on) and 不选 (off)

    // EditForm's close rules.
    bool hasPendingChanges() const override;
    bool isUntouchedNew() const override;
    void saveChanges() override;
    void discardChanges() override;
    bool keyPreview(QWidget *target, QKeyEvent *event) override;

    // The check box of `right` on `page` (0 to 7), or nullptr.
    QCheckBox *rightBox(int page, const QString &right) const;

    QTabWidget *pgcUser;
    QLineEdit *editUserName;
    QLineEdit *editPassword;
    QPushButton *btnOK;
    QPushButton *btnCancel;

signals:
    // A user was written under `name`.
    void saved(const QString &name);

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct Box
    {
        QCheckBox *box;
        QString right;
    };

    void ensureEditing();
    void showData();
    void showRights();
    void updateCaption();
    void write();
    void nameEdited(const QString &text);
    void rightClicked(const QString &right, bool on);
    void startNewPassword();

    std::unique_ptr<store::Table> tblUser_;
    const Session &session_;
    QList<QList<Box>> boxes_; // per page
    QString storedName_; // the row's name as stored; empty for a new row
    bool storedPassword_ = false; // the row has a password stored
    bool passwordTyped_ = false; // the password box holds a new password
    bool loading_ = false;
};

} // namespace shell

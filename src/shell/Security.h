#pragma once
#include "shell/Commands.h"
#include "store/Database.h"

#include <QString>

#include <functional>

class QWidget;

namespace store {
class Dataset;
class Table;
} // namespace store

// Users and rights of the open company: the login, the rights check behind every guarded
// command, and the rules that keep the users window reachable. The main window owns the table
// `tblUsers` and the session state and hands both in; nothing here keeps a company of its own.
namespace shell {

// The rights part of the session, kept by the main window for the whole run.
struct SecurityState
{
    // The user who logged in last. Set only by a successful login; a company switch keeps it
    // until the next login replaces it.
    QString CurrentUser;
    // Rights apply: set by every login (true exactly when the company has users) and by the
    // import of older data.
    bool SecurityOn = false;
};

// The caption of the refusal and login error boxes: the application title and " 安全检查".
QString securityCaption();

// The refusal text: the user name, " 未经授权访问 ", the description (the right's name when the
// description is empty) and a full stop.
QString refusalText(const QString &user, const QString &right, const QString &description);

// Ends the program without the main window's exit steps: what abandoning the login does. The
// default leaves the event loop as soon as it runs (or at once when it already runs), without
// closing any window. Tests install their own; nullptr restores the default.
using EndProgram = std::function<void()>;
void setEndProgram(EndProgram end);
void endProgram();

// Points `tblUsers` at the company's `Users` and opens it; a table already open on that company
// stays as it is.
void openUsersTable(store::Table &tblUsers, const store::DatabasePtr &db);

// Users other than the one named `except` (compared exactly; an empty name stands for a row
// without one) who hold the right Security, and all users other than that one.
int securityHoldersExcept(store::Database &db, const QString &except);
int usersExcept(store::Database &db, const QString &except);

// The rule that keeps the users window reachable while rights apply: the last holder of the
// right Security can neither lose it nor be deleted while other users remain (deleting the very
// last user is allowed: an empty table switches the checks off). Each throws ui::UserError with
// the reason.
void checkMayDeleteUser(store::Database &db, const SecurityState &state, const QString &name);
// `storedName` is the row's name as stored before this edit (empty for a new row), `security`
// the value the row is about to be written with; `focus` gets the focus after the error box.
void checkMayKeepSecurity(store::Database &db, const SecurityState &state,
    const QString &storedName, bool security, QWidget *focus = nullptr);

// The confirmation before a user row of `users` is deleted: the rule above, then "删除 '<name>'?"
// with OK and Cancel. Throws ui::UserError for a refusal and ui::Abort when Cancel is chosen,
// so the row stays.
void tblUsersBeforeDelete(store::Dataset &users, const SecurityState &state);

// The login and the rights check over the main window's `tblUsers` and session state, both of
// which must outlive this object. The main window's LogIn and CheckSecurity call these.
class Security
{
public:
    Security(store::Table &tblUsers, SecurityState &state);

    store::Table &table() const { return tblUsers_; }
    SecurityState &state() const { return state_; }

    // The login of a company just opened (tblUsers must already point at it). With no users:
    // rights off, true, no dialog. Else rights on and the login dialog, modal; when the user
    // abandons it the program ends (endProgram()) and the result is false: the caller must then
    // stop at once. May throw store::Error when the table cannot be read.
    bool LogIn(QWidget *parent = nullptr);

    // Whether the current user may run the command guarded by the Boolean field `right` of
    // Users. Reads the table at every call. When refused, shows the error box captioned
    // securityCaption() with refusalText(). A right that is no field of Users throws
    // store::Error(code::unknownName).
    bool CheckSecurity(const QString &right, const QString &description) const;

    // CheckSecurity as the command opener takes it (shell::setCheckSecurity).
    shell::CheckSecurity checker() const;

    // Sets tblUsers' delete confirmation and the command opener's rights check.
    void install();

private:
    store::Table &tblUsers_;
    SecurityState &state_;
};

} // namespace shell

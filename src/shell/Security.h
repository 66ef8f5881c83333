#pragma once
#include "core/Registry.h"
#include "shell/Commands.h"
#include "shell/Session.h"
#include "store/Database.h"

#include <QString>

#include <functional>

class QWidget;

namespace store {
class Dataset;
class Table;
} // namespace store

// Users and rights of the open company: the login, the rights check behind every guarded
// command, and the rules that keep the users window reachable. Each takes the table `tblUsers`
// and the session (its CurrentUser and SecurityOn) it works on, so tests hand in their own;
// installSecurityHooks() wires the program's own to the main window.
namespace shell {

// The caption of the refusal and login error boxes: the application title and " 安全检查".
QString securityCaption();

// The refusal text: the user name, " 未经授权访问 ", the description (the right's name when the
// description is empty) and a full stop.
QString refusalText(const QString &user, const QString &right, const QString &description);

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
void checkMayDeleteUser(store::Database &db, const Session &session, const QString &name);
// `storedName` is the row's name as stored before this edit (empty for a new row), `security`
// the value the row is about to be written with; `focus` gets the focus after the error box.
void checkMayKeepSecurity(store::Database &db, const Session &session, const QString &storedName,
    bool security, QWidget *focus = nullptr);

// The confirmation before a user row of `users` is deleted: the rule above, then "删除 '<name>'?"
// with OK and Cancel. Throws ui::UserError for a refusal and ui::Abort when Cancel is chosen,
// so the row stays.
void tblUsersBeforeDelete(store::Dataset &users, const Session &session);

// The login and the rights check over a `tblUsers` and a session, both of which must outlive
// this object. The main window's LogIn and CheckSecurity come down to these.
class Security
{
public:
    Security(store::Table &tblUsers, Session &session);

    store::Table &table() const { return tblUsers_; }
    Session &session() const { return session_; }

    // The login of a company just opened (tblUsers must already point at it). With no users:
    // rights off, true, no dialog. Else rights on and the login dialog, modal; false when the
    // user abandoned it: the caller then ends the program without its exit steps
    // (TfrmKorvanta::LogIn does). May throw store::Error when the table cannot be read.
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
    Session &session_;
};

// The program's own: a `tblUsers` that follows session().CompanyDir, with the Security over it
// and session(). installSecurityHooks() puts its LogIn and CheckSecurity behind the main
// window's hooks (hooks().logIn, hooks().checkSecurity), gives the command opener the same
// check (setCheckSecurity) and registers the users list `frmUsers` in core::registry(), for as
// long as the returned handle lives.
Security &programSecurity();
[[nodiscard]] core::Registration installSecurityHooks();

} // namespace shell

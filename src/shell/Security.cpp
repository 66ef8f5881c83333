/*
 * Runs the login of the open company and decides what the logged-in user may do. A login on an
 * empty Users table turns SecurityOn off, and later checks then pass at once; otherwise a check
 * looks up the current user's right in the table. Login, checks and the users window share one
 * program-wide table, which is pointed at session().CompanyDir before each use. The rules for
 * deleting and editing users query the database directly, so that a holder of Security is left
 * while rights apply.
 */
#include "shell/Security.h"

#include "core/Registry.h"
#include "shell/KorvantaForm.h"
#include "shell/LoginForm.h"
#include "shell/ShellHooks.h"
#include "shell/UsersForm.h"
#include "store/Table.h"
#include "ui/Application.h"
#include "ui/Errors.h"
#include "ui/Hourglass.h"
#include "ui/Messages.h"

#include <QCoreApplication>

#include <memory>

namespace shell {

namespace {

    const QString usersTable = QStringLiteral("Users");
    const QString userNameField = QStringLiteral("UserName");

    // An empty `except` binds null, so only named rows are counted; a name leaves out its own row
    // but keeps unnamed ones. The test for 1 also drops rows where the right is null.
    int countUsers(store::Database &db, const QString &except, bool holdersOnly)
    {
        // A row without a name is stored as null; "IS NOT" also keeps such rows apart from a
        // named one.
        QString sql = QStringLiteral("SELECT count(*) FROM Users WHERE UserName IS NOT ?");
        if (holdersOnly)
            sql += QStringLiteral(" AND Security = 1");
        store::Statement st = db.prepare(sql);
        st.bind(1, except.isEmpty() ? QVariant() : QVariant(except));
        return st.step() ? int(st.columnInt64(0)) : 0;
    }

    // Reads the row as stored, not as it is being edited. A missing row and a null right both give
    // false.
    bool storedSecurity(store::Database &db, const QString &name)
    {
        store::Statement st
            = db.prepare(QStringLiteral("SELECT Security FROM Users WHERE UserName IS ?"));
        st.bind(1, name.isEmpty() ? QVariant() : QVariant(name));
        return st.step() && !st.columnIsNull(0) && st.columnInt64(0) == 1;
    }

    bool hasUsers(store::Database &db)
    {
        store::Statement st = db.prepare(QStringLiteral("SELECT EXISTS (SELECT 1 FROM Users)"));
        return st.step() && st.columnInt64(0) != 0;
    }

    // The program's tblUsers: it belongs to the application object, so it goes before the
    // store's own statics do.
    store::Table &programUsers()
    {
        static store::Table *table = [] {
            auto *t = new store::Table(QCoreApplication::instance());
            t->setObjectName(QStringLiteral("tblUsers"));
            return t;
        }();
        return *table;
    }

    // Points the program's tblUsers at the open company (the same connection the company's other
    // tables use) and opens it when closed: a company switch closes it.
    store::Table &usersOfOpenCompany()
    {
        store::Table &table = programUsers();
        openUsersTable(table, store::Database::open(session().CompanyDir));
        return table;
    }

    bool programCheck(const QString &right, const QString &description)
    {
        // With rights off the table is neither re-pointed nor opened.
        if (!session().SecurityOn)
            return true;
        usersOfOpenCompany();
        return programSecurity().CheckSecurity(right, description);
    }

    const QString lockOutWarning = QStringLiteral("否则你将无法再次访问 \"用户权限管理\" 窗体。");

} // namespace

QString securityCaption()
{
    return ui::appTitle() + QStringLiteral(" 安全检查");
}

QString refusalText(const QString &user, const QString &right, const QString &description)
{
    return user + QStringLiteral(" 未经授权访问 ") + (description.isEmpty() ? right : description)
        + QLatin1Char('.');
}

void openUsersTable(store::Table &tblUsers, const store::DatabasePtr &db)
{
    // The table is closed before its database or its name changes, and the last step opens it
    // again. When both already match and it is open, nothing happens.
    if (tblUsers.database() != db) {
        tblUsers.close();
        tblUsers.setDatabase(db);
    }
    if (tblUsers.tableName().compare(usersTable, Qt::CaseInsensitive) != 0) {
        tblUsers.close();
        tblUsers.setTableName(usersTable);
    }
    if (!tblUsers.isOpen())
        tblUsers.open();
}

int securityHoldersExcept(store::Database &db, const QString &except)
{
    return countUsers(db, except, true);
}

int usersExcept(store::Database &db, const QString &except)
{
    return countUsers(db, except, false);
}

void checkMayDeleteUser(store::Database &db, const Session &session, const QString &name)
{
    if (!session.SecurityOn || !storedSecurity(db, name))
        return;
    // Say A is the only holder and B lacks the right: deleting A finds 0 other holders and 1 other
    // user, so it is refused. With A alone both counts are 0 and the deletion goes on.
    if (securityHoldersExcept(db, name) == 0 && usersExcept(db, name) > 0) {
        throw ui::UserError(QStringLiteral("不能删除 '") + name
            + QStringLiteral("'：只有这个用户能够使用 \"用户权限管理\"，") + lockOutWarning);
    }
}

void checkMayKeepSecurity(store::Database &db, const Session &session, const QString &storedName,
    bool security, QWidget *focus)
{
    if (!session.SecurityOn || security || storedName.isEmpty() || !storedSecurity(db, storedName))
        return;
    // Unlike deletion, this does not ask whether other users remain: a sole user who drops the
    // right still leaves a filled table, so rights would apply with no holder.
    if (securityHoldersExcept(db, storedName) == 0) {
        throw ui::UserError(
            QStringLiteral("最少要有一个用户能够使用 \"用户权限管理\"，") + lockOutWarning, focus);
    }
}

void tblUsersBeforeDelete(store::Dataset &users, const Session &session)
{
    const QString name = users.fieldByName(userNameField)->asString();
    // The rule runs before the question, so nobody is asked to confirm a deletion that would be
    // refused.
    checkMayDeleteUser(*users.database(), session, name);
    const ui::Button answer
        = ui::Messages::ask(ui::MessageRequest(
            ui::MessageKind::Question, QStringLiteral("删除 '") + name + QStringLiteral("'?"))
                                .withButtons(ui::Button::Ok | ui::Button::Cancel)
                                .withDefault(ui::Button::Ok));
    if (answer != ui::Button::Ok)
        throw ui::Abort();
}

Security::Security(store::Table &tblUsers, Session &session)
    : tblUsers_(tblUsers)
    , session_(session)
{ }

bool Security::LogIn(QWidget *parent)
{
    if (!tblUsers_.isOpen())
        tblUsers_.open();
    else
        tblUsers_.refresh(); // other copies may have added or removed users meanwhile
    if (tblUsers_.isEmpty()) {
        session_.SecurityOn = false;
        return true;
    }
    session_.SecurityOn = true;
    std::unique_ptr<TfrmLogin> dialog;
    {
        // The wait cursor covers only the making of the dialog; the block ends it before the modal
        // loop starts.
        ui::Hourglass wait;
        dialog = std::make_unique<TfrmLogin>(tblUsers_, session_, parent);
    }
    return dialog->execute() == QDialog::Accepted;
}

bool Security::CheckSecurity(const QString &right, const QString &description) const
{
    if (!session_.SecurityOn)
        return true;
    if (!tblUsers_.isOpen())
        tblUsers_.open();
    // The row is found by user name and `right` names the field to return, so a right changed in
    // the table counts from the next command on.
    const QVariant value = tblUsers_.lookup(userNameField, { session_.CurrentUser }, right);
    if (value.toBool() || session_.CurrentUser.isEmpty())
        return true;
    // The user may be gone because the table is now empty, which switches the checks off.
    if (!hasUsers(*tblUsers_.database()))
        return true;
    ui::Messages::error(refusalText(session_.CurrentUser, right, description), securityCaption());
    return false;
}

shell::CheckSecurity Security::checker() const
{
    // The function captures this object, which must live as long as the function is in use.
    return [this](const QString &right, const QString &description) {
        return CheckSecurity(right, description);
    };
}

void Security::install()
{
    tblUsers_.hooks.beforeDelete
        = [this](store::Dataset &users) { tblUsersBeforeDelete(users, session_); };
    setCheckSecurity(checker());
}

Security &programSecurity()
{
    static Security security(programUsers(), session());
    return security;
}

core::Registration installSecurityHooks()
{
    programSecurity().install();
    // Replaces the checker that install() has just set, so this order matters. programCheck first
    // points the table at the open company; the plain checker would read whichever company the
    // table was last aimed at.
    setCheckSecurity(programCheck);
    hooks().checkSecurity = programCheck;
    // LogIn reads the table wherever it points, so the table is aimed at the newly opened company
    // first.
    hooks().logIn = [](TfrmKorvanta &window) {
        usersOfOpenCompany();
        return programSecurity().LogIn(&window);
    };
    return core::registry().registerWindow(
        QStringLiteral("frmUsers"), [] { return new TfrmUsers(usersOfOpenCompany(), session()); });
}

} // namespace shell

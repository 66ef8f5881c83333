#include "shell/Security.h"

#include "shell/LoginForm.h"
#include "store/Table.h"
#include "ui/Application.h"
#include "ui/Errors.h"
#include "ui/Hourglass.h"
#include "ui/Messages.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <memory>

namespace shell {

namespace {

    const QString usersTable = QStringLiteral("Users");
    const QString userNameField = QStringLiteral("UserName");

    EndProgram &installedEnd()
    {
        static EndProgram end;
        return end;
    }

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

void setEndProgram(EndProgram end)
{
    installedEnd() = std::move(end);
}

void endProgram()
{
    if (installedEnd()) {
        installedEnd()();
        return;
    }
    // exit() outside a running loop does nothing, and the login runs before the main loop
    // starts; queued, it ends that loop the moment it begins. exit() rather than quit(): quit
    // would ask the windows to close and so run the main window's exit steps.
    if (auto *app = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(
            app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    }
}

void openUsersTable(store::Table &tblUsers, const store::DatabasePtr &db)
{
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

void checkMayDeleteUser(store::Database &db, const SecurityState &state, const QString &name)
{
    if (!state.SecurityOn || !storedSecurity(db, name))
        return;
    if (securityHoldersExcept(db, name) == 0 && usersExcept(db, name) > 0) {
        throw ui::UserError(QStringLiteral("不能删除 '") + name
            + QStringLiteral("'：只有这个用户能够使用 \"用户权限管理\"，") + lockOutWarning);
    }
}

void checkMayKeepSecurity(store::Database &db, const SecurityState &state,
    const QString &storedName, bool security, QWidget *focus)
{
    if (!state.SecurityOn || security || storedName.isEmpty() || !storedSecurity(db, storedName))
        return;
    if (securityHoldersExcept(db, storedName) == 0) {
        throw ui::UserError(
            QStringLiteral("最少要有一个用户能够使用 \"用户权限管理\"，") + lockOutWarning, focus);
    }
}

void tblUsersBeforeDelete(store::Dataset &users, const SecurityState &state)
{
    const QString name = users.fieldByName(userNameField)->asString();
    checkMayDeleteUser(*users.database(), state, name);
    const ui::Button answer
        = ui::Messages::ask(ui::MessageRequest(
            ui::MessageKind::Question, QStringLiteral("删除 '") + name + QStringLiteral("'?"))
                                .withButtons(ui::Button::Ok | ui::Button::Cancel)
                                .withDefault(ui::Button::Ok));
    if (answer != ui::Button::Ok)
        throw ui::Abort();
}

Security::Security(store::Table &tblUsers, SecurityState &state)
    : tblUsers_(tblUsers)
    , state_(state)
{ }

bool Security::LogIn(QWidget *parent)
{
    if (!tblUsers_.isOpen())
        tblUsers_.open();
    else
        tblUsers_.refresh(); // other copies may have added or removed users meanwhile
    if (tblUsers_.isEmpty()) {
        state_.SecurityOn = false;
        return true;
    }
    state_.SecurityOn = true;
    std::unique_ptr<TfrmLogin> dialog;
    {
        ui::Hourglass wait;
        dialog = std::make_unique<TfrmLogin>(tblUsers_, state_, parent);
    }
    if (dialog->execute() == QDialog::Accepted)
        return true;
    endProgram();
    return false;
}

bool Security::CheckSecurity(const QString &right, const QString &description) const
{
    if (!state_.SecurityOn)
        return true;
    if (!tblUsers_.isOpen())
        tblUsers_.open();
    const QVariant value = tblUsers_.lookup(userNameField, { state_.CurrentUser }, right);
    if (value.toBool() || state_.CurrentUser.isEmpty())
        return true;
    // The user may be gone because the table is now empty, which switches the checks off.
    if (!hasUsers(*tblUsers_.database()))
        return true;
    ui::Messages::error(refusalText(state_.CurrentUser, right, description), securityCaption());
    return false;
}

shell::CheckSecurity Security::checker() const
{
    return [this](const QString &right, const QString &description) {
        return CheckSecurity(right, description);
    };
}

void Security::install()
{
    tblUsers_.hooks.beforeDelete
        = [this](store::Dataset &users) { tblUsersBeforeDelete(users, state_); };
    setCheckSecurity(checker());
}

} // namespace shell

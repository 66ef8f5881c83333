#pragma once
// What the company dialogs' tests share: a program directory with its settings
// file, and a stand-in for the main window that records what the dialogs asked
// of it.
#include "shell/CompanyDatabaseForm.h"
#include "shell/KorvantaSettings.h"
#include "store/Company.h"
#include "store/Database.h"
#include "support/TempDir.h"

#include <QDir>
#include <QStringList>
#include <QVariant>

namespace testsupport {

class CompanyShell
{
public:
    // The main window's answers.
    bool openSucceeds = true;
    bool loginSucceeds = true;
    // What was asked, in order: "open <name> <dir>", "login", "menus on",
    // "menus off", "menu", "reload".
    QStringList calls;

    QString programDir() const { return program_.path(); }
    QString path(const QString &name) const { return program_.file(name); }
    shell::KorvantaSettings settings() const
    {
        return shell::KorvantaSettings(shell::KorvantaSettings::pathIn(programDir()));
    }
    void registerCompany(const QString &name, const QString &dir) const
    {
        settings().setCompanyDirectory(name, dir);
    }
    // A folder under the program directory holding an empty company.
    QString makeCompany(const QString &folder) const
    {
        const QString dir = path(folder);
        QDir().mkpath(dir);
        store::createCompanyTables(dir);
        return dir;
    }

    shell::CompanyHost host()
    {
        shell::CompanyHost h;
        h.programDir = programDir();
        h.openCompany = [this](const QString &name, const QString &dir) {
            calls << QStringLiteral("open %1 %2").arg(name, dir);
            return openSucceeds && store::isCompanyDirectory(dir);
        };
        h.logIn = [this] {
            calls << QStringLiteral("login");
            return loginSucceeds;
        };
        h.enableMenus = [this](bool on) {
            calls << (on ? QStringLiteral("menus on") : QStringLiteral("menus off"));
        };
        h.buildCompanyMenu = [this] { calls << QStringLiteral("menu"); };
        h.reloadCompany = [this] { calls << QStringLiteral("reload"); };
        return h;
    }

private:
    TempDir program_;
};

// One value of a company table read with plain SQL (stored form).
inline QVariant companyScalar(const QString &dir, const QString &sql)
{
    const store::DatabasePtr db = store::Database::open(dir);
    store::Statement st = db->prepare(sql);
    return st.step() ? st.column(0) : QVariant();
}

inline int companyRows(const QString &dir, const QString &table)
{
    return companyScalar(dir, QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)).toInt();
}

} // namespace testsupport

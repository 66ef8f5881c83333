#include "shell/Session.h"

#include "shell/KorvantaSettings.h"

#include <QCoreApplication>
#include <QDir>

#include <sqlite3.h>

namespace shell {

Session &session()
{
    static Session instance;
    return instance;
}

QString Session::programDir() const
{
    if (!programDir_.isEmpty())
        return programDir_;
    return QCoreApplication::applicationDirPath();
}

void Session::setProgramDir(const QString &dir)
{
    programDir_ = dir;
}

void Session::setPrivateDir(const QString &dir)
{
    privateDir_ = dir;
    // SQLite's folder for the temporary files of big sorts and of VACUUM. It must be memory from
    // sqlite3_mprintf, and is read whenever a temporary file is made, so it is set before a
    // company is opened and stays valid for the run.
    char *previous = sqlite3_temp_directory;
    sqlite3_temp_directory = dir.isEmpty()
        ? nullptr
        : sqlite3_mprintf("%s", QDir(dir).absolutePath().toUtf8().constData());
    sqlite3_free(previous);
}

QString Session::settingsPath() const
{
    return KorvantaSettings::pathIn(programDir());
}

void Session::reset()
{
    core::session().reset();
    programDir_.clear();
    setPrivateDir(QString());
}

QString joinPath(const QString &dir, const QString &name)
{
    if (dir.isEmpty() || dir.endsWith(u'/'))
        return dir + name;
    return dir + u'/' + name;
}

} // namespace shell

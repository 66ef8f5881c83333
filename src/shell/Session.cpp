/*
 * Keeps the run's folders and derives the settings path from them. An empty program folder stands
 * for the executable's own, so clearing it in reset brings that default back.
 */
#include "shell/Session.h"

#include "shell/KorvantaSettings.h"
#include "store/Database.h"

#include <QCoreApplication>
#include <QDir>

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
    // The engine's temporary files (big sorts, VACUUM) go there too.
    store::Database::setPrivateDirectory(dir);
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
    // An empty `dir` yields `name` alone; a slash in front would turn a relative name into one at
    // the root.
    if (dir.isEmpty() || dir.endsWith(u'/'))
        return dir + name;
    return dir + u'/' + name;
}

} // namespace shell

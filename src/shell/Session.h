#pragma once
#include "core/Session.h"

#include <QString>

namespace shell {

// What the shell keeps of a run besides core::session(): where the program keeps its files.
// The company state the modules read lives in core::Session; the members below name the same
// values, so shell code may use either.
class Session
{
public:
    // core::session()'s CompanyDir, SecurityOn and CurrentUser.
    QString &CompanyDir = core::session().CompanyDir;
    bool &SecurityOn = core::session().SecurityOn;
    QString &CurrentUser = core::session().CurrentUser;

    // core::session()'s screen scale factor.
    double ScreenScale() const { return core::session().ScreenScale(); }
    void setScreenScale(double scale) { core::session().setScreenScale(scale); }

    // The folder that holds the program: the executable's folder unless a test set another.
    QString programDir() const;
    void setProgramDir(const QString &dir);

    // The private directory the table store keeps its temporary files in.
    QString privateDir() const { return privateDir_; }
    // Sets it and hands it to the database engine for its temporary files. The folder is not
    // created here.
    void setPrivateDir(const QString &dir);

    // "Korvanta.ini" in the program's folder.
    QString settingsPath() const;

    // Back to the state at program start (tests), core::session() included.
    void reset();

private:
    QString programDir_;
    QString privateDir_;
};

Session &session();

// `dir` and `name` joined with one "/" (a trailing "/" of `dir` is not doubled).
QString joinPath(const QString &dir, const QString &name);

} // namespace shell

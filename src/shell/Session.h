#pragma once
#include <QString>

namespace shell {

// The process-wide state of a run: the open company, who is logged in and where the program
// keeps its files. One instance (session()) lives for the whole run; tests reset it.
class Session
{
public:
    // The directory of the open company's tables ("company.DAT"); empty before the first
    // open. Every form points its tables at it when it is created.
    QString CompanyDir;
    // Whether user rights apply (set by the login).
    bool SecurityOn = false;
    // The user who logged in last; a company switch keeps it until the next login.
    QString CurrentUser;

    // The screen scale factor (pixels per inch / 96); kept by the form layer, which scales
    // every form by it.
    double ScreenScale() const;
    void setScreenScale(double scale);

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

    // Back to the state at program start (tests).
    void reset();

private:
    QString programDir_;
    QString privateDir_;
};

Session &session();

// `dir` and `name` joined with one "/" (a trailing "/" of `dir` is not doubled).
QString joinPath(const QString &dir, const QString &name);

} // namespace shell

/*
 * Builds the default hooks and holds the one set in use. The default dialogs answer as if
 * cancelled, the login and the rights check let the caller through, and only startBackup hands on
 * to real work.
 */
#include "shell/ShellHooks.h"

#include "shell/Backup.h"
#include "shell/Session.h"
#include "ui/Messages.h"

#include <QDialog>

namespace shell {

ShellHooks defaultHooks()
{
    ShellHooks h;
    h.runWelcome = [](TfrmKorvanta &) { return int(QDialog::Rejected); };
    h.runSelectCompany = [](TfrmKorvanta &) { return int(QDialog::Rejected); };
    h.runOrganizeCompanies = [](TfrmKorvanta &) { return int(ui::Button::No); };
    h.runNewCompany = [](TfrmKorvanta &) { return int(QDialog::Rejected); };
    h.runSampleCompany = [](TfrmKorvanta &) { return int(QDialog::Rejected); };
    h.runGettingStarted = [](TfrmKorvanta &, const QString &) { return int(QDialog::Rejected); };
    h.logIn = [](TfrmKorvanta &) {
        session().SecurityOn = false;
        return true;
    };
    h.checkSecurity = [](const QString &, const QString &) { return true; };
    h.runCommand = [](const QString &) {};
    h.createDialer = [] {};
    h.createLookUps = [] {};
    h.openLookUps = [](const QString &) {};
    h.closeLookUps = [] {};
    h.startBackup = [](const QString &companyDir) { startBackup(companyDir); };
    return h;
}

ShellHooks &hooks()
{
    // Filled on the first call, so each hook can be called before start-up installs others;
    // calling an empty std::function throws.
    static ShellHooks current = defaultHooks();
    return current;
}

void resetHooks()
{
    // Assigns into the existing object, so references taken from hooks() earlier stay valid.
    hooks() = defaultHooks();
}

} // namespace shell

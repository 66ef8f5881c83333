#pragma once
#include <QString>

#include <functional>

class QWidget;
namespace shell {

class TfrmKorvanta;

// The places where the main window calls windows and services built elsewhere in the shell:
// the company dialogs, the login and rights check, the module commands, the dialer and the
// lookups module. Each hook starts with a default that does the least; the program's start-up
// installs the real ones, and tests replace single hooks to watch or script them.
//
// Dialog hooks create their dialog (under the hourglass while it is built), show it modally
// through ui::exec and return its result; the main window is their parent and their way back to
// OpenCompany, LogIn, BuildCompanyMenu and EnableMenus.
struct ShellHooks
{
    // The welcome dialog TfrmWelcome at start: QDialog::Accepted when a company was opened (or
    // created) and logged into; anything else ends the program. Default: Rejected.
    std::function<int(TfrmKorvanta &)> runWelcome;
    // The company chooser TfrmSelectCompany ("更多..."). Default: Rejected, nothing opened.
    std::function<int(TfrmKorvanta &)> runSelectCompany;
    // The registry editor TfrmOrganizeCompanies: int(ui::Button::Yes) when the registry changed,
    // so the company entries are rebuilt; int(ui::Button::No) otherwise. Default: No.
    std::function<int(TfrmKorvanta &)> runOrganizeCompanies;
    // The company database dialog in its add mode ("增加新帐套"); Accepted rebuilds the company
    // entries. Default: Rejected.
    std::function<int(TfrmKorvanta &)> runNewCompany;
    // The company database dialog in its sample mode ("创建演示帐套"): creates, registers and
    // opens the sample company. Accepted is followed by the login. Default: Rejected.
    std::function<int(TfrmKorvanta &)> runSampleCompany;
    // The new-company wizard TfrmGettingStarted on the open company, with its company name
    // preset to `companyName` (empty at start). Default: nothing, Rejected.
    std::function<int(TfrmKorvanta &, const QString &companyName)> runGettingStarted;

    // The login into the open company (TfrmKorvanta::LogIn's work): sets SecurityOn and
    // CurrentUser, and returns false when the user abandoned it (the main window then ends the
    // program). Default: no users, SecurityOn false, true.
    std::function<bool(TfrmKorvanta &)> logIn;
    // The rights check of a command (TfrmKorvanta::CheckSecurity's work): true to run it; a
    // refusal shows its own message. Default: true.
    std::function<bool(const QString &right, const QString &description)> checkSecurity;
    // A module command by its handler name ("mnuItemsClick", "mnuARReportsClick", ...), from the
    // menus, the navigator pages and the repair of a damaged company table. Default: nothing.
    std::function<void(const QString &handlerName)> runCommand;

    // The dialer frmDialer and the lookups module dmLookUps, made at start after the main
    // window and the date picker. Defaults: nothing.
    std::function<void()> createDialer;
    std::function<void()> createLookUps;
    // Points the lookups module at the company just opened in `companyDir`; its tables open
    // there on first use. Default: nothing.
    std::function<void(const QString &companyDir)> openLookUps;
    // Closes every table of the lookups module and lets go of its company (a switch, or a
    // company closed at exit). Default: nothing.
    std::function<void()> closeLookUps;

    // Starts the backup copy of `companyDir` at exit, without waiting for it. Default:
    // shell::startBackup.
    std::function<void(const QString &companyDir)> startBackup;
};

// The hooks in use.
ShellHooks &hooks();
// Puts every hook back to its default.
void resetHooks();
// A set of hooks holding only the defaults.
ShellHooks defaultHooks();

} // namespace shell

#pragma once
namespace shell {

class TfrmDialer;

// Installs the program's own hooks (ShellHooks.h) in place of the defaults:
// - the company dialogs (welcome, chooser, registry editor, creation dialog in its add and
//   sample modes, new-company wizard) over the main window, through its companyHost();
// - the module commands through shell::runCommand, whose rights check is the main window's
//   (the checkSecurity hook, looked up at each command, so a later login hook counts);
// - the dialer, made once and kept for the run, and the lookups module, which follows every
//   company opened and lets go of it on a switch.
// The login and the rights check keep the hooks they have.
void installShellHooks();

// The dialer the createDialer hook made; nullptr before it ran or after releaseShellObjects().
TfrmDialer *frmDialer();

// Frees the objects the hooks made for the run (the dialer); called once the event loop ended.
void releaseShellObjects();

} // namespace shell

#include "core/ModuleContext.h"
#include "shell/Backup.h"
#include "shell/KorvantaForm.h"
#include "shell/Modules.h"
#include "shell/ShellHooks.h"
#include "shell/ShellWiring.h"
#include "shell/SplashForm.h"
#include "ui/Application.h"

#include <QStringList>

int main(int argc, char *argv[])
{
    // The backup copy at exit runs as this program started again; it needs no window.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (const auto code = shell::runBackupCommand(arguments))
        return *code;

    ui::Application app(argc, argv);
    auto *splash = new shell::TfrmSplash;
    splash->showNow();

    const QString title = QStringLiteral("Velmora v5.1");
    QApplication::setApplicationName(title);
    ui::setAppTitle(title);

    shell::installShellHooks();
    // Kept until main returns, after the main window and every window it owns are freed.
    const std::unique_ptr<core::ModuleContext> modules = shell::makeModuleContext();
    shell::registerModules(*modules);

    // Qt has taken its own options out of the command line by now.
    auto *frmKorvanta = new shell::TfrmKorvanta(QApplication::arguments().mid(1));
    frmKorvanta->setSplash(splash);
    QObject::connect(frmKorvanta, &shell::TfrmKorvanta::ended, &app, &QCoreApplication::quit,
        Qt::QueuedConnection);
    // The date picker is made the first time a date button asks for it (ui::calendarForm).
    shell::hooks().createDialer();
    shell::hooks().createLookUps();

    frmKorvanta->showMaximized();
    // A login given up in the dialogs of the first showing (the welcome) can close the main
    // window before the event loop runs, where a request to quit goes unheard.
    const int code = frmKorvanta->isClosed() ? 0 : QApplication::exec();

    shell::releaseShellObjects();
    delete frmKorvanta;
    return code;
}

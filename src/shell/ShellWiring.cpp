#include "shell/ShellWiring.h"

#include "core/CompanyTable.h"
#include "core/ContactForm.h"
#include "core/LookUpsData.h"
#include "core/Session.h"
#include "shell/Commands.h"
#include "shell/CompanyDatabaseForm.h"
#include "shell/DialerForm.h"
#include "shell/GettingStartedForm.h"
#include "shell/KorvantaForm.h"
#include "shell/OrganizeCompaniesForm.h"
#include "shell/SelectCompanyForm.h"
#include "shell/ShellHooks.h"
#include "shell/WelcomeForm.h"
#include "store/ServerConnection.h"
#include "ui/Application.h"
#include "ui/Desktop.h"
#include "ui/FormRegistry.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QPointer>

namespace shell {

namespace {

    QPointer<TfrmDialer> &dialerSlot()
    {
        static QPointer<TfrmDialer> dialer;
        return dialer;
    }

} // namespace

void installShellHooks()
{
    // A server that wants a password the password file does not hold: asked for at open and
    // used for that connection only, never written anywhere.
    store::ServerConnection::setPasswordPrompt([](const QString &server) -> std::optional<QString> {
        QInputDialog ask(QApplication::activeWindow());
        ask.setObjectName(QStringLiteral("dlgServerPassword"));
        ask.setWindowTitle(ui::appTitle());
        ask.setLabelText(QStringLiteral("数据库服务器 %1 的密码:").arg(server));
        ask.setTextEchoMode(QLineEdit::Password);
        if (ui::exec(ask) != QDialog::Accepted)
            return std::nullopt;
        return ask.textValue();
    });
    ShellHooks &h = hooks();
    h.runWelcome = [](TfrmKorvanta &w) { return runWelcome(w.companyHost(), &w).result; };
    h.runSelectCompany
        = [](TfrmKorvanta &w) { return runSelectCompany(w.companyHost(), &w).result; };
    h.runOrganizeCompanies = [](TfrmKorvanta &w) {
        return int(runOrganizeCompanies(w.companyHost(), &w) ? ui::Button::Yes : ui::Button::No);
    };
    h.runNewCompany = [](TfrmKorvanta &w) { return runNewCompany(w.companyHost(), &w).result; };
    h.runSampleCompany
        = [](TfrmKorvanta &w) { return runSampleCompany(w.companyHost(), &w).result; };
    h.runGettingStarted = [](TfrmKorvanta &w, const QString &companyName) {
        QPointer<TfrmKorvanta> window = &w;
        return runGettingStarted(&w, core::session().CompanyDir, companyName, [window] {
            if (window)
                window->tblCompany->refresh();
        });
    };

    h.runCommand = [](const QString &handler) { runCommand(handler); };
    setCheckSecurity([](const QString &right, const QString &description) {
        return hooks().checkSecurity(right, description);
    });

    h.createDialer = [] {
        if (dialerSlot())
            return;
        auto *dialer = new TfrmDialer;
        // A company switch closes it when it shows, and never frees it.
        ui::formRegistry().setPersistent(dialer);
        dialerSlot() = dialer;
    };
    // The modules' "电话" commands reach the dialer made above.
    ui::setDialer([](const QString &name, const QString &phone) {
        if (TfrmDialer *dialer = dialerSlot()) {
            dialer->ContactName = name;
            dialer->PhoneNumber = phone;
            dialer->execute();
        }
    });
    // The party windows' contact forms dial through the same hook.
    core::setPhoneDialer([](const QString &name, const QString &phone) { ui::dial(name, phone); });
    h.createLookUps = [] { core::dmLookUps(); };
    h.openLookUps = [](const QString &companyDir) { core::dmLookUps().setCompanyDir(companyDir); };
    // Forgetting the directory as well: after a failed switch no company is open, and a lookup
    // must not quietly reopen the previous one.
    h.closeLookUps = [] { core::dmLookUps().setCompanyDir(QString()); };
}

TfrmDialer *frmDialer()
{
    return dialerSlot();
}

void releaseShellObjects()
{
    delete dialerSlot().data();
    dialerSlot().clear();
}

} // namespace shell

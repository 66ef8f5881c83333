/*
 * Asks at start for the sample or a new company and does the work through the callbacks of
 * CompanyHost. Both paths run in the same order: open or create the company, log in, then record
 * the choice and accept. Failing to get a company leaves the dialog open for another try, while a
 * login given up rejects it with an empty choice.
 */
#include "shell/WelcomeForm.h"

#include "shell/KorvantaSettings.h"
#include "store/Company.h"
#include "ui/Buttons.h"
#include "ui/Errors.h"
#include "ui/Hourglass.h"

#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
namespace shell {

CompanyChoice runWelcome(const CompanyHost &host, QWidget *parent)
{
    const auto welcome = ui::makeUnderHourglass<TfrmWelcome>(host, parent);
    if (welcome->execute() != QDialog::Accepted)
        return {};
    return welcome->choice();
}

TfrmWelcome::TfrmWelcome(shell::CompanyHost host, QWidget *parent)
    : ui::Dialog(QStringLiteral("frmWelcome"), parent)
    , host_(std::move(host))
{
    setWindowTitle(QStringLiteral("欢迎使用 Velmora－财务进销存管理系统"));
    rbSample = new QRadioButton(QStringLiteral("学习演示帐套"), this);
    rbSample->setObjectName(QStringLiteral("rbSample"));
    rbSample->setChecked(true);
    rbNew = new QRadioButton(QStringLiteral("创建新帐套"), this);
    rbNew->setObjectName(QStringLiteral("rbNew"));
    btnOK = ui::okButton(this, &TfrmWelcome::btnOKClick);
    btnCancel = ui::cancelButton(this, &QDialog::reject);
    // Stops Cancel from becoming the button that Enter presses when it gets the focus.
    btnCancel->setAutoDefault(false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(rbSample);
    layout->addWidget(rbNew);
    layout->addLayout(ui::buttonRow({ btnOK, btnCancel }));
}

void TfrmWelcome::btnOKClick()
{
    if (!rbNew->isChecked()) {
        openSample();
        return;
    }
    const shell::CompanyChoice made = shell::runNewCompany(host_, this);
    if (!made.accepted())
        return;
    // This callback may be unset; login() is called without a test and must be set.
    if (host_.buildCompanyMenu)
        host_.buildCompanyMenu();
    if (!host_.login()) {
        endWithTheProgram();
        return;
    }
    choice_ = made;
    accept();
}

void TfrmWelcome::endWithTheProgram()
{
    // A login given up ends the program; the welcome must not stay open over a program that
    // has already closed its main window.
    choice_ = {};
    reject();
}

void TfrmWelcome::openSample()
{
    const QString &name = shell::KorvantaSettings::sampleCompanyName;
    const QString dir = shell::KorvantaSettings(host_.settingsPath()).companyDirectory(name);
    // A registered folder that no longer holds a company counts like an unregistered one: both
    // fall through to creating the sample below.
    if (!dir.isEmpty() && store::isCompanyDirectory(dir)) {
        if (!host_.open(name, dir))
            return;
        if (!host_.login()) {
            endWithTheProgram();
            return;
        }
        // Set only after the login, so choice() names a company only when the dialog is accepted.
        choice_ = { QDialog::Accepted, name, dir };
        accept();
        return;
    }
    const shell::CompanyChoice made = host_.sample(this);
    if (!made.accepted())
        return;
    if (!host_.login()) {
        endWithTheProgram();
        return;
    }
    choice_ = made;
    accept();
}

} // namespace shell

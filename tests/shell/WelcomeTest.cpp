// The welcome dialog at first start: the sample company (opened, or created
// first) or a new company, and staying open when that does not happen.
#include "shell/WelcomeForm.h"

#include "CompanyTestSupport.h"
#include "sample/SampleCompanyMinimal.h"
#include "shell/GettingStartedForm.h"
#include "support/MessageScript.h"
#include "support/QtPrinters.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

using testsupport::companyRows;

// Fixture for running the welcome against a recorded program. The tests queue their dialog
// handlers and answers in script before calling runWelcome(), which returns only when the welcome
// has ended; shell.calls then holds, in order, what the program was asked to do.
class Welcome : public ::testing::Test
{
protected:
    // Enters the sample company in the settings without creating its data: companyNames() lists
    // it, yet CreatesTheSampleCompanyWhenItIsMissing still has to create it.
    Welcome() { shell.settings().ensureSampleCompany(shell.programDir()); }

    QString sampleDir() const
    {
        return shell::KorvantaSettings::sampleCompanyDirectory(shell.programDir());
    }

    // The member has the same name as the namespace. Before "::" C++ looks only for namespaces and
    // types, so shell::runWelcome still means the namespace, while shell.host() means this object.
    testsupport::CompanyShell shell;
    testsupport::MessageScript script;
};

TEST_F(Welcome, OffersTheSampleCompanyFirstAndCancelEndsIt)
{
    script.dialogOf<shell::TfrmWelcome>([](shell::TfrmWelcome &w) {
        EXPECT_EQ(w.windowTitle(), "欢迎使用 Velmora－财务进销存管理系统");
        EXPECT_TRUE(w.rbSample->isChecked());
        EXPECT_FALSE(w.rbNew->isChecked());
        w.btnCancel->click();
    });
    EXPECT_FALSE(shell::runWelcome(shell.host(), nullptr).accepted());
    // Cancel must leave the program alone: no company opened and no login asked for.
    EXPECT_TRUE(shell.calls.isEmpty());
}

TEST_F(Welcome, OpensAnExistingSampleCompany)
{
    shell.makeCompany(QStringLiteral("Data"));
    // With its data in place the sample company is opened directly, so no company dialog or
    // question is scripted here.
    sample::writeSampleCompanyMinimal(sampleDir(), QDate::currentDate());
    script.dialogOf<shell::TfrmWelcome>([](shell::TfrmWelcome &w) { w.btnOK->click(); });
    const shell::CompanyChoice chosen = shell::runWelcome(shell.host(), nullptr);
    EXPECT_TRUE(chosen.accepted());
    EXPECT_EQ(chosen.name, "演示帐套");
    EXPECT_EQ(chosen.directory, sampleDir());
    EXPECT_EQ(shell.calls, QStringList({ "open 演示帐套 " + sampleDir(), "login" }));
}

TEST_F(Welcome, StaysOpenWhenTheSampleCompanyDoesNotOpen)
{
    shell.makeCompany(QStringLiteral("Data"));
    shell.openSucceeds = false;
    script.dialogOf<shell::TfrmWelcome>([](shell::TfrmWelcome &w) {
        // The attempt to open happens inside click(), so the visibility read right after it tells
        // whether the failure closed the dialog.
        w.btnOK->click();
        EXPECT_TRUE(w.isVisible());
    });
    EXPECT_FALSE(shell::runWelcome(shell.host(), nullptr).accepted());
}

TEST_F(Welcome, CreatesTheSampleCompanyWhenItIsMissing)
{
    // Queued in the order of appearance: the welcome, the company dialog that its OK brings up,
    // then the question answered with Yes.
    script.dialogOf<shell::TfrmWelcome>([](shell::TfrmWelcome &w) { w.btnOK->click(); });
    script.dialogOf<shell::TfrmCompanyDatabase>(
        [](shell::TfrmCompanyDatabase &d) { d.btnOK->click(); });
    script.answer(ui::Button::Yes);
    EXPECT_TRUE(shell::runWelcome(shell.host(), nullptr).accepted());
    // Unlike an existing sample company, a created one brings a "reload" between opening and
    // login.
    EXPECT_EQ(shell.calls, QStringList({ "open 演示帐套 " + sampleDir(), "reload", "login" }));
    EXPECT_EQ(companyRows(sampleDir(), "Company"), 1);
    EXPECT_EQ(companyRows(sampleDir(), "Users"), 1);
}

TEST_F(Welcome, CreatesANewCompanyThroughTheDialogAndTheWizard)
{
    script.dialogOf<shell::TfrmWelcome>([](shell::TfrmWelcome &w) {
        w.rbNew->setChecked(true);
        w.btnOK->click();
    });
    script.dialogOf<shell::TfrmCompanyDatabase>([](shell::TfrmCompanyDatabase &d) {
        d.editCompanyName->setText(QStringLiteral("甲公司"));
        d.btnOK->click();
    });
    script.answer(ui::Button::Yes);
    script.dialogOf<shell::TfrmGettingStarted>([](shell::TfrmGettingStarted &w) {
        w.editBankName->setText(QStringLiteral("工商银行"));
        w.editPassword->setText(QStringLiteral("pw"));
        // Next is the only button pressed in the wizard, so the fourth click has to finish it.
        for (int i = 0; i < 4; ++i)
            w.btnNext->click();
    });
    const shell::CompanyChoice made = shell::runWelcome(shell.host(), nullptr);
    ASSERT_TRUE(made.accepted());
    EXPECT_EQ(made.name, "甲公司");
    EXPECT_EQ(made.directory, shell.path(QStringLiteral("Data1")));
    // The login comes twice: once after the company is opened, and again after the wizard, in
    // which a password was entered.
    EXPECT_EQ(shell.calls,
        QStringList(
            { "open 甲公司 " + made.directory, "login", "menus on", "reload", "menu", "login" }));
    EXPECT_EQ(companyRows(made.directory, "GLAccnt"), 44);
}

TEST_F(Welcome, StaysOpenWhenTheNewCompanyIsCancelled)
{
    script.dialogOf<shell::TfrmWelcome>([&](shell::TfrmWelcome &w) {
        w.rbNew->setChecked(true);
        // Queued just before the click that opens the company dialog. The rejection is over when
        // click() returns, so the next line sees the welcome after the cancelled attempt.
        script.dialog(QDialog::Rejected);
        w.btnOK->click();
        EXPECT_TRUE(w.isVisible());
        // The welcome is still running at this point; Cancel ends it so that runWelcome() can
        // return.
        w.btnCancel->click();
    });
    EXPECT_FALSE(shell::runWelcome(shell.host(), nullptr).accepted());
    // The cancelled company leaves no entry in the settings; only the sample's name from the
    // fixture remains.
    EXPECT_EQ(shell.settings().companyNames(), QStringList({ "演示帐套" }));
}

// A login given up ends the program: the welcome closes with Cancel instead of staying open
// over a program without its main window, whichever way the company was reached.
enum class Reached { ExistingSample, CreatedSample, NewCompany };

struct GivenUpCase
{
    // Also becomes the suffix of the test's name, so it must be unique among the cases and free of
    // spaces.
    const char *name;
    Reached way;
};

// gtest finds this overload by the argument's type and prints the case's name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const GivenUpCase &c, std::ostream *os)
{
    *os << c.name;
}

class WelcomeLoginGivenUp : public Welcome, public ::testing::WithParamInterface<GivenUpCase>
{
};

TEST_P(WelcomeLoginGivenUp, ClosesTheWelcome)
{
    shell.loginSucceeds = false;
    // Starts as true, so the test also fails if the handler never runs and nothing is recorded.
    bool stayedOpen = true;
    // The ways differ only in what exists beforehand and in the scripted dialogs; the run and its
    // two checks after the switch are shared.
    switch (GetParam().way) {
    case Reached::ExistingSample:
        shell.makeCompany(QStringLiteral("Data"));
        sample::writeSampleCompanyMinimal(sampleDir(), QDate::currentDate());
        script.dialogOf<shell::TfrmWelcome>([&](shell::TfrmWelcome &w) {
            w.btnOK->click();
            stayedOpen = w.isVisible();
        });
        break;
    case Reached::CreatedSample:
        script.dialogOf<shell::TfrmWelcome>([&](shell::TfrmWelcome &w) {
            w.btnOK->click();
            stayedOpen = w.isVisible();
        });
        script.dialogOf<shell::TfrmCompanyDatabase>(
            [](shell::TfrmCompanyDatabase &d) { d.btnOK->click(); });
        script.answer(ui::Button::Yes);
        break;
    case Reached::NewCompany:
        script.dialogOf<shell::TfrmWelcome>([&](shell::TfrmWelcome &w) {
            w.rbNew->setChecked(true);
            w.btnOK->click();
            stayedOpen = w.isVisible();
        });
        script.dialogOf<shell::TfrmCompanyDatabase>([](shell::TfrmCompanyDatabase &d) {
            d.editCompanyName->setText(QStringLiteral("甲公司"));
            d.btnOK->click();
        });
        script.answer(ui::Button::Yes);
        break;
    }
    // Not accepted, although the company itself could be opened or created: the failed login
    // decides.
    EXPECT_FALSE(shell::runWelcome(shell.host(), nullptr).accepted());
    EXPECT_FALSE(stayedOpen);
}

// The last argument names each case, giving for example
// Ways/WelcomeLoginGivenUp.ClosesTheWelcome/NewCompany. A new value of Reached needs both a case
// here and a branch in the switch.
INSTANTIATE_TEST_SUITE_P(Ways, WelcomeLoginGivenUp,
    ::testing::Values(GivenUpCase { "ExistingSample", Reached::ExistingSample },
        GivenUpCase { "CreatedSample", Reached::CreatedSample },
        GivenUpCase { "NewCompany", Reached::NewCompany }),
    [](const ::testing::TestParamInfo<GivenUpCase> &info) { return info.param.name; });

} // namespace

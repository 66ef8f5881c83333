// Every dialog of the shell shows its Chinese texts whole, under every skin and scale: its
// caption in the title bar, its labels and its buttons.
#include "shell/AboutForm.h"
#include "shell/CompanyDatabaseForm.h"
#include "shell/DialerForm.h"
#include "shell/DialerSetupForm.h"
#include "shell/GettingStartedForm.h"
#include "shell/ImportForm.h"
#include "shell/OrganizeCompaniesForm.h"
#include "shell/PackForm.h"
#include "shell/SelectCompanyForm.h"
#include "shell/WelcomeForm.h"
#include "store/Company.h"
#include "support/ClippedText.h"
#include "support/TempDir.h"
#include "ui/HelpBox.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// One parameterised test builds each listed dialog anew for every skin and scale and expects an
// empty list of clipped texts. A case pairs a name with a factory, so covering another dialog
// takes a new case and no new test code. The factories receive the path of a temporary folder that
// already holds the company tables; some wrap it with hostIn, some use it directly and others
// ignore it.
struct DialogCase
{
    const char *name;
    // Called once per skin and scale, so it must return a fresh dialog each time; the test owns it
    // and destroys it before the next combination.
    std::function<std::unique_ptr<QWidget>(const QString &dir)> make;
};

// GoogleTest finds this overload by the argument's type; without it a failing case would be
// printed as raw bytes instead of its name.
void PrintTo(const DialogCase &c, std::ostream *os)
{
    *os << c.name;
}

shell::CompanyHost hostIn(const QString &dir)
{
    shell::CompanyHost host;
    host.programDir = dir;
    return host;
}

// The new, sample and edit cases share one form class and differ only in the caption, which must
// be set before the widths are measured.
std::unique_ptr<QWidget> companyDialog(const QString &dir, const QString &caption)
{
    auto dialog = std::make_unique<shell::TfrmCompanyDatabase>(hostIn(dir));
    dialog->setWindowTitle(caption);
    return dialog;
}

class ShellDialogWidth : public testing::TestWithParam<DialogCase>
{
};

TEST_P(ShellDialogWidth, ShowsEveryTextWhole)
{
    testsupport::TempDir dir;
    store::createCompanyTables(dir.path());
    testsupport::forEverySkinAndScale([&](const QString &where) {
        // Built inside the callback, so the dialog starts under the skin and scale now in force
        // and carries nothing over from the previous round.
        const std::unique_ptr<QWidget> dialog = GetParam().make(dir.path());
        EXPECT_EQ(testsupport::clippedTexts(*dialog), QStringList()) << where.toStdString();
    });
}

// The last argument turns each name into the test's suffix, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Dialogs, ShellDialogWidth,
    testing::Values(
        DialogCase { "Welcome",
            [](const QString &dir) { return std::make_unique<shell::TfrmWelcome>(hostIn(dir)); } },
        DialogCase { "NewCompany",
            [](const QString &dir) { return companyDialog(dir, QStringLiteral("增加新帐套")); } },
        DialogCase { "SampleCompany",
            [](const QString &dir) { return companyDialog(dir, QStringLiteral("创建演示帐套")); } },
        DialogCase { "EditCompany",
            [](const QString &dir) { return companyDialog(dir, QStringLiteral("编辑帐套信息")); } },
        DialogCase { "SelectCompany",
            [](const QString &dir) {
                return std::make_unique<shell::TfrmSelectCompany>(hostIn(dir));
            } },
        DialogCase { "OrganizeCompanies",
            [](const QString &dir) {
                return std::make_unique<shell::TfrmOrganizeCompanies>(hostIn(dir));
            } },
        DialogCase {
            "About", [](const QString &) { return std::make_unique<shell::TfrmAbout>(); } },
        DialogCase { "Pack", [](const QString &) { return std::make_unique<shell::TfrmPack>(); } },
        DialogCase {
            "Import", [](const QString &) { return std::make_unique<shell::TfrmImport>(); } },
        DialogCase { "UsersHelp",
            [](const QString &) {
                // The longest help text of the shell's windows.
                return std::make_unique<ui::HelpBox>(QStringLiteral("frmUsersHelp"),
                    QStringLiteral("用户 帮助"),
                    QStringLiteral(
                        "用户：管理用户权限，防止非法用户查看您的公司资料。要激活检查用户"
                        "权限, 选择\"激活用户权限检查\" 框。重要提示:如果你设置了激活检"
                        "查用户权限,必须允许最少一个用户访问 \"用户权限管理\" 窗体，否则"
                        "你将无法再次访问该窗体."),
                    nullptr, false);
            } },
        DialogCase { "DialerSetup",
            [](const QString &dir) {
                return std::make_unique<shell::TfrmDialerSetup>(
                    dir + QStringLiteral("/Korvanta.ini"));
            } },
        DialogCase { "GettingStarted",
            [](const QString &dir) { return std::make_unique<shell::TfrmGettingStarted>(dir); } }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

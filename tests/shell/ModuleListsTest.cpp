// The main window's commands against the windows the modules really register: every list a
// command resets or refreshes has the table the command names, so the command's filter reset
// reaches it.
#include "shell/Commands.h"

#include "QuietRaise.h"
#include "core/ListWindow.h"
#include "core/ModuleContext.h"
#include "core/Registry.h"
#include "core/WindowCommands.h"
#include "shell/Modules.h"
#include "support/CompanyFixture.h"
#include "support/MessageScript.h"

#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace shell {

// A failing case names its command, not the bytes of the table row.
void PrintTo(const Command &c, std::ostream *os)
{
    *os << c.right;
}

} // namespace shell

namespace {

using shell::Command;
using shell::Reuse;

class ModuleLists : public testsupport::CompanyFixture,
                    public ::testing::WithParamInterface<Command>
{
protected:
    static void SetUpTestSuite() { testsupport::hideRaiseWarnings(); }
    static void TearDownTestSuite() { testsupport::showRaiseWarnings(); }
};

TEST_P(ModuleLists, HaveTheTableTheirCommandNames)
{
    const Command &c = GetParam();
    const QString form = QString::fromUtf8(c.formName);
    const QString dataset = QString::fromUtf8(c.dataset);
    core::ModuleContext context([this] { return db(); });
    shell::registerModules(context);
    if (!core::isWindowAvailable(form)) {
        context.withdrawRegistrations();
        GTEST_SKIP() << "no module offers " << form.toStdString() << " yet";
    }
    testsupport::MessageScript script;
    QPointer<QWidget> window = core::findOrCreateWindow(form);
    ASSERT_TRUE(window) << form.toStdString();
    auto *list = dynamic_cast<core::ListWindow *>(window.data());
    ASSERT_TRUE(list) << form.toStdString() << " is no list window";
    EXPECT_NO_THROW(list->setDatasetFiltered(dataset, false))
        << form.toStdString() << " has no " << dataset.toStdString();
    delete window.data();
    context.withdrawRegistrations();
}

std::vector<Command> listCommands()
{
    std::vector<Command> lists;
    for (const Command &c : shell::commands()) {
        if (*c.dataset && c.reuse != Reuse::Dialog && c.reuse != Reuse::SalesHistory)
            lists.push_back(c);
    }
    return lists;
}

INSTANTIATE_TEST_SUITE_P(Table, ModuleLists, ::testing::ValuesIn(listCommands()),
    [](const auto &info) { return std::string(info.param.right); });

} // namespace

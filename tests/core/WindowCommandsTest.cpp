// The steps of the window commands shared by the shell and the modules, and the context a module
// registers with.
#include "core/WindowCommands.h"
#include "core/ContextWindow.h"
#include "core/ModuleContext.h"
#include "core/Registry.h"
#include "core/Session.h"
#include "store/Error.h"
#include "ui/Errors.h"
#include "ui/FormRegistry.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace {

// One row of the table. The test calls raise inside core::ignoringErrors, and ignored says whether
// that call must come back normally; name is used in the test's name and in failure output.
struct ErrorCase
{
    const char *name;
    std::function<void()> raise;
    bool ignored;
};

// GoogleTest finds this overload through the argument's namespace and prints the row's name, where
// it would otherwise dump the struct's bytes.
void PrintTo(const ErrorCase &c, std::ostream *os)
{
    *os << c.name;
}

class IgnoringErrors : public ::testing::TestWithParam<ErrorCase>
{
};

TEST_P(IgnoringErrors, SwallowsRuntimeErrorsOnlyAndLetsFaultsThrough)
{
    // The flag is set only when ignoringErrors returns, and the catch-all takes whatever got
    // through. So a swallowed runtime_error gives true, an escaping out_of_range gives false, and
    // one comparison covers both kinds of row.
    const ErrorCase &c = GetParam();
    bool passed = false;
    try {
        core::ignoringErrors(c.raise);
        passed = true;
    } catch (...) { }
    EXPECT_EQ(passed, c.ignored);
}

// The last argument turns each row's name into the test's suffix, so a name must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Errors, IgnoringErrors,
    ::testing::Values(
        ErrorCase { "StoreError",
            [] { throw store::Error(store::code::lockFailed, QStringLiteral("busy")); }, true },
        ErrorCase { "RuntimeError", [] { throw std::runtime_error("gone"); }, true },
        ErrorCase { "UserError", [] { throw ui::UserError(QStringLiteral("no")); }, true },
        ErrorCase { "MissingImplementation",
            [] {
                // A plain QWidget does not implement core::ModuleContext, so windowAs has to throw
                // here, and ignored is false because that error must reach the caller.
                QWidget w;
                core::windowAs<core::ModuleContext>(&w, "core::ModuleContext");
            },
            false },
        ErrorCase { "LogicError", [] { throw std::out_of_range("index"); }, false },
        ErrorCase { "BadAlloc", [] { throw std::bad_alloc(); }, false }),
    [](const auto &info) { return std::string(info.param.name); });

// A match ignores case and allows an underscore followed by digits: frmJV_12 counts as frmJV,
// while frmJV_ has no digits, frmJV_x has a letter and frmJVs is a different name.
TEST(WindowCommands, AFormIsOpenUnderItsNameOrThatOfALaterCopy)
{
    const struct
    {
        const char *open;
        bool found;
    } cases[] = {
        { "frmJV", true },
        { "FRMJV", true },
        { "frmJV_1", true },
        { "frmJV_12", true },
        { "frmJVs", false },
        { "frmJV_", false },
        { "frmJV_x", false },
        { "frmJVsPost", false },
    };
    for (const auto &c : cases) {
        // The window dies at the end of each round and must drop out of the registry with it. The
        // rows that expect false come after those that expect true, so a leftover frmJV would make
        // them fail.
        auto window = std::make_unique<QWidget>();
        window->setObjectName(QLatin1String(c.open));
        ui::formRegistry().add(window.get());
        EXPECT_EQ(core::isFormOpen(u"frmJV"), c.found) << c.open;
    }
}

TEST(ModuleContext, GivesItsCompanyChecksRightsAndRunsPickersByKind)
{
    // The session is shared by the whole process, so a company left open by another test would
    // keep company() from throwing below.
    core::session().reset();
    core::ModuleContext context;
    EXPECT_THROW(context.company(), store::Error) << "no company open";
    // With no check set, every right passes; with no picker set, a pick gives no value and does
    // not throw.
    EXPECT_TRUE(context.checkSecurity(QStringLiteral("JVs"), QStringLiteral("记账凭证")));
    EXPECT_EQ(context.pick(u"account", 3, nullptr), std::nullopt);

    QStringList asked;
    // Recording each question shows that the context passes it on once and in order, and returns
    // the hook's own answer.
    context.setCheckSecurity([&](const QString &right, const QString &) {
        asked << right;
        return right == QLatin1String("JVs");
    });
    EXPECT_TRUE(context.checkSecurity(QStringLiteral("JVs"), {}));
    EXPECT_FALSE(context.checkSecurity(QStringLiteral("GLBudget"), {}));
    EXPECT_EQ(asked, (QStringList { "JVs", "GLBudget" }));

    // Adding one shows both directions at work: 3 reaches the picker as the current key and 4
    // comes back. Another kind, such as item, still has no picker.
    context.setPicker(QStringLiteral("account"),
        [](std::optional<qint64> current, QWidget *) -> std::optional<qint64> {
            return current ? std::optional<qint64>(*current + 1) : std::nullopt;
        });
    EXPECT_TRUE(context.hasPicker(u"account"));
    EXPECT_EQ(context.pick(u"account", 3, nullptr), std::optional<qint64>(4));
    EXPECT_EQ(context.pick(u"item", 3, nullptr), std::nullopt);
    // Setting an empty function takes the picker away again, so hasPicker does not report a kind
    // that cannot be called.
    context.setPicker(QStringLiteral("account"), {});
    EXPECT_FALSE(context.hasPicker(u"account"));
}

// A window that keeps the context it was made in.
class ContextProbe : public QWidget, public core::ContextWindow
{
};

// Each window a module registers through its context is made knowing that context, unless its
// factory gave it another; a window made by hand has none and lets every right pass.
TEST(ModuleContext, HandsItselfToTheWindowsItsFactoriesMake)
{
    // The second factory captures this context by reference, so it has to be alive whenever that
    // factory runs.
    core::ModuleContext other;
    core::ModuleContext context(
        {}, [](const QString &right, const QString &) { return right == QLatin1String("JVs"); });
    context.registerWindow(QStringLiteral("frmProbe"), [] { return new ContextProbe; });
    context.registerWindow(QStringLiteral("frmProbeElsewhere"), [&other] {
        auto *probe = new ContextProbe;
        probe->setContext(&other);
        return probe;
    });
    context.registerWindow(QStringLiteral("frmPlain"), [] { return new QWidget; });

    // The window comes back as a bare pointer that the test takes over. The cast to ContextProbe
    // must succeed before the context can be asked for.
    std::unique_ptr<QWidget> made(core::registry().createWindow(u"frmProbe"));
    auto *probe = dynamic_cast<ContextProbe *>(made.get());
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->context(), &context);
    EXPECT_TRUE(probe->checkSecurity(QStringLiteral("JVs"), {}));
    EXPECT_FALSE(probe->checkSecurity(QStringLiteral("GLBudget"), {}));

    // Registered through context too, but its factory had already set other, and registration must
    // not overwrite that choice.
    std::unique_ptr<QWidget> elsewhere(core::registry().createWindow(u"frmProbeElsewhere"));
    EXPECT_EQ(dynamic_cast<ContextProbe *>(elsewhere.get())->context(), &other);
    // A plain QWidget is no ContextWindow, so there is nothing to hand the context to, and it must
    // still be made.
    std::unique_ptr<QWidget> plain(core::registry().createWindow(u"frmPlain"));
    EXPECT_NE(plain, nullptr);

    ContextProbe byHand;
    EXPECT_EQ(byHand.context(), nullptr);
    EXPECT_TRUE(byHand.checkSecurity(QStringLiteral("GLBudget"), {}));
    // The free function follows the same rule as the window: a null context lets the right pass,
    // and a given context asks its hook, which here allows only JVs.
    EXPECT_TRUE(core::checkSecurity(nullptr, QStringLiteral("GLBudget"), {}));
    EXPECT_FALSE(core::checkSecurity(&context, QStringLiteral("GLBudget"), {}));
}

} // namespace

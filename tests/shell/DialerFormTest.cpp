// The dialer and its setup dialog, driven through their buttons with scripted answers; the
// modem is four pseudo-terminals standing behind COM1 to COM4.
#include "shell/DialerForm.h"

#include "shell/DialerSetupForm.h"
#include "shell/KorvantaSettings.h"
#include "shell/Modem.h"
#include "support/EnvGuard.h"
#include "support/MessageScript.h"
#include "support/PseudoTerminal.h"
#include "support/TempDir.h"
#include "ui/Application.h"

#include <QByteArray>
#include <QFile>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>

using shell::KorvantaSettings;
using shell::Modem;
using ui::Button;

namespace {

// Forwards to the script, first letting the test look at each message box as it appears.
class MessageSpy final : public ui::Prompter
{
public:
    // setPrompter returns the prompter it replaces, kept in next_ for forwarding. look_ is
    // declared first and so is ready before this object is installed.
    explicit MessageSpy(std::function<void(const ui::MessageRequest &)> look)
        : look_(std::move(look))
        , next_(ui::setPrompter(this))
    { }
    // Puts the earlier prompter back, so a spy must go out of scope before the prompter it wraps
    // and in reverse order of other replacements.
    ~MessageSpy() override { ui::setPrompter(next_); }
    ui::Button message(const ui::MessageRequest &request) override
    {
        // Runs before the script answers, so the code that raised the box is still waiting and the
        // test sees the state at that moment.
        look_(request);
        return next_->message(request);
    }
    int exec(QDialog &dialog) override { return next_->exec(dialog); }

private:
    std::function<void(const ui::MessageRequest &)> look_;
    // Not owned; it has to outlive the spy.
    ui::Prompter *next_;
};

const QString pickUp = QStringLiteral("拿起电话.\r拨号后点击\"确定\"按钮.");

// Gives each test its own settings file and four terminals reached through links tty0 to tty3.
// Port numbers are zero-based throughout, so index 0 is COM1 and index 3 is COM4.
class DialerTest : public ::testing::Test
{
protected:
    // The template's %1 takes the port index. devices_ uses tmp_, so tmp_ must be declared before
    // it; being last, devices_ is also destroyed first, ahead of the terminals and the folder.
    DialerTest()
        : devices_(Modem::deviceVariable, tmp_.file(QStringLiteral("tty%1")))
    {
        for (int port = 0; port < Modem::portCount; ++port) {
            // The system picks the name of a pseudo-terminal, so a link with a predictable name
            // stands in front of it for the template to find.
            ports_[port] = std::make_unique<testsupport::PseudoTerminal>();
            QFile::link(ports_[port]->device(), tmp_.file(QStringLiteral("tty%1").arg(port)));
        }
    }

    QString settingsPath() const { return KorvantaSettings::pathIn(tmp_.path()); }
    void setDialerPort(const QString &value)
    {
        KorvantaSettings(settingsPath()).setDialerPort(value);
    }
    // Reads the raw text from the file, without the dialogs' mapping to a port index, so tests see
    // exactly what was written.
    std::optional<QString> storedDialerPort() const
    {
        return KorvantaSettings(settingsPath())
            .file()
            .value(KorvantaSettings::generalSection, QStringLiteral("DialerPort"));
    }
    testsupport::PseudoTerminal &port(int index) { return *ports_[index]; }
    // Bytes each port received, for a test that expects nothing anywhere.
    bool allSilent()
    {
        bool silent = true;
        // The read stands left of && on purpose: with `silent` first, a port that had received
        // something would keep the later ones from being read.
        for (auto &p : ports_)
            silent = p->received(0).isEmpty() && silent;
        return silent;
    }

    // Shows the dialer modally for `contact` and `number` and presses OK (or Cancel); returns
    // the dialog's result.
    int run(shell::TfrmDialer &dialer, const QString &number, bool ok = true,
        const QString &contact = QStringLiteral("张三"))
    {
        dialer.ContactName = contact;
        dialer.PhoneNumber = number;
        // Runs while execute() below shows the dialog, which is why capturing the parameters by
        // reference works. Contact and number are set beforehand because the label is built from
        // them: "电话 '张三'", then "在 62345678" on a second line.
        script.dialog([&](QDialog &) {
            EXPECT_EQ(dialer.Label1->text(),
                QStringLiteral("电话 '") + contact + QStringLiteral("'\n在 ") + number);
            // Moves the focus away from OK, so that finding it on OK afterwards proves the dialer
            // put it back.
            dialer.btnCancel->setFocus();
            (ok ? dialer.btnOK : dialer.btnCancel)->click();
        });
        return dialer.execute();
    }

    testsupport::MessageScript script;

private:
    testsupport::TempDir tmp_;
    std::array<std::unique_ptr<testsupport::PseudoTerminal>, Modem::portCount> ports_;
    testsupport::EnvGuard devices_;
};

// --- Dialling --------------------------------------------------------------------

TEST_F(DialerTest, DialsThenHangsUpOnlyAfterTheUserConfirms)
{
    shell::TfrmDialer dialer(settingsPath());
    EXPECT_EQ(dialer.objectName(), QStringLiteral("frmDialer"));
    EXPECT_EQ(dialer.windowTitle(), QStringLiteral("拨号器"));
    // From "010-6234 5678;ATZ" the hyphen is dropped, the space stays and ";ATZ" does not reach
    // the modem. ATDT is the tone-dial command; with the line end this makes 18 bytes.
    const QByteArray dial = QByteArrayLiteral("ATDT0106234 5678\r\n");
    QByteArray beforeConfirm;
    // Starts as true, and beforeConfirm as empty, so the checks below fail if no message box ever
    // appears.
    bool dialerVisible = true;
    MessageSpy spy([&](const ui::MessageRequest &) {
        // Reading takes the bytes out of the port. The dial command must be complete while the box
        // is open, and the later read of 5 bytes then finds the hang-up command alone.
        beforeConfirm = port(0).received(dial.size());
        dialerVisible = dialer.isVisible();
    });

    EXPECT_EQ(run(dialer, QStringLiteral("010-6234 5678;ATZ")), QDialog::Accepted);

    EXPECT_EQ(beforeConfirm, dial);
    EXPECT_FALSE(dialerVisible);
    ASSERT_EQ(script.messages().size(), 1u);
    EXPECT_EQ(script.lastMessage().text, pickUp);
    EXPECT_EQ(script.lastMessage().kind, ui::MessageKind::Information);
    EXPECT_EQ(port(0).received(5), QByteArrayLiteral("ATH\r\n"));
    EXPECT_EQ(dialer.focusWidget(), dialer.btnOK);
}

struct PortCase
{
    const char *name;
    std::optional<QString> earlier; // "DialerPort" of a first dial with the same dialer
    std::optional<QString> setting; // nullopt: no key in the file
    int port;
};

void PrintTo(const PortCase &c, std::ostream *os)
{
    *os << c.name;
}

class DialerPortChoice : public DialerTest, public ::testing::WithParamInterface<PortCase>
{
};

TEST_P(DialerPortChoice, DialsThroughThePortOfTheSetting)
{
    const PortCase &c = GetParam();
    shell::TfrmDialer dialer(settingsPath());
    // The first dial makes this dialer object remember a port, which a later unrecognised setting
    // then leaves in place.
    if (c.earlier) {
        setDialerPort(*c.earlier);
        run(dialer, QStringLiteral("1"));
        // Clears out the commands of the first dial, which would otherwise be counted with those
        // of the second.
        for (int p = 0; p < Modem::portCount; ++p)
            port(p).received(0);
    }
    if (c.setting)
        setDialerPort(*c.setting);

    run(dialer, QStringLiteral("62345678"));

    EXPECT_EQ(dialer.port(), c.port);
    // Looks at all four ports, so a command that also went to a wrong one is noticed. The others
    // are expected to be empty.
    for (int p = 0; p < Modem::portCount; ++p) {
        const QByteArray expected
            = p == c.port ? QByteArrayLiteral("ATDT62345678\r\nATH\r\n") : QByteArray();
        EXPECT_EQ(port(p).received(expected.size()), expected) << "COM" << p + 1;
    }
}

// Matching is by exact lower-case text. "COM3" on a new dialer is not recognised and leaves port
// 0; after a dial on "com3", "COM1" leaves port 2. An empty setting after "com2" likewise stays on
// 1, while "com1" is recognised and switches to 0.
INSTANTIATE_TEST_SUITE_P(Cases, DialerPortChoice,
    ::testing::Values(PortCase { "NoSettingIsCom1", std::nullopt, std::nullopt, 0 },
        PortCase { "Com3", std::nullopt, QStringLiteral("com3"), 2 },
        PortCase { "Com4", std::nullopt, QStringLiteral("com4"), 3 },
        PortCase { "UpperCaseAtFirstIsCom1", std::nullopt, QStringLiteral("COM3"), 0 },
        PortCase { "UpperCaseKeepsLastPort", QStringLiteral("com3"), QStringLiteral("COM1"), 2 },
        PortCase { "EmptyKeepsLastPort", QStringLiteral("com2"), QString(), 1 },
        PortCase {
            "NewSettingAfterEarlierDial", QStringLiteral("com2"), QStringLiteral("com1"), 0 }),
    [](const auto &info) { return std::string(info.param.name); });

struct NothingCase
{
    const char *name;
    QString number;
    bool ok;
};

void PrintTo(const NothingCase &c, std::ostream *os)
{
    *os << c.name;
}

class DialerSendsNothing : public DialerTest, public ::testing::WithParamInterface<NothingCase>
{
};

TEST_P(DialerSendsNothing, ClosesWithoutTouchingThePort)
{
    const NothingCase &c = GetParam();
    shell::TfrmDialer dialer(settingsPath());
    // OK accepts even when there is nothing to dial; the dialer just skips both the modem and the
    // pick-up message.
    EXPECT_EQ(run(dialer, c.number, c.ok), c.ok ? QDialog::Accepted : QDialog::Rejected);
    EXPECT_TRUE(script.messages().empty());
    EXPECT_TRUE(allSilent());
    EXPECT_EQ(dialer.focusWidget(), dialer.btnOK);
}

// A space is kept inside a number but does not make one by itself, so " -() " counts as empty.
// Cancel is given a number that could be dialled, so there the silence comes from the button.
INSTANTIATE_TEST_SUITE_P(Cases, DialerSendsNothing,
    ::testing::Values(NothingCase { "EmptyNumber", QString(), true },
        NothingCase { "NoDialingCharacters", QStringLiteral("无电话"), true },
        NothingCase { "OnlySeparators", QStringLiteral(" -() "), true },
        NothingCase { "Cancel", QStringLiteral("62345678"), false }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(DialerTest, PortThatCannotBeOpenedIsNamedAndNothingIsSent)
{
    struct Case
    {
        const char *name;
        QString setting;
        bool missingDevice; // else another program holds the port
        QString text;
    };
    const Case cases[] = {
        { "Absent", QStringLiteral("com2"), true, QStringLiteral("Unable to open COM2") },
        { "InUse", QStringLiteral("com4"), false, QStringLiteral("Unable to open COM4") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setDialerPort(c.setting);
        // Lives for one pass of the loop. It points the modem at a device that does not exist, and
        // is gone before the "InUse" case opens COM4 through the fixture's links.
        std::optional<testsupport::EnvGuard> missing;
        if (c.missingDevice)
            missing.emplace(Modem::deviceVariable, QStringLiteral("/nonexistent/ttyVelmora%1"));
        // Index 3 is COM4, the port of the "InUse" case. The holder is created in both passes but
        // opened in that case alone, and keeps the port until the pass ends.
        Modem holder(3);
        if (!c.missingDevice) {
            // open() reports success as an empty string.
            ASSERT_EQ(holder.open(), QString());
        }
        // Both cases share one script, so the log is emptied for the count of one message below to
        // hold in the second pass.
        script.clearLog();
        shell::TfrmDialer dialer(settingsPath());

        // A failed open still closes the dialer with Accepted; the user learns of it from the
        // error box.
        EXPECT_EQ(run(dialer, QStringLiteral("62345678")), QDialog::Accepted);

        ASSERT_EQ(script.messages().size(), 1u);
        EXPECT_EQ(script.lastMessage().text, c.text);
        EXPECT_EQ(script.lastMessage().kind, ui::MessageKind::Error);
        EXPECT_EQ(script.lastMessage().caption, ui::appTitle());
        // Covers all four ports, so the dialer must not fall back to another one either.
        EXPECT_TRUE(allSilent());
    }
}

// --- Setup ------------------------------------------------------------------------

struct SetupCase
{
    const char *name;
    std::optional<QString> stored;
    int shown; // the entry selected when the dialog shows, -1 none
    int chosen; // the entry the user leaves selected, -1 none
    // Empty when no entry is selected on OK; the key is then written with empty text.
    QString written;
};

void PrintTo(const SetupCase &c, std::ostream *os)
{
    *os << c.name;
}

class DialerSetup : public DialerTest, public ::testing::WithParamInterface<SetupCase>
{
};

TEST_P(DialerSetup, ShowsTheStoredPortAndWritesTheChoice)
{
    const SetupCase &c = GetParam();
    if (c.stored)
        setDialerPort(*c.stored);
    shell::TfrmDialer dialer(settingsPath());
    // Queued before the click on Setup, which blocks until the setup dialog closes.
    script.dialogOf<shell::TfrmDialerSetup>([&](shell::TfrmDialerSetup &setup) {
        EXPECT_EQ(setup.windowTitle(), QStringLiteral("拨号器设置"));
        EXPECT_EQ(setup.portIndex(), c.shown);
        setup.setPortIndex(c.chosen);
        setup.btnOK->click();
        EXPECT_FALSE(setup.isVisible());
    });
    dialer.btnSetup->click();
    EXPECT_EQ(storedDialerPort(), std::optional<QString>(c.written));
    EXPECT_TRUE(script.messages().empty());
}

// The dialog compares text as strictly as dialling does: "COM2" and "com5" select nothing, while a
// missing key shows COM1. Confirming with nothing selected replaces "com5" by empty text. In
// "Com4ToCom1", entry 3 is shown, 0 is chosen and "com1" is written.
INSTANTIATE_TEST_SUITE_P(Cases, DialerSetup,
    ::testing::Values(SetupCase { "MissingShowsCom1", std::nullopt, 0, 1, QStringLiteral("com2") },
        SetupCase { "Com3", QStringLiteral("com3"), 2, 2, QStringLiteral("com3") },
        SetupCase { "Com4ToCom1", QStringLiteral("com4"), 3, 0, QStringLiteral("com1") },
        SetupCase { "UpperCaseShowsNone", QStringLiteral("COM2"), -1, 3, QStringLiteral("com4") },
        SetupCase { "OtherTextShowsNone", QStringLiteral("com5"), -1, -1, QString() },
        SetupCase { "NoneChosenWritesEmpty", QStringLiteral("com2"), 1, -1, QString() }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(DialerTest, SetupCancelWritesNothing)
{
    setDialerPort(QStringLiteral("com3"));
    shell::TfrmDialer dialer(settingsPath());
    script.dialogOf<shell::TfrmDialerSetup>([](shell::TfrmDialerSetup &setup) {
        // Changes the selection before cancelling, so a mistaken write would show up as "com1".
        setup.setPortIndex(0);
        setup.btnCancel->click();
    });
    dialer.btnSetup->click();
    EXPECT_EQ(storedDialerPort(), std::optional<QString>(QStringLiteral("com3")));
}

TEST_F(DialerTest, SetupThatCannotWriteStaysOpenWithTheError)
{
    testsupport::TempDir gone;
    // The parent folders are never created, so writing the settings file fails.
    const QString path = KorvantaSettings::pathIn(gone.file(QStringLiteral("missing/folder")));
    shell::TfrmDialerSetup setup(path);
    script.dialog([&](QDialog &) {
        setup.setPortIndex(1);
        setup.btnOK->click();
        EXPECT_TRUE(setup.isVisible());
        ASSERT_EQ(script.messages().size(), 1u);
        EXPECT_EQ(script.lastMessage().kind, ui::MessageKind::Error);
        // The failed OK leaves the dialog open, so it takes Cancel to end execute() below, with
        // Rejected as its result.
        setup.btnCancel->click();
    });
    EXPECT_EQ(setup.execute(), QDialog::Rejected);
}

} // namespace

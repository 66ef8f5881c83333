/*
 * Checks how phone text becomes modem commands, which device belongs to each port, and how
 * opening, dialing and hanging up behave. The filter and path tests open no device; the dialing
 * tests open a pseudo-terminal and compare the bytes that arrive at its other end. An environment
 * variable leads the modem to that terminal, so it is set before the modem is opened. open() and
 * dial() return an empty string on success and a message for the user otherwise, while hangUp()
 * returns a bool.
 */
#include "shell/Modem.h"
#include "support/EnvGuard.h"
#include "support/PseudoTerminal.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>

using shell::Modem;

namespace {

// The modem: a pseudo-terminal whose terminal side the program opens through
// VELMORA_DIALER_DEVICE.
class PseudoModem : public testsupport::PseudoTerminal
{
    // The base class is constructed before this member, so device() already has a terminal to
    // name. Destruction runs the other way round, so the guard goes before the terminal closes.
    testsupport::EnvGuard variable_ { Modem::deviceVariable, device() };
};

// --- What of a phone text reaches the modem ---------------------------------

struct DigitsCase
{
    const char *name;
    QString number;
    QString digits;
};

class DialingDigits : public ::testing::TestWithParam<DigitsCase>
{
};

TEST_P(DialingDigits, KeepsOnlyDialingCharacters)
{
    EXPECT_EQ(Modem::dialingDigits(GetParam().number), GetParam().digits);
}

// Characters are filtered one by one; the text is not cut at a semicolon or line break. In
// "123;ATZ" the letters vanish because they are not dialing characters, whereas W and P are kept
// in either case. Full-width forms become their ASCII equivalents, but digits of other scripts are
// dropped. Blanks are trimmed at the ends and kept inside: removing the words from "电话 123 转 45"
// leaves two blanks between 123 and 45.
INSTANTIATE_TEST_SUITE_P(Cases, DialingDigits,
    ::testing::Values(
        DigitsCase { "Plain", QStringLiteral("62345678"), QStringLiteral("62345678") },
        DigitsCase {
            "AreaCodeDash", QStringLiteral("010-62345678"), QStringLiteral("01062345678") },
        DigitsCase {
            "Parentheses", QStringLiteral("(010) 6234 5678"), QStringLiteral("010 6234 5678") },
        DigitsCase {
            "International", QStringLiteral("+86.10/6234-5678"), QStringLiteral("+861062345678") },
        DigitsCase {
            "DialModifiers", QStringLiteral("0,,9W123P4*5#"), QStringLiteral("0,,9W123P4*5#") },
        DigitsCase { "LowerCaseModifiers", QStringLiteral("9w1p2"), QStringLiteral("9w1p2") },
        DigitsCase { "CommandAfterSemicolon", QStringLiteral("123;ATZ"), QStringLiteral("123") },
        DigitsCase {
            "CommandAfterNewLine", QStringLiteral("123\r\nAT&F\r\n"), QStringLiteral("123") },
        DigitsCase { "FlashAndQuietAnswer", QStringLiteral("1!2@3"), QStringLiteral("123") },
        DigitsCase { "FullWidth", QStringLiteral("（０１０）６２３４－５６７８＃"),
            QStringLiteral("01062345678#") },
        DigitsCase { "IdeographicSpace", QStringLiteral("010\u300062345678"),
            QStringLiteral("010 62345678") },
        DigitsCase { "ChineseWords", QStringLiteral("电话 123 转 45"), QStringLiteral("123  45") },
        DigitsCase { "OtherScriptDigits", QStringLiteral("\u0661\u0662"), QString() },
        DigitsCase { "OuterBlanks", QStringLiteral("  123\t"), QStringLiteral("123") },
        DigitsCase { "NoDigits", QStringLiteral("无"), QString() },
        DigitsCase { "Empty", QString(), QString() }),
    [](const auto &info) { return std::string(info.param.name); });

// --- Device of each port ----------------------------------------------------

struct PathCase
{
    const char *name;
    std::optional<QString> variable;
    int port;
    QString path;
};

class DevicePath : public ::testing::TestWithParam<PathCase>
{
};

TEST_P(DevicePath, FollowsPortAndVariable)
{
    const PathCase &c = GetParam();
    testsupport::EnvGuard variable(Modem::deviceVariable, c.variable);
    EXPECT_EQ(Modem::devicePath(c.port), c.path);
    // Ports count from 0 while the names shown to the user count from 1, so port 3 is COM4.
    EXPECT_EQ(Modem::deviceName(c.port), QStringLiteral("COM%1").arg(c.port + 1));
}

// An empty variable works like an absent one. A value without %1 serves whichever port is asked
// for, while %1 is replaced by the port counted from 0: port 2 gives /dev/ttyUSB2, although its
// name is COM3.
INSTANTIATE_TEST_SUITE_P(Cases, DevicePath,
    ::testing::Values(PathCase { "Com1", std::nullopt, 0, QStringLiteral("/dev/ttyS0") },
        PathCase { "Com4", std::nullopt, 3, QStringLiteral("/dev/ttyS3") },
        PathCase { "EmptyVariable", QString(), 1, QStringLiteral("/dev/ttyS1") },
        PathCase { "OneDevice", QStringLiteral("/dev/pts/7"), 2, QStringLiteral("/dev/pts/7") },
        PathCase {
            "DevicePerPort", QStringLiteral("/dev/ttyUSB%1"), 2, QStringLiteral("/dev/ttyUSB2") }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ModemPort, OutsideComOneToFourIsRefused)
{
    // These are the values just outside the valid range, 0 to portCount - 1. Both the constructor
    // and the static deviceName() have to refuse them.
    for (int port : { -1, Modem::portCount }) {
        EXPECT_THROW(Modem { port }, std::out_of_range);
        EXPECT_THROW(Modem::deviceName(port), std::out_of_range);
    }
}

// --- Talking to the modem -----------------------------------------------------

struct DialCase
{
    const char *name;
    QString number;
    QByteArray command;
};

class Dial : public ::testing::TestWithParam<DialCase>
{
};

TEST_P(Dial, WritesDialThenHangUpByteForByte)
{
    PseudoModem pty;
    ASSERT_TRUE(pty.ok());
    Modem modem(0);
    ASSERT_EQ(modem.open(), QString());
    ASSERT_EQ(modem.dial(GetParam().number), QString());
    // Asks for exactly the length of the dial command, so that the five bytes of ATH, CR and LF
    // can be compared separately after hangUp().
    EXPECT_EQ(pty.received(GetParam().command.size()), GetParam().command);
    ASSERT_TRUE(modem.hangUp());
    EXPECT_EQ(pty.received(5), QByteArrayLiteral("ATH\r\n"));
    modem.close();
    EXPECT_FALSE(modem.isOpen());
}

// In InjectedCommand the line break and the letters are dropped but the later digits stay, so 8
// and 911 join into one number and just one command line is sent.
INSTANTIATE_TEST_SUITE_P(Cases, Dial,
    ::testing::Values(DialCase { "Number", QStringLiteral("010-62345678"),
                          QByteArrayLiteral("ATDT01062345678\r\n") },
        DialCase {
            "InjectedCommand", QStringLiteral("8;ATZ\nATD911"), QByteArrayLiteral("ATDT8911\r\n") },
        DialCase { "Modifiers", QStringLiteral("9,W 12#"), QByteArrayLiteral("ATDT9,W 12#\r\n") }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ModemOpen, MissingDeviceNamesThePort)
{
    testsupport::EnvGuard variable(
        Modem::deviceVariable, QStringLiteral("/nonexistent/ttyVelmora%1"));
    for (int port = 0; port < Modem::portCount; ++port) {
        Modem modem(port);
        EXPECT_EQ(modem.open(), QStringLiteral("Unable to open COM%1").arg(port + 1));
        EXPECT_FALSE(modem.isOpen());
        // After a failed open(), dialing gives its own message and hanging up returns false;
        // neither throws.
        EXPECT_EQ(modem.dial(QStringLiteral("123")), QStringLiteral("无法拨号."));
        EXPECT_FALSE(modem.hangUp());
    }
}

TEST(ModemOpen, PortInUseIsNotShared)
{
    PseudoModem pty;
    ASSERT_TRUE(pty.ok());
    Modem first(1);
    ASSERT_EQ(first.open(), QString());
    Modem second(1);
    EXPECT_EQ(second.open(), QStringLiteral("Unable to open COM2"));
    EXPECT_EQ(pty.received(0), QByteArray());
    // Closing the first modem releases the device, and the second object can then open it although
    // its earlier attempt failed.
    first.close();
    EXPECT_EQ(second.open(), QString());
}

} // namespace

/*
 * Checks how the program's INI file is read, written and repaired, comparing the exact bytes on
 * disk with what the settings object returns. Tests on the shared fixture get a fresh temporary
 * directory, put a starting file there when the case needs one, call the settings object, then
 * look at the result or at the file. Three tables drive the parameterised suites: reading single
 * keys, the save at exit, and the repair of the sample company. The other tests cover call
 * sequences, path rules and a write that fails.
 */
#include "shell/KorvantaSettings.h"
#include "FileBytes.h"
#include "support/TempDir.h"

#include <QFile>
#include <QVariant>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

using shell::IniWriteError;
using shell::KorvantaSettings;

namespace {

class SettingsFixture : public ::testing::Test
{
protected:
    QString path() const { return KorvantaSettings::pathIn(dir.path()); }
    void put(const QByteArray &bytes) const { testsupport::putFile(path(), bytes); }
    QByteArray contents() const { return testsupport::fileBytes(path()); }
    testsupport::TempDir dir;
    // Must stay below dir: members are initialised in declaration order and path() reads dir. The
    // object also exists before a test calls put(), so reads have to pick up a file that appears
    // after construction.
    KorvantaSettings settings { path() };
};

// --- The General keys: defaults and what the file can hold ----------------

using Reader = std::function<QVariant(const KorvantaSettings &)>;

// Each reader wraps its getter's result in a QVariant, so that number, flag and string keys fit in
// one table and one EXPECT_EQ compares them.
const Reader skin = [](const KorvantaSettings &s) { return QVariant(s.skin()); };
const Reader navigator = [](const KorvantaSettings &s) { return QVariant(s.showNavigator()); };
const Reader toolbar = [](const KorvantaSettings &s) { return QVariant(s.showToolbar()); };
const Reader companyName = [](const KorvantaSettings &s) { return QVariant(s.showCompanyName()); };
const Reader confirmExit = [](const KorvantaSettings &s) { return QVariant(s.confirmExit()); };
const Reader system = [](const KorvantaSettings &s) { return QVariant(s.system()); };
const Reader database = [](const KorvantaSettings &s) { return QVariant(s.database()); };
const Reader dialerPort = [](const KorvantaSettings &s) { return QVariant(s.dialerPort()); };
const Reader richText = [](const KorvantaSettings &s) { return QVariant(s.printRichText()); };

struct GeneralCase
{
    const char *name;
    std::optional<QByteArray> line; // the key's line under [General]; nothing: no file
    Reader read;
    QVariant expected;
};

class GeneralKey : public SettingsFixture, public ::testing::WithParamInterface<GeneralCase>
{
};

// A case without a line leaves the directory empty, which differs from a key that is present but
// empty: without a file System reads as 工作计划, while "System=" reads as an empty string.
TEST_P(GeneralKey, Reads)
{
    const GeneralCase &c = GetParam();
    if (c.line)
        put("[General]\n" + *c.line + "\n");
    EXPECT_EQ(c.read(settings), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Defaults, GeneralKey,
    ::testing::Values(GeneralCase { "Skin", std::nullopt, skin, 46 },
        GeneralCase { "Navigator", std::nullopt, navigator, true },
        GeneralCase { "Toolbar", std::nullopt, toolbar, true },
        GeneralCase { "CompanyName", std::nullopt, companyName, true },
        GeneralCase { "ConfirmExit", std::nullopt, confirmExit, false },
        GeneralCase { "System", std::nullopt, system, QString("工作计划") },
        GeneralCase { "Database", std::nullopt, database, QString() },
        GeneralCase { "DialerPort", std::nullopt, dialerPort, QString("com1") },
        GeneralCase { "PrintRichText", std::nullopt, richText, false }),
    [](const auto &info) { return std::string(info.param.name); });

// Skin 95 is accepted, while 96, -1 and letters fall back to 46. System is cut to 12 bytes, a
// Chinese character counting as two: 工作计划ab12 is 8 + 4 = 12 and stays whole, but a工作计划工作 is 1 + 12
// = 13, so its last character goes entirely and 11 bytes remain rather than half a character. The
// words true and yes read the same as the defaults of their keys.
INSTANTIATE_TEST_SUITE_P(FromFile, GeneralKey,
    ::testing::Values(GeneralCase { "SkinNumber", "界面=12", skin, 12 },
        GeneralCase { "SkinLastEntry", "界面=95", skin, 95 },
        GeneralCase { "SkinLetters", "界面=abc", skin, 46 },
        GeneralCase { "SkinBeyondMenu", "界面=96", skin, 46 },
        GeneralCase { "SkinNegative", "界面=-1", skin, 46 },
        GeneralCase { "NavigatorOff", "显示导航窗口=0", navigator, false },
        GeneralCase { "NavigatorWordTrue", "显示导航窗口=true", navigator, true },
        GeneralCase { "ToolbarOff", "显示工具栏=0", toolbar, false },
        GeneralCase { "CompanyNameOff", "显示帐套名称=0", companyName, false },
        GeneralCase { "ConfirmExitOn", "显示退出确认=1", confirmExit, true },
        GeneralCase { "ConfirmExitWordYes", "显示退出确认=yes", confirmExit, false },
        GeneralCase { "KeysIgnoreAsciiCase", "DATABASE=/c/a", database, QString("/c/a") },
        GeneralCase { "SystemEmpty", "System=", system, QString() },
        GeneralCase { "SystemTwelveBytes", "System=工作计划ab12", system, QString("工作计划ab12") },
        GeneralCase { "SystemAsciiCut", "System=123456789012345", system, QString("123456789012") },
        GeneralCase {
            "SystemCutOnCharacter", "System=a工作计划工作", system, QString("a工作计划工") },
        GeneralCase { "DialerPortUpperCaseKept", "DialerPort=COM2", dialerPort, QString("COM2") },
        GeneralCase { "DialerPortEmpty", "DialerPort=", dialerPort, QString() },
        GeneralCase { "PrintRichTextOn", "PrintRichText=1", richText, true }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SettingsFixture, ReadsCreateNoFile)
{
    (void)settings.skin();
    (void)settings.companyNames();
    EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(SettingsFixture, SettersWriteAndReadBack)
{
    settings.setSkin(57);
    settings.setShowNavigator(false);
    settings.setShowToolbar(false);
    settings.setShowCompanyName(false);
    settings.setConfirmExit(true);
    settings.setDialerPort("com3");
    // New keys are appended in the order of the setter calls and flags are stored as 1 or 0, so
    // reordering the calls above changes the expected bytes.
    EXPECT_EQ(contents(),
        "[General]\n界面=57\n显示导航窗口=0\n显示工具栏=0\n显示帐套名称=0\n"
        "显示退出确认=1\nDialerPort=com3\n");
    EXPECT_EQ(settings.skin(), 57);
    EXPECT_FALSE(settings.showNavigator());
    EXPECT_FALSE(settings.showToolbar());
    EXPECT_FALSE(settings.showCompanyName());
    EXPECT_TRUE(settings.confirmExit());
    EXPECT_EQ(settings.dialerPort(), "com3");
}

TEST(KorvantaSettings, DialerPortNumbers)
{
    // The match is exact: COM2 gives 0 here although dialerPort() returns that text unchanged, and
    // a leading blank gives 0 as well. Zero means the text names no usable port.
    const std::pair<const char *, int> rows[]
        = { { "com1", 1 }, { "com4", 4 }, { "COM2", 0 }, { "com5", 0 }, { " com1", 0 }, { "", 0 } };
    for (const auto &[port, number] : rows)
        EXPECT_EQ(KorvantaSettings::dialerPortNumber(port), number) << port;
}

// --- What the main window writes at exit -----------------------------------

struct ExitCase
{
    const char *name;
    QByteArray before;
    QString companyDir;
    bool systemFromFile; // write back what system() read, as the main window does
    QString system;
    QByteArray after;
};

class SaveAtExit : public SettingsFixture, public ::testing::WithParamInterface<ExitCase>
{
};

TEST_P(SaveAtExit, WritesDatabaseAndSystem)
{
    const ExitCase &c = GetParam();
    if (!c.before.isEmpty())
        put(c.before);
    // system() is evaluated before saveAtExit runs, so it sees the file as the case left it and
    // supplies the default when there is no System line.
    settings.saveAtExit(c.companyDir, c.systemFromFile ? settings.system() : c.system);
    EXPECT_EQ(contents(), c.after);
}

// A key already in the file keeps its place and a new one goes to the end, so Database comes first
// in FirstExit but after System in EmptySystemStaysEmpty. LongSystemWrittenCut starts with eight
// characters, 16 bytes, of which six, 12 bytes, are written. SetterCutsToo passes its text
// directly, which shows that the limit holds on writing and not just in system().
INSTANTIATE_TEST_SUITE_P(Table, SaveAtExit,
    ::testing::Values(ExitCase { "FirstExit", "", "/data/a", true, {},
                          "[General]\nDatabase=/data/a\nSystem=工作计划\n" },
        ExitCase { "NoCompanyKeepsDatabase", "[General]\nDatabase=/old\n", "", true, {},
            "[General]\nDatabase=/old\nSystem=工作计划\n" },
        ExitCase { "EmptySystemStaysEmpty", "[General]\nSystem=\n", "/d", true, {},
            "[General]\nSystem=\nDatabase=/d\n" },
        ExitCase { "LongSystemWrittenCut", "[General]\nSystem=工作计划工作计划\n", "/d", true, {},
            "[General]\nSystem=工作计划工作\nDatabase=/d\n" },
        ExitCase { "SetterCutsToo", "", "", false, "123456789012345",
            "[General]\nSystem=123456789012\n" }),
    [](const auto &info) { return std::string(info.param.name); });

// --- The companies registry -------------------------------------------------

struct SampleCase
{
    const char *name;
    QByteArray before;
    bool wrote;
    QByteArray after;
};

class SampleCompany : public SettingsFixture, public ::testing::WithParamInterface<SampleCase>
{
};

TEST_P(SampleCompany, IsRepairedAtStart)
{
    const SampleCase &c = GetParam();
    if (!c.before.isEmpty())
        put(c.before);
    EXPECT_EQ(settings.ensureSampleCompany("/opt/velmora"), c.wrote);
    EXPECT_EQ(contents(), c.after);
}

// An empty directory counts as missing and is filled in on its own line, with the other section
// and company kept. A directory that is already set is left alone, even when it lies elsewhere.
INSTANTIATE_TEST_SUITE_P(Table, SampleCompany,
    ::testing::Values(
        SampleCase { "NoFile", "", true, "[Companies]\n演示帐套=/opt/velmora/Data\n" },
        SampleCase { "EmptyValue", "[General]\n界面=3\n[Companies]\n演示帐套=\nA=/a\n", true,
            "[General]\n界面=3\n[Companies]\n演示帐套=/opt/velmora/Data\nA=/a\n" },
        SampleCase { "OnlyOtherCompanies", "[Companies]\nA=/a\n", true,
            "[Companies]\nA=/a\n演示帐套=/opt/velmora/Data\n" },
        SampleCase { "AlreadyRegistered", "[Companies]\n演示帐套=/elsewhere\n", false,
            "[Companies]\n演示帐套=/elsewhere\n" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(KorvantaSettings, SampleDirectoryAndFilePath)
{
    EXPECT_EQ(KorvantaSettings::sampleCompanyDirectory("/opt/v"), "/opt/v/Data");
    EXPECT_EQ(KorvantaSettings::sampleCompanyDirectory("/opt/v/"), "/opt/v/Data");
    EXPECT_EQ(KorvantaSettings::pathIn("/opt/v/"), "/opt/v/Korvanta.ini");
}

TEST_F(SettingsFixture, RegistersListsAndRemovesCompanies)
{
    settings.ensureSampleCompany("/p");
    settings.setCompanyDirectory("Beta Co", "/c/beta");
    settings.setCompanyDirectory("华东公司", "/c/华东");
    settings.setCompanyDirectory("BETA CO", "/c/beta2"); // same name: replaced in place
    // Names match without regard to ASCII case and the first spelling stays: BETA CO changes the
    // directory of Beta Co, but not its listed name or its position.
    EXPECT_EQ(settings.companyNames(), QStringList({ "演示帐套", "Beta Co", "华东公司" }));
    EXPECT_EQ(settings.companyDirectory("beta co"), "/c/beta2");
    EXPECT_EQ(settings.companyDirectory("Missing"), "");

    EXPECT_TRUE(settings.removeCompany("华东公司"));
    EXPECT_FALSE(settings.removeCompany("华东公司"));
    EXPECT_EQ(settings.companyNames(), QStringList({ "演示帐套", "Beta Co" }));
    // Entries are stored as name=directory, so a name containing = could not be told apart from
    // its value when read back.
    EXPECT_THROW(settings.setCompanyDirectory("a=b", "/x"), std::invalid_argument);
}

TEST_F(SettingsFixture, WriteFailureNamesTheFile)
{
    // The directory "missing" is not created, so the file cannot be opened for writing, whatever
    // the user's permissions.
    KorvantaSettings unwritable(KorvantaSettings::pathIn(dir.file("missing")));
    try {
        unwritable.setSkin(3);
        FAIL() << "no error";
    } catch (const IniWriteError &e) {
        EXPECT_EQ(e.text(), "Unable to write to " + dir.file("missing/Korvanta.ini"));
    }
    EXPECT_THROW(unwritable.ensureSampleCompany("/p"), IniWriteError);
    // The failed setSkin(3) leaves no trace in the object: reading gives the default, not 3.
    EXPECT_EQ(unwritable.skin(), 46);
}

} // namespace

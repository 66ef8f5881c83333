/*
 * Checks IniFile against real files in a scratch folder, comparing either the value a call returns
 * or the exact bytes it leaves on disk. Reading, number conversion, writing and deleting each pair
 * a case struct with a parameterised fixture and a table, and single tests cover listing, absent
 * files, unchanged writes and refused names. Those fixtures share one path in a temporary folder,
 * and a case puts its bytes there before it calls IniFile. The write failures work differently: a
 * function per case prepares the folder, and permissions are restored afterwards so that the
 * folder can be removed.
 */
#include "shell/IniFile.h"
#include "FileBytes.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QStringEncoder>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <sys/stat.h>

using shell::IniFile;
using shell::IniWriteError;

namespace {

// Encodes at run time, so the tables can hold readable Chinese text and still produce bytes that
// are not UTF-8. GBK is not among the encodings built into Qt's converter, so this needs a Qt with
// an additional codec source such as ICU.
QByteArray gbkBytes(const QString &text)
{
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

class IniFileFixture : public ::testing::Test
{
protected:
    QString path() const { return dir.file(QStringLiteral("Korvanta.ini")); }
    void put(const QByteArray &bytes) const { testsupport::putFile(path(), bytes); }
    // Gives the raw bytes, undecoded, so byte order marks and line endings take part in
    // comparisons. For a file that does not exist the tables expect the text <missing>.
    QByteArray contents() const { return testsupport::fileBytes(path()); }
    // Must stay declared before ini: members are initialised in declaration order, and the
    // initialiser of ini calls path(), which uses dir.
    testsupport::TempDir dir;
    // Constructed before the test body puts any file, so the tests also rely on IniFile looking at
    // the file when it is asked, not when it is constructed.
    IniFile ini { path() };
};

// --- Reading values -------------------------------------------------------

struct ReadCase
{
    const char *name;
    QByteArray file;
    QString section;
    QString key;
    // Nothing means the key was not found, which is a different result from a key that is present
    // with no text after its equals sign.
    std::optional<QString> expected;
};

class IniRead : public IniFileFixture, public ::testing::WithParamInterface<ReadCase>
{
};

TEST_P(IniRead, FindsValue)
{
    const ReadCase &c = GetParam();
    put(c.file);
    EXPECT_EQ(ini.value(c.section, c.key), c.expected);
}

// Quotes come off only as one matching pair at both ends: ""x"" becomes "x" with its inner quotes
// kept, while "x' and a single quote character stay whole. Case is ignored for ASCII letters only,
// so a file holding Ä does not answer for ä. Blanks are space and tab; the ideographic space
// belongs to the value. Sections whose names differ only in case read as one, which is how z is
// found under the second heading, [a], when A is asked for.
INSTANTIATE_TEST_SUITE_P(Table, IniRead,
    ::testing::Values(
        ReadCase { "AsciiCaseIgnored", "[GENERAL]\nDataBase=x\n", "general", "DATABASE", "x" },
        ReadCase { "NonAsciiCaseKept", "[S]\n\xC3\x84=1\n", "S", "\xC3\xA4", std::nullopt },
        ReadCase { "BlanksTrimmed", "  [ General ]\t\n \tDatabase  =  /a b/c \t\n", "General",
            "Database", "/a b/c" },
        ReadCase { "DoubleQuotesStripped", "[S]\nk=\" a b \"\n", "S", "k", " a b " },
        ReadCase { "SingleQuotesStripped", "[S]\nk= 'x' \n", "S", "k", "x" },
        ReadCase { "UnpairedQuotesKept", "[S]\nk=\"x'\n", "S", "k", "\"x'" },
        ReadCase { "OnlyOnePairStripped", "[S]\nk=\"\"x\"\"\n", "S", "k", "\"x\"" },
        ReadCase { "LoneQuoteKept", "[S]\nk=\"\n", "S", "k", "\"" },
        ReadCase { "ValueAfterFirstEquals", "[S]\nk=a=b\n", "S", "k", "a=b" },
        ReadCase { "BackslashesAreText", "[S]\nk=C:\\new\\table\n", "S", "k", "C:\\new\\table" },
        ReadCase { "EmptyValue", "[S]\nk=\n", "S", "k", "" },
        ReadCase { "FirstDuplicateKeyWins", "[S]\nk=1\nK=2\n", "S", "k", "1" },
        ReadCase { "DuplicateSectionsReadAsOne", "[A]\nx=1\n[B]\ny=2\n[a]\nz=3\n", "A", "z", "3" },
        ReadCase { "KeyOfOtherSectionNotFound", "[A]\nx=1\n[B]\ny=2\n", "A", "y", std::nullopt },
        ReadCase { "MissingSection", "[A]\nx=1\n", "General", "x", std::nullopt },
        ReadCase { "MissingKey", "[A]\nx=1\n", "A", "y", std::nullopt },
        ReadCase { "KeyBeforeAnySectionIgnored", "k=1\n[A]\n", "A", "k", std::nullopt },
        ReadCase { "GeneralIsAnOrdinarySection", "[General]\nk=1\n", "General", "k", "1" },
        ReadCase { "ChineseKeyAndValue", "[Companies]\n演示帐套=/opt/帐套/Data\n", "Companies",
            "演示帐套", "/opt/帐套/Data" },
        ReadCase {
            "IdeographicSpaceIsNotABlank", "[S]\nk=\u3000值\u3000\n", "S", "k", "\u3000值\u3000" },
        ReadCase {
            "CrlfEndings", "[General]\r\nDatabase=x\r\nSystem=y\r\n", "General", "System", "y" },
        ReadCase { "NoFinalLineEnding", "[S]\nk=v", "S", "k", "v" },
        ReadCase { "Utf8ByteOrderMark", "\xEF\xBB\xBF[S]\nk=v\n", "S", "k", "v" },
        ReadCase { "GbkFile", gbkBytes("[Companies]\r\n演示帐套=D:\\帐套\\Data\r\n"), "Companies",
            "演示帐套", "D:\\帐套\\Data" },
        ReadCase { "EmptyFile", "", "S", "k", std::nullopt }),
    [](const auto &info) { return std::string(info.param.name); });

// Reading has no side effects: every reader hands back the caller's default, the lists are empty,
// and the path still does not exist at the end.
TEST_F(IniFileFixture, MissingFileReadsAsDefaultsAndIsNotCreated)
{
    EXPECT_EQ(ini.readString("S", "k", "d"), "d");
    EXPECT_EQ(ini.readInteger("S", "k", 7), 7);
    EXPECT_TRUE(ini.readBool("S", "k", true));
    EXPECT_TRUE(ini.sections().isEmpty());
    EXPECT_TRUE(ini.keys("S").isEmpty());
    EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(IniFileFixture, PresentEmptyTextIsEmptyNotDefault)
{
    // The key is there with nothing after the equals sign, so the default must not replace it; the
    // default is only for a key that is absent.
    put("[S]\nk=\n");
    EXPECT_EQ(ini.readString("S", "k", "d"), "");
    EXPECT_EQ(ini.readString("S", "missing", "d"), "d");
}

// --- Integers and Booleans ------------------------------------------------

struct NumberCase
{
    const char *value; // as it stands in the file
    int expected; // read with default 46
};

class IniInteger : public IniFileFixture, public ::testing::WithParamInterface<NumberCase>
{
};

TEST_P(IniInteger, ReadsOrFallsBack)
{
    // The value goes into the file exactly as the row spells it, so outer blanks and quotes pass
    // through the ordinary text reading first: the quoted 9 arrives at the number conversion as a
    // bare 9.
    put(QByteArray("[S]\nk=") + GetParam().value + "\n");
    // 46 is not the value of any row that parses, so a fallback cannot be mistaken for a
    // successful conversion.
    EXPECT_EQ(ini.readInteger("S", "k", 46), GetParam().expected) << GetParam().value;
}

// Both $ and 0x introduce hexadecimal, with any sign in front: $1F is 1*16+15 = 31 and -$10 is
// -16. The whole text must convert, so 12a gives the default and not 12. 2147483648 is one past
// the largest int and also gives the default instead of wrapping round. Full-width digits do not
// count as digits.
INSTANTIATE_TEST_SUITE_P(Table, IniInteger,
    ::testing::Values(NumberCase { "12", 12 }, NumberCase { " 0 ", 0 }, NumberCase { "-7", -7 },
        NumberCase { "+5", 5 }, NumberCase { "$1F", 31 }, NumberCase { "0x1f", 31 },
        NumberCase { "0X10", 16 }, NumberCase { "-$10", -16 }, NumberCase { "\"9\"", 9 },
        NumberCase { "2147483647", std::numeric_limits<int>::max() },
        NumberCase { "-2147483648", std::numeric_limits<int>::min() },
        NumberCase { "2147483648", 46 }, NumberCase { "99999999999999999999", 46 },
        NumberCase { "abc", 46 }, NumberCase { "12a", 46 }, NumberCase { "1 2", 46 },
        NumberCase { "1.5", 46 }, NumberCase { "$", 46 }, NumberCase { "0x", 46 },
        NumberCase { "$G", 46 }, NumberCase { "-", 46 }, NumberCase { "", 46 },
        NumberCase { "１２", 46 }));

struct BoolCase
{
    const char *value;
    // Rows with a number use the default opposite to the expected result, so returning the default
    // would fail them. Rows without one appear with the default as the expected result.
    bool defaultValue;
    bool expected;
};

class IniBool : public IniFileFixture, public ::testing::WithParamInterface<BoolCase>
{
};

TEST_P(IniBool, ReadsAsInteger)
{
    put(QByteArray("[S]\nk=") + GetParam().value + "\n");
    EXPECT_EQ(ini.readBool("S", "k", GetParam().defaultValue), GetParam().expected)
        << GetParam().value;
}

// Any nonzero number is true, including -1. The word true is not a number, so it yields whatever
// default was passed: with default false, k=true reads as false.
INSTANTIATE_TEST_SUITE_P(Table, IniBool,
    ::testing::Values(BoolCase { "0", true, false }, BoolCase { "1", false, true },
        BoolCase { "2", false, true }, BoolCase { "-1", false, true },
        BoolCase { "$0", true, false }, BoolCase { "true", true, true },
        BoolCase { "true", false, false }, BoolCase { "yes", false, false },
        BoolCase { "", true, true }, BoolCase { "", false, false }));

TEST_F(IniFileFixture, TypedWritesUseDigits)
{
    // The three writes build up one file: the first creates it together with its section, the
    // other two append to that section in call order.
    ini.writeInteger("S", "n", -5);
    ini.writeBool("S", "t", true);
    ini.writeBool("S", "f", false);
    EXPECT_EQ(contents(), "[S]\nn=-5\nt=1\nf=0\n");
}

// --- Listing --------------------------------------------------------------

TEST_F(IniFileFixture, ListsSectionsAndKeysInFileOrderOnce)
{
    // Three lines must not be listed as keys: x=0 stands before any section, one line has no
    // equals sign and one has no name before it. [COMPANIES] continues [Companies], so its first
    // key joins the earlier ones, while b repeats B and is dropped. The first spelling is the one
    // reported.
    put("x=0\n[Companies]\nB=1\nnot a key\n=no name\nA=2\n[General]\nk=1\n"
        "[COMPANIES]\n演示帐套=3\nb=4\n");
    EXPECT_EQ(ini.sections(), QStringList({ "Companies", "General" }));
    EXPECT_EQ(ini.keys("companies"), QStringList({ "B", "A", "演示帐套" }));
    EXPECT_TRUE(ini.keys("Missing").isEmpty());
}

// --- Writing --------------------------------------------------------------

struct WriteCase
{
    const char *name;
    std::optional<QByteArray> before; // nothing: no file
    QString section;
    QString key;
    QString value;
    // Compared as the whole file, so a row also proves that unrelated lines, line endings and a
    // byte order mark came through the write.
    QByteArray after;
};

class IniWrite : public IniFileFixture, public ::testing::WithParamInterface<WriteCase>
{
};

// Reading the value back checks that quoting on write and stripping on read cancel out. The folder
// listing includes hidden files, so a leftover temporary with a leading dot would show up too; the
// lock file is expected to remain.
TEST_P(IniWrite, RewritesFile)
{
    const WriteCase &c = GetParam();
    if (c.before)
        put(*c.before);
    ini.writeString(c.section, c.key, c.value);
    EXPECT_EQ(contents(), c.after);
    EXPECT_EQ(ini.readString(c.section, c.key, "<default>"), c.value);
    // The temporary file of the write is gone.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
        QStringList({ "Korvanta.ini", "Korvanta.ini.lock" }));
}

// A write changes the first duplicate, the one reading returns. A new key goes after the last
// nonblank line of its section, so z=3 lands before the blank line above [B]. A replaced line
// keeps its own ending: x=1 with CRLF becomes x=3 with CRLF beside an LF line. Decoding is line by
// line, so one GBK line among UTF-8 ones survives, and the result is all UTF-8. Values are quoted
// only where reading would otherwise trim blanks or strip quotes.
INSTANTIATE_TEST_SUITE_P(Table, IniWrite,
    ::testing::Values(WriteCase { "CreatesMissingFile", std::nullopt, "Companies", "演示帐套",
                          "/p/Data", "[Companies]\n演示帐套=/p/Data\n" },
        WriteCase { "ReplacesInPlaceKeepingSpelling", "[General]\nDATABASE = old\nSystem=s\n",
            "general", "database", "new", "[General]\nDATABASE=new\nSystem=s\n" },
        WriteCase {
            "ReplacesFirstOfDuplicates", "[A]\nk=1\nk=2\n", "A", "k", "9", "[A]\nk=9\nk=2\n" },
        WriteCase { "AppendsAtEndOfSection", "[A]\nx=1\n\n[B]\ny=2\n", "A", "z", "3",
            "[A]\nx=1\nz=3\n\n[B]\ny=2\n" },
        WriteCase {
            "AppendsToEmptySection", "[A]\n[B]\ny=2\n", "a", "z", "3", "[A]\nz=3\n[B]\ny=2\n" },
        WriteCase { "AppendsToFirstOfDuplicateSections", "[A]\nx=1\n[B]\n[A]\ny=2\n", "A", "z", "3",
            "[A]\nx=1\nz=3\n[B]\n[A]\ny=2\n" },
        WriteCase { "NewSectionAtEnd", "[A]\nx=1", "General", "显示工具栏", "0",
            "[A]\nx=1\n[General]\n显示工具栏=0\n" },
        WriteCase { "OtherLinesKeptAsTheyStand", "; note\n[A]\n  x = 1 \nnoise\n", "A", "y", "2",
            "; note\n[A]\n  x = 1 \nnoise\ny=2\n" },
        WriteCase { "KeepsCrlf", "[A]\r\nx=1\r\n", "A", "y", "2", "[A]\r\nx=1\r\ny=2\r\n" },
        WriteCase { "KeepsByteOrderMark", "\xEF\xBB\xBF[A]\nx=1\n", "A", "x", "2",
            "\xEF\xBB\xBF[A]\nx=2\n" },
        WriteCase { "GbkFileRewrittenAsUtf8", gbkBytes("[Companies]\r\n演示帐套=D:\\帐套\r\n"),
            "Companies", "公司", "/x", "[Companies]\r\n演示帐套=D:\\帐套\r\n公司=/x\r\n" },
        WriteCase { "OneGbkLineAmongUtf8",
            QByteArray("[Companies]\r\n演示帐套=/p/Data\r\n") + gbkBytes("旧帐套=D:\\旧\r\n")
                + "[General]\nDatabase=/p/Data\n",
            "Companies", "公司", "/x",
            "[Companies]\r\n演示帐套=/p/Data\r\n旧帐套=D:\\旧\r\n公司=/x\r\n[General]\nDatabase=/p/"
            "Data\n" },
        WriteCase { "CrKeptLineByLine", "[A]\nx=1\r\ny=2\n", "A", "x", "3", "[A]\nx=3\r\ny=2\n" },
        WriteCase { "EmptyValue", "[A]\nk=1\n", "A", "k", "", "[A]\nk=\n" },
        WriteCase { "OuterBlanksQuoted", std::nullopt, "A", "k", " a ", "[A]\nk=\" a \"\n" },
        WriteCase { "EnclosingQuotesQuoted", std::nullopt, "A", "k", "'q'", "[A]\nk=\"'q'\"\n" },
        WriteCase { "InnerQuotesAsTheyStand", std::nullopt, "A", "k", "a\"b'", "[A]\nk=a\"b'\n" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(IniFileFixture, UnchangedWriteLeavesFileAlone)
{
    put("[A]\nk=1\n");
    struct stat before
    {
    };
    ASSERT_EQ(::stat(path().toLocal8Bit().constData(), &before), 0);
    // Section and key differ in case from the file but the value is equal, so this counts as
    // unchanged and the spelling in the file is no reason to rewrite it.
    ini.writeString("a", "K", "1");
    struct stat after
    {
    };
    ASSERT_EQ(::stat(path().toLocal8Bit().constData(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino); // a rewrite would have renamed a new file in
    // The counter-check: a real change must give a new inode, otherwise the equality above would
    // prove nothing about rewriting.
    ini.writeString("A", "k", "2");
    ASSERT_EQ(::stat(path().toLocal8Bit().constData(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino);
}

// --- Deleting -------------------------------------------------------------

struct DeleteCase
{
    const char *name;
    std::optional<QByteArray> before;
    QString section;
    QString key;
    bool removed;
    QByteArray after;
};

class IniDelete : public IniFileFixture, public ::testing::WithParamInterface<DeleteCase>
{
};

TEST_P(IniDelete, RemovesLines)
{
    const DeleteCase &c = GetParam();
    if (c.before)
        put(*c.before);
    EXPECT_EQ(ini.deleteKey(c.section, c.key), c.removed);
    EXPECT_EQ(contents(), c.after);
}

// Deleting takes every duplicate, across both [A] and [a], because a remaining one would become
// the value that reading returns. Headings stay even when their section is left without keys. When
// nothing matches, the result is false and an absent file is not created.
INSTANTIATE_TEST_SUITE_P(Table, IniDelete,
    ::testing::Values(DeleteCase { "EveryDuplicate", "[A]\nK=1\nx=2\n[a]\nk=3\n", "A", "k", true,
                          "[A]\nx=2\n[a]\n" },
        DeleteCase {
            "OnlyInItsSection", "[A]\nk=1\n[B]\nk=2\n", "b", "k", true, "[A]\nk=1\n[B]\n" },
        DeleteCase { "ChineseKey", "[Companies]\n演示帐套=/d\n公司=/e\n", "Companies", "演示帐套",
            true, "[Companies]\n公司=/e\n" },
        DeleteCase { "MissingKey", "[A]\nk=1\n", "A", "x", false, "[A]\nk=1\n" },
        DeleteCase { "MissingFile", std::nullopt, "A", "k", false, "<missing>" }),
    [](const auto &info) { return std::string(info.param.name); });

// --- Names that cannot be written -----------------------------------------

TEST(IniFile, KeyNamesThatReadBack)
{
    // Each of these would not read back as the same key: a=b would be split into key a with value
    // b=v, a leading bracket, even behind a blank, looks like a heading, and a line break would
    // cut the line in two.
    for (const char *bad : { "", "  ", "a=b", "[x]", " [x", "a\nb", "a\rb" }) {
        EXPECT_FALSE(IniFile::isValidKey(QString::fromUtf8(bad))) << bad;
        testsupport::TempDir dir;
        IniFile ini(dir.file("x.ini"));
        // Writing must enforce the same rule as isValidKey by itself, so a caller that skipped the
        // check cannot damage the file.
        EXPECT_THROW(ini.writeString("S", QString::fromUtf8(bad), "v"), std::invalid_argument);
    }
    // Brackets matter only at the start, so x] and a[b pass. A leading semicolon is accepted as
    // part of an ordinary key.
    for (const char *good : { "演示帐套", "a b", ";x", "x]", "a[b" })
        EXPECT_TRUE(IniFile::isValidKey(QString::fromUtf8(good))) << good;
}

TEST_F(IniFileFixture, RejectsSectionsAndValuesThatWouldBreakLines)
{
    EXPECT_THROW(ini.writeString("a]b", "k", "v"), std::invalid_argument);
    EXPECT_THROW(ini.writeString("a\nb", "k", "v"), std::invalid_argument);
    // Written as it stands, this value would end its line and start a new [General] section.
    // Refusal comes before the file is touched, as the last check shows.
    EXPECT_THROW(ini.writeString("S", "k", "1\n[General]"), std::invalid_argument);
    EXPECT_FALSE(QFile::exists(path()));
}

// --- Write failures -------------------------------------------------------

const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner;
// Both sets keep the owner's execute bit, which on a folder means it can still be entered; the
// only difference is the write bit, needed to create, rename or remove entries in it.
const QFileDevice::Permissions readWrite = readOnly | QFileDevice::WriteOwner;

// Whether permission bits stop this process (they do not stop root).
bool permissionsApply(const QString &scratch)
{
    const QString folder = scratch + "/probe";
    QDir(scratch).mkdir("probe");
    QFile::setPermissions(folder, readOnly);
    QFile probe(folder + "/probe");
    // A file that can be created in a folder without write permission shows that the bits do not
    // bind this process. It is removed, and the folder made writable again, so the scratch folder
    // can be cleaned up.
    const bool wrote = probe.open(QIODevice::WriteOnly);
    probe.close();
    probe.remove();
    QFile::setPermissions(folder, readWrite);
    return !wrote;
}

void putFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

struct FailureCase
{
    const char *name;
    // Prepares the scratch folder and returns the file to write; `original`
    // is what the file holds before (and must hold after) the write.
    QString (*prepare)(const QString &folder);
    // Set for the cases that rest on permission bits alone; they are skipped where the bits have
    // no effect, because the write would then succeed.
    bool needsPermissions;
    QByteArray original;
};

class IniWriteFailure : public ::testing::TestWithParam<FailureCase>
{
protected:
    void TearDown() override
    {
        // Let the scratch folder be removed again.
        for (const QString &p : { dir.file("ro"), dir.file("ro/Korvanta.ini") })
            QFile::setPermissions(p, readWrite);
    }
    testsupport::TempDir dir;
};

TEST_P(IniWriteFailure, ThrowsAndKeepsFile)
{
    const FailureCase &c = GetParam();
    const QString path = c.prepare(dir.path());
    if (c.needsPermissions && !permissionsApply(dir.path()))
        GTEST_SKIP() << "permission bits do not apply to this user";
    IniFile ini(path);
    try {
        // If no exception comes, FAIL leaves the test at once and the checks below do not run.
        ini.writeString("General", "Database", "/new");
        FAIL() << "no error";
    } catch (const IniWriteError &e) {
        EXPECT_EQ(e.text(), "Unable to write to " + path);
        EXPECT_EQ(e.path(), path);
    }
    // A second write through another method must fail as well: the first failure may not leave the
    // object believing that its change was stored.
    EXPECT_THROW(ini.writeBool("General", "k", true), IniWriteError);
    // The unreadable case could not be compared without this. For the paths that do not exist the
    // call simply fails.
    QFile::setPermissions(path, readWrite);
    EXPECT_EQ(testsupport::fileBytes(path), c.original);
}

// In the read-only folder the file itself is writable, but no new file can be renamed in. With the
// read-only file it is the reverse: the folder would permit a rename, so the writer has to respect
// the file's own bits. An unreadable file must not be treated as empty, or its old contents would
// be lost.
INSTANTIATE_TEST_SUITE_P(Table, IniWriteFailure,
    ::testing::Values(
        FailureCase { "MissingFolder", [](const QString &d) { return d + "/missing/Korvanta.ini"; },
            false, "<missing>" },
        FailureCase { "FolderIsAFile",
            [](const QString &d) {
                putFile(d + "/ro", "x");
                return d + "/ro/Korvanta.ini";
            },
            false, "<missing>" },
        FailureCase { "ReadOnlyFolder",
            [](const QString &d) {
                QDir(d).mkdir("ro");
                putFile(d + "/ro/Korvanta.ini", "[General]\nDatabase=/old\n");
                // Done last, because after this no file could be created in the folder.
                QFile::setPermissions(d + "/ro", readOnly);
                return d + "/ro/Korvanta.ini";
            },
            true, "[General]\nDatabase=/old\n" },
        FailureCase { "ReadOnlyFile",
            [](const QString &d) {
                QDir(d).mkdir("ro");
                putFile(d + "/ro/Korvanta.ini", "[General]\nDatabase=/old\n");
                QFile::setPermissions(d + "/ro/Korvanta.ini", QFileDevice::ReadOwner);
                return d + "/ro/Korvanta.ini";
            },
            true, "[General]\nDatabase=/old\n" },
        FailureCase { "UnreadableFile",
            [](const QString &d) {
                QDir(d).mkdir("ro");
                putFile(d + "/ro/Korvanta.ini", "[General]\nDatabase=/old\n");
                QFile::setPermissions(d + "/ro/Korvanta.ini", QFileDevice::WriteOwner);
                return d + "/ro/Korvanta.ini";
            },
            true, "[General]\nDatabase=/old\n" }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

/*
 * Checks that stored passwords verify, are told apart from plain text and are renewed when too
 * weak. A stored value is either four fields joined by '$' (algorithm, iterations, salt, key) or
 * an old plain password, and whether it is well formed decides how it is compared. Tables of cases
 * cover verifying and recognising; single tests cover fresh hashes, their length limit, the
 * iteration range and altered fields. The tests share one known hash, whose parts are also used to
 * build malformed variants.
 */
#include "core/PasswordHash.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace core;

namespace {

// Cheap enough for tests; the stored form carries its own work factor.
constexpr int testIterations = 1000;

// A stored value of a row: either the hash of `text` or `text` as it stands.
struct Stored
{
    // Chooses how value() treats the text: hashed with the cheap test factor, or handed over
    // unchanged as an old plain password would be stored.
    bool hashed;
    QString text;
    // Hashes anew at each call, and with a new salt, so two calls on the same object return
    // different strings. Take the value once if it has to be compared.
    QString value() const { return hashed ? hashPassword(text, testIterations) : text; }
};
Stored hashOf(const QString &text)
{
    return { true, text };
}
Stored plain(const QString &text)
{
    return { false, text };
}

// PBKDF2-HMAC-SHA256("秘密 Pass", salt 00..0f, 1000 rounds), computed elsewhere:
// hashes written by earlier versions must keep verifying.
const QString knownHash = QStringLiteral("pbkdf2-sha256$1000$AAECAwQFBgcICQoLDA0ODw==$"
                                         "UjANEgl2NrIWijk1DIclyEoTDwUSGj/VjG0zS2aQkIE=");

// --- Verifying a typed password against a stored value --------------------

struct VerifyCase
{
    const char *name;
    QString typed;
    Stored stored;
    bool expected;
};

// Each case pairs a typed password with one stored value, so hashes and plain passwords go through
// the same check.
class Verify : public ::testing::TestWithParam<VerifyCase>
{
};

TEST_P(Verify, MatchesExactly)
{
    const VerifyCase &c = GetParam();
    EXPECT_EQ(verifyPassword(c.typed, c.stored.value()), c.expected);
}

// The pairs show that nothing is trimmed or folded: "abc " does not match "abc", nor does "ABC".
// Null and empty count as the same password, but an empty one matches nothing else, whether stored
// as a hash or plain.
INSTANTIATE_TEST_SUITE_P(Cases, Verify,
    ::testing::Values(VerifyCase { "HashRoundTrip", QStringLiteral("秘密 Pass"),
                          hashOf(QStringLiteral("秘密 Pass")), true },
        VerifyCase { "HashWrongPassword", QStringLiteral("秘密 Pasz"),
            hashOf(QStringLiteral("秘密 Pass")), false },
        VerifyCase { "HashOtherCase", QStringLiteral("abc"), hashOf(QStringLiteral("ABC")), false },
        VerifyCase {
            "HashTrailingBlank", QStringLiteral("abc "), hashOf(QStringLiteral("abc")), false },
        VerifyCase { "HashOfEmpty", QString(), hashOf(QString()), true },
        VerifyCase { "HashOfEmptyRefusesText", QStringLiteral("x"), hashOf(QString()), false },
        VerifyCase { "HashRefusesEmpty", QString(), hashOf(QStringLiteral("x")), false },
        VerifyCase { "KnownHash", QStringLiteral("秘密 Pass"), plain(knownHash), true },
        VerifyCase { "KnownHashWrong", QStringLiteral("秘密 pass"), plain(knownHash), false },
        // Typing the stored text itself must not fall back to a plain comparison.
        VerifyCase { "StoredHashTypedLiterally", knownHash, plain(knownHash), false },
        VerifyCase {
            "PlainExact", QStringLiteral("张三abc"), plain(QStringLiteral("张三abc")), true },
        VerifyCase { "PlainOtherCase", QStringLiteral("ABC"), plain(QStringLiteral("abc")), false },
        VerifyCase {
            "PlainTrailingBlank", QStringLiteral("abc "), plain(QStringLiteral("abc")), false },
        VerifyCase {
            "PlainLeadingBlank", QStringLiteral(" abc"), plain(QStringLiteral("abc")), false },
        VerifyCase {
            "PlainStoredBlank", QStringLiteral("abc"), plain(QStringLiteral("abc ")), false },
        VerifyCase { "PlainEmpty", QString(), plain(QStringLiteral("")), true },
        VerifyCase { "PlainNullIsEmpty", QStringLiteral(""), plain(QString()), true },
        VerifyCase { "PlainEmptyRefusesText", QStringLiteral("x"), plain(QString()), false },
        VerifyCase { "PlainRefusesEmpty", QString(), plain(QStringLiteral("abc")), false },
        VerifyCase { "PlainPrefix", QStringLiteral("ab"), plain(QStringLiteral("abc")), false },
        // Looks like a hash but is not one: an old plain password is still a password.
        VerifyCase { "MalformedHashIsPlain", QStringLiteral("pbkdf2-sha256$x"),
            plain(QStringLiteral("pbkdf2-sha256$x")), true }),
    [](const auto &info) { return std::string(info.param.name); });

// --- Telling a hash from a plain value -------------------------------------

struct FormCase
{
    const char *name;
    QString stored;
    bool hashed;
};

class Form : public ::testing::TestWithParam<FormCase>
{
};

// The threshold of 1000 equals the known hash's own count, so strength plays no part here and
// needing an upgrade means exactly not being a hash.
TEST_P(Form, IsHashedAndUpgrade)
{
    const FormCase &c = GetParam();
    EXPECT_EQ(isHashed(c.stored), c.hashed);
    EXPECT_EQ(needsUpgrade(c.stored, 1000), !c.hashed);
}

// The same salt and key as in knownHash, kept apart so that a case can spoil one part and leave
// the rest valid.
const QString salt = QStringLiteral("AAECAwQFBgcICQoLDA0ODw==");
const QString key = QStringLiteral("UjANEgl2NrIWijk1DIclyEoTDwUSGj/VjG0zS2aQkIE=");
// Joins the parts without checking them, which is what lets the cases build malformed values. With
// head, "1000", salt and key it gives knownHash again.
QString form(const QString &head, const QString &iterations, const QString &s, const QString &k)
{
    return head + u'$' + iterations + u'$' + s + u'$' + k;
}
const QString head = QStringLiteral("pbkdf2-sha256");

// Nearly all the refused hashes differ from the known one in a single respect, so each points at
// one rule. The short salt decodes to 15 bytes where the good one has 16, and "AAAA" in front adds
// three bytes to the key. "a$b$c$d" has the right number of fields and is still a plain password.
INSTANTIATE_TEST_SUITE_P(Cases, Form,
    ::testing::Values(FormCase { "Known", knownHash, true }, FormCase { "Null", QString(), false },
        FormCase { "Empty", QStringLiteral(""), false },
        FormCase { "Plain", QStringLiteral("secret"), false },
        FormCase { "PlainWithDollars", QStringLiteral("a$b$c$d"), false },
        FormCase {
            "OtherAlgorithm", form(QStringLiteral("pbkdf2-sha1"), "1000", salt, key), false },
        FormCase {
            "UpperCasePrefix", form(QStringLiteral("PBKDF2-SHA256"), "1000", salt, key), false },
        FormCase { "ZeroIterations", form(head, "0", salt, key), false },
        FormCase { "LeadingZero", form(head, "01000", salt, key), false },
        FormCase { "SignedIterations", form(head, "+1000", salt, key), false },
        FormCase { "IterationsNotNumber", form(head, "1e3", salt, key), false },
        FormCase { "IterationsTooMany", form(head, "10000001", salt, key), false },
        FormCase {
            "ShortSalt", form(head, "1000", QStringLiteral("AAECAwQFBgcICQoLDA0O"), key), false },
        FormCase { "SaltWithoutPadding", form(head, "1000", salt.chopped(2), key), false },
        FormCase {
            "KeyBadCharacter", form(head, "1000", salt, QString(key).replace(0, 1, u'*')), false },
        FormCase { "KeyTooLong", form(head, "1000", salt, QStringLiteral("AAAA") + key), false },
        FormCase { "ExtraField", knownHash + QStringLiteral("$x"), false },
        FormCase { "MissingKey", head + QStringLiteral("$1000$") + salt, false },
        FormCase { "TrailingBlank", knownHash + u' ', false }),
    [](const auto &info) { return std::string(info.param.name); });

// --- Hashes made here -------------------------------------------------------

TEST(HashPassword, DefaultFormIsCurrentAndFitsItsField)
{
    // Without a count the default work factor applies, which is slower than the test factor but is
    // the form that gets stored.
    const QString stored = hashPassword(QStringLiteral("张三的密码"));
    EXPECT_TRUE(isHashed(stored));
    EXPECT_FALSE(needsUpgrade(stored));
    // The count is written into the value, so a hash can be verified later even if the default has
    // changed.
    EXPECT_TRUE(stored.startsWith(QStringLiteral("pbkdf2-sha256$%1$").arg(passwordHashIterations)));
    EXPECT_LE(stored.size(), passwordHashMaxLength);
    EXPECT_TRUE(verifyPassword(QStringLiteral("张三的密码"), stored));
}

// The longest value the format allows: salt and key have a fixed length, so only the digits of the
// count can make it grow. It must fill the maximum length exactly, which fails if the limit is
// either too small or larger than needed.
TEST(HashPassword, StrongestFormFitsItsField)
{
    const QString strongest = form(head, QString::number(passwordHashMaxIterations), salt, key);
    EXPECT_TRUE(isHashed(strongest));
    EXPECT_FALSE(needsUpgrade(strongest));
    EXPECT_EQ(strongest.size(), passwordHashMaxLength);
}

// knownHash has 1000 rounds: too weak for a demand of 1001, enough for one of 1000. The comparison
// is therefore "fewer than", and equal counts are left alone.
TEST(HashPassword, WeakerHashNeedsUpgrade)
{
    EXPECT_TRUE(needsUpgrade(knownHash));
    EXPECT_TRUE(needsUpgrade(knownHash, 1001));
    EXPECT_FALSE(needsUpgrade(knownHash, 1000));
}

TEST(HashPassword, SaltMakesEveryHashDifferent)
{
    const QString a = hashPassword(QStringLiteral("same"), testIterations);
    const QString b = hashPassword(QStringLiteral("same"), testIterations);
    // Sections count from 0, so 2 is the salt and 3 the key. Equal passwords must differ in both
    // and still verify against either value.
    EXPECT_NE(a.section(u'$', 2, 2), b.section(u'$', 2, 2));
    EXPECT_NE(a.section(u'$', 3, 3), b.section(u'$', 3, 3));
    EXPECT_TRUE(verifyPassword(QStringLiteral("same"), a));
    EXPECT_TRUE(verifyPassword(QStringLiteral("same"), b));
}

TEST(HashPassword, RefusesIterationsOutOfRange)
{
    // Both ends of the range throw before a value is returned: 0 would mean no work at all, and
    // one above the maximum would not be recognised as a hash afterwards.
    EXPECT_THROW(hashPassword(QStringLiteral("x"), 0), std::invalid_argument);
    EXPECT_THROW(
        hashPassword(QStringLiteral("x"), passwordHashMaxIterations + 1), std::invalid_argument);
}

// Each field of a stored hash altered so that it stays well formed: the
// password must no longer verify.
TEST(HashPassword, TamperedHashFails)
{
    const QString stored = hashPassword(QStringLiteral("geheim"), testIterations);
    // Puts 'A' first, or 'B' where 'A' already stood. Both are Base64 characters and the length
    // stays the same, so the field remains well formed, yet its first byte changes. The field is
    // passed by value and the original part is kept.
    const auto flipFirst = [](QString field) {
        field[0] = field[0] == u'A' ? u'B' : u'A';
        return field;
    };
    const QStringList parts = stored.split(u'$');
    // One altered field each: 1001 rounds where there were 1000, then the salt, then the key. The
    // first two make the password derive another key; the third changes the key it is compared
    // with.
    const QStringList tampered {
        form(parts[0], QStringLiteral("1001"), parts[2], parts[3]),
        form(parts[0], parts[1], flipFirst(parts[2]), parts[3]),
        form(parts[0], parts[1], parts[2], flipFirst(parts[3])),
    };
    for (const QString &t : tampered) {
        SCOPED_TRACE(t.toStdString());
        // A malformed value would be compared as a plain password and fail for that reason alone.
        // This makes sure that the failure comes from the hash check.
        ASSERT_TRUE(isHashed(t));
        EXPECT_FALSE(verifyPassword(QStringLiteral("geheim"), t));
    }
}

} // namespace

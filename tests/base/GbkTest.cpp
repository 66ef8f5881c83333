/*
 * Holds gbk::byteLength and gbk::cut to tables of texts and expected results. Lengths count GBK
 * bytes rather than QChars, and a character that GBK lacks still costs two. The cut test measures
 * its results with byteLength again, so both functions must agree on what a character costs.
 */
#include "base/Gbk.h"

#include <gtest/gtest.h>

namespace {

struct WidthRow
{
    const char *name;
    QString text;
    int bytes;
};

TEST(Gbk, ByteLengthTable)
{
    // A surrogate pair is charged once, not per half: "a😀b" is 1 + 2 + 1 = 4. A lone surrogate
    // also costs two, which gives 3 with the letter after it.
    const WidthRow rows[] = {
        { "empty", QString(), 0 },
        { "ascii", QStringLiteral("abc 123"), 7 },
        { "chinese", QStringLiteral("演示帐套"), 8 },
        { "mixed", QStringLiteral("ab演示c"), 7 },
        { "full-width forms", QStringLiteral("ＡＢ，。"), 8 },
        { "euro, one byte in code page 936", QStringLiteral("€"), 1 },
        { "latin letter in GBK", QStringLiteral("é"), 2 },
        { "hangul, not in GBK", QStringLiteral("한"), 2 },
        { "latin letter not in GBK", QStringLiteral("ß"), 2 },
        { "emoji, a surrogate pair", QStringLiteral("a😀b"), 4 },
        { "ideograph beyond the BMP", QStringLiteral("𠀀"), 2 },
        { "lone surrogate", QString(QChar(0xD800)) + u'a', 3 },
    };
    for (const WidthRow &row : rows)
        EXPECT_EQ(gbk::byteLength(row.text), row.bytes) << row.name;
}

TEST(Gbk, CutNeverSplitsACharacter)
{
    struct Row
    {
        QString text;
        int maxBytes;
        QString cut;
    };
    // The limit is an upper bound, so a cut may come out shorter: 5 bytes hold two Chinese
    // characters and leave one byte unused.
    const Row rows[] = {
        { QStringLiteral("abc"), 2, QStringLiteral("ab") },
        { QStringLiteral("abc"), 10, QStringLiteral("abc") },
        { QStringLiteral("演示帐套"), 8, QStringLiteral("演示帐套") },
        { QStringLiteral("演示帐套"), 5, QStringLiteral("演示") }, // middle of 帐
        { QStringLiteral("ab演示"), 3, QStringLiteral("ab") },
        { QStringLiteral("ab演示"), 4, QStringLiteral("ab演") },
        { QStringLiteral("a😀b"), 2, QStringLiteral("a") }, // never half a pair
        { QStringLiteral("a😀b"), 3, QStringLiteral("a😀") },
        { QStringLiteral("€5"), 2, QStringLiteral("€5") },
        { QStringLiteral("abc"), 0, QString() },
        { QStringLiteral("abc"), -1, QString() },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text.toStdString() + " / " + std::to_string(row.maxBytes));
        const QString cut = gbk::cut(row.text, row.maxBytes);
        EXPECT_EQ(cut.toStdString(), row.cut.toStdString());
        // An empty cut measures 0 bytes, which would exceed a limit of -1, so a negative limit is
        // compared as 0.
        EXPECT_LE(gbk::byteLength(cut), std::max(row.maxBytes, 0));
    }
}

} // namespace

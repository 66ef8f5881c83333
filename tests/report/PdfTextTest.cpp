// The text layer of a saved PDF: what a search or a copy reads is what the page shows.
#include "report/Page.h"
#include "report/PdfTextMap.h"
#include "report/Printing.h"
#include "support/TempDir.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// Runs pdftotext with "-" as its output file, which sends the text to standard output. If the
// program does not start or finish within a minute the result is empty, and the caller's search
// for the lines fails.
QString pdfText(const QString &fileName)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
        { QStringLiteral("-enc"), QStringLiteral("UTF-8"), fileName, QStringLiteral("-") });
    if (!p.waitForFinished(60000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(PdfText, SearchFindsTheIdeographsThePageShows)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    ASSERT_TRUE(report::reportFontInstalled());
    const QStringList lines = { QStringLiteral("金额 日期 月份 支出 用途"),
        QStringLiteral("第 1 页 打印日期"), QStringLiteral("长 门 金額") };
    report::PreparedReport pages;
    pages.layout = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
    report::Page page;
    page.size = QSizeF(794, 1123);
    for (int i = 0; i < lines.size(); ++i) {
        report::TextItem item;
        // The lines start at 40, 70 and 100 and are 24 high, so they do not overlap and are read
        // back as separate lines.
        item.rect = QRectF(40, 40 + 30 * i, 600, 24);
        item.text = lines.at(i);
        item.font = report::reportFont(12, i == 1);
        page.texts.push_back(item);
    }
    pages.addPage(page);
    testsupport::TempDir dir;
    const QString file = dir.file(QStringLiteral("text.pdf"));
    ASSERT_TRUE(report::savePdf(pages, file));
    const QString text = pdfText(file);
    // The whole line has to be found, spaces included, so one radical left in place of its
    // ideograph fails it.
    for (const QString &line : lines)
        EXPECT_TRUE(text.contains(line)) << text.toStdString();
}

// A run of consecutive characters that holds a radical is spelt out one by one, which makes the
// map longer: the stream's length, every object's offset and the table's own offset follow.
TEST(PdfText, ALongerMapMovesTheObjectsAfterIt)
{
    // The second range maps code 1 to 2FA5, 2 to 2FA6 and 3 to 2FA7. Only the middle one gets a
    // replacement, so a single start value can no longer describe the range.
    const QByteArray cmap = "begincmap\n2 beginbfrange\n<0000> <0000> <0000>\n"
                            "<0001> <0003> <2FA5>\nendbfrange\nendcmap\n";
    QByteArray pdf = "%PDF-1.4\n";
    std::vector<qsizetype> offsets;
    // Each offset is taken just before its object is appended, which makes it the byte position of
    // the object's header.
    offsets.push_back(pdf.size());
    pdf += "1 0 obj\n<< /Length " + QByteArray::number(cmap.size()) + " >>\nstream\n" + cmap
        + "endstream\nendobj\n";
    offsets.push_back(pdf.size());
    pdf += "2 0 obj\n<< /Type /Catalog >>\nendobj\n";
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 3\n0000000000 65535 f \n";
    // Ten digits and the ten bytes after them make entries of 20 bytes, the fixed size that the
    // lookup below counts on.
    for (qsizetype o : offsets)
        pdf += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size 3 /Root 2 0 R >>\nstartxref\n" + QByteArray::number(xref)
        + "\n%%EOF\n";

    const QHash<char16_t, char16_t> preferred = { { u'\u2FA6', u'金' } };
    const QByteArray out = report::repairTextMaps(pdf, preferred);
    ASSERT_NE(out, pdf);
    EXPECT_TRUE(out.contains("<0001> <0003> [<2FA5> <91D1> <2FA7> ]")) << out.toStdString();

    // The stream begins after the 7 bytes of its keyword and its newline. The map ends in a
    // newline of its own, which counts towards /Length.
    const qsizetype streamStart = out.indexOf("stream\n") + 7;
    const qsizetype streamEnd = out.indexOf("endstream");
    const qsizetype lengthAt = out.indexOf("/Length ") + 8;
    EXPECT_EQ(out.mid(lengthAt, out.indexOf(' ', lengthAt) - lengthAt).toLongLong(),
        streamEnd - streamStart);
    // The newline in front keeps the search from stopping at the end of "startxref"; adding 1
    // steps over it to the table itself.
    const qsizetype table = out.lastIndexOf("\nxref\n") + 1;
    const qsizetype start = out.indexOf("startxref\n") + 10;
    EXPECT_EQ(out.mid(start, out.indexOf('\n', start) - start).toLongLong(), table);
    for (int object = 1; object <= 2; ++object) {
        // Skips 5 bytes for "xref" and its newline, 4 for the "0 3" line, and 20 for each entry
        // before this one, the free entry 0 included. Object 1 is thus at table + 29 and object 2
        // at table + 49.
        const qsizetype entry = table + 5 + 4 + 20 * object;
        const qsizetype offset = out.mid(entry, 10).toLongLong();
        EXPECT_TRUE(out.mid(offset).startsWith(QByteArray::number(object) + " 0 obj"))
            << "object " << object;
    }
}

TEST(PdfText, TheReportFontsRadicalsGiveWayToIdeographs)
{
    ASSERT_TRUE(report::reportFontInstalled());
    const QHash<char16_t, char16_t> preferred = report::preferredCharacters(report::reportFont());
    EXPECT_EQ(preferred.value(u'\u2FA6'), u'金');
    EXPECT_EQ(preferred.value(u'\u2F47'), u'日');
    EXPECT_EQ(preferred.value(u'\u2F49'), u'月');
    EXPECT_EQ(preferred.value(u'\u2F40'), u'支');
    EXPECT_EQ(preferred.value(u'\u2F64'), u'用');
    EXPECT_EQ(preferred.value(u'\u2EDA'), u'页');
    // The ideograph is no key of the map: only characters that have to give way are listed.
    EXPECT_FALSE(preferred.contains(u'金'));
}

} // namespace

#pragma once
// Every item of every prepared page as text, and the comparison of a report's pages with those
// kept under the test data folder: what the preview shows, the printer gets and the PDF holds.
#include "report/Page.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace testsupport {

// One line per item, with the fonts listed once at the top.
inline QString pagesAsText(const report::PreparedReport &pages)
{
    QStringList fonts;
    QStringList lines;
    const auto number = [](qreal v) { return QString::number(v, 'g', 10); };
    const auto rect = [&](const QRectF &r) {
        return QStringList { number(r.x()), number(r.y()), number(r.width()), number(r.height()) }
            .join(QLatin1Char(','));
    };
    for (int p = 0; p < pages.pageCount(); ++p) {
        const report::Page &page = pages.page(p);
        lines << QStringLiteral("page %1 %2x%3")
                     .arg(p + 1)
                     .arg(number(page.size.width()), number(page.size.height()));
        for (const report::TextItem &t : page.texts) {
            const QString font = t.font.toString();
            if (!fonts.contains(font))
                fonts << font;
            lines << QStringLiteral("text %1 %2 f%3 %4 %5 [%6]")
                         .arg(t.name, rect(t.rect))
                         .arg(fonts.indexOf(font))
                         .arg(t.flags)
                         .arg(t.color.name(QColor::HexArgb), t.text);
        }
        for (const report::LineItem &l : page.lines) {
            lines << QStringLiteral("line %1 %2 %3")
                         .arg(rect(QRectF(l.line.p1(), l.line.p2())), number(l.width),
                             l.color.name(QColor::HexArgb));
        }
        for (const report::FrameItem &f : page.frames)
            lines << QStringLiteral("frame %1 %2").arg(rect(f.rect), number(f.width));
        lines << QStringLiteral("images %1").arg(page.images.size());
    }
    QStringList header;
    for (int f = 0; f < fonts.size(); ++f)
        header << QStringLiteral("font f%1 %2").arg(f).arg(fonts.at(f));
    return (header + lines).join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// `file` ("ledger/trial-balance.pages") under VELMORA_TEST_DATA, else under tests/data.
inline QString keptPagesFile(const QString &file)
{
    QString dir = qEnvironmentVariable("VELMORA_TEST_DATA");
    if (dir.isEmpty())
        dir = QDir(QFileInfo(QStringLiteral(__FILE__)).canonicalPath())
                  .filePath(QStringLiteral("../data"));
    return QDir(dir).filePath(file);
}

// Compares the pages with those kept in `file` under the test data; on a difference the pages
// laid out now are written beside the test program for a diff.
inline void expectPagesAsKept(const report::PreparedReport &pages, const QString &file)
{
    const QString now = pagesAsText(pages);
    QFile kept(keptPagesFile(file));
    const QString before
        = kept.open(QIODevice::ReadOnly) ? QString::fromUtf8(kept.readAll()) : QString();
    if (now != before) {
        QFile out(
            QDir(QCoreApplication::applicationDirPath()).filePath(QFileInfo(file).fileName()));
        if (out.open(QIODevice::WriteOnly))
            out.write(now.toUtf8());
        ADD_FAILURE() << "the pages differ from " << kept.fileName().toStdString()
                      << "; laid out now: " << out.fileName().toStdString();
    }
}

} // namespace testsupport

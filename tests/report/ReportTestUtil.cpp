/*
 * Helpers shared by the report tests: they build sources and small reports, read texts back from
 * prepared pages, look into written PDF files and answer print and file dialogs. The PDF helpers
 * search the raw bytes for dictionary keys instead of parsing the file, so they depend on those
 * dictionaries being uncompressed and spaced as Qt writes them. The dialog helpers return actions
 * for the message script, which run once the dialog is open.
 */
#include "ReportTestUtil.h"

#include <QFile>
#include <QFileDialog>
#include <QPrintDialog>
#include <QRegularExpression>

namespace reporttest {

std::unique_ptr<report::VectorSource> rows(
    const QStringList &fields, std::vector<QVariantList> data)
{
    return std::make_unique<report::VectorSource>(fields, std::move(data));
}

// The text must be a valid amount, since the parsed result is dereferenced without a test.
QVariant money(const char *text)
{
    return QVariant::fromValue(*Money::parse(QString::fromLatin1(text)));
}

QStringList textsNamed(const report::PreparedReport &pages, const QString &name)
{
    QStringList found;
    for (int i = 0; i < pages.pageCount(); ++i) {
        for (const report::TextItem &t : pages.page(i).texts) {
            if (t.name == name)
                found << t.text;
        }
    }
    return found;
}

QString textOf(const report::Page &page, const QString &name)
{
    const report::TextItem *item = page.itemNamed(name);
    return item ? item->text : QStringLiteral("<none>");
}

// Pages are numbered from 1 here, as on the label of the preview, while page() counts from 0.
QStringList pageTexts(const report::PreparedReport &pages, int number)
{
    return pages.page(number - 1).textList();
}

namespace {

    // A file that cannot be opened reads as empty, so pdfPageCount() answers -1 and
    // pdfEmbeddedFonts() an empty map.
    QByteArray readAll(const QString &fileName)
    {
        QFile file(fileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QByteArray objectBody(const QByteArray &pdf, const QByteArray &id)
    {
        // The newline in front makes the whole number match: looking for object 1 must not stop at
        // 11 0 obj.
        const qsizetype start = pdf.indexOf("\n" + id + " 0 obj");
        if (start < 0)
            return {};
        const qsizetype end = pdf.indexOf("endobj", start);
        // At most 400 bytes, enough for the dictionary at the head of an object without the stream
        // behind it.
        return pdf.mid(start, end < 0 ? 400 : std::min<qsizetype>(end - start, 400));
    }

} // namespace

// Takes the first /Count after the page tree's type, or gives -1 if either is not found. The final
// s in /Pages keeps the search from stopping at a single page.
int pdfPageCount(const QString &fileName)
{
    const QByteArray pdf = readAll(fileName);
    const qsizetype pagesAt = pdf.indexOf("/Type /Pages");
    if (pagesAt < 0)
        return -1;
    static const QRegularExpression count(QStringLiteral("/Count (\\d+)"));
    const auto match = count.match(QString::fromLatin1(pdf.mid(pagesAt, 100000)));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// Maps each font's name to the /Length1 of its font file: 0 if no file is embedded, 1 if there is
// one but its length was not found. Of two descriptors with the same name the later one counts.
QMap<QString, qint64> pdfEmbeddedFonts(const QString &fileName)
{
    const QByteArray pdf = readAll(fileName);
    QMap<QString, qint64> fonts;
    // Drops the tag of six capitals and a plus sign that marks a subset, so ABCDEF+Name is listed
    // as Name.
    static const QRegularExpression name(QStringLiteral("/FontName /(?:[A-Z]{6}\\+)?([^\\s/]+)"));
    static const QRegularExpression file(QStringLiteral("/FontFile[23]? (\\d+) 0 R"));
    static const QRegularExpression length(QStringLiteral("/Length1 (\\d+)"));
    for (qsizetype at = pdf.indexOf("/Type /FontDescriptor"); at >= 0;
         at = pdf.indexOf("/Type /FontDescriptor", at + 1)) {
        const QString descriptor = QString::fromLatin1(pdf.mid(at, pdf.indexOf("endobj", at) - at));
        const auto n = name.match(descriptor);
        if (!n.hasMatch())
            continue;
        qint64 size = 0;
        const auto f = file.match(descriptor);
        if (f.hasMatch()) {
            const auto l
                = length.match(QString::fromLatin1(objectBody(pdf, f.captured(1).toLatin1())));
            size = l.hasMatch() ? l.captured(1).toLongLong() : 1;
        }
        fonts.insert(n.captured(1), size);
    }
    return fonts;
}

NumberedPages::NumberedPages(int count)
{
    rows_.setFields({ "N" });
    for (int i = 1; i <= count; ++i)
        rows_.append({ i });
    setSource(&rows_);
    report::Band &detail = addBand(report::BandType::Detail, 20);
    // Bands 20 high would share a page; this gives each row its own, so a count of 3 makes three
    // pages reading P1, P2 and P3.
    detail.forceNewPage = true;
    detail.addExpr([](const report::Context &ctx) { return "P" + ctx.field("N").toString(); },
        QRectF(0, 0, 100, 20));
}

testsupport::MessageScript::DialogAction printDialogAnswer(std::function<void(QPrinter &)> setUp)
{
    // The function is moved into the action, which runs only after this call has returned.
    return [setUp = std::move(setUp)](QDialog &dialog) {
        auto *printDialog = qobject_cast<QPrintDialog *>(&dialog);
        if (!printDialog) {
            ADD_FAILURE() << "expected the print dialog, got " << dialog.metaObject()->className();
            return;
        }
        // The changes go to the dialog's own printer before it is accepted, so the code that
        // opened it finds them when it continues.
        setUp(*printDialog->printer());
        dialog.done(QDialog::Accepted);
    };
}

testsupport::MessageScript::DialogAction saveDialogAnswer(const QString &fileName)
{
    return [fileName](QDialog &dialog) {
        auto *fileDialog = qobject_cast<QFileDialog *>(&dialog);
        if (!fileDialog) {
            ADD_FAILURE() << "expected the file dialog, got " << dialog.metaObject()->className();
            return;
        }
        // The file is chosen first, because the caller reads the selection once the dialog ends.
        fileDialog->selectFile(fileName);
        dialog.done(QDialog::Accepted);
    };
}

} // namespace reporttest

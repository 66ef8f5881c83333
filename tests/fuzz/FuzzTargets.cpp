/*
 * Turns raw bytes into calls of the filter, date, money, settings and SQL readers and ends the
 * process when one breaks its promise. Four targets decode the bytes through text(), while the
 * settings target writes them to a file as they are. A reader's own refusal ends the input
 * quietly; another standard exception or a failed check prints or aborts, so that the runner sees
 * a crash. Lookups and the scratch directory are static and shared between calls, so they are
 * built once. The table returned by targets() gives the runners their names, functions and seeds.
 */
#include "FuzzTargets.h"

#include "base/Money.h"
#include "core/DateText.h"
#include "shell/IniFile.h"
#include "store/Filter.h"
#include "store/SchemaLookup.h"
#include "store/SqlTranslate.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdlib>
#include <stdexcept>

namespace fuzz {

namespace {

    // Bytes as the program would meet them in a QString: UTF-16 units taken two bytes at a time
    // for half of the inputs (so lone surrogates and any code unit occur), UTF-8 otherwise.
    QString text(QByteArrayView data)
    {
        // The lowest bit of the first byte picks the decoding: an input opening with "(" (0x28) is
        // read as UTF-8, one opening with "1" (0x31) as UTF-16. Empty input is caught first, since
        // front() needs a byte.
        if (data.isEmpty() || (static_cast<unsigned char>(data.front()) & 1) == 0)
            return QString::fromUtf8(data);
        // This byte has done its work as the switch and is not part of the text.
        data = data.sliced(1);
        QString out;
        // Low byte first: 0x41 0x00 gives U+0041. An odd byte at the end is dropped. The casts to
        // unsigned char keep bytes from 0x80 up from spreading their sign over the high half.
        for (qsizetype i = 0; i + 1 < data.size(); i += 2)
            out.append(QChar(char16_t(static_cast<unsigned char>(data[i])
                | static_cast<unsigned char>(data[i + 1]) << 8)));
        return out;
    }

    // Percent encoding keeps the report on one line and lets the exact bytes be recovered from it,
    // even zero bytes and broken UTF-8.
    [[noreturn]] void broken(const char *what, QByteArrayView data)
    {
        std::fprintf(
            stderr, "%s; input: %s\n", what, data.toByteArray().toPercentEncoding().constData());
        std::abort();
    }

    // A crash says more than an exception of an unexpected kind slipping through.
    [[noreturn]] void unexpected(const char *what)
    {
        std::fprintf(stderr, "fuzz target threw an unexpected exception: %s\n", what);
        std::abort();
    }

} // namespace

void filterText(QByteArrayView data)
{
    // One field of each kind used here, so that inputs can reach the handling of each. Built on
    // the first call only, as the target runs thousands of times.
    static const store::FilterResolver resolver = [] {
        const auto f = [](const char *name, store::FieldKind kind) {
            return qMakePair(
                QString::fromLatin1(name), store::FilterField { QString::fromLatin1(name), kind });
        };
        return store::makeFilterResolver({ f("CustomerID", store::FieldKind::Integer),
            f("InvoiceNo", store::FieldKind::Text), f("Posted", store::FieldKind::Boolean),
            f("Owing", store::FieldKind::Currency), f("InvoiceDate", store::FieldKind::Date),
            f("Hours", store::FieldKind::Float), f("Notes", store::FieldKind::Memo) });
    }();
    try {
        // Each value needs a question mark to be bound to, so fewer marks than values aborts; more
        // marks than values is let through.
        const store::FilterSql sql = store::parseFilter(text(data), resolver);
        // Values are bound, never written into the clause.
        if (sql.where.count(u'?') < sql.values.size())
            std::abort();
    } catch (const store::FilterError &) {
    } catch (const std::exception &e) {
        // FilterError is caught before this handler, so only other standard exceptions arrive
        // here.
        unexpected(e.what());
    }
}

void dateText(QByteArrayView data)
{
    const QString t = text(data);
    static const core::DateLocale locales[]
        = { { QStringLiteral("yyyy-MM-dd"), u'-' }, { QStringLiteral("M/d/yy"), u'/' } };
    for (const core::DateLocale &locale : locales) {
        // The try sits inside the loop so that a refusal in the first locale does not keep the
        // second from being tried.
        try {
            // The day passed in is fixed, so an input gives the same result whenever it is run
            // again.
            if (!core::TextToDate(t, locale, QDate(2024, 6, 15)).isValid())
                std::abort(); // a text is read as a date or refused
        } catch (const core::DateConversionError &) {
        } catch (const std::exception &e) {
            unexpected(e.what());
        }
    }
}

void moneyText(QByteArrayView data)
{
    // A refused amount is an empty optional, not an exception, so there is no quiet handler here.
    // An accepted one is also formatted, which takes extreme amounts through toString.
    try {
        if (const std::optional<Money> m = Money::parse(text(data)))
            m->toString(4);
    } catch (const std::exception &e) {
        unexpected(e.what());
    }
}

void settingsFile(QByteArrayView data)
{
    // One directory serves the whole process, and each input overwrites the same file in it.
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Korvanta.ini"));
    {
        // The inner block closes the file, which flushes it, before IniFile opens the same path.
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        f.write(data.data(), data.size());
    }
    try {
        shell::IniFile ini(path);
        // Taken before the write, as the list to compare with afterwards.
        const QStringList sections = ini.sections();
        for (const QString &section : sections) {
            // The values are dropped; reading every key is what exercises the parser.
            for (const QString &key : ini.keys(section))
                ini.readString(section, key);
        }
        // The input may already hold this section and key, as the first seed does, so the write
        // may replace a line or add one.
        ini.writeString(
            QStringLiteral("Companies"), QStringLiteral("演示帐套"), QStringLiteral("/p/Data"));
        if (ini.readString(QStringLiteral("Companies"), QStringLiteral("演示帐套"))
            != QStringLiteral("/p/Data"))
            broken("the key written does not read back", data);
        // Every section there was is still there.
        for (const QString &section : sections) {
            if (!ini.sections().contains(section))
                broken("a section was lost", data);
        }
    } catch (const shell::IniWriteError &) {
    } catch (const std::exception &e) {
        unexpected(e.what());
    }
}

void sqlText(QByteArrayView data)
{
    static const store::SqlColumnLookup columns = store::companyColumnLookup();
    try {
        store::translateSql(text(data), columns);
    } catch (const store::SqlError &) {
    } catch (const std::exception &e) {
        unexpected(e.what());
    }
}

const std::vector<NamedTarget> &targets()
{
    // The names become test names and are compared as text by the libFuzzer entry, so they must be
    // unique and plain. Seeds are C strings and end at their first zero byte. An entry without a
    // count runs the default 20000 rounds.
    static const std::vector<NamedTarget> all {
        { "filter", &filterText,
            { "(CustomerID = 12) AND (Posted <> true)", "InvoiceNo = 'A*' OR Notes LIKE '%x_'",
                "NOT (Owing > 12.5) AND InvoiceDate >= '2024-03-01'",
                "CustomerID IN (1, 2, -3) AND [Hours] <= 1e3", "InvoiceNo = null" } },
        { "date", &dateText, { "12/31/24", "2/29/2000", " 1/2 ", "31-12-1999", "06/15" } },
        { "money", &moneyText, { "12.3456", "-0.5", "1,234.00", "922337203685477.5807", "" } },
        { "settings", &settingsFile,
            { "[Companies]\r\n演示帐套=/p/Data\r\n[General]\nDatabase=/p\n界面=46\n",
                "; note\n[A]\n k = \"v\" \n[a]\nk=2", "\xEF\xBB\xBF[General]\nSystem=工作计划\n" },
            400 }, // each input is a write of the file
        { "sql", &sqlText,
            { "SELECT * FROM ARInv WHERE Owing > 1.5 AND Posted = TRUE",
                "SELECT TOP 5 InvoiceNo + ' ' + CustomerName FROM ARInv a JOIN Customer c ON "
                "a.CustomerID = c.CustomerID ORDER BY InvoiceDate DESC",
                "SELECT EXTRACT(YEAR FROM InvoiceDate), COUNT(*) FROM ARInv WHERE InvoiceDate > "
                "DATE '2024-01-01' GROUP BY 1",
                "SELECT * FROM GLAccnt WHERE AccountName LIKE :name IGNORE CASE" } },
    };
    return all;
}

} // namespace fuzz

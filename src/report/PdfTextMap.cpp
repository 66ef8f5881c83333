/*
 * Repairs the character maps in a finished PDF by editing its bytes directly. repairPdfText loads
 * the whole file, takes the table from preferredCharacters and hands both to repairTextMaps, then
 * writes the file back only if a byte differs. repairTextMaps looks for the map sections as plain
 * bytes, so compressed streams are passed over, and has repairSection rewrite each body. The edits
 * are collected as offsets into the untouched input and spliced in one pass; the offsets in the
 * file's closing tables are recalculated after that, from the same list of edits.
 */
#include "report/PdfTextMap.h"

#include "report/Page.h"

#include <QFile>
#include <QFileInfo>
#include <QRawFont>
#include <QSaveFile>

#include <algorithm>
#include <map>
#include <vector>

namespace report {

namespace {

    // Characters the program never prints, which Qt's rule picks before the ones it does.
    bool neverWritten(char32_t c)
    {
        // Half-open ranges: the C0 controls, DEL with the C1 controls, both radical blocks with
        // the gap up to U+2FDF, and the CJK strokes U+31C0 to U+31EF.
        return c < 0x20 || (c >= 0x7f && c < 0xa0) || (c >= 0x2e80 && c < 0x2fe0)
            || (c >= 0x31c0 && c < 0x31f0);
    }

    // Decides what may stand in as a replacement: nothing that would itself be replaced, no
    // surrogate half, and nothing from the private use area U+E000 to U+F8FF, which has no agreed
    // meaning for a search.
    bool usable(char32_t c)
    {
        return !neverWritten(c) && !(c >= 0xd800 && c < 0xe000) && !(c >= 0xe000 && c < 0xf900);
    }

    // Inverts the font's character-to-glyph table for the 65,536 characters of the basic plane,
    // then pairs each unwritten character with a usable one that shares its glyph. A font that
    // gives no valid raw font or no complete glyph list adds nothing.
    void addPreferred(const QFont &font, QHash<char16_t, char16_t> &preferred)
    {
        const QRawFont raw = QRawFont::fromFont(font);
        if (!raw.isValid())
            return;
        std::vector<QChar> chars(0x10000);
        // Surrogates are asked for as spaces. Left in, U+DBFF followed by U+DC00 would be read as
        // one pair and yield one glyph, and each later glyph would sit one index too low.
        for (char32_t c = 0; c < 0x10000; ++c)
            chars[c] = (c >= 0xd800 && c < 0xe000) ? QChar(u' ') : QChar(char16_t(c));
        std::vector<quint32> glyphs(chars.size());
        int count = int(glyphs.size());
        // The code below uses the character as the index into glyphs, which holds only with
        // exactly one glyph per character.
        if (!raw.glyphIndexesForChars(chars.data(), int(chars.size()), glyphs.data(), &count)
            || count != int(chars.size()))
            return;
        // emplace keeps the first entry and the loop runs upwards, so the lowest usable character
        // wins a shared glyph. Glyph 0 is the font's "missing" glyph, shared by unrelated
        // characters, and must not link them.
        std::map<quint32, char16_t> firstUsable;
        for (char32_t c = 0; c < 0x10000; ++c) {
            if (glyphs[c] != 0 && usable(c))
                firstUsable.emplace(glyphs[c], char16_t(c));
        }
        for (char32_t c = 0; c < 0x10000; ++c) {
            // Entries from an earlier call stay, so the face scanned first has priority.
            if (!neverWritten(c) || glyphs[c] == 0 || preferred.contains(char16_t(c)))
                continue;
            const auto found = firstUsable.find(glyphs[c]);
            if (found != firstUsable.end())
                preferred.insert(char16_t(c), found->second);
        }
    }

    // One entry of a bfchar or bfrange section: source glyph codes and the characters they map to.
    struct Entry
    {
        QByteArray first, last; // source codes as written (hex digits)
        bool array = false; // destinations written one by one
        // One target for a plain entry; with `array`, one for each code from first to last.
        std::vector<QByteArray> targets;
    };

    QByteArray hexOf(char16_t c)
    {
        // Padded to the four digits of a UTF-16 unit: U+0020 becomes "0020", not "20".
        return QByteArray::number(uint(c), 16).toUpper().rightJustified(4, '0');
    }

    // The hex tokens and brackets of a section's body.
    std::vector<QByteArray> tokens(const QByteArray &body)
    {
        std::vector<QByteArray> out;
        for (qsizetype i = 0; i < body.size();) {
            const char c = body.at(i);
            if (c == '<') {
                const qsizetype end = body.indexOf('>', i);
                // An unclosed token ends the scan; what was gathered so far is still returned.
                if (end < 0)
                    break;
                out.push_back(body.mid(i + 1, end - i - 1));
                i = end + 1;
            } else if (c == '[' || c == ']') {
                out.push_back(QByteArray(1, c));
                ++i;
            } else {
                ++i;
            }
        }
        return out;
    }

    // Rewrites one section body; returns it unchanged when nothing in it needs replacing.
    QByteArray repairSection(
        const QByteArray &body, bool ranges, const QHash<char16_t, char16_t> &preferred)
    {
        // An entry is a source code, for ranges a second one, then a single target or a bracketed
        // list. If the tokens run out in the middle of an entry, the body is returned untouched
        // rather than half rewritten.
        const std::vector<QByteArray> t = tokens(body);
        std::vector<Entry> entries;
        for (std::size_t i = 0; i < t.size();) {
            Entry e;
            e.first = t[i++];
            if (ranges) {
                if (i >= t.size())
                    return body;
                e.last = t[i++];
            }
            if (i < t.size() && t[i] == "[") {
                e.array = true;
                for (++i; i < t.size() && t[i] != "]"; ++i)
                    e.targets.push_back(t[i]);
                ++i;
            } else if (i < t.size()) {
                e.targets.push_back(t[i++]);
            } else {
                return body;
            }
            entries.push_back(std::move(e));
        }
        bool changed = false;
        for (Entry &e : entries) {
            // Codes that follow the first one: <0010> <0012> gives 2. A bfchar entry has a single
            // code, hence 0.
            const int span
                = ranges ? int(e.last.toUInt(nullptr, 16) - e.first.toUInt(nullptr, 16)) : 0;
            // Replacing just the start of a run would shift all its characters, so the run becomes
            // a list first. With 2FA6 mapped to 91D1, <0010> <0012> <2FA5> is expanded to 2FA5,
            // 2FA6, 2FA7 and ends up as <0010> <0012> [<2FA5> <91D1> <2FA7> ]. Runs without a
            // replaced character keep their short form.
            if (!e.array && span > 0 && e.targets.front().size() == 4) {
                // A run of consecutive characters: spelt out when one of them is replaced.
                const uint start = e.targets.front().toUInt(nullptr, 16);
                bool hit = false;
                for (int k = 0; k <= span; ++k)
                    hit = hit || preferred.contains(char16_t(start + k));
                if (!hit)
                    continue;
                e.array = true;
                e.targets.clear();
                for (int k = 0; k <= span; ++k)
                    e.targets.push_back(hexOf(char16_t(start + k)));
            }
            for (QByteArray &target : e.targets) {
                // Targets of another length, such as a ligature's several characters or a
                // surrogate pair, are not a single UTF-16 unit and stay as they are.
                if (target.size() != 4)
                    continue;
                const auto found = preferred.constFind(char16_t(target.toUInt(nullptr, 16)));
                if (found != preferred.constEnd()) {
                    target = hexOf(*found);
                    changed = true;
                }
            }
        }
        if (!changed)
            return body;
        // Source codes are copied digit for digit and no entry is added or dropped, so the entry
        // count written before the section's begin keyword still holds.
        QByteArray out = "\n";
        for (const Entry &e : entries) {
            out += '<' + e.first + '>';
            if (ranges)
                out += " <" + e.last + '>';
            if (e.array) {
                out += " [";
                for (const QByteArray &target : e.targets)
                    out += '<' + target + "> ";
                out += ']';
            } else {
                out += " <" + e.targets.front() + '>';
            }
            out += '\n';
        }
        return out;
    }

    // A replacement of `removed` bytes at `at`, an offset in the original PDF and not in the
    // output being built.
    struct Change
    {
        qsizetype at;
        qsizetype removed;
        QByteArray inserted;
    };

} // namespace

QHash<char16_t, char16_t> preferredCharacters(const QFont &font)
{
    // Keyed by family name alone, so another size or weight of the same family reuses the table
    // instead of scanning the font again.
    static QHash<QString, QHash<char16_t, char16_t>> known;
    const auto found = known.constFind(font.family());
    if (found != known.constEnd())
        return *found;
    QHash<char16_t, char16_t> preferred;
    QFont regular = font, bold = font;
    regular.setBold(false);
    bold.setBold(true);
    // Regular goes first: where the two faces disagree, its choice is kept and bold only fills
    // gaps.
    addPreferred(regular, preferred);
    addPreferred(bold, preferred);
    known.insert(font.family(), preferred);
    return preferred;
}

QByteArray repairTextMaps(const QByteArray &pdf, const QHash<char16_t, char16_t> &preferred)
{
    std::vector<Change> changes;
    for (const bool ranges : { true, false }) {
        const QByteArray begin = ranges ? "beginbfrange" : "beginbfchar";
        const QByteArray end = ranges ? "endbfrange" : "endbfchar";
        for (qsizetype at = pdf.indexOf(begin); at >= 0; at = pdf.indexOf(begin, at + 1)) {
            const qsizetype bodyStart = at + begin.size();
            const qsizetype bodyEnd = pdf.indexOf(end, bodyStart);
            // Without an end keyword the section has no known extent, so the search for this kind
            // of section stops here.
            if (bodyEnd < 0)
                break;
            const QByteArray body = pdf.mid(bodyStart, bodyEnd - bodyStart);
            QByteArray repaired = repairSection(body, ranges, preferred);
            if (repaired == body)
                continue;
            if (repaired.size() != body.size()) {
                // The stream's length is written in its dictionary just before "stream".
                const qsizetype stream = pdf.lastIndexOf("stream", at);
                const qsizetype length = pdf.lastIndexOf("/Length ", stream);
                if (stream < 0 || length < 0)
                    continue;
                const qsizetype number = length + 8;
                qsizetype numberEnd = number;
                while (
                    numberEnd < pdf.size() && pdf.at(numberEnd) >= '0' && pdf.at(numberEnd) <= '9')
                    ++numberEnd;
                const qint64 old = pdf.mid(number, numberEnd - number).toLongLong();
                changes.push_back({ number, numberEnd - number,
                    QByteArray::number(old + repaired.size() - body.size()) });
            }
            changes.push_back({ bodyStart, body.size(), std::move(repaired) });
        }
    }
    if (changes.empty())
        return pdf;
    // Ranges and single characters were collected in separate passes, so the list is not in file
    // order, which the front-to-back splice below needs.
    std::sort(changes.begin(), changes.end(),
        [](const Change &a, const Change &b) { return a.at < b.at; });
    // Turns an offset in the original into one in the output by adding the growth of the changes
    // that start before it. If a single change at 4000 adds 12 bytes, 9000 becomes 9012 while 500
    // stays. A change starting exactly at the offset does not move it.
    auto moved = [&changes](qint64 offset) {
        qint64 shift = 0;
        for (const Change &c : changes) {
            if (c.at < offset)
                shift += c.inserted.size() - c.removed;
        }
        return offset + shift;
    };

    QByteArray out;
    out.reserve(pdf.size() + 1024);
    qsizetype from = 0;
    for (const Change &c : changes) {
        out += pdf.mid(from, c.at - from);
        out += c.inserted;
        from = c.at + c.removed;
    }
    out += pdf.mid(from);

    // The cross-reference table: entries of twenty bytes, "offset generation n", after
    // "xref" and each subsection's "first count" line; then the table's own offset.
    const qsizetype xref = out.lastIndexOf("\nxref\n");
    if (xref >= 0) {
        // Six is the length of "\nxref\n". The leading line break keeps the search from stopping
        // at "startxref".
        qsizetype line = xref + 6;
        while (line < out.size()) {
            const qsizetype eol = out.indexOf('\n', line);
            if (eol < 0)
                break;
            const QList<QByteArray> head = out.mid(line, eol - line).trimmed().split(' ');
            // A subsection header has two words, such as "0 42". The trailer line ends the table,
            // whether "trailer" stands alone or is followed by a second word.
            if (head.size() != 2 || head.front() == "trailer")
                break;
            const int count = head.at(1).toInt();
            qsizetype entry = eol + 1;
            for (int k = 0; k < count && entry + 20 <= out.size(); ++k, entry += 20) {
                // Offset digits take bytes 0 to 9, generation 11 to 15, with a space after each,
                // so byte 17 is the keyword. Free entries, marked f, hold no byte offset and are
                // left alone.
                if (out.at(entry + 17) != 'n')
                    continue;
                const qint64 offset = out.mid(entry, 10).toLongLong();
                // Padding to ten digits keeps the entry at twenty bytes, so the table does not
                // move while it is being edited.
                out.replace(entry, 10, QByteArray::number(moved(offset)).rightJustified(10, '0'));
            }
            line = entry;
        }
    }
    const qsizetype start = out.lastIndexOf("startxref");
    if (start >= 0) {
        qsizetype number = start + 9;
        while (number < out.size() && (out.at(number) == '\n' || out.at(number) == '\r'))
            ++number;
        qsizetype numberEnd = number;
        while (numberEnd < out.size() && out.at(numberEnd) >= '0' && out.at(numberEnd) <= '9')
            ++numberEnd;
        const qint64 old = out.mid(number, numberEnd - number).toLongLong();
        // The digit count may change here without harm to the offsets, since none of them points
        // beyond this number.
        out.replace(number, numberEnd - number, QByteArray::number(moved(old)));
    }
    return out;
}

bool repairPdfText(const QString &fileName, QString *error)
{
    QFile in(fileName);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("无法读取文件 %1").arg(QFileInfo(fileName).absoluteFilePath());
        return false;
    }
    const QByteArray pdf = in.readAll();
    in.close();
    const QByteArray repaired = repairTextMaps(pdf, preferredCharacters(reportFont()));
    // Nothing to replace counts as success, and the file is not rewritten.
    if (repaired == pdf)
        return true;
    // QSaveFile writes to a temporary file and puts it in place of the original only in commit, so
    // a failed or short write leaves the earlier PDF intact.
    QSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly) || out.write(repaired) != repaired.size()
        || !out.commit()) {
        if (error)
            *error = QStringLiteral("无法写入文件 %1").arg(QFileInfo(fileName).absoluteFilePath());
        return false;
    }
    return true;
}

} // namespace report

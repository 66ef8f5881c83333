#include "shell/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>
#include <QStringDecoder>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

namespace shell {

namespace {

    const QByteArray utf8Bom("\xEF\xBB\xBF");

    bool isBlank(QChar c)
    {
        return c == u' ' || c == u'\t';
    }

    // Only spaces and tabs: an ideographic space at the edge of a Chinese value
    // is part of the value, as it was for the profile functions.
    QStringView trimBlanks(QStringView s)
    {
        qsizetype b = 0;
        qsizetype e = s.size();
        while (b < e && isBlank(s[b]))
            ++b;
        while (e > b && isBlank(s[e - 1]))
            --e;
        return s.mid(b, e - b);
    }

    bool sameName(QStringView a, QStringView b)
    {
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i) {
            char16_t x = a[i].unicode();
            char16_t y = b[i].unicode();
            if (x >= u'A' && x <= u'Z')
                x += u'a' - u'A';
            if (y >= u'A' && y <= u'Z')
                y += u'a' - u'A';
            if (x != y)
                return false;
        }
        return true;
    }

    bool isQuote(QChar c)
    {
        return c == u'"' || c == u'\'';
    }

    bool enclosedInQuotes(QStringView v)
    {
        return v.size() >= 2 && isQuote(v.front()) && v.front() == v.back();
    }

    QString unquote(QStringView v)
    {
        return (enclosedInQuotes(v) ? v.mid(1, v.size() - 2) : v).toString();
    }

    // The reader trims and unquotes; a value that would change on the way back
    // is written inside a pair of quotes the reader takes off again.
    QString quoteIfNeeded(const QString &v)
    {
        const bool outerBlank = !v.isEmpty() && (isBlank(v.front()) || isBlank(v.back()));
        if (outerBlank || enclosedInQuotes(v))
            return u'"' + v + u'"';
        return v;
    }

    bool hasLineBreak(const QString &s)
    {
        return s.contains(u'\n') || s.contains(u'\r');
    }

    struct Line
    {
        enum Kind { Other, Section, Key };
        Kind kind = Other;
        QString text; // as in the file, without its line ending
        bool cr = false; // the line ended in CR LF (or in a lone CR at the end)
        QString name; // section or key name, trimmed
        QString value; // key value, trimmed and unquoted
        int header = -1; // for a key: index of the section line above it
    };

    struct Document
    {
        QList<Line> lines;
        bool crlf = false; // new lines end in CR LF, as the file's lines do
        bool bom = false;

        bool keyIn(const Line &l, QStringView section) const
        {
            return l.kind == Line::Key && l.header >= 0 && sameName(lines[l.header].name, section);
        }

        qsizetype findKey(QStringView section, QStringView key) const
        {
            for (qsizetype i = 0; i < lines.size(); ++i) {
                if (keyIn(lines[i], section) && sameName(lines[i].name, key))
                    return i;
            }
            return -1;
        }

        qsizetype findSection(QStringView section) const
        {
            for (qsizetype i = 0; i < lines.size(); ++i) {
                if (lines[i].kind == Line::Section && sameName(lines[i].name, section))
                    return i;
            }
            return -1;
        }
    };

    Line parseLine(const QString &text, int lastHeader)
    {
        Line l;
        l.text = text;
        const QStringView t = trimBlanks(text);
        if (t.startsWith(u'[')) {
            const qsizetype close = t.indexOf(u']');
            l.kind = Line::Section;
            l.name = trimBlanks(close < 0 ? t.mid(1) : t.mid(1, close - 1)).toString();
            return l;
        }
        const qsizetype eq = t.indexOf(u'=');
        if (eq <= 0)
            return l;
        l.name = trimBlanks(t.left(eq)).toString();
        if (l.name.isEmpty())
            return l;
        l.kind = Line::Key;
        l.value = unquote(trimBlanks(t.mid(eq + 1)));
        l.header = lastHeader;
        return l;
    }

    // Valid UTF-8 is taken as it is; anything else is a line from the GBK days.
    // Each line on its own, so one line an older copy wrote in GBK does not turn
    // the UTF-8 names of all the others into mojibake.
    QString decodeLine(QByteArrayView bytes)
    {
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        QString text = utf8.decode(bytes);
        if (!utf8.hasError())
            return text;
        // Stateless: a broken sequence at the end of the line becomes a replacement character
        // instead of being held back (and lost) as the start of one to come.
        QStringDecoder gbk("GBK", QStringConverter::Flag::Stateless);
        return gbk.isValid() ? QString(gbk.decode(bytes)) : text;
    }

    Document parse(QByteArrayView bytes)
    {
        Document doc;
        doc.bom = bytes.startsWith(utf8Bom);
        if (doc.bom)
            bytes = bytes.sliced(utf8Bom.size());
        int header = -1;
        while (!bytes.isEmpty()) {
            const qsizetype nl = bytes.indexOf('\n');
            QByteArrayView raw = nl < 0 ? bytes : bytes.first(nl);
            bytes = nl < 0 ? QByteArrayView() : bytes.sliced(nl + 1);
            QString text = decodeLine(raw);
            // A CR before the line feed ends the line, also where the decoder dropped broken bytes
            // after it.
            const bool cr = text.endsWith(u'\r');
            if (cr)
                text.chop(1);
            Line line = parseLine(text, header);
            line.cr = cr;
            doc.crlf = doc.crlf || cr;
            doc.lines.append(line);
            if (line.kind == Line::Section)
                header = int(doc.lines.size() - 1);
        }
        return doc;
    }

    // Several copies of the program share the file. Each write reads the file,
    // changes it and renames a new file over it; without a lock between copies a
    // write that lands in between is lost. So every access holds an
    // open-file-description lock on a lock file beside the settings file
    // (exclusive to write, shared to read): the kernel drops it when a copy dies,
    // so no stale lock survives a crash. Where the lock file cannot be made (a
    // read-only folder) the access goes ahead unlocked; a write there fails anyway.
    class FileLock
    {
    public:
        FileLock(const QString &path, bool exclusive)
        {
            const QByteArray name = QFile::encodeName(path + QStringLiteral(".lock"));
            do {
                fd_ = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
            } while (fd_ < 0 && errno == EINTR);
            if (fd_ < 0)
                return;
            struct flock lock = {};
            lock.l_type = exclusive ? F_WRLCK : F_RDLCK;
            lock.l_whence = SEEK_SET;
            lock.l_start = 0;
            lock.l_len = 1;
            while (::fcntl(fd_, F_OFD_SETLKW, &lock) != 0 && errno == EINTR) { }
        }
        ~FileLock()
        {
            if (fd_ >= 0)
                ::close(fd_);
        }
        FileLock(const FileLock &) = delete;
        FileLock &operator=(const FileLock &) = delete;

    private:
        int fd_ = -1;
    };

    enum class Load { Ok, Missing, Unreadable };

    Load load(const QString &path, Document *doc)
    {
        QFile file(path);
        if (!file.exists())
            return Load::Missing;
        if (!file.open(QIODevice::ReadOnly))
            return Load::Unreadable;
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return Load::Unreadable;
        *doc = parse(bytes);
        return Load::Ok;
    }

    Document loadForRead(const QString &path)
    {
        const FileLock lock(path, false);
        Document doc;
        if (load(path, &doc) != Load::Ok)
            return {}; // a file we cannot read gives the defaults, like a missing one
        return doc;
    }

    // A file that exists but cannot be read must not be replaced by what little
    // we know of it.
    Document loadForWrite(const QString &path)
    {
        Document doc;
        if (load(path, &doc) == Load::Unreadable)
            throw IniWriteError(path);
        return doc;
    }

    QByteArray serialize(const Document &doc)
    {
        QByteArray bytes = doc.bom ? utf8Bom : QByteArray();
        for (const Line &l : doc.lines) {
            bytes += l.text.toUtf8();
            bytes += l.cr ? "\r\n" : "\n";
        }
        return bytes;
    }

    void save(const QString &path, const QByteArray &bytes)
    {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw IniWriteError(path);
        // An uncommitted QSaveFile removes its temporary file and leaves the
        // original alone.
        if (file.write(bytes) != bytes.size() || !file.commit())
            throw IniWriteError(path);
    }

    void checkSection(const QString &section)
    {
        if (section.contains(u']') || hasLineBreak(section))
            throw std::invalid_argument("profile section name with ']' or a line break");
    }

    void checkKey(const QString &key)
    {
        if (!IniFile::isValidKey(key))
            throw std::invalid_argument("profile key name that cannot be read back");
    }

    // Magnitudes up to 2^31, so that the most negative int still parses.
    std::optional<qint64> parseDigits(QStringView s, int base)
    {
        if (s.isEmpty())
            return std::nullopt;
        qint64 v = 0;
        for (const QChar c : s) {
            const char16_t u = c.unicode();
            int d = -1;
            if (u >= u'0' && u <= u'9')
                d = u - u'0';
            else if (base == 16 && u >= u'a' && u <= u'f')
                d = u - u'a' + 10;
            else if (base == 16 && u >= u'A' && u <= u'F')
                d = u - u'A' + 10;
            if (d < 0)
                return std::nullopt;
            v = v * base + d;
            if (v > qint64(1) << 31)
                return std::nullopt;
        }
        return v;
    }

} // namespace

IniWriteError::IniWriteError(const QString &path)
    : std::runtime_error("Unable to write to a profile file")
    , path_(QFileInfo(path).absoluteFilePath())
    , what_(text().toStdString())
{ }

QString IniWriteError::text() const
{
    return QStringLiteral("Unable to write to %1").arg(path_);
}

IniFile::IniFile(QString path)
    : path_(std::move(path))
{ }

std::optional<QString> IniFile::value(const QString &section, const QString &key) const
{
    const Document doc = loadForRead(path_);
    const qsizetype i = doc.findKey(section, trimBlanks(key));
    if (i < 0)
        return std::nullopt;
    return doc.lines[i].value;
}

QString IniFile::readString(
    const QString &section, const QString &key, const QString &defaultValue) const
{
    return value(section, key).value_or(defaultValue);
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    const std::optional<QString> v = value(section, key);
    if (!v)
        return defaultValue;
    return parseInteger(*v).value_or(defaultValue);
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

QStringList IniFile::sections() const
{
    const Document doc = loadForRead(path_);
    QStringList names;
    for (qsizetype i = 0; i < doc.lines.size(); ++i) {
        const Line &l = doc.lines[i];
        if (l.kind == Line::Section && doc.findSection(l.name) == i)
            names.append(l.name);
    }
    return names;
}

QStringList IniFile::keys(const QString &section) const
{
    const Document doc = loadForRead(path_);
    QStringList names;
    for (qsizetype i = 0; i < doc.lines.size(); ++i) {
        const Line &l = doc.lines[i];
        if (doc.keyIn(l, section) && doc.findKey(section, l.name) == i)
            names.append(l.name);
    }
    return names;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    checkSection(section);
    checkKey(key);
    if (hasLineBreak(value))
        throw std::invalid_argument("profile value with a line break");
    const QString name = trimBlanks(key).toString();

    const FileLock lock(path_, true);
    Document doc = loadForWrite(path_);
    const QByteArray before = serialize(doc);
    const qsizetype at = doc.findKey(section, name);
    if (at >= 0) {
        Line &l = doc.lines[at];
        l.text = l.name + u'=' + quoteIfNeeded(value);
    } else {
        qsizetype header = doc.findSection(section);
        if (header < 0) {
            doc.lines.append(parseLine(u'[' + section + u']', -1));
            doc.lines.back().cr = doc.crlf;
            header = doc.lines.size() - 1;
        }
        // After the section's last non-blank line, so a blank line that
        // separates it from the next section stays where it is.
        qsizetype end = header + 1;
        while (end < doc.lines.size() && doc.lines[end].kind != Line::Section)
            ++end;
        while (end > header + 1 && trimBlanks(doc.lines[end - 1].text).isEmpty())
            --end;
        // Shifts the header indices of the lines below; the document is only
        // written out from here on, never searched again.
        Line line = parseLine(name + u'=' + quoteIfNeeded(value), int(header));
        line.cr = doc.crlf;
        doc.lines.insert(end, line);
    }
    const QByteArray after = serialize(doc);
    if (after != before)
        save(path_, after);
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::deleteKey(const QString &section, const QString &key)
{
    const FileLock lock(path_, true);
    Document doc = loadForWrite(path_);
    const QString name = trimBlanks(key).toString();
    bool removed = false;
    for (qsizetype i = doc.lines.size() - 1; i >= 0; --i) {
        if (doc.keyIn(doc.lines[i], section) && sameName(doc.lines[i].name, name)) {
            doc.lines.removeAt(i);
            removed = true;
        }
    }
    if (removed)
        save(path_, serialize(doc));
    return removed;
}

bool IniFile::isValidKey(const QString &key)
{
    const QStringView t = trimBlanks(key);
    return !t.isEmpty() && !t.contains(u'=') && !hasLineBreak(key) && !t.startsWith(u'[');
}

std::optional<int> IniFile::parseInteger(const QString &text)
{
    QStringView s(text);
    bool negative = false;
    if (s.startsWith(u'-') || s.startsWith(u'+')) {
        negative = s.front() == u'-';
        s = s.mid(1);
    }
    std::optional<qint64> magnitude;
    if (s.startsWith(u'$'))
        magnitude = parseDigits(s.mid(1), 16);
    else if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        magnitude = parseDigits(s.mid(2), 16);
    else
        magnitude = parseDigits(s, 10);
    if (!magnitude)
        return std::nullopt;
    const qint64 v = negative ? -*magnitude : *magnitude;
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(v);
}

} // namespace shell

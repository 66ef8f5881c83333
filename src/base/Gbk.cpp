#include "base/Gbk.h"

#include <QList>
#include <QStringEncoder>

namespace gbk {

namespace {

// Bytes one code point takes in GBK; 1 for ASCII, otherwise what the
// encoder writes (2 for nearly all of Chinese, 4 for the GB18030 extras
// that some encoders map), at least 2 for an unmappable character.
int codePointWidth(char32_t cp)
{
    if (cp < 0x80)
        return 1;
    static thread_local QStringEncoder encoder("GBK", QStringConverter::Flag::Stateless);
    char16_t units[2];
    qsizetype n = 0;
    if (QChar::requiresSurrogates(cp)) {
        units[0] = QChar::highSurrogate(cp);
        units[1] = QChar::lowSurrogate(cp);
        n = 2;
    } else {
        units[0] = static_cast<char16_t>(cp);
        n = 1;
    }
    const QByteArray bytes = encoder.encode(QStringView(units, n));
    return bytes.size() < 2 ? 2 : int(bytes.size());
}

} // namespace

int byteLength(const QString &text)
{
    int total = 0;
    for (const char32_t cp : text.toUcs4())
        total += codePointWidth(cp);
    return total;
}

QString cut(const QString &text, int maxBytes)
{
    if (maxBytes <= 0)
        return {};
    int used = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        char32_t cp = text.at(i).unicode();
        qsizetype step = 1;
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            step = 2;
        }
        const int w = codePointWidth(cp);
        if (used + w > maxBytes)
            break;
        used += w;
        i += step;
    }
    return text.left(i);
}

} // namespace gbk

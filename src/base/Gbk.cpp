#include "base/Gbk.h"

#include <QStringEncoder>

#include <array>
#include <atomic>

namespace gbk {

namespace {

    constexpr int unmappableWidth = 2;

    int encodedWidth(char16_t unit)
    {
        static thread_local QStringEncoder encoder("GBK", QStringConverter::Flag::Stateless);
        const QByteArray bytes = encoder.encode(QStringView(&unit, 1));
        // The encoder writes '?' for a character it cannot map; no character
        // above ASCII legitimately encodes as '?'.
        if (bytes.isEmpty() || bytes == "?")
            return unmappableWidth;
        return int(bytes.size());
    }

    // Bytes one BMP code unit takes, computed once per character and kept: the
    // encoder costs an allocation per call, and widths are asked for every
    // stored text field.
    int bmpWidth(char16_t unit)
    {
        if (unit < 0x80)
            return 1;
        // CJK Unified Ideographs of Unicode 1.1, all of them in GBK.
        if (unit >= 0x4E00 && unit <= 0x9FA5)
            return 2;
        if (QChar::isSurrogate(unit))
            return unmappableWidth;
        static std::array<std::atomic<unsigned char>, 0x10000> cache {};
        auto &slot = cache[unit];
        int w = slot.load(std::memory_order_relaxed);
        if (w == 0) {
            w = encodedWidth(unit);
            slot.store(static_cast<unsigned char>(w), std::memory_order_relaxed);
        }
        return w;
    }

    // Width of the character starting at `i` and the count of UTF-16 units it
    // takes (2 for a surrogate pair, which GBK never encodes).
    int widthAt(const QString &text, qsizetype i, qsizetype &units)
    {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            units = 2;
            return unmappableWidth;
        }
        units = 1;
        return bmpWidth(c.unicode());
    }

} // namespace

int byteLength(const QString &text)
{
    int total = 0;
    qsizetype units = 1;
    for (qsizetype i = 0; i < text.size(); i += units)
        total += widthAt(text, i, units);
    return total;
}

QString cut(const QString &text, int maxBytes)
{
    if (maxBytes <= 0)
        return {};
    int used = 0;
    qsizetype i = 0;
    qsizetype units = 1;
    while (i < text.size()) {
        const int w = widthAt(text, i, units);
        if (used + w > maxBytes)
            break;
        used += w;
        i += units;
    }
    return text.left(i);
}

} // namespace gbk

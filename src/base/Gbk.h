#pragma once
#include <QString>

// Widths of text as the company tables count them: bytes in the GBK code
// page (the Windows code page 936), where a Chinese character takes two
// bytes and ASCII one.
namespace gbk {

// Length of `text` in GBK bytes. A character GBK cannot encode (Hangul,
// characters beyond the BMP such as emoji, a lone surrogate) counts as two
// bytes, so a width never undercounts what the text costs once stored.
int byteLength(const QString &text);

// The longest prefix of `text` that fits in `maxBytes` GBK bytes, never
// splitting a character (nor a surrogate pair).
QString cut(const QString &text, int maxBytes);

} // namespace gbk

#pragma once
#include <QString>

// Widths of text as the company tables count them: bytes in the GBK code
// page, where a Chinese character takes two bytes and ASCII one.
namespace gbk {

// Length of `text` in GBK bytes. A character GBK cannot encode counts as
// two bytes (what it costs once it is replaced when stored).
int byteLength(const QString &text);

// The longest prefix of `text` that fits in `maxBytes` GBK bytes, never
// splitting a character (nor a surrogate pair).
QString cut(const QString &text, int maxBytes);

} // namespace gbk

#pragma once
#include <QByteArray>
#include <QFont>
#include <QHash>
#include <QString>

namespace report {

// The text layer of the PDF files Qt writes.
//
// Qt's PDF writer gives each embedded font a map from glyph back to character (the ToUnicode
// map searchers and copy-and-paste read) by asking the font, for every character from U+0000
// up, which glyph it draws, and keeping the first character found for each glyph. The Noto CJK
// fonts draw a Kangxi radical (U+2F00 to U+2FD5) or a supplementary radical (U+2E80 to U+2EF3)
// with the very glyph of its ideograph, and these radicals come before the ideographs, so the
// file says ⾦ ⽇ ⽉ ⽀ ⽤ ⻚ where the page shows 金 日 月 支 用 页, and a search for 金额 finds
// nothing. Likewise the space glyph comes back as a tab.

// For each character that Qt's first-found rule picks although the program never writes it
// (control characters, radicals, strokes), the character the program does write with the same
// glyph in `font`: U+2FA6 ⾦ gives U+91D1 金, U+0009 gives U+0020. Computed once per family.
QHash<char16_t, char16_t> preferredCharacters(const QFont &font);

// `pdf` with every ToUnicode map's characters replaced through `preferred`; the stream lengths,
// the cross-reference table and its start follow any change of length.
QByteArray repairTextMaps(const QByteArray &pdf, const QHash<char16_t, char16_t> &preferred);

// Repairs the PDF file `fileName` written with the report font. False, with `error` set, when
// the file cannot be read or written back.
bool repairPdfText(const QString &fileName, QString *error = nullptr);

} // namespace report

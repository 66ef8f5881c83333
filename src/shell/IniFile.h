#pragma once
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>
#include <string>

namespace shell {

// Thrown by every IniFile write that could not replace the file on disk
// (read-only file or folder, missing folder, full disk, a file that exists
// but cannot be read back first). The file is left as it was.
class IniWriteError : public std::runtime_error
{
public:
    explicit IniWriteError(const QString &path);
    // Full path of the file that could not be written.
    const QString &path() const { return path_; }
    // The text shown to the user: "Unable to write to <full path>".
    QString text() const;
    // The same text in UTF-8.
    const char *what() const noexcept override { return what_.c_str(); }

private:
    QString path_;
    std::string what_;
};

// A profile file of "[Section]" lines and "key=value" lines, read and written
// with the rules of the Windows profile functions:
//  - section and key names match without regard to the case of ASCII letters;
//  - a value is the text after the first '=', blanks (space, tab) trimmed, and
//    loses one pair of enclosing single or double quotation marks;
//  - when a key occurs twice the first one counts; a section that occurs twice
//    is read as one section made of both blocks;
//  - a missing file or section reads as empty; the file is created by the
//    first write.
// Nothing is cached: every call opens the file, reads or rewrites it and
// closes it, so several running copies of the program may share the file
// (the last writer of a key wins). Copies take turns through a lock file
// beside the settings file ("<file>.lock"): a write reads, changes and
// replaces the file while no other copy reads or writes it, so no copy's keys
// are lost and no copy sees the file half replaced.
//
// The file is written in UTF-8 (keeping a byte-order mark, and CR LF on the
// lines that had it). Each line is read as UTF-8 when it is valid UTF-8 and as
// GBK, the code page older copies of the program wrote, otherwise; the first
// rewrite turns the whole file into UTF-8. Writes go to a temporary file in
// the same folder that is renamed over the original, so a failed write never
// loses the file.
class IniFile
{
public:
    explicit IniFile(QString path);
    const QString &path() const { return path_; }

    // The value of the key, or nothing when the file, section or key is missing.
    std::optional<QString> value(const QString &section, const QString &key) const;
    // A missing key reads as `defaultValue`; a present but empty one as empty.
    QString readString(
        const QString &section, const QString &key, const QString &defaultValue = {}) const;
    // A missing key, or a value parseInteger rejects, reads as `defaultValue`.
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    // Read as an integer (default 1 or 0) that is true when not 0; so "true"
    // or "yes" read as the default.
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;

    // Section names in file order, each once (first spelling).
    QStringList sections() const;
    // Key names of the section in file order, each once (first spelling).
    QStringList keys(const QString &section) const;

    // Replaces the key's line in place (first occurrence), or adds the line
    // after the last line of its section, or adds the section at the end of
    // the file. A value with outer blanks, or that would lose a pair of quotes
    // on reading, is written inside double quotes so that it reads back as
    // given. A write that would leave the file as it is does not touch it.
    // Throws IniWriteError when the file cannot be written, and
    // std::invalid_argument for a key that isValidKey rejects, a section with
    // ']' or a line break, or a value with a line break.
    void writeString(const QString &section, const QString &key, const QString &value);
    // Decimal digits, '-' for negatives.
    void writeInteger(const QString &section, const QString &key, int value);
    // "1" or "0".
    void writeBool(const QString &section, const QString &key, bool value);

    // Removes every line of the key in the section. Returns false (and leaves
    // the file untouched) when there was no such key. Throws IniWriteError.
    bool deleteKey(const QString &section, const QString &key);

    // Whether `key` can be written and read back as the same key: not blank,
    // no '=' and no line break, and not starting with '[' (which would make
    // the line a section).
    static bool isValidKey(const QString &key);
    // Decimal digits with an optional sign, or hexadecimal after "$" or "0x";
    // nothing for anything else or a number outside int.
    static std::optional<int> parseInteger(const QString &text);

private:
    QString path_;
};

} // namespace shell

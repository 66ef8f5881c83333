#pragma once
#include <QString>
#include <exception>
#include <string>

namespace store {

// The codes of store::Error. The first four are the codes the modules test
// for (they keep the numbers the program has always shown); the rest are the
// store's own.
namespace code {
    inline constexpr int keyViolation = 9729; // duplicate key of a primary index
    inline constexpr int damagedTable = 8961; // the company file or a table is corrupt
    inline constexpr int tableExists = 13060; // creating a table that already exists
    inline constexpr int lockFailed = 10258; // a lock or transaction could not be had in time
    inline constexpr int requiredField = 9732; // posting a null into a required field
    inline constexpr int recordChanged = 8708; // the row being edited was deleted meanwhile
    inline constexpr int notFound = 11010; // no company in the directory, or no such table
    inline constexpr int invalidValue = 11001; // a value the field's type cannot take
    inline constexpr int invalidUse = 11002; // wrong state: not open, not editing, read-only, ...
    inline constexpr int unknownName = 11003; // no such field, index or parameter
    inline constexpr int invalidFilter = 11004; // a filter text that cannot be read
    inline constexpr int invalidSql
        = 11005; // a query text that cannot be read or is not one SELECT
    inline constexpr int connectionLost = 11006; // the database server went away
    inline constexpr int engine = 11949; // any other SQLite failure: text is SQLite's own
} // namespace code

// Every failure of the store. text() is what an error box shows.
class Error : public std::exception
{
public:
    Error(int code, QString text);
    int code() const { return code_; }
    const QString &text() const { return text_; }
    const char *what() const noexcept override { return what_.c_str(); }

private:
    int code_;
    QString text_;
    std::string what_;
};

// The message of a write refused for want of space on the disk.
QString diskFullText();

} // namespace store

#pragma once
#include <QString>
#include <stdexcept>

namespace store {

// A lock another copy of the program (or another connection of this one)
// holds and that could not be had in time. The forms turn it into their
// Cancel/Retry question; `what()` is the same text in UTF-8.
class LockError : public std::runtime_error
{
public:
    // `table` is empty when the company-in-use lock failed.
    LockError(const QString &table, const QString &text);

    // "无法锁定表 Customer：另一个用户正在使用。"
    static LockError forTable(const QString &table);
    // "无法锁定帐套：另一个用户正在使用。"
    static LockError forCompany();

    const QString &table() const { return table_; }
    const QString &text() const { return text_; }

private:
    QString table_;
    QString text_;
};

} // namespace store

#pragma once
#include "store/Error.h"

#include <QString>

#include <functional>

namespace store {

// A lock another copy of the program (or another connection of this one)
// holds and that could not be had in time: a store::Error with
// code::lockFailed, so whoever catches store errors sees it too. The forms
// turn it into their Cancel/Retry question (see retryLocked); `what()` is
// the text in UTF-8.
class LockError : public Error
{
public:
    // `table` is empty when the company-in-use lock failed.
    LockError(const QString &table, const QString &text);

    // "无法锁定表 Customer：另一个用户正在使用。"
    static LockError forTable(const QString &table);
    // "无法锁定帐套：另一个用户正在使用。"
    static LockError forCompany();

    const QString &table() const { return table_; }

private:
    QString table_;
};

// Runs `attempt` until it gets past its locks: when it throws a store::Error
// with code::lockFailed (a LockError or an engine lock), `askRetry` gets the
// error (the form's Cancel/Retry question); true runs `attempt` again, false
// lets the error go on. Other errors pass through at once.
void retryLocked(
    const std::function<void()> &attempt, const std::function<bool(const Error &)> &askRetry);

} // namespace store

#pragma once
#include <QString>

#include <stdexcept>

namespace store {

// A text the store was given to read (a filter, a query) that cannot be read: the message is
// Chinese, "<what>有误: <detail> (位置 <n>)", naming the fault and where it was found counting
// characters from 1; `position()` gives the same place counted from 0.
class TextError : public std::runtime_error
{
public:
    QString message() const { return QString::fromUtf8(what()); }
    QString detail() const { return detail_; }
    int position() const { return position_; }

protected:
    // `what` names the text: "筛选条件", "SQL 语句".
    TextError(const QString &what, const QString &detail, int position);

private:
    QString detail_;
    int position_;
};

} // namespace store

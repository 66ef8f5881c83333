#pragma once
#include <QString>

#include <optional>

// How the ledger report wizard reads its period and year boxes, without windows.
namespace ledger {

// What reading a box gave: the value when it is acceptable, else the refusal text; `zeroed` when
// the text was no whole number and the box is to show "0" instead.
struct EntryReading
{
    std::optional<int> value;
    QString refusal;
    bool zeroed = false;
};

// A period 1 to 12; anything else is refused with "月份必须在1和12之间!".
EntryReading readPeriodText(const QString &text);
// A two-digit year: 0 to 49 is 2000 to 2049, 50 to 99 is 1950 to 1999; anything else (a negative
// number, a four-digit year) is refused with "月份输入不合法...\r年份输入2位数!".
EntryReading readYearText(const QString &text);

} // namespace ledger

#pragma once
#include <QString>
#include <QStringList>

namespace store {
class Dataset;
class Field;
} // namespace store

// The chart of accounts' words and filter, shared by the account list, tree, editor, picker and
// printed list.
namespace ledger {

// GLAccnt.AccountType: 1 asset, 2 liability, 3 income, 4 expense, 5 equity (retained earnings).
inline constexpr int accountTypeCount = 5;

// The type word of the list, the tree, the editor and the picker's table: "资产", "负债",
// "收入", "费用", "权益"; empty outside 1 to 5.
QString accountTypeName(int type);
// The word of the printed list and of the filter dialog: as above but "未分配利润" for 5.
QString accountTypeReportName(int type);
// The words of types 1 to 5, in that order.
QStringList accountTypeNames();
QStringList accountTypeReportNames();

// The width of the calculated AccountTypeName, in GBK bytes.
inline constexpr int accountTypeNameSize = 13;
// Adds the calculated text field AccountTypeName to a dataset over GLAccnt and fills it from
// AccountType with `word` as each row is read (the dataset's calcFields hook).
store::Field *addAccountTypeNameField(
    store::Dataset &accounts, QString (*word)(int type) = accountTypeName);

// What the account filter dialog asks for: a type (0: any) and the suspended state.
struct AccountFilter
{
    enum class Suspended { Yes, No, All };
    int accountType = 0;
    Suspended suspended = Suspended::All;

    bool isEmpty() const { return accountType == 0 && suspended == Suspended::All; }
    // The window's filter text (Dataset::setFilter), "(Suspended = true) AND (AccountType = 3)";
    // empty when isEmpty().
    QString filterText() const;
    // The printed list's conditions over GLAccnt's columns, each in brackets and preceded by
    // " AND ", suspended first; empty when isEmpty(). A suspended flag never set counts as not
    // suspended, in the window and on paper alike.
    QString conditions() const;

    friend bool operator==(const AccountFilter &, const AccountFilter &) = default;
};

// The printed list's query: "SELECT GLAccnt.* FROM GLAccnt", followed by " WHERE (1 = 1)" and
// the filter's conditions when a filter applies, and the order line: by AccountName without
// regard to letter case, as the name index sorts, or by GLAccount; equal keys in the order the
// rows were stored, as the window shows them.
QStringList accountListSql(bool byName, const AccountFilter *filter);

} // namespace ledger

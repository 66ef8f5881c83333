#pragma once
#include <QString>

#include <optional>
#include <span>

namespace store {
class Database;
class Dataset;
} // namespace store

// The small masters of the ledger (currencies, taxes, banks) as data: what their list shows, what
// their editor holds and checks, and what names them elsewhere. One list window, one editor and
// one printed list are driven by these descriptions; the functions here carry the rules without
// any widget, so they are tested directly.
namespace ledger {

enum class ControlKind { Text, Number, Code, Account, Currency };

// One control of an editor: `name` is its object name (for an account row the number box; the
// combo and button take "cbo"/"btn" with the lookup name).
struct MasterControl
{
    ControlKind kind;
    const char *field;
    const char *label;
    const char *name;
    int tab; // 0: 概要, 1: 总帐
    const char *hint = "";
    const char *lookup = ""; // account rows: the number's lookup name (APGLAccount ...)
};

enum class RuleKind {
    Required, // null or empty text fails (a key of 0 is a key)
    NonZero, // 0 or empty fails
    RequiredWhenRate, // required while ExchangeRate is not 0
    AccountExists, // not empty: must name an account
    CurrencyExists, // not empty: must name a currency
};

struct MasterRule
{
    RuleKind kind;
    const char *field;
    const char *message;
};

// A column of another table that holds this master's key; the delete guard refuses with the
// reason while any row has it (and, when given, meets `condition`, an SQL condition on that
// table's columns written here, never taken from input).
struct MasterUse
{
    const char *table;
    const char *field;
    const char *reason;
    const char *condition = "";
};

struct MasterColumn
{
    const char *field;
    const char *title;
    int width;
    bool centred = false;
};

// A name the list shows beside a key of its rows, read from the lookups module: the list's
// `field` is `result` of the row of lookup table `table` whose `lookupKey` is in `key`.
struct MasterLookup
{
    const char *field;
    const char *key;
    const char *table;
    const char *lookupKey;
    const char *result;
    int size;
};

struct MasterKind
{
    const char *table;
    const char *keyField;
    const char *nameField;
    const char *nameIndex;
    const char *listName; // frmCurrencies
    const char *editName; // frmCurrency
    const char *caption;
    const char *right; // the right that opens the list, described by the caption
    const char *newCaption;
    const char *saveQuestion;
    const char *okCaption;
    const char *viewMenu;
    const char *helpItem;
    const char *helpText; // empty: no help dialog
    const char *duplicate; // the key violation's message
    const char *missingAccount; // an account key set to a value naming no account
    const char *refusal; // "无法删除 '" or "无法删除税 '"
    int helpContext;
    bool twoTabs;
    std::span<const MasterControl> controls;
    std::span<const MasterRule> rules;
    std::span<const MasterUse> uses;
    std::span<const MasterColumn> columns;
    const MasterLookup *listLookup; // nullptr: the list shows the table's own fields only
    const char *reportTitle;
    const char *reportSql;
    std::span<const MasterColumn> reportColumns; // printing does nothing without reportSql
    // Rows of other tables that go with the master when it is deleted (the reason is unused).
    std::span<const MasterUse> removedWith = {};
};

const MasterKind &currencyKind();
const MasterKind &taxKind();
const MasterKind &bankKind();

struct RuleFailure
{
    QString message;
    QString field;
};

// The editor's checks of `record` in the kind's order; the first that fails, or nothing.
// Throws store::Error.
std::optional<RuleFailure> checkMasterRecord(
    store::Database &db, const MasterKind &kind, const store::Dataset &record);

// The first row elsewhere that names master `id`, or nullptr. Throws store::Error.
const MasterUse *findMasterUse(store::Database &db, const MasterKind &kind, qint64 id);
// Deletes the kind's removedWith rows of master `id`; the caller's transaction holds them
// together with the master's own row. Throws store::Error.
void removeMasterDependents(store::Database &db, const MasterKind &kind, qint64 id);
// "无法删除 '" name "'..." and the reason on a line of its own.
QString masterInUseText(const MasterKind &kind, const MasterUse &use, const QString &name);

// The highest key plus one; 1 in an empty table.
qint64 nextMasterKey(store::Database &db, const MasterKind &kind);
// Cheques drawn on bank `bankId` (they fix the bank's currency).
int bankChequeCount(store::Database &db, qint64 bankId);
bool accountExists(store::Database &db, qint64 accountId);

} // namespace ledger

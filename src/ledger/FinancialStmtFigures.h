#pragma once
#include "base/Money.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

namespace store {
class Database;
}

// The figures of a user-defined financial statement, without windows: the column formats, the
// three blocks of period amounts a line gathers from the accounts of its ranges, and the twelve
// figures the printed statement chooses from.
namespace ledger {

// The twelve figures of a statement line, in the order of FigureNames().
enum class StmtFigure {
    ActChgThisMon,
    ActChgLastMon,
    ActChgThisMonLastYr,
    ActChgYTD,
    ActChgYTDLastYr,
    ActBalThisMon,
    ActBalThisMonLastYr,
    BudChgThisMon,
    BudChgYTD,
    BudBalThisMon,
    Variance1,
    Variance2,
};
constexpr int stmtFigureCount = 12;
// The field name of a figure ("ActChgThisMon", ...).
QString stmtFigureName(StmtFigure figure);

// The seven column formats in the order the editor offers them.
const QStringList &stmtColumnFormats();
// Whether the format compares with the budget, so the budget block is read at all.
bool stmtFormatUsesBudget(const QString &format);

// A printed column: the figure it shows and its caption.
struct StmtColumn
{
    StmtFigure figure;
    QString caption;
};
// The columns of a format, at most six, left to right; none for a text outside the seven.
std::vector<StmtColumn> stmtColumns(const QString &format);

// Index 0 the opening balance, 1 to 12 the period amounts.
using PeriodBlock = std::array<Money, 13>;
// A line's gathered amounts: this year (A), the year before (L) and this year's budget (B).
struct StmtBlocks
{
    PeriodBlock actual {};
    PeriodBlock lastYear {};
    PeriodBlock budget {};
    StmtBlocks &operator+=(const StmtBlocks &other);
};

// The twelve figures of one line; a heading line has none, and a variance the format does not
// define stays empty.
struct StmtLineFigures
{
    std::array<std::optional<Money>, stmtFigureCount> values {};
    std::optional<Money> operator[](StmtFigure figure) const
    {
        return values[static_cast<std::size_t>(figure)];
    }
};

// The figures of the blocks for report period `period` (1 to 12) under `format`: period and
// year-to-date changes, balances at the period's end, the previous period (period 12 of the
// year before for period 1) and the variances, actual less compared.
StmtLineFigures stmtFigures(const StmtBlocks &blocks, const QString &format, int period);

// The line types of the statement editor and report.
QString stmtHeadingType(); // "标题"
QString stmtDetailType(); // "明细"
QString stmtTotalType(); // "合计"

// The chart of accounts and the totals one statement run reads: GLAccnt ordered by account
// number as text, GLActual of the report year and the year before, GLBudget of the report year
// (only when asked). Read once; a range is then found by binary search.
class StmtLedger
{
public:
    // Throws store::Error.
    StmtLedger(store::Database &db, int year, bool withBudget);

    // Adds the totals of every account whose number lies from `from` to `to` inclusive into the
    // blocks; an empty `to` means the single number `from`. Numbers compare as text, byte by
    // byte and case-sensitive, as the account-number index orders them: 4000 to 4999 takes 41
    // and 40000 too, and a range whose first number sorts after its last takes nothing. Each
    // account counts with its own totals only; the account tree plays no part.
    void addRange(const QString &from, const QString &to, StmtBlocks &blocks) const;

private:
    struct Account
    {
        QByteArray number; // UTF-8, the order the engine's text index uses
        qint64 id;
    };
    std::vector<Account> chart_;
    std::unordered_map<qint64, StmtBlocks> totals_;
};

// One line of a statement as the report reads it, in LineNo order.
struct StmtLine
{
    qint64 seq = 0;
    qint64 lineNo = 0;
    QString heading;
    QString type;
};

// A whole statement's definition and the figures of its lines for one period and year.
class StmtComputation
{
public:
    // Reads the statement's ranges and links and the ledger (the budget only for the budget
    // formats). Throws store::Error.
    StmtComputation(
        store::Database &db, qint64 stmtId, const QString &format, int period, int year);

    // The line's figures: a heading none; a detail line its own ranges; a total line the
    // ranges of every detail line linked to it (a detail line in two totals counts in both,
    // totals never add other totals); any other type zeros.
    StmtLineFigures lineFigures(qint64 seq, const QString &type) const;
    // The blocks of a line's own ranges (a line in two ranges of itself counts twice).
    StmtBlocks lineAmounts(qint64 seq) const;
    // Adds one range's accounts into `blocks` (StmtLedger::addRange).
    void addRangeTotals(const QString &from, const QString &to, StmtBlocks &blocks) const;

    const QString &format() const { return format_; }
    int period() const { return period_; }
    int year() const { return year_; }

private:
    struct Range
    {
        QString from, to;
    };
    QString format_;
    int period_;
    int year_;
    StmtLedger ledger_;
    std::map<qint64, std::vector<Range>> ranges_; // by line Seq, in key order
    std::map<qint64, std::vector<qint64>> links_; // total line Seq -> linked line Seqs
};

// The lines of statement `stmtId` in print order.
std::vector<StmtLine> readStmtLines(store::Database &db, qint64 stmtId);

} // namespace ledger

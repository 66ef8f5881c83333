#pragma once
#include "base/Money.h"
#include "core/PostingRun.h"
#include "store/Error.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

namespace store {
class Database;
}

// Posting journal vouchers into the ledger history (GLHist) and the account
// totals (GLActual), and taking a posted voucher back out.
//
// Each voucher is posted or unposted whole: it is never marked posted without
// its history rows and totals, nor the other way round. The table locks
// between copies of the program (JV then GLActual for a posting run, GLActual
// for an unposting) are the caller's: these routines only write.
//
// Totals: each line finds or inserts the GLActual row of its account and year
// and adds its amount into its period, so a period a line touched holds its
// sum, 0.00 included, and the other periods of an inserted row stay empty
// (read as 0). An unposting takes the amounts back out and leaves the rows,
// with 0.00 where the voucher alone had put something: a posted account keeps
// its totals row, which is what keeps it from being deleted.
//
// Amounts never wrap: a voucher whose lines or totals would not fit in a
// Currency column is refused (Refusal::AmountOverflow) with nothing written.
namespace ledger {

// Source and type words of the vouchers the ledger writes itself.
QString manualSource(); // "总账": vouchers of the voucher editor
QString manualType(); // "凭证"
QString reversalType(); // "凭证颠倒": history rows of an automatic reversal

// Why a voucher was left unposted.
enum class Refusal {
    Unbalanced, // its lines do not add up to zero
    PeriodOutOfRange, // the period is not 1 to 12, or year or period is empty
    MissingNumberOrDate, // no voucher number or no date (the history needs both)
    LineWithoutAccount, // a line names no account
    AlreadyPosted, // posted meanwhile (by another copy of the program)
    NotFound, // deleted meanwhile
    AmountOverflow, // its lines or a total it touches would not fit in an amount
};

struct RefusedVoucher
{
    qint64 jvId = 0;
    qint64 jvNumber = 0;
    int year = 0;
    int period = 0;
    Refusal reason = Refusal::Unbalanced;
    Money difference; // Unbalanced: what the lines add up to

    // One line of the list shown to the user, e.g.
    // "凭证 1001 (3/2024): 借和贷超金额不相符 0.01".
    QString text() const;
    // The refusal as a posting run lists it.
    core::PostingNote note() const;
};

// The vouchers a posting run takes: every voucher not posted (an empty
// Posted counts as not posted), by JVID.
std::vector<qint64> unpostedVoucherIds(store::Database &db);
int countUnpostedVouchers(store::Database &db);

// Posts the voucher `jvId` in one transaction (a savepoint when the caller
// has one open): marks it posted, writes one
// history row per line in Seq order (each followed by its reversal row in
// the next period when AutoReverse is set) and adds each line into the
// GLActual row of its account and year (and takes it out of the next period
// again for a reversal), inserting rows that are missing.
// Returns the refusal when the voucher is not posted; nothing is written
// then. Throws store::Error, with nothing written.
std::optional<RefusedVoucher> postVoucher(store::Database &db, qint64 jvId);

// How a posting run (core::runPosting) checks and writes each voucher: as postVoucher() does,
// inside the run's transaction, with the vouchers read a window at a time and the history
// numbers taken once per batch. Refusals come back as notes whose reason is a Refusal.
std::unique_ptr<core::DocumentPosting> voucherPosting(store::Database &db);

// How a posting run writes the vouchers it checked: each at once, statement by statement, or
// a batch's together (one insert of the history rows per group of vouchers from their lines, one
// totals upsert per account and year, one update of the posted flags), the batch redone voucher
// by voucher when that fails so the voucher at fault is refused alone. Both leave the same rows.
enum class PostingShape { RowByRow, Sets };
// The shape that posts faster on `db`'s kind of company: sets on a server, where each statement
// is a round trip; row by row on SQLite.
PostingShape fasterShape(const store::Database &db);
std::unique_ptr<core::DocumentPosting> voucherPostingAs(store::Database &db, PostingShape shape);
// Every voucher waiting (unpostedVoucherIds) through a posting run. Throws nothing.
core::PostingResult postUnpostedVouchers(
    store::Database &db, const core::PostingProgress &progress = {});

struct UnpostResult
{
    int historyRowsRemoved = 0; // rows of the voucher's JVID deleted
    int offsetRowsWritten = 0; // offsetting rows written instead (history without JVID)
};

// Takes the posted voucher `jvId` back out of the ledger, in one transaction:
// marks it unposted; deletes its history rows (reversal rows included) or,
// when no history row carries its JVID (history brought in from an older
// version), writes one offsetting row per line (two with AutoReverse); and
// takes each line back out of GLActual (and a reversal back into the next
// period). Throws ledger::Error("该凭证已经被另一用户反过帐.") when the
// voucher is not posted (or gone), ledger::Error("金额超出范围, 无法反登帐")
// when a total would overflow, and store::Error; in each case nothing
// changes.
UnpostResult unpostVoucher(store::Database &db, qint64 jvId);

// Whether the voucher editor offers unposting: a posted manual voucher
// ("总账") of the company's fiscal year or later.
bool canUnpost(bool posted, const QString &source, int year, int fiscalYear);

// The voucher editor's balance checks on its running totals (credit total
// negative): "借和贷超金额不相符 " and the difference when they do not add up
// to zero, else "总账金额未输入" when there is no debit; empty when the
// voucher may be stored.
QString voucherBalanceError(Money debitTotal, Money creditTotal);

// The voucher editor's checks on the header fields the posting needs, in the
// window's order: number, date, period (1 to 12), year. Values are in stored
// form (null when empty).
enum class HeaderField { None, Number, Date, Period, Year };
struct HeaderError
{
    HeaderField field = HeaderField::None;
    QString text; // empty when the header may be stored
};
HeaderError voucherHeaderError(
    const QVariant &number, const QVariant &date, const QVariant &period, const QVariant &year);

} // namespace ledger

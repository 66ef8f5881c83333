#pragma once
#include "base/Money.h"
#include "ledger/LedgerError.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace store {
class Database;
}

// The voucher a document posting writes into JV and JVDet for the ledger: every posting of the
// sales, payables, retail and stock documents calls writeVoucher for each document it posts.
namespace ledger {

struct VoucherLine
{
    VoucherLine() = default;
    VoucherLine(std::optional<qint64> account, Money lineAmount, bool isConverted = false,
        std::optional<int> ownSeq = std::nullopt)
        : glAccountId(account)
        , amount(lineAmount)
        , converted(isConverted)
        , seq(ownSeq)
    { }

    std::optional<qint64> glAccountId; // nothing: no account (refused); 0 is an account
    Money amount; // signed: a debit is positive, a credit negative
    // The amount is in the party's currency and is written converted at the draft's rate
    // (sales and tax lines); the party's own line and cost or stock lines never are.
    bool converted = false;
    // The line's own Seq (a family with fixed slots keeps its gaps); nothing: one above the
    // previous line's Seq, 1 for the first.
    std::optional<int> seq;
};

// The party and source document a voucher is about: at most the fields of the document's kind
// are set, the others stay empty in JV.
struct VoucherLinks
{
    std::optional<qint64> customerId, vendorId, buyerId;
    std::optional<qint64> arInvoiceId, apInvoiceId, chequeId, paymentId;
    std::optional<qint64> arInvoicePosId, arInvoicePayId, arInvoicePosPayId, unArInvoiceId;
};

struct VoucherDraft
{
    int year = 0; // the document's posting year and period
    int period = 0;
    QString source; // the posting's words ("销售", "单据"); at most 4 GBK bytes are stored
    QString transType;
    QDate transDate; // the day of posting
    QString description; // the document's kind and number; cut to the field's 60 bytes
    VoucherLinks links;
    std::vector<VoucherLine> lines; // in writing order

    // Foreign currency: the party currency's ExchangeRate. 0 or 1 converts nothing; any other
    // rate writes each converted line as round2(amount x rate) and sums what the conversion
    // moved into one difference line on `exchangeAccountId`, placed where the family's layout
    // puts it: before the line at index `differenceAt` of `lines` (lines.size(): after the
    // last), with Seq `differenceSeq` when the family numbers its slots itself.
    double exchangeRate = 0;
    std::optional<qint64> exchangeAccountId; // the currency's GainLossExchangeGLAccntID
    std::optional<std::size_t> differenceAt;
    std::optional<int> differenceSeq;
};

// A line of the voucher as it is written: converted, numbered, the difference line in its slot.
struct WrittenLine
{
    int seq = 0;
    std::optional<qint64> glAccountId;
    Money amount;
    friend bool operator==(const WrittenLine &, const WrittenLine &) = default;
};

// The lines `draft` writes, in writing order: each converted line at the draft's rate (round2 of
// the signed amount times the rate, halves away from zero), then the difference line (the sum of
// each converted line's amount less its converted amount) in its slot when that sum is not 0.
// Throws std::invalid_argument when a difference is due and the draft gives no slot for it or a
// slot beyond its lines, and std::overflow_error when an amount does not fit.
std::vector<WrittenLine> voucherLines(const VoucherDraft &draft);

// Why a voucher is not written. Each problem is one line of the list shown to the user.
struct VoucherProblem
{
    enum Kind {
        Unbalanced, // the lines do not add up to zero; `difference` is what they add up to
        LineWithoutAccount, // line `line` (1-based, in writing order) names account 0
        PeriodOutOfRange, // the period is not 1 to 12: the ledger could never post the voucher
        NoLines, // nothing to write
        NoExchangeAccount, // a conversion difference is due and the currency has no account
        // for it
    };
    Kind kind = Unbalanced;
    int line = 0;
    Money difference;

    QString text() const;
    friend bool operator==(const VoucherProblem &, const VoucherProblem &) = default;
};

// Everything wrong with `draft` as voucherLines() would write it, in the order of the list;
// empty when it may be written. `line` counts the written lines (the difference line among
// them).
std::vector<VoucherProblem> voucherProblems(const VoucherDraft &draft);

// The refusal of writeVoucher: the voucher's description followed by its problems, one a line.
class VoucherRefused : public Error
{
public:
    VoucherRefused(const QString &description, std::vector<VoucherProblem> problems);
    const QString &description() const { return description_; }
    const std::vector<VoucherProblem> &problems() const { return problems_; }

private:
    QString description_;
    std::vector<VoucherProblem> problems_;
};

struct WrittenVoucher
{
    qint64 jvId = 0;
    qint64 jvNumber = 0;
    Money jvAmount; // the sum of the positive lines
    int lines = 0;
};

// Writes the unposted voucher of `draft` in one transaction (a savepoint inside the caller's):
// the header first, numbered by AllocateJVNumber for the draft's year and period, with JVAmount
// the sum of the positive written line amounts; then the lines of voucherLines() (converted,
// numbered by their own Seq or 1, 2, 3 ..., the difference line in the draft's slot). The draft
// is checked before anything is written: a voucher that does not balance, has a line without an
// account, no line, a period outside 1 to 12, or a difference without an exchange account throws
// VoucherRefused and leaves the tables (and the counter) as they were. Throws store::Error on a
// failed write, with nothing written.
WrittenVoucher writeVoucher(store::Database &db, const VoucherDraft &draft);
// The same inside the caller's open transaction, without a savepoint of its own, for a posting
// run, which rolls its whole batch back when a write fails part way (a savepoint has the engine
// copy every page the voucher touches once more). A refused draft still writes nothing. Throws
// store::Error(code::invalidUse) outside a transaction.
WrittenVoucher writeVoucherWithin(store::Database &db, const VoucherDraft &draft);

} // namespace ledger

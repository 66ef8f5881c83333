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
    std::optional<qint64> glAccountId; // nothing: no account (refused); 0 is an account
    Money amount; // signed: a debit is positive, a credit negative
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
};

// Why a voucher is not written. Each problem is one line of the list shown to the user.
struct VoucherProblem
{
    enum Kind {
        Unbalanced, // the lines do not add up to zero; `difference` is what they add up to
        LineWithoutAccount, // line `line` (1-based, in writing order) names account 0
        PeriodOutOfRange, // the period is not 1 to 12: the ledger could never post the voucher
        NoLines, // nothing to write
    };
    Kind kind = Unbalanced;
    int line = 0;
    Money difference;

    QString text() const;
    friend bool operator==(const VoucherProblem &, const VoucherProblem &) = default;
};

// Everything wrong with `draft`, in the order of the list; empty when it may be written.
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
// the sum of the positive line amounts; then the lines with Seq 1, 2, 3 ... in the draft's
// order. The draft is checked before anything is written: a voucher that does not balance,
// names account 0, has no line or a period outside 1 to 12 throws VoucherRefused and leaves the
// tables (and the counter) as they were. Throws store::Error on a failed write, with nothing
// written.
WrittenVoucher writeVoucher(store::Database &db, const VoucherDraft &draft);

} // namespace ledger

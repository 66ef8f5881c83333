/*
 * Turns a voucher draft into JV and JVDet rows. voucherLines() converts amounts, inserts the
 * exchange difference and numbers the lines; problemsOf() then judges those finished lines, so its
 * line numbers and balance refer to what would be stored. Both public writers go through
 * checkedLines() first and hand its result to writeChecked(), which takes a number, then writes
 * the header and the lines. They differ in who owns the transaction: writeVoucher() opens and
 * commits one, writeVoucherWithin() needs the caller's.
 */
#include "ledger/VoucherWriter.h"

#include "base/Gbk.h"
#include "base/IsoDate.h"
#include "base/NumberFormat.h"
#include "core/RoundOff.h"
#include "ledger/JVNumbering.h"
#include "ledger/LedgerPeriods.h"
#include "store/Database.h"
#include "store/Error.h"
#include "store/Transaction.h"

#include <QVariant>

#include <stdexcept>

namespace ledger {

namespace {

    // The posting forms keep the source and type words to 4 bytes, although JV holds 8.
    constexpr int wordBytes = 4;
    // Counted in GBK bytes, where a Chinese character takes two: 60 bytes hold 30 of them.
    constexpr int descriptionBytes = 60;

    QVariant optional(const std::optional<qint64> &value)
    {
        return value ? QVariant(*value) : QVariant();
    }

    QString refusedText(const QString &description, const std::vector<VoucherProblem> &problems)
    {
        QStringList lines { QStringLiteral("凭证没有写入: ") + description };
        for (const VoucherProblem &p : problems)
            lines.append(p.text());
        return lines.join(QLatin1Char('\r'));
    }

} // namespace

QString VoucherProblem::text() const
{
    switch (kind) {
    case Unbalanced:
        return QStringLiteral("借和贷超金额不相符 ")
            + base::formatNumber(QStringLiteral("#,###,##0.00#"), difference);
    case LineWithoutAccount:
        return QStringLiteral("第 %1 行: 分录的科目未输入").arg(line);
    case PeriodOutOfRange:
        return QStringLiteral("月份不合法");
    case NoLines:
        return QStringLiteral("凭证没有分录");
    case NoExchangeAccount:
        return QStringLiteral("货币的汇兑损益科目未输入");
    }
    // Reached only by a value outside the enum. A new kind needs its own case above, or the user
    // sees an empty line.
    return {};
}

namespace {

    bool converts(double rate)
    {
        return rate != 0 && rate != 1;
    }

    // round2(amount x rate): cents, halves away from zero, the rate applied to the exact amount.
    Money convertedAmount(Money amount, double rate)
    {
        return Money::fromDouble(core::roundCents(amount.toLongDouble() * rate));
    }

} // namespace

std::vector<WrittenLine> voucherLines(const VoucherDraft &draft)
{
    const bool convert = converts(draft.exchangeRate);
    std::vector<WrittenLine> lines;
    lines.reserve(draft.lines.size() + 1);
    Money difference;
    for (const VoucherLine &line : draft.lines) {
        Money amount = line.amount;
        // The difference collects exactly what conversion takes out of a line, so the voucher's
        // total stays that of the draft. Lines of 100.00 and -100.00, the second converted at
        // 1.25, become 100.00 and -125.00 with a difference of 25.00: the sum is still 0.
        if (convert && line.converted) {
            amount = convertedAmount(line.amount, draft.exchangeRate);
            difference += line.amount - amount;
        }
        lines.push_back({ 0, line.glAccountId, amount });
    }
    std::optional<std::size_t> differenceAt;
    // Differences can cancel out; then no line is added and the draft needs no slot. The list
    // still has the draft's length here, so a slot equal to its size is accepted and appends the
    // line.
    if (!difference.isZero()) {
        if (!draft.differenceAt || *draft.differenceAt > lines.size())
            throw std::invalid_argument("voucher draft: no slot for the exchange difference");
        differenceAt = draft.differenceAt;
        lines.insert(lines.begin() + std::ptrdiff_t(*differenceAt),
            WrittenLine { 0, draft.exchangeAccountId, difference });
    }
    int seq = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::optional<int> own;
        if (differenceAt && i == *differenceAt)
            own = draft.differenceSeq;
        else
            own = draft.lines[differenceAt && i > *differenceAt ? i - 1 : i].seq;
        // A line without its own Seq continues from the line before, however that was numbered:
        // none, 10, none gives 1, 10, 11.
        seq = own ? *own : seq + 1;
        lines[i].seq = seq;
    }
    return lines;
}

namespace {

    std::vector<VoucherProblem> problemsOf(
        const VoucherDraft &draft, const std::vector<WrittenLine> &lines)
    {
        std::vector<VoucherProblem> problems;
        if (!isLedgerPeriod(draft.period))
            problems.push_back({ VoucherProblem::PeriodOutOfRange, 0, {} });
        if (lines.empty())
            problems.push_back({ VoucherProblem::NoLines, 0, {} });
        Money sum;
        int number = 0;
        for (const WrittenLine &line : lines) {
            ++number;
            if (!line.glAccountId) {
                // The difference line's account is the currency's: say which is missing.
                const bool isDifference = lines.size() > draft.lines.size() && draft.differenceAt
                    && std::size_t(number - 1) == *draft.differenceAt;
                problems.push_back({ isDifference ? VoucherProblem::NoExchangeAccount
                                                  : VoucherProblem::LineWithoutAccount,
                    number, {} });
            }
            // Lines without an account are summed too, so one pass can report both a missing
            // account and a wrong balance.
            sum += line.amount;
        }
        if (!sum.isZero())
            problems.push_back({ VoucherProblem::Unbalanced, 0, sum });
        return problems;
    }

} // namespace

std::vector<VoucherProblem> voucherProblems(const VoucherDraft &draft)
{
    return problemsOf(draft, voucherLines(draft));
}

VoucherRefused::VoucherRefused(const QString &description, std::vector<VoucherProblem> problems)
    : Error(refusedText(description, problems))
    , description_(description)
    , problems_(std::move(problems))
{ }

namespace {

    // The voucher of a checked draft, written inside the caller's transaction.
    WrittenVoucher writeChecked(
        store::Database &db, const VoucherDraft &draft, const std::vector<WrittenLine> &lines)
    {
        WrittenVoucher written;
        // JVAmount is a header column, so it is summed before the header is written: 100.00,
        // -125.00 and 25.00 give 125.00.
        for (const WrittenLine &line : lines) {
            if (line.amount > Money())
                written.jvAmount += line.amount;
        }
        const VoucherKey key = allocateJVNumberWithin(db, draft.year, draft.period);
        written.jvId = key.jvId;
        written.jvNumber = key.jvNumber;
        {
            const VoucherLinks &l = draft.links;
            store::Statement st = db.prepare(QStringLiteral(
                "INSERT INTO JV (JVID, GLYear, GLPeriod, JVNumber, Source, TransType, TransDate,"
                " TransDescription, VendorID, APInvoiceID, ChequeID, CustomerID, ARInvoiceID,"
                " PaymentID, JVAmount, Posted, AutoReverse, BuyerID, ARInvoicePOSID,"
                " UNARInvoiceID, ARInvoicePOSPAYID, ARInvoicePAYID)"
                " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, ?, ?, ?, ?, ?)"));
            // Values match the column list by position. Posted and AutoReverse are the two literal
            // zeros in the SQL, so the buyer's id comes straight after the amount here.
            st.bindAll({ key.jvId, draft.year, draft.period, key.jvNumber,
                gbk::cut(draft.source, wordBytes), gbk::cut(draft.transType, wordBytes),
                draft.transDate.isValid() ? QVariant(base::isoDate(draft.transDate)) : QVariant(),
                gbk::cut(draft.description, descriptionBytes), optional(l.vendorId),
                optional(l.apInvoiceId), optional(l.chequeId), optional(l.customerId),
                optional(l.arInvoiceId), optional(l.paymentId), qint64(written.jvAmount.raw()),
                optional(l.buyerId), optional(l.arInvoicePosId), optional(l.unArInvoiceId),
                optional(l.arInvoicePosPayId), optional(l.arInvoicePayId) });
            st.run();
        }
        store::Statement st = db.prepare(QStringLiteral(
            "INSERT INTO JVDet (JVID, Seq, GLAccountID, GLAmount) VALUES (?, ?, ?, ?)"));
        // Bound once for all lines: the loop sets only parameters 2 to 4 and relies on reset()
        // keeping this one.
        st.bind(1, key.jvId);
        for (const WrittenLine &line : lines) {
            st.bind(2, line.seq);
            // Dereferenced without a test, because checkedLines() has refused every draft with a
            // line that lacks an account.
            st.bind(3, *line.glAccountId);
            st.bind(4, qint64(line.amount.raw()));
            st.run();
            st.reset();
            ++written.lines;
        }
        return written;
    }

    std::vector<WrittenLine> checkedLines(const VoucherDraft &draft)
    {
        std::vector<WrittenLine> lines = voucherLines(draft);
        if (std::vector<VoucherProblem> problems = problemsOf(draft, lines); !problems.empty())
            throw VoucherRefused(draft.description, std::move(problems));
        return lines;
    }

} // namespace

WrittenVoucher writeVoucher(store::Database &db, const VoucherDraft &draft)
{
    const std::vector<WrittenLine> lines = checkedLines(draft);
    // The counter and the rows in one transaction: the numbering needs no savepoint of its own.
    store::Transaction tx(db);
    const WrittenVoucher written = writeChecked(db, draft, lines);
    tx.commit();
    return written;
}

WrittenVoucher writeVoucherWithin(store::Database &db, const VoucherDraft &draft)
{
    const std::vector<WrittenLine> lines = checkedLines(draft);
    // Tested after the draft, so a faulty draft is reported as VoucherRefused even when no
    // transaction is open.
    if (db.transactionDepth() == 0)
        throw store::Error(store::code::invalidUse, QStringLiteral("凭证须在事务中写入"));
    return writeChecked(db, draft, lines);
}

} // namespace ledger

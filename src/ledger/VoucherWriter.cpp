#include "ledger/VoucherWriter.h"

#include "base/Gbk.h"
#include "base/NumberFormat.h"
#include "ledger/JVNumbering.h"
#include "ledger/LedgerPeriods.h"
#include "store/Database.h"
#include "store/Transaction.h"

#include <QVariant>

namespace ledger {

namespace {

    // The posting forms keep the source and type words to 4 bytes, although JV holds 8.
    constexpr int wordBytes = 4;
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
    }
    return {};
}

std::vector<VoucherProblem> voucherProblems(const VoucherDraft &draft)
{
    std::vector<VoucherProblem> problems;
    if (!isLedgerPeriod(draft.period))
        problems.push_back({ VoucherProblem::PeriodOutOfRange, 0, {} });
    if (draft.lines.empty())
        problems.push_back({ VoucherProblem::NoLines, 0, {} });
    Money sum;
    int number = 0;
    for (const VoucherLine &line : draft.lines) {
        ++number;
        if (!line.glAccountId)
            problems.push_back({ VoucherProblem::LineWithoutAccount, number, {} });
        sum += line.amount;
    }
    if (!sum.isZero())
        problems.push_back({ VoucherProblem::Unbalanced, 0, sum });
    return problems;
}

VoucherRefused::VoucherRefused(const QString &description, std::vector<VoucherProblem> problems)
    : Error(refusedText(description, problems))
    , description_(description)
    , problems_(std::move(problems))
{ }

WrittenVoucher writeVoucher(store::Database &db, const VoucherDraft &draft)
{
    if (std::vector<VoucherProblem> problems = voucherProblems(draft); !problems.empty())
        throw VoucherRefused(draft.description, std::move(problems));

    WrittenVoucher written;
    for (const VoucherLine &line : draft.lines) {
        if (line.amount > Money())
            written.jvAmount += line.amount;
    }

    store::Transaction tx(db);
    const VoucherKey key = AllocateJVNumber(db, draft.year, draft.period);
    written.jvId = key.jvId;
    written.jvNumber = key.jvNumber;
    {
        const VoucherLinks &l = draft.links;
        store::Statement st = db.prepare(QStringLiteral(
            "INSERT INTO JV (JVID, GLYear, GLPeriod, JVNumber, Source, TransType, TransDate,"
            " TransDescription, VendorID, APInvoiceID, ChequeID, CustomerID, ARInvoiceID,"
            " PaymentID, JVAmount, Posted, AutoReverse, BuyerID, ARInvoicePOSID, UNARInvoiceID,"
            " ARInvoicePOSPAYID, ARInvoicePAYID)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, ?, ?, ?, ?, ?)"));
        st.bindAll({ key.jvId, draft.year, draft.period, key.jvNumber,
            gbk::cut(draft.source, wordBytes), gbk::cut(draft.transType, wordBytes),
            draft.transDate.isValid() ? QVariant(draft.transDate.toString(Qt::ISODate))
                                      : QVariant(),
            gbk::cut(draft.description, descriptionBytes), optional(l.vendorId),
            optional(l.apInvoiceId), optional(l.chequeId), optional(l.customerId),
            optional(l.arInvoiceId), optional(l.paymentId), qint64(written.jvAmount.raw()),
            optional(l.buyerId), optional(l.arInvoicePosId), optional(l.unArInvoiceId),
            optional(l.arInvoicePosPayId), optional(l.arInvoicePayId) });
        st.run();
    }
    for (const VoucherLine &line : draft.lines) {
        store::Statement st = db.prepare(QStringLiteral(
            "INSERT INTO JVDet (JVID, Seq, GLAccountID, GLAmount) VALUES (?, ?, ?, ?)"));
        st.bindAll({ key.jvId, ++written.lines, *line.glAccountId, qint64(line.amount.raw()) });
        st.run();
    }
    tx.commit();
    return written;
}

} // namespace ledger

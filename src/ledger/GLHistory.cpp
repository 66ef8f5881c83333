/*
 * Works out, without touching a window or the database, how the ledger history is narrowed and
 * where one of its rows leads. Filter criteria become SQL text with placeholders plus a list of
 * values in the same order, and two such conditions can be joined. The words a posting left in a
 * row are mapped to a document route or recognised as the ledger's own.
 */
#include "ledger/GLHistory.h"

#include "ledger/JVPosting.h"

#include <QStringList>

namespace ledger {

// Clause and value are added side by side, since the placeholders are matched by position. Account
// 12 and year 1998 give "GLAccountID = ? AND GLYear = ?" with the values 12, 1998. An empty filter
// gives an empty text, meaning no condition.
BoundCondition historyCondition(const HistoryFilter &filter)
{
    QStringList clauses;
    BoundCondition condition;
    if (filter.accountId) {
        clauses << QStringLiteral("GLAccountID = ?");
        condition.values << *filter.accountId;
    }
    if (filter.year) {
        clauses << QStringLiteral("GLYear = ?");
        condition.values << *filter.year;
    }
    if (filter.period) {
        clauses << QStringLiteral("GLPeriod = ?");
        condition.values << *filter.period;
    }
    if (filter.accountType) {
        // The outer brackets keep the OR together once other clauses are joined with AND. The IS
        // NOT NULL matters because NOT IN over a list containing a null is never true, which would
        // drop the rows of removed accounts.
        clauses << QStringLiteral(
            "(GLAccountID IN (SELECT GLAccountID FROM GLAccnt WHERE AccountType = ?) OR "
            "GLAccountID NOT IN (SELECT GLAccountID FROM GLAccnt WHERE GLAccountID IS NOT NULL))");
        condition.values << *filter.accountType;
    }
    condition.where = clauses.join(QStringLiteral(" AND "));
    return condition;
}

BoundCondition bothConditions(const BoundCondition &a, const BoundCondition &b)
{
    if (a.where.isEmpty())
        return b;
    if (b.where.isEmpty())
        return a;
    // Both texts are bracketed so that an OR in either keeps its meaning. They go into one arg()
    // call because chained calls would also replace a "%2" occurring inside the first text. The
    // values follow in the order of the texts.
    return { QStringLiteral("(%1) AND (%2)").arg(a.where, b.where), a.values + b.values };
}

std::optional<DocumentRoute> documentRoute(const QString &source, const QString &transType)
{
    const QString sales = QStringLiteral("销售");
    const QString payables = QStringLiteral("应付");
    const QString invoice = QStringLiteral("单据");
    if (source == sales && transType == invoice)
        return DocumentRoute { sales, invoice, QStringLiteral("ARInvoiceID") };
    // The sample company's payable vouchers carry "单据", the posting writes "票据".
    if (source == payables && (transType == QStringLiteral("票据") || transType == invoice))
        return DocumentRoute { payables, QStringLiteral("票据"), QStringLiteral("APInvoiceID") };
    // Either word leads to the one under which the opener is registered, so "收结" comes back as
    // "付款".
    if (source == payables
        && (transType == QStringLiteral("付款") || transType == QStringLiteral("收结")))
        return DocumentRoute { payables, QStringLiteral("付款"), QStringLiteral("ChequeID") };
    // Customer and retail receipts share their words and number their PaymentID in separate
    // series: the registry tells them apart by the party field the row names.
    if (source == sales
        && (transType == QStringLiteral("收款") || transType == QStringLiteral("付结")))
        return DocumentRoute { sales, QStringLiteral("收款"), QStringLiteral("PaymentID") };
    // The cash-sale posting stores the first four bytes of its word.
    if ((source == QStringLiteral("现款销售") || source == QStringLiteral("现款"))
        && transType == invoice)
        return DocumentRoute { source, invoice, QStringLiteral("ARInvoicePAYID") };
    if (source == QStringLiteral("零售") && transType == invoice)
        return DocumentRoute { source, invoice, QStringLiteral("ARInvoicePOSID") };
    if (source == QStringLiteral("POS") && transType == invoice)
        return DocumentRoute { source, invoice, QStringLiteral("ARInvoicePOSPAYID") };
    return std::nullopt;
}

bool isLedgerSource(const QString &source)
{
    return source == manualSource();
}

bool isReversingLine(const QString &transType)
{
    return transType == reversalType() || transType == QStringLiteral("JVR");
}

} // namespace ledger

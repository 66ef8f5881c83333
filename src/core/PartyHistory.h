#pragma once
#include "report/Report.h"
#include "report/RowSource.h"
#include "store/Database.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

// The history of one posting month by party: each party (in name order) that has a document or a
// payment in the month, its documents, then its payments, and the counts and totals of both. One
// report over tables, keys, words and captions: the receivables history is its customer
// instance, the payables history its vendor instance.
namespace core {

struct PartyHistoryTables
{
    QString partyTable; // "Customer"
    QString partyKey; // "CustomerID"
    QString partyNo; // "CustomerNo"
    QString partyName; // "CustomerName"
    QString documentTable; // "ARInv"
    QString documentNo; // "InvoiceNo"
    QString documentDate; // "InvoiceDate"
    QString documentAmount; // "InvoiceAmount"
    QString paymentTable; // "ARPmt"
    QString paymentNo; // "ChequeNo"
    QString paymentDate; // "PaymentDate"
    QString paymentAmount; // "ChequeAmount"
    // Captions: the party column, the party's selection word, the payment number column, the
    // words after the two counts.
    QString partyCaption; // "客户"
    QString partySelection; // "客户: "
    QString paymentNoCaption; // "收款单编号"
    QString documentsWord; // " 单据"
    QString paymentsWord; // " 收款结帐"
    // The other column heads, the word before the page number in the page foot, and the Boolean
    // field that marks a void payment (empty: payments are never void); a void payment is left
    // out whatever it names.
    QString nameCaption = QStringLiteral("名称");
    QString documentNoCaption = QStringLiteral("单据编号");
    QString amountCaption = QStringLiteral("金额");
    QString pageCaption = QStringLiteral("页");
    QString paymentVoid = {};
};

// The customers' tables and words.
const PartyHistoryTables &customerHistoryTables();

// What the wizard chose: the month and year, and a currency and a party when chosen.
struct PartyHistoryChoice
{
    int period = 1;
    int year = 2000;
    std::optional<qint64> currencyId;
    QString currencyName;
    std::optional<qint64> partyId;
    QString partyName;
};

// "     货币: <currency>" and "     <party word><party>", each only for a chosen key; empty when
// nothing is chosen.
QString partySelectionText(const PartyHistoryTables &tables, const PartyHistoryChoice &choice);
// "月份: MM/YYYY".
QString partyHistoryPeriodText(int period, int year);
// "n 单据" without lines, else "n 单据   total" (the money mask); the payments likewise.
QString partyHistoryCountText(int count, const QString &word, Money total);

class PartyHistoryReport : public report::Report
{
public:
    // Reads the month's rows at once (keys and the month bound, never pasted).
    PartyHistoryReport(const store::DatabasePtr &db, const PartyHistoryTables &tables,
        const PartyHistoryChoice &choice);

    report::Label *lblPeriod = nullptr;
    report::Label *lblSelection = nullptr;

    int documentCount() const { return documents_; }
    int paymentCount() const { return payments_; }

private:
    // One printed line: a document or a payment of a party.
    struct Line
    {
        qint64 partyKey;
        QString partyNo;
        QString partyName;
        QString number;
        bool payment;
        QDate date;
        Money amount;
    };
    void load(const store::DatabasePtr &db, const PartyHistoryChoice &choice);

    PartyHistoryTables tables_;
    std::vector<Line> lines_;
    report::RowsOf<Line> rows_;
    int documents_ = 0;
    int payments_ = 0;
    Money documentTotal_;
    Money paymentTotal_;
};

} // namespace core

/*
 * Lays out the printed general ledger as a master-detail report. The constructor computes all
 * accounts up front, wraps them in a master source, and builds a detail source that follows the
 * master's current account. The bands are then laid out: a title, a line per account with its
 * opening balance, that account's ledger rows, and a footer with the period's sums and closing
 * balance. Bands find their values by field name, so the names in the two sources and in the
 * layout have to agree.
 */
#include "ledger/GeneralLedgerReport.h"

#include "ledger/FinancialStmtReport.h"
#include "report/ListFrame.h"

namespace ledger {

namespace {

    const QString kAmountFormat = QStringLiteral("#,###,##0.00#;(#,###,##0.00#)");
    const int kLeft = Qt::AlignLeft | Qt::AlignVCenter;
    const int kRight = Qt::AlignRight | Qt::AlignVCenter;

    // After the caption and field name come the left edge and the width: Debit starts at 450 and
    // is 86 wide, so Credit at 538 leaves a gap of 2.
    const report::ListColumn kColumns[] = {
        { "科目", "SourceType", 0, 86, kLeft },
        { "凭证编号", "JVNumber", 88, 50, kRight },
        { "日期", "TransDate", 142, 58, kLeft, "dd mmm yy" },
        { "摘要", "TransDescriptionPlus", 202, 246, kLeft },
        { "借", "Debit", 450, 86, kRight, "#,###,##0.00#;(#,###,##0.00#)" },
        { "贷", "Credit", 538, 86, kRight, "#,###,##0.00#;(#,###,##0.00#)" },
        { "收支差额", "Amount", 626, 92, kRight, "#,###,##0.00#;(#,###,##0.00#)" },
    };
    // These refer to columns by index, so inserting or reordering entries in kColumns means
    // adjusting the indexes.
    const report::ListColumn &kDebit = kColumns[4];
    const report::ListColumn &kCredit = kColumns[5];
    const report::ListColumn &kBalance = kColumns[6];

    // An unset side becomes an invalid QVariant rather than a zero amount, which keeps "no debit"
    // distinct from a debit of 0.00.
    QVariant money(const std::optional<Money> &m)
    {
        return m ? QVariant::fromValue(*m) : QVariant();
    }

} // namespace

// The computed accounts as the report reads them, without a copy of every figure into variants.
class TrptGeneralLedger::Accounts : public report::RowsOf<LedgerAccount>
{
public:
    // Besides the account's own fields this source supplies DebitSum, CreditSum and AmountSum,
    // which the footer of the detail rows shows; the entries have no such fields.
    explicit Accounts(const std::vector<LedgerAccount> &accounts)
        : RowsOf(
            { { "GLAccountID", [](const LedgerAccount &a) { return QVariant(a.GLAccountID); } },
                { "GLAccount", [](const LedgerAccount &a) { return QVariant(a.GLAccount); } },
                { "AccountName", [](const LedgerAccount &a) { return QVariant(a.AccountName); } },
                { "PeriodOpeningBal",
                    [](const LedgerAccount &a) {
                        return QVariant::fromValue(a.PeriodOpeningBal);
                    } },
                { "PeriodClosingBal",
                    [](const LedgerAccount &a) {
                        return QVariant::fromValue(a.PeriodClosingBal);
                    } },
                { "DebitSum",
                    [](const LedgerAccount &a) { return QVariant::fromValue(a.debitSum); } },
                { "CreditSum",
                    [](const LedgerAccount &a) { return QVariant::fromValue(a.creditSum); } },
                { "AmountSum",
                    [](const LedgerAccount &a) { return QVariant::fromValue(a.amountSum); } } },
            &accounts)
    { }
};

// The ledger rows of the account the master source stands on.
class TrptGeneralLedger::Entries : public report::RowsOf<LedgerEntry>
{
public:
    // No rows are passed at construction; first() supplies them once the master stands on an
    // account.
    explicit Entries(const Accounts &accounts)
        : RowsOf({ { "SourceType", [](const LedgerEntry &e) { return QVariant(e.SourceType); } },
            { "JVNumber", [](const LedgerEntry &e) { return QVariant(e.JVNumber); } },
            { "TransDate", [](const LedgerEntry &e) { return QVariant(e.TransDate); } },
            { "TransDescriptionPlus",
                [](const LedgerEntry &e) { return QVariant(e.TransDescriptionPlus); } },
            { "Debit", [](const LedgerEntry &e) { return money(e.Debit); } },
            { "Credit", [](const LedgerEntry &e) { return money(e.Credit); } } })
        , accounts_(accounts)
    { }

    // Rewinding is the moment the detail changes account: the rows are swapped first, then the
    // base class goes to the start of the new list. Without the swap the previous account's
    // entries would be read again. When the master has no current account, the row list is null.
    void first() override
    {
        const LedgerAccount *account = accounts_.current();
        setRows(account ? &account->entries : nullptr);
        RowsOf::first();
    }

private:
    // Held by reference, so the master source has to outlive this one.
    const Accounts &accounts_;
};

// Each member is built from the one before: accounts_ takes the address of data_, and entries_
// refers to *accounts_. data_ therefore has to be declared first in the class, and its accounts
// must not be added, removed or moved while the sources are in use.
TrptGeneralLedger::TrptGeneralLedger(const store::DatabasePtr &db, int period, int year)
    : data_(computeGeneralLedger(*db, year, period))
    , accounts_(std::make_unique<Accounts>(data_))
    , entries_(std::make_unique<Entries>(*accounts_))
{
    setSource(accounts_.get());

    font = report::reportFont(9);
    report::Band &title = report::addStandardListFrame(*this, QStringLiteral("总账"), kColumns);
    title.height = 52;
    title.addLabel(periodLabel(period, year), QRectF(0, 32, 300, report::listLineHeight))
        .named(QStringLiteral("lblPeriod"));

    // The account band.
    report::Band &account = addBand(report::BandType::Detail, 22);
    account.addField(QStringLiteral("GLAccount"), QRectF(0, 4, 86, 18))
        .bold()
        .named(QStringLiteral("txtGLAccount"));
    account.addField(QStringLiteral("AccountName"), QRectF(88, 4, 300, 18))
        .bold()
        .named(QStringLiteral("txtAccountName"));
    // The caption sits in the Credit column and the figure in the balance column, the same
    // arrangement as the closing balance in the footer, so both balances line up.
    account.addLabel(QStringLiteral("起始余额:"), report::listCell(kCredit, 4))
        .aligned(kRight)
        .named(QStringLiteral("lblOpening"));
    account
        .addField(QStringLiteral("PeriodOpeningBal"), report::listCell(kBalance, 4), kAmountFormat)
        .aligned(kRight)
        .named(QStringLiteral("txtPeriodOpeningBal"));

    // Its ledger rows, and their totals only when there are rows.
    report::SubDetail &rows = addSubDetail(entries_.get(), report::listLineHeight);
    // Six of the seven columns are printed per row. Amount is left out, and its column carries
    // only the opening balance, the sum and the closing balance.
    for (const report::ListColumn &column : kColumns) {
        if (column.field == kBalance.field)
            continue;
        const QString field = QString::fromLatin1(column.field);
        rows.band.addField(field, report::listCell(column), QString::fromLatin1(column.format))
            .aligned(column.alignment)
            .named(field);
    }
    // The footer belongs to this detail, so an account without entries in the period shows just
    // its account line with the opening balance.
    rows.printIfEmpty = false;
    // Room for two lines of text: the sums start at 2 and the closing balance at 22.
    rows.footer.height = 42;
    rows.footer.addLine(QLineF(kDebit.x, 1, report::listBodyWidth, 1), 0.5);
    // The period is padded to two digits: 3 gives "月份 03 合计:".
    rows.footer
        .addLabel(QStringLiteral("月份 %1 合计:").arg(period, 2, 10, QLatin1Char('0')),
            QRectF(202, 2, 246, 18))
        .aligned(kRight)
        .named(QStringLiteral("lblPeriodTotals"));
    const std::pair<const char *, const report::ListColumn *> sums[]
        = { { "DebitSum", &kDebit }, { "CreditSum", &kCredit }, { "AmountSum", &kBalance } };
    // Each sum is placed by the column it totals, so it stays beneath that column if the positions
    // in kColumns change.
    for (const auto &[field, column] : sums) {
        rows.footer
            .addField(QString::fromLatin1(field), report::listCell(*column, 2), kAmountFormat)
            .aligned(kRight)
            .named(QStringLiteral("txt") + QString::fromLatin1(field));
    }
    rows.footer.addLabel(QStringLiteral("余额结帐:"), report::listCell(kCredit, 22))
        .aligned(kRight)
        .named(QStringLiteral("lblClosing"));
    rows.footer
        .addField(QStringLiteral("PeriodClosingBal"), report::listCell(kBalance, 22), kAmountFormat)
        .aligned(kRight)
        .named(QStringLiteral("txtPeriodClosingBal"));
}

// Defined here because the unique_ptr members need the complete Accounts and Entries types to
// delete them, and those are defined only in this source file.
TrptGeneralLedger::~TrptGeneralLedger() = default;

} // namespace ledger

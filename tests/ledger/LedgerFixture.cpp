/*
 * Writes vouchers straight into JV and JVDet and reads the ledger tables back, so tests can set up
 * data that the posting refuses and check what a posting did. A voucher is described by a
 * VoucherSpec; addSimpleVoucher builds a balanced one and hands it to addVoucher, which writes the
 * header first and then the lines under the same JVID. After a posting, actualAmounts and
 * historyAmounts build the same kind of map from two different tables, so a test can compare them
 * directly.
 */
#include "LedgerFixture.h"

#include "store/Database.h"
#include "store/Schema.h"
#include "store/Sql.h"

namespace ledgertest {

qint64 LedgerFixture::addVoucher(const VoucherSpec &spec)
{
    // In an empty JV the max is NULL, which coalesce turns into 0, so the first voucher gets JVID
    // 1.
    const qint64 id = scalar("SELECT coalesce(max(JVID), 0) + 1 FROM JV").toLongLong();
    // The header amount is the sum of the positive lines: 10000 and -9900 give 10000. Unsigned
    // addition wraps, where signed overflow would be undefined.
    qint64 debit = 0;
    for (const LineSpec &l : spec.lines)
        // Some refusal cases hold lines whose sum does not fit: the header's amount wraps.
        debit = qint64(quint64(debit) + quint64(std::max<qint64>(l.amount, 0)));
    db()->exec("INSERT INTO JV (JVID, GLYear, GLPeriod, JVNumber, Source, TransType, TransDate,"
               " TransDescription, JVAmount, Posted, AutoReverse) VALUES (?, ?, ?, ?, ?, ?, ?, ?,"
               " ?, ?, ?)",
        { id, spec.year, spec.period, spec.number, spec.source, spec.transType, spec.date,
            spec.description, debit, int(spec.posted), int(spec.autoReverse) });
    int seq = 0;
    for (const LineSpec &l : spec.lines) {
        db()->exec("INSERT INTO JVDet (JVID, Seq, GLAccountID, GLAmount) VALUES (?, ?, ?, ?)",
            { id, ++seq, l.account, l.amount });
    }
    return id;
}

qint64 LedgerFixture::addSimpleVoucher(int year, int period, qint64 amount, qint64 debitAccount,
    qint64 creditAccount, bool autoReverse)
{
    VoucherSpec v;
    v.year = year;
    v.period = period;
    v.date = QStringLiteral("%1-%2-01").arg(year).arg(period, 2, 10, QLatin1Char('0'));
    v.autoReverse = autoReverse;
    v.lines = { { debitAccount, amount }, { creditAccount, -amount } };
    return addVoucher(v);
}

std::vector<std::string> LedgerFixture::dump(const QString &table) const
{
    // The schema's fields by name: "*" would add the rowid column a server company's tables have.
    QStringList columns;
    for (const store::FieldDef &f : store::Schema::company().tableOrThrow(table).fields)
        columns.append(store::sql::quote(f.name));
    // Sorting by position needs a table with at least three fields.
    store::Statement st = db()->prepare(
        QStringLiteral("SELECT %1 FROM %2 ORDER BY 1, 2, 3").arg(columns.join(u','), table));
    std::vector<std::string> rows;
    while (st.step()) {
        QStringList fields;
        for (int i = 0; i < st.columnCount(); ++i)
            fields.append(st.columnIsNull(i) ? QStringLiteral("NULL") : st.column(i).toString());
        rows.push_back(fields.join(QLatin1Char('|')).toStdString());
    }
    return rows;
}

bool LedgerFixture::posted(qint64 jvId) const
{
    return scalar("SELECT Posted FROM JV WHERE JVID = ?", { jvId }).toInt() == 1;
}

int LedgerFixture::historyRowsOf(qint64 jvId) const
{
    return scalar("SELECT count(*) FROM GLHist WHERE JVID = ?", { jvId }).toInt();
}

Amounts LedgerFixture::actualAmounts() const
{
    Amounts out;
    store::Statement st = db()->prepare(
        "SELECT GLAccountID, GLYear, Amount1, Amount2, Amount3, Amount4, Amount5, Amount6,"
        " Amount7, Amount8, Amount9, Amount10, Amount11, Amount12 FROM GLActual");
    while (st.step()) {
        // Columns 0 and 1 are account and year, so period p is in column p + 1: Amount1 in 2,
        // Amount12 in 13.
        for (int p = 1; p <= 12; ++p) {
            if (const qint64 a = st.columnInt64(p + 1))
                out[{ st.columnInt64(0), int(st.columnInt64(1)), p }] = a;
        }
    }
    return out;
}

Amounts LedgerFixture::historyAmounts() const
{
    Amounts out;
    // HAVING drops sums of zero just as actualAmounts drops zero periods; otherwise lines that
    // cancel out would leave an entry on one side only.
    store::Statement st = db()->prepare("SELECT GLAccountID, GLYear, GLPeriod, sum(Amount)"
                                        " FROM GLHist GROUP BY 1, 2, 3 HAVING sum(Amount) <> 0");
    while (st.step())
        out[{ st.columnInt64(0), int(st.columnInt64(1)), int(st.columnInt64(2)) }]
            = st.columnInt64(3);
    return out;
}

} // namespace ledgertest

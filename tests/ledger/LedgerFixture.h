#pragma once
#include "support/CompanyFixture.h"

#include <QString>
#include <QVariant>

#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace ledgertest {

// One line of a voucher written by a test: an empty account is a null QVariant.
struct LineSpec
{
    QVariant account;
    qint64 amount = 0; // ten-thousandths
};

// A voucher as a test writes it, straight into JV and JVDet.
struct VoucherSpec
{
    QVariant year = 2024;
    QVariant period = 3;
    QVariant number = 1001;
    QVariant date = QStringLiteral("2024-03-15");
    QString source = QStringLiteral("总账");
    QString transType = QStringLiteral("凭证");
    QString description = QStringLiteral("测试凭证");
    bool autoReverse = false;
    bool posted = false;
    std::vector<LineSpec> lines;
};

// Per (account, year, period) amounts, zero entries left out.
using Amounts = std::map<std::tuple<qint64, int, int>, qint64>;

// A company with helpers to write vouchers and to read the ledger back.
class LedgerFixture : public testsupport::CompanyFixture
{
protected:
    // Writes the voucher with the next free JVID and returns the JVID.
    qint64 addVoucher(const VoucherSpec &spec);
    // The balanced two-line voucher most tests need.
    qint64 addSimpleVoucher(int year, int period, qint64 amount, qint64 debitAccount = 1,
        qint64 creditAccount = 2, bool autoReverse = false);

    // Every row of `table` in stored form, one text per row with the fields
    // separated by '|' and null written NULL, in a fixed order (for comparing
    // a table before and after).
    std::vector<std::string> dump(const QString &table) const;
    bool posted(qint64 jvId) const;
    int historyRowsOf(qint64 jvId) const;
    // GLActual's period amounts and the sums of GLHist per account, year
    // and period.
    Amounts actualAmounts() const;
    Amounts historyAmounts() const;
};

} // namespace ledgertest

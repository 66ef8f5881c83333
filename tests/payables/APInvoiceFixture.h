#pragma once
// A company for the payable invoice tests: a chart, three currencies (home at rate 0, one at
// rate 3, one at 0.25), vendors with and without terms, and invoices with their distribution
// lines written with plain SQL; the windows a test opened are closed again after it.
#include "support/CompanyFixture.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <initializer_list>
#include <utility>

namespace payablestest {

class APInvoiceFixture : public testsupport::CompanyFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A vendor with its terms (null: empty).
    void addTermsVendor(qint64 id, const QString &number, qint64 currency, QVariant discPC = {},
        QVariant discDays = {}, QVariant delayDays = {}, bool suspended = false,
        const QString &description = QString());
    // An invoice with its lines (Seq, account, amount in cents); amount in cents.
    void addInvoice(qint64 id, qint64 vendor, const QString &number, qint64 amountCents,
        std::initializer_list<std::tuple<int, qint64, qint64>> lines, bool posted = false,
        int year = 2023, int period = 1);
    void addAccount(qint64 id, const QString &number, const QString &name, bool suspended = false);

    // Lets queued notices reach the windows and frees the windows that closed.
    static void settle();
};

// Cents as the store keeps money (ten-thousandths).
constexpr qint64 storedCents(qint64 c)
{
    return c * 100;
}

} // namespace payablestest

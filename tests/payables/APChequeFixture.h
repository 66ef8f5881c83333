#pragma once
// A company for the cheque tests: two currencies (the home one at rate 0, one at rate 4), banks
// in each, vendors and payable invoices written with plain SQL; the windows a test opened are
// closed again after it.
#include "support/CompanyFixture.h"

#include <QDate>
#include <QString>
#include <QVariant>

namespace payablestest {

// Cents as the store keeps money (ten-thousandths).
constexpr qint64 cents(qint64 c)
{
    return c * 100;
}

struct InvoiceRow
{
    qint64 id = 0;
    qint64 vendor = 10005;
    QString number = QString();
    qint64 amount = 0; // cents
    qint64 owing = 0; // cents
    qint64 discount = 0; // cents
    QVariant discountDate = QVariant(); // QDate or null
    bool discountTaken = false;
    bool posted = true;
    qint64 paid = 0; // cents
};

class APChequeFixture : public testsupport::CompanyFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    void addVendor(qint64 id, const QString &number, qint64 currency, bool suspended = false);
    void addInvoice(const InvoiceRow &row);
    // A stored cheque; `number` null: not numbered.
    void addCheque(qint64 id, QVariant number, QVariant vendor, qint64 bank, qint64 amountCents,
        const QDate &date = QDate(2024, 3, 15), bool posted = false, bool isVoid = false);
    void addAllocation(qint64 cheque, qint64 invoice, int seq, qint64 paymentCents);

    // Lets queued notices reach the windows and frees the windows that closed.
    static void settle();
};

} // namespace payablestest

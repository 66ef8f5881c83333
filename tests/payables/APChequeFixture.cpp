/*
 * Prepares the database the cheque tests start from and takes down what they opened. SetUp pins
 * the current date and writes company, currencies, banks and vendors. The add functions then
 * insert single rows with SQL, past the rules of the forms, so a test can create states directly.
 * Amounts arrive in cents and are stored in ten-thousandths. TearDown deletes the remaining
 * windows, lets pending events run and releases the date.
 */
#include "APChequeFixture.h"

#include "core/DateText.h"
#include "ui/FormRegistry.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

namespace payablestest {

void APChequeFixture::SetUp()
{
    // Pinned so that default dates and discount dates give the same result on whatever day the
    // tests run.
    core::setTodayOverride(QDate(2024, 3, 15));
    db()->exec("INSERT INTO Company (CompanyNo, FiscalYear, DefaultPeriodYYYY, DefaultPeriodPP,"
               " EPeriodFromYYYY, EPeriodFromPP) VALUES (1, 2024, 2024, 3, 2024, 1)");
    db()->exec("INSERT INTO Currency (CurrencyID, CurrencyName, ExchangeRate, APGLAccountID,"
               " APDiscGLAccountID, ARGLAccountID, ARDiscGLAccountID, GainLossExchangeGLAccntID)"
               " VALUES (1, '人民币', 0, 2100, 4100, 1200, 4200, 7000),"
               " (2, '美元', 4, 2101, 4101, 1201, 4201, 7001)");
    db()->exec("INSERT INTO Bank (BankID, BankName, BankGLAccountID, CurrencyID) VALUES"
               " (1, '工行', 1000, 1), (2, '美元户', 1001, 2), (3, '农行', 1002, 1)");
    addVendor(10005, QStringLiteral("V1"), 1);
    addVendor(10006, QStringLiteral("V2"), 2);
    addVendor(10007, QStringLiteral("VS"), 1, true);
}

void APChequeFixture::TearDown()
{
    // Copied before deleting, because a closing window may change the registry's own list. A
    // window that goes down with another leaves its QPointer null, and deleting null does nothing.
    QList<QPointer<QWidget>> windows;
    for (QWidget *window : ui::formRegistry().windows())
        windows.append(window);
    for (const QPointer<QWidget> &window : windows)
        delete window.data();
    settle();
    core::setTodayOverride({});
}

void APChequeFixture::addVendor(qint64 id, const QString &number, qint64 currency, bool suspended)
{
    db()->exec(QStringLiteral("INSERT INTO Vendor (VendorID, VendorNo, VendorName, AddressLine1,"
                              " City, CurrencyID, Suspended) VALUES (?, ?, ?, ?, ?, ?, ?)"),
        { id, number, QStringLiteral("供应商") + number, QStringLiteral("一号路"),
            QStringLiteral("上海"), currency, int(suspended) });
}

void APChequeFixture::addInvoice(const InvoiceRow &r)
{
    // Owing is stored as given and not worked out from amount and paid, so the caller has to keep
    // the three consistent.
    db()->exec(
        QStringLiteral("INSERT INTO APInv (APInvoiceID, VendorID, InvoiceNo, InvoiceDate, DueDate,"
                       " DiscountDate, InvoiceAmount, PaidAmount, DiscountAmount, DiscountTaken,"
                       " Owing, GLYear, GLPeriod, Posted) VALUES (?, ?, ?, '2024-03-01',"
                       " '2024-04-01', ?, ?, ?, ?, ?, ?, 2024, 3, ?)"),
        { r.id, r.vendor, r.number, r.discountDate, cents(r.amount), cents(r.paid),
            cents(r.discount), int(r.discountTaken), cents(r.owing), int(r.posted) });
}

void APChequeFixture::addCheque(qint64 id, QVariant number, QVariant vendor, qint64 bank,
    qint64 amountCents, const QDate &date, bool posted, bool isVoid)
{
    // A void cheque gets null year, period and date, and the date argument is then ignored.
    db()->exec(QStringLiteral("INSERT INTO APCheq (ChequeID, ChequeNo, VendorID, BankID, GLYear,"
                              " GLPeriod, ChequeDate, ChequeAmount, Reconciled, Posted, Void)"
                              " VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?)"),
        { id, number, vendor, bank, isVoid ? QVariant() : QVariant(2024),
            isVoid ? QVariant() : QVariant(3), isVoid ? QVariant() : QVariant(date),
            cents(amountCents), int(posted), int(isVoid) });
}

void APChequeFixture::addAllocation(qint64 cheque, qint64 invoice, int seq, qint64 paymentCents)
{
    // Writes just the link: neither the cheque's amount nor the invoice's owing changes.
    db()->exec(QStringLiteral("INSERT INTO APInvChq (APInvoiceID, ChequeID, Seq, PaymentAmount)"
                              " VALUES (?, ?, ?, ?)"),
        { invoice, cheque, seq, cents(paymentCents) });
}

void APChequeFixture::settle()
{
    // processEvents does not carry out deleteLater requests, so those are sent separately.
    // Repeated because handling one event can queue another.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace payablestest

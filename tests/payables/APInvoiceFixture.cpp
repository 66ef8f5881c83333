/*
 * Builds the data the payable invoice tests run on and takes the opened windows down again. SetUp
 * fixes today's date first and then fills company, currencies, accounts and vendors with plain
 * SQL, so that no form's checks or defaults have a hand in them. Tests add their invoices the same
 * way and open windows on them. TearDown deletes the windows still registered and works off the
 * queued events before it lifts the fixed date.
 */
#include "APInvoiceFixture.h"

#include "core/DateText.h"
#include "ui/FormRegistry.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

namespace payablestest {

void APInvoiceFixture::SetUp()
{
    core::setTodayOverride(QDate(2023, 1, 20));
    // Fiscal year, default period and the allowed range of 1/2023 to 12/2023 agree with the fixed
    // date. The expected range is not set here; a test that wants its warning sets it.
    db()->exec("INSERT INTO Company (CompanyNo, FiscalYear, DefaultPeriodYYYY, DefaultPeriodPP,"
               " EPeriodFromYYYY, EPeriodFromPP, EPeriodToYYYY, EPeriodToPP, APInvPONumbers,"
               " APInvDescriptions) VALUES (1, 2023, 2023, 1, 2023, 1, 2023, 12, 1, 1)");
    db()->exec("INSERT INTO Currency (CurrencyID, CurrencyName, ExchangeRate, APGLAccountID,"
               " APDiscGLAccountID, ARGLAccountID, ARDiscGLAccountID, GainLossExchangeGLAccntID)"
               " VALUES (1, '人民币', 0, 2100, 4100, 1200, 4200, 7000),"
               " (2, '美元', 3, 2101, 4101, 1201, 4201, 7001),"
               " (3, '日元', 0.25, 2102, 4102, 1202, 4202, 7002)");
    addAccount(2100, QStringLiteral("2100"), QStringLiteral("应付帐款"));
    addAccount(2101, QStringLiteral("2101"), QStringLiteral("应付美元"));
    addAccount(2102, QStringLiteral("2102"), QStringLiteral("应付日元"));
    addAccount(7000, QStringLiteral("7000"), QStringLiteral("汇兑损益"));
    addAccount(7001, QStringLiteral("7001"), QStringLiteral("汇兑损益美元"));
    addAccount(7002, QStringLiteral("7002"), QStringLiteral("汇兑损益日元"));
    addAccount(5000, QStringLiteral("5000"), QStringLiteral("办公费"));
    addAccount(5001, QStringLiteral("5001"), QStringLiteral("运费"));
    addAccount(5002, QStringLiteral("5002"), QStringLiteral("租金"));
    addAccount(5009, QStringLiteral("5009"), QStringLiteral("停用"), true);
    // V1 has full terms; V2 and V3 have none and stand for the other two currencies; VS is
    // suspended.
    addTermsVendor(10005, QStringLiteral("V1"), 1, 1.5, 15, 45, false, QStringLiteral("办公用品"));
    addTermsVendor(10006, QStringLiteral("V2"), 2);
    addTermsVendor(10007, QStringLiteral("V3"), 3);
    addTermsVendor(10008, QStringLiteral("VS"), 1, {}, {}, {}, true);
}

void APInvoiceFixture::TearDown()
{
    // Deleting one window may take others along and change the registry, so the list is copied
    // first. A QPointer whose window is gone is null, and deleting null does nothing.
    QList<QPointer<QWidget>> windows;
    for (QWidget *window : ui::formRegistry().windows())
        windows.append(window);
    for (const QPointer<QWidget> &window : windows)
        delete window.data();
    settle();
    core::setTodayOverride({});
}

void APInvoiceFixture::addTermsVendor(qint64 id, const QString &number, qint64 currency,
    QVariant discPC, QVariant discDays, QVariant delayDays, bool suspended,
    const QString &description)
{
    // An empty description is stored as NULL, not as empty text; the editor tests expect a null
    // field for such a vendor.
    db()->exec(QStringLiteral("INSERT INTO Vendor (VendorID, VendorNo, VendorName, AddressLine1,"
                              " City, CurrencyID, Suspended, DiscPC, DiscDays, DelayDays,"
                              " DefaultInvDescription, Phone) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?,"
                              " ?, ?, ?)"),
        { id, number, QStringLiteral("供应商") + number, QStringLiteral("一号路"),
            QStringLiteral("上海"), currency, int(suspended), discPC, discDays, delayDays,
            description.isEmpty() ? QVariant() : QVariant(description),
            QStringLiteral("021-1234") });
}

void APInvoiceFixture::addInvoice(qint64 id, qint64 vendor, const QString &number,
    qint64 amountCents, std::initializer_list<std::tuple<int, qint64, qint64>> lines, bool posted,
    int year, int period)
{
    // Nothing here checks that the lines add up to the amount, and the identifier counter is not
    // moved. Owing starts as the whole amount, with nothing paid.
    db()->exec(
        QStringLiteral("INSERT INTO APInv (APInvoiceID, VendorID, InvoiceNo, InvoiceDate, DueDate,"
                       " InvoiceAmount, PaidAmount, Owing, GLYear, GLPeriod, Posted) VALUES"
                       " (?, ?, ?, '2023-01-10', '2023-02-10', ?, 0, ?, ?, ?, ?)"),
        { id, vendor, number, storedCents(amountCents), storedCents(amountCents), year, period,
            int(posted) });
    for (const auto &[seq, account, amount] : lines)
        db()->exec(QStringLiteral("INSERT INTO APInvDet (APInvoiceID, Seq, GLAccountID, GLAmount)"
                                  " VALUES (?, ?, ?, ?)"),
            { id, seq, account, storedCents(amount) });
}

void APInvoiceFixture::addAccount(
    qint64 id, const QString &number, const QString &name, bool suspended)
{
    db()->exec(QStringLiteral("INSERT INTO GLAccnt (GLAccountID, GLAccount, AccountName,"
                              " AccountType, Suspended) VALUES (?, ?, ?, 1, ?)"),
        { id, number, name, int(suspended) });
}

void APInvoiceFixture::settle()
{
    // processEvents leaves deferred deletions alone, so they are sent on their own; there are
    // several rounds because handling one event can queue others.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace payablestest

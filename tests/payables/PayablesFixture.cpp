/*
 * Fills a company with rows for the payables tests and, after a test, clears away the windows it
 * left open. TearDown deletes those windows and then runs settle(), which tests also call after a
 * click that closes a form.
 */
#include "PayablesFixture.h"

#include "ui/FormRegistry.h"

#include <QCoreApplication>
#include <QPointer>

namespace payablestest {

void PayablesFixture::TearDown()
{
    // The windows a test opened belong to its company, which goes with the test.
    QList<QPointer<QWidget>> windows;
    // The list is copied because deleting a window can change the registry; the guarded pointers
    // cover a window that takes another with it.
    for (QWidget *window : ui::formRegistry().windows())
        windows.append(window);
    for (const QPointer<QWidget> &window : windows)
        delete window.data();
    settle();
}

void PayablesFixture::addCurrencies()
{
    db()->exec(QStringLiteral(
        "INSERT INTO Currency (CurrencyID, CurrencyName, APGLAccountID, APDiscGLAccountID, "
        "ARGLAccountID, ARDiscGLAccountID) VALUES "
        "(1, '人民币', 1, 1, 1, 1), (2, '美元', 1, 1, 1, 1)"));
}

void PayablesFixture::addVendorType(qint64 id, const QString &name, QVariant parent)
{
    db()->exec(QStringLiteral(
                   "INSERT INTO VendorType (VendorTypeID, TypeName, VT_parent) VALUES (?, ?, ?)"),
        { id, name, parent });
}

void PayablesFixture::addVendor(qint64 id, const QString &number, const QString &name, int currency,
    bool suspended, QVariant type)
{
    db()->exec(QStringLiteral("INSERT INTO Vendor (VendorID, VendorNo, VendorName, CurrencyID, "
                              "Suspended, VendorTypeID) VALUES (?, ?, ?, ?, ?, ?)"),
        { id, number, name, currency, suspended ? 1 : 0, type });
}

void PayablesFixture::settle()
{
    // Handling one event can post another, hence several rounds; processEvents() leaves deferred
    // deletes alone, so they are sent explicitly.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace payablestest

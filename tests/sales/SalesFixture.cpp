/*
 * Writes customers and customer types as plain rows, and after each test deletes the registered
 * windows and drains the event queue.
 */
#include "SalesFixture.h"

#include "ui/FormRegistry.h"

#include <QCoreApplication>
#include <QPointer>

namespace salestest {

void SalesFixture::TearDown()
{
    // The windows a test opened belong to its company, which goes with the test.
    QList<QPointer<QWidget>> windows;
    for (QWidget *window : ui::formRegistry().windows())
        windows.append(window);
    // Deleting one window may destroy another in the list; its QPointer is then null and delete
    // does nothing.
    for (const QPointer<QWidget> &window : windows)
        delete window.data();
    settle();
}

void SalesFixture::addCustomerType(qint64 id, const QString &name, QVariant parent)
{
    db()->exec(QStringLiteral("INSERT INTO CusType (CustomerTypeID, TypeName, CT_parent) "
                              "VALUES (?, ?, ?)"),
        { id, name, parent });
}

void SalesFixture::addCustomer(qint64 id, const QString &number, QVariant type)
{
    db()->exec(QStringLiteral("INSERT INTO Customer (CustomerID, CustomerNo, CustomerName, "
                              "CustomerTypeID, CurrencyID) VALUES (?, ?, ?, ?, 1)"),
        { id, number, QStringLiteral("客户") + number, type });
}

void SalesFixture::settle()
{
    // processEvents leaves deferred deletes queued, so they are sent explicitly; handling one
    // round may queue the next.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace salestest

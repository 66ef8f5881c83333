/*
 * Seeds a company with the rows that retail windows work on and clears those windows away after
 * each test. The add methods insert directly through db(), and TearDown deletes each window still
 * registered, then runs settle for whatever the deletions leave queued.
 */
#include "RetailFixture.h"

#include "ui/FormRegistry.h"

#include <QCoreApplication>
#include <QPointer>

namespace retailtest {

void RetailFixture::TearDown()
{
    // The windows a test opened belong to its company, which goes with the test.
    QList<QPointer<QWidget>> windows;
    // Guarded copies, because deleting one window can take another with it; that pointer then
    // turns null and its delete does nothing.
    for (QWidget *window : ui::formRegistry().windows())
        windows.append(window);
    for (const QPointer<QWidget> &window : windows)
        delete window.data();
    settle();
}

void RetailFixture::addMasters()
{
    db()->exec(QStringLiteral("INSERT INTO Company (CompanyNo, DefaultCurrencyID) VALUES (1, 2)"));
    db()->exec(QStringLiteral(
        "INSERT INTO Currency (CurrencyID, CurrencyName, APGLAccountID, APDiscGLAccountID, "
        "ARGLAccountID, ARDiscGLAccountID) VALUES "
        "(1, '人民币', 1, 1, 1, 1), (2, '美元', 1, 1, 1, 1)"));
    db()->exec(QStringLiteral(
        "INSERT INTO Salesman (SalesmanID, LastName, FirstName) VALUES (4, '伟', '王')"));
}

void RetailFixture::addBuyerType(qint64 id, const QString &name, QVariant parent)
{
    db()->exec(QStringLiteral("INSERT INTO BuyerType (BuyerTypeID, TypeName, BT_parent) "
                              "VALUES (?, ?, ?)"),
        { id, name, parent });
}

void RetailFixture::addBuyer(qint64 id, const QString &number, QVariant type)
{
    db()->exec(QStringLiteral("INSERT INTO Buyer (BuyerID, BuyerNo, BuyerName, BuyerTypeID, "
                              "CurrencyID) VALUES (?, ?, ?, ?, 1)"),
        { id, number, QStringLiteral("顾客") + number, type });
}

void RetailFixture::settle()
{
    // Handling one event can post further ones, so three rounds are run. Deferred deletions are
    // sent explicitly because processEvents alone can leave them queued.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace retailtest

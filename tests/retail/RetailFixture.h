#pragma once
// A company for the retail tests: buyer types and buyers written with plain SQL, and the windows
// a test opened closed again after it.
#include "support/CompanyFixture.h"

#include <QString>
#include <QVariant>

namespace retailtest {

class RetailFixture : public testsupport::CompanyFixture
{
protected:
    void TearDown() override;

    // Currencies 1 (人民币) and 2 (美元), the company's default 2, salesman 4.
    void addMasters();
    // A buyer type; `parent` null: a top-level type.
    void addBuyerType(qint64 id, const QString &name, QVariant parent = {});
    // A buyer named "顾客" + number in currency 1; `type` null: no type.
    void addBuyer(qint64 id, const QString &number, QVariant type = {});

    // Lets queued notices reach the windows and frees the windows that closed.
    static void settle();
};

} // namespace retailtest

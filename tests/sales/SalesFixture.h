#pragma once
// A company for the sales tests: customer types and customers written with plain SQL, and the
// windows a test opened closed again after it.
#include "support/CompanyFixture.h"

#include <QString>
#include <QVariant>

namespace salestest {

class SalesFixture : public testsupport::CompanyFixture
{
protected:
    void TearDown() override;

    // A customer type; `parent` null: a top-level type.
    void addCustomerType(qint64 id, const QString &name, QVariant parent = {});
    // A customer; `type` null: no type.
    void addCustomer(qint64 id, const QString &number, QVariant type = {});

    // Lets queued notices reach the windows and frees the windows that closed.
    static void settle();
};

} // namespace salestest

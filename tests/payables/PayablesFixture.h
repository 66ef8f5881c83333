#pragma once
// A company for the payables tests: currencies, vendor types and vendors written with plain SQL,
// and the windows a test opened closed again after it.
#include "support/CompanyFixture.h"

#include <QString>
#include <QVariant>

namespace payablestest {

class PayablesFixture : public testsupport::CompanyFixture
{
protected:
    void TearDown() override;

    // Currencies 1 人民币 and 2 美元.
    void addCurrencies();
    // A vendor type; `parent` null: a top-level type.
    void addVendorType(qint64 id, const QString &name, QVariant parent = {});
    // A vendor of currency `currency`; `type` null: no type.
    void addVendor(qint64 id, const QString &number, const QString &name, int currency = 1,
        bool suspended = false, QVariant type = {});

    // Lets queued notices reach the windows and frees the windows that closed.
    static void settle();
};

} // namespace payablestest

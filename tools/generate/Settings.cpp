// The company's settings row, its currency and a warehouse, so the program
// opens the generated company without running the new-company wizard.
#include "generate/Generator.h"

#include "store/Table.h"
#include "store/Transaction.h"

namespace {

// Picks the lowest account number of the given type, so repeated calls with one type return the
// same account. With no such account, min() yields NULL and toInt() turns it into 0.
int accountOfType(generate::Context &c, int type)
{
    return generate::firstValue(*c.db,
        QStringLiteral("SELECT min(GLAccountID) FROM GLAccnt "
                       "WHERE AccountType = %1")
            .arg(type))
        .toInt();
}

// Writes one row each to Currency, Warehse and Company in a single transaction, and returns those
// 3 rows as its count. The account lookups read GLAccnt, so the accounts have to exist before this
// runs.
int generateSettings(generate::Context &c)
{
    store::Transaction tx(c.db);
    // Read once, so the fiscal year and both period years below agree.
    const int year = QDate::currentDate().year();

    store::Table currency(c.db, "Currency");
    currency.open();
    currency.append();
    currency.fieldByName("CurrencyID")->setAsInteger(1);
    currency.fieldByName("CurrencyName")->setAsString(QStringLiteral("人民币"));
    currency.fieldByName("ExchangeRate")->setAsFloat(1);
    // Both columns get the same type 2 account, since each lookup returns the lowest one.
    for (const char *f : { "APGLAccountID", "APDiscGLAccountID" })
        currency.fieldByName(QLatin1String(f))->setAsInteger(accountOfType(c, 2));
    for (const char *f : { "ARGLAccountID", "ARDiscGLAccountID" })
        currency.fieldByName(QLatin1String(f))->setAsInteger(accountOfType(c, 1));
    currency.post();

    store::Table warehouse(c.db, "Warehse");
    warehouse.open();
    warehouse.append();
    // Key 1 is also what the stock counts fall back on when they find no warehouse.
    warehouse.fieldByName("WarehouseID")->setAsInteger(1);
    warehouse.fieldByName("WarehouseName")->setAsString(QStringLiteral("总仓"));
    warehouse.post();

    store::Table company(c.db, "Company");
    company.open();
    company.append();
    company.fieldByName("CompanyNo")->setAsInteger(1);
    company.fieldByName("CompanyName")->setAsString(QStringLiteral("生成帐套"));
    company.fieldByName("FiscalYear")->setAsInteger(year);
    company.fieldByName("DefaultPeriodYYYY")->setAsInteger(year);
    company.fieldByName("DefaultPeriodPP")->setAsInteger(1);
    company.fieldByName("EPeriodFromYYYY")->setAsInteger(year);
    company.fieldByName("EPeriodFromPP")->setAsInteger(1);
    // Refers to the currency row posted above with key 1; change the two together.
    company.fieldByName("DefaultCurrencyID")->setAsInteger(1);
    company.fieldByName("DfltSalesGLAccountID")->setAsInteger(accountOfType(c, 3));
    company.fieldByName("DfltCOGSGLAccountID")->setAsInteger(accountOfType(c, 4));
    // The same lookup as for the currency's receivable accounts, so inventory defaults to that
    // same account.
    company.fieldByName("DfltInventoryGLAccountID")->setAsInteger(accountOfType(c, 1));
    company.post();
    tx.commit();
    return 3;
}

// 20 places this ahead of the vendors (32) and the stock counts (55), which read the warehouse
// written here.
const generate::Registration settings(QStringLiteral("settings"), 20, &generateSettings);

} // namespace

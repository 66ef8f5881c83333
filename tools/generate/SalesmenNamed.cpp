// The salesmen the customers and the sales invoices name: each customer gets one of the
// salesmen in turn (one in seven none, so the customer filter has something to leave out), and
// each invoice the salesman of its customer, as the invoice editor takes it over.
#include "generate/Generator.h"

#include "store/Transaction.h"

namespace {

int nameSalesmen(generate::Context &c)
{
    const QList<int> salesmen
        = generate::integers(*c.db, QStringLiteral("SELECT SalesmanID FROM Salesman ORDER BY 1"));
    if (salesmen.isEmpty())
        return 0;
    store::Transaction tx(c.db);
    const QList<int> customers
        = generate::integers(*c.db, QStringLiteral("SELECT CustomerID FROM Customer ORDER BY 1"));
    int named = 0;
    generate::RepeatedStatement name(
        *c.db, QStringLiteral("UPDATE Customer SET SalesmanID = ? WHERE CustomerID = ?"));
    for (int i = 0; i < customers.size(); ++i) {
        if (i % 7 == 6)
            continue;
        name.run({ salesmen[i % salesmen.size()], customers[i] });
        ++named;
    }
    c.db->exec(QStringLiteral("UPDATE ARInv SET SalesmanID = (SELECT Customer.SalesmanID FROM "
                              "Customer WHERE Customer.CustomerID = ARInv.CustomerID)"));
    tx.commit();
    return named;
}

// After the invoices, before anything posts them.
const generate::Registration salesmenNamed(QStringLiteral("assigned"), 51, &nameSalesmen);

} // namespace

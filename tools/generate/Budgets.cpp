// A budget for this year on every account of a generated chart, written through the budget
// table as the budget editor writes it: ActualBudget "B", amounts at track-bar steps in the
// account's natural direction.
#include "generate/Generator.h"

#include "ledger/GLBudget.h"
#include "ledger/LedgerPeriods.h"

#include "store/Transaction.h"

#include <QDate>

namespace {

int generateBudgets(generate::Context &c)
{
    const int year = QDate::currentDate().year();
    const Money scale = ledger::newBudgetBarScale();
    store::Transaction tx(c.db);
    QStringList fields { "GLAccountID", "GLYear", "ActualBudget", "OpeningBal" };
    for (int n = 1; n <= ledger::periodsPerYear; ++n)
        fields.append(ledger::amountField(n));
    generate::RowWriter t(*c.db, QStringLiteral("GLBudget"), fields);
    int written = 0;
    store::Statement accounts
        = c.db->prepare(QStringLiteral("SELECT GLAccountID, AccountType FROM GLAccnt"));
    QVariantList row;
    while (accounts.step()) {
        const bool debit = ledger::isDebitAccount(accounts.column(1).toInt());
        row = { accounts.columnInt64(0), year, ledger::budgetKind(),
            QVariant::fromValue(ledger::amountViaTrackBar(
                int(c.random.bounded(ledger::trackBarMax)), scale, debit)) };
        for (int n = 1; n <= ledger::periodsPerYear; ++n) {
            row.append(QVariant::fromValue(ledger::amountViaTrackBar(
                int(c.random.bounded(ledger::trackBarMax / 4)), scale, debit)));
        }
        t.add(row);
        ++written;
    }
    tx.commit();
    return written;
}

const generate::Registration budgets(QStringLiteral("budgets"), 15, &generateBudgets);

} // namespace

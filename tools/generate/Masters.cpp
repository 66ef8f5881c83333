// A foreign currency, the sales taxes and the bank accounts of a generated company, each on
// accounts of the generated chart, so the currency, tax and bank lists and the bank book have
// rows to show.
#include "generate/Generator.h"

#include "store/Transaction.h"

namespace {

int accountOfType(generate::Context &c, int type, int skip = 0)
{
    return generate::firstValue(*c.db,
        QStringLiteral("SELECT GLAccountID FROM GLAccnt WHERE AccountType = %1 "
                       "ORDER BY GLAccountID LIMIT 1 OFFSET %2")
            .arg(type)
            .arg(skip))
        .toInt();
}

int generateMasters(generate::Context &c)
{
    store::Transaction tx(c.db);
    const int payable = accountOfType(c, 2);
    const int receivable = accountOfType(c, 1);
    const int expense = accountOfType(c, 5);
    c.db->exec(QStringLiteral("INSERT INTO Currency (CurrencyID, CurrencyName, ExchangeRate,"
                              " APGLAccountID, APDiscGLAccountID, ARGLAccountID, ARDiscGLAccountID,"
                              " GainLossExchangeGLAccntID) VALUES (2, '美元', 7.1, ?, ?, ?, ?, ?)"),
        { payable, payable, receivable, receivable, expense ? expense : receivable });
    c.db->exec(QStringLiteral("INSERT INTO Tax (TaxID, TaxName, Rate, TaxCode, TaxDescription,"
                              " TaxGLAccountID) VALUES (1, '增值税', 17, 'V', '增值税', ?),"
                              " (2, '消费税', 5, 'C', '消费税', ?)"),
        { payable, payable });
    // The banks keep the first asset accounts after the receivables' one.
    c.db->exec(QStringLiteral("INSERT INTO Bank (BankID, BankName, CurrencyID, BankGLAccountID)"
                              " VALUES (1, '工商银行', 1, ?), (2, '中国银行', 2, ?)"),
        { accountOfType(c, 1, 1), accountOfType(c, 1, 2) });
    tx.commit();
    return 5;
}

const generate::Registration masters(QStringLiteral("masters"), 25, &generateMasters);

} // namespace

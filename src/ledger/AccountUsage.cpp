#include "ledger/AccountUsage.h"

#include "store/Database.h"

namespace ledger {

namespace {

    // The first nineteen are the checks every copy of the program has made. The item's cost and
    // stock accounts and the retail receipts' write-off account name accounts as well: without
    // them an account that a posting still uses could be deleted.
    constexpr AccountUse uses[] = {
        { "Item", "SalesGLAccountID", "该科目商品已存在" },
        { "TaskType", "SalesGLAccountID", "该科目任务已存在" },
        { "Tax", "TaxGLAccountID", "该科目税已存在" },
        { "Currency", "DfltWriteOffGLAccountID", "该科目货币已存在" },
        { "Currency", "APGLAccountID", "该科目货币已存在" },
        { "Currency", "GainLossExchangeGLAccntID", "该科目货币已存在" },
        { "Currency", "APDiscGLAccountID", "该科目货币已存在" },
        { "Currency", "ARGLAccountID", "该科目货币已存在" },
        { "Currency", "ARDiscGLAccountID", "该科目货币已存在" },
        { "Bank", "BankGLAccountID", "该科目银行已存在" },
        { "Company", "DfltSalesGLAccountID", "你的公司使用该科目 (默认销售科目)" },
        { "Company", "DfltCOGSGLAccountID", "你的公司使用该科目 (默认销货成本科目)" },
        { "Company", "DfltInventoryGLAccountID", "你的公司使用该科目 (默认库存商品科目)" },
        { "GLActual", "GLAccountID", "该科目总帐汇总数据已存在" },
        { "GLBudget", "GLAccountID", "该科目预算数据已存在" },
        { "GLHist", "GLAccountID", "该科目历史纪录已存在" },
        { "JVDet", "GLAccountID", "该科目凭证已存在" },
        { "APInvDet", "GLAccountID", "该科目应付账已存在" },
        { "ARInvPmt", "WriteOffGLAccountID", "该科目应收账已存在" },
        { "Item", "COGSGLAccountID", "该科目商品已存在" },
        { "Item", "InventoryGLAccountID", "该科目商品已存在" },
        { "ARInvPmtPOS", "WriteOffGLAccountID", "该科目应收账已存在" },
    };

} // namespace

std::span<const AccountUse> accountUses()
{
    return uses;
}

const AccountUse *findAccountUse(store::Database &db, qint64 accountId)
{
    for (const AccountUse &use : uses) {
        // Names from the table above, never from input.
        store::Statement st
            = db.prepare(QStringLiteral("SELECT 1 FROM \"%1\" WHERE \"%2\" = ? LIMIT 1")
                             .arg(QLatin1String(use.table), QLatin1String(use.field)));
        st.bind(1, accountId);
        if (st.step())
            return &use;
    }
    return nullptr;
}

QString accountInUseText(const AccountUse &use, const QString &number, const QString &name)
{
    const bool first
        = qstrcmp(use.table, uses[0].table) == 0 && qstrcmp(use.field, uses[0].field) == 0;
    const QString head = first ? QStringLiteral("无法删除'") : QStringLiteral("无法删除 '");
    return head + number + QStringLiteral(": ") + name + QStringLiteral("'...\r")
        + QString::fromUtf8(use.reason);
}

} // namespace ledger

/*
 * Describes the currency, tax and bank masters as constant tables and runs their rules against the
 * database. The arrays of controls, rules, uses and columns are tied together in one MasterKind
 * per master, and the shared functions take that kind as a parameter instead of branching on the
 * master. For the editor, checkMasterRecord walks the rules and nextMasterKey works out a new key.
 * For a delete, findMasterUse looks for a row that still holds the key, and masterInUseText words
 * the refusal from what it found.
 */
#include "ledger/MasterRecords.h"

#include "store/Database.h"
#include "store/Dataset.h"
#include "store/Field.h"

namespace ledger {

namespace {

    // The account rows sit on tab 1 and the name and rate on tab 0, which goes with twoTabs being
    // true in the kind below. Where an account row has an empty hint, it just fills the position,
    // because lookup comes after hint in MasterControl.
    constexpr MasterControl currencyControls[] = {
        { ControlKind::Text, "CurrencyName", "名称：", "editCurrencyName", 0 },
        { ControlKind::Number, "ExchangeRate", "汇率：", "editExchangeRate", 0,
            "Factor by which to multiply foreign amount" },
        { ControlKind::Account, "APGLAccountID", "应付账：", "editAPGLAccount", 1, "",
            "APGLAccount" },
        { ControlKind::Account, "APDiscGLAccountID", "应付账折扣：", "editAPDiscGLAccount", 1, "",
            "APDiscGLAccount" },
        { ControlKind::Account, "ARGLAccountID", "应收账：", "editARGLAccount", 1, "",
            "ARGLAccount" },
        { ControlKind::Account, "ARDiscGLAccountID", "应收账折扣：", "editARDiscGLAccount", 1, "",
            "ARDiscGLAccount" },
        { ControlKind::Account, "DfltWriteOffGLAccountID", "默认应收账勾销：",
            "editDfltWriteOffGLAccount", 1, "", "DfltWriteOffGLAccount" },
        { ControlKind::Account, "GainLossExchangeGLAccntID", "兑换获利/损失",
            "editGainLossExchangeGLAccount", 1, "Gain/Loss on Foreign Exchange",
            "GainLossExchangeGLAccount" },
    };

    // Checking stops at the first failure, so this order decides which message the user sees, and
    // missing values come before unknown accounts. DfltWriteOffGLAccountID has no Required rule
    // and may stay empty. GainLossExchangeGLAccntID depends on the rate: with the name and
    // APGLAccountID filled, a rate of 6.5 and no gain/loss account fails on the third rule, while
    // a rate of 0 passes it.
    constexpr MasterRule currencyRules[] = {
        { RuleKind::Required, "CurrencyName", "字段 '货币名称' 必须输入数值" },
        { RuleKind::Required, "APGLAccountID", "字段 '科目' 必须输入数值" },
        { RuleKind::RequiredWhenRate, "GainLossExchangeGLAccntID",
            "字段 '兑换获利/损失 科目' 必须输入数值如果税率已经输入" },
        { RuleKind::Required, "ARGLAccountID", "字段 '科目' 必须输入数值" },
        { RuleKind::Required, "APDiscGLAccountID", "字段 '折扣科目' 必须输入数值" },
        { RuleKind::Required, "ARDiscGLAccountID", "字段 '折扣科目' 必须输入数值" },
        { RuleKind::AccountExists, "APGLAccountID", "科目不存在" },
        { RuleKind::AccountExists, "APDiscGLAccountID", "科目不存在" },
        { RuleKind::AccountExists, "ARGLAccountID", "科目不存在" },
        { RuleKind::AccountExists, "ARDiscGLAccountID", "科目不存在" },
        { RuleKind::AccountExists, "DfltWriteOffGLAccountID", "科目不存在" },
        { RuleKind::AccountExists, "GainLossExchangeGLAccntID", "科目不存在" },
    };

    // Every column that names a currency: a currency still in use by buyers or as the company's
    // home currency would otherwise leave them pointing at nothing.
    constexpr MasterUse currencyUses[] = {
        { "Bank", "CurrencyID", "该货币银行已存在" },
        { "Vendor", "CurrencyID", "该货币供应商已存在" },
        { "Customer", "CurrencyID", "该货币客户货币已存在" },
        { "Buyer", "CurrencyID", "该货币零售客户已存在" },
        { "Company", "DefaultCurrencyID", "该货币是公司的本位币" },
    };

    constexpr MasterColumn currencyColumns[] = {
        { "CurrencyName", "货币名称", 146 },
        { "ExchangeRate", "汇率", 86 },
    };
    // The printed list has columns of its own, so its titles and widths can change without
    // touching the list window.
    constexpr MasterColumn currencyReport[] = {
        { "CurrencyName", "名称", 300 },
        { "ExchangeRate", "汇率", 120 },
    };

    // All rows are on tab 0, matching twoTabs being false for this kind.
    constexpr MasterControl taxControls[] = {
        { ControlKind::Text, "TaxName", "名称:", "editTaxName", 0,
            "Tax Name  (example: PST - Ontario)" },
        { ControlKind::Number, "Rate", "税率 %:", "editRate", 0, "Tax Rate %  (example: 7)" },
        { ControlKind::Code, "TaxCode", "代码:", "editTaxCode", 0,
            "Tax Code prints on invoice detail lines" },
        { ControlKind::Text, "TaxDescription", "摘要:", "editTaxDescription", 0,
            "Tax Description prints on invoice footer  (example: PST)" },
        { ControlKind::Account, "TaxGLAccountID", "科目:", "editTaxGLAccount", 0, "",
            "TaxGLAccount" },
    };

    // Rate uses NonZero because Required would accept a stored 0, which isEmpty counts as a value.
    // A tax with a rate of 0 is therefore refused.
    constexpr MasterRule taxRules[] = {
        { RuleKind::Required, "TaxName", "字段 '名称' 必须输入数值" },
        { RuleKind::Required, "TaxCode", "字段 '代码' 必须输入数值" },
        { RuleKind::Required, "TaxDescription", "字段 '摘要' 必须输入数值" },
        { RuleKind::NonZero, "Rate", "字段 '税率' 必须输入数值" },
        { RuleKind::Required, "TaxGLAccountID", "字段 '帐目' 必须输入数值" },
        { RuleKind::AccountExists, "TaxGLAccountID", "科目不存在" },
    };

    // Every column that names a tax: buyers and every invoice family carry the two taxes too.
    constexpr MasterUse taxUses[] = {
        { "Customer", "Tax1ID", "该税客户已经存在" },
        { "Customer", "Tax2ID", "该税客户已经存在" },
        { "ARInv", "Tax1ID", "该税单据已经存在" },
        { "ARInv", "Tax2ID", "该税单据已经存在" },
        { "Buyer", "Tax1ID", "该税零售客户已经存在" },
        { "Buyer", "Tax2ID", "该税零售客户已经存在" },
        { "ARInvPAY", "Tax1ID", "该税单据已经存在" },
        { "ARInvPAY", "Tax2ID", "该税单据已经存在" },
        { "ARInvPOS", "Tax1ID", "该税单据已经存在" },
        { "ARInvPOS", "Tax2ID", "该税单据已经存在" },
        { "ARInvPOSPAY", "Tax1ID", "该税单据已经存在" },
        { "ARInvPOSPAY", "Tax2ID", "该税单据已经存在" },
        { "CARInv", "Tax1ID", "该税单据已经存在" },
        { "CARInv", "Tax2ID", "该税单据已经存在" },
        { "UnARInv", "Tax1ID", "该税单据已经存在" },
        { "UnARInv", "Tax2ID", "该税单据已经存在" },
        { "UnARExInv", "Tax1ID", "该税单据已经存在" },
        { "UnARExInv", "Tax2ID", "该税单据已经存在" },
    };

    constexpr MasterColumn taxColumns[] = {
        { "TaxName", "名称", 140 },
        { "Rate", "税率", 40 },
        { "TaxCode", "税代码", 50, true },
        { "TaxDescription", "摘要", 140 },
    };
    constexpr MasterColumn taxReport[] = {
        { "TaxName", "名称", 200 },
        { "Rate", "税率", 80 },
        { "TaxCode", "代码", 60 },
        { "TaxDescription", "摘要", 300 },
    };

    constexpr MasterControl bankControls[] = {
        { ControlKind::Text, "BankName", "名称:", "editBankName", 0 },
        { ControlKind::Currency, "CurrencyID", "货币:", "cboCurrency", 0 },
        { ControlKind::Account, "BankGLAccountID", "总账:", "editBankGLAccount", 0, "",
            "BankGLAccount" },
    };

    // The existence rules let an empty key pass, so the Required rules for CurrencyID and
    // BankGLAccountID are what refuse a bank without a currency or an account.
    constexpr MasterRule bankRules[] = {
        { RuleKind::Required, "BankName", "字段 '银行名称' 必须输入数值" },
        { RuleKind::Required, "CurrencyID", "字段 '货币' 必须输入数值" },
        { RuleKind::Required, "BankGLAccountID", "字段 '银行科目' 必须输入数值" },
        { RuleKind::CurrencyExists, "CurrencyID", "货币不存在" },
        { RuleKind::AccountExists, "BankGLAccountID", "科目不存在" },
    };

    // Every column that names a bank: receipts of the retail side and the cash documents are
    // paid into banks as well.
    constexpr MasterUse bankUses[] = {
        { "APCheq", "BankID", "该银行付款结帐已存在" },
        { "ARPmt", "BankID", "该银行收款结帐已存在" },
        { "ARPmtPOS", "BankID", "该银行收款结帐已存在" },
        { "ARInvPAY", "BankID", "该银行单据已存在" },
        { "ARInvPOSPAY", "BankID", "该银行单据已存在" },
    };

    // CurrencyName is filled through the lookup below, so the field name must be the same in both
    // places.
    constexpr MasterColumn bankColumns[] = {
        { "BankName", "银行名称", 174 },
        { "CurrencyName", "货币", 132 },
    };
    // A bank row with CurrencyID 3 shows the CurrencyName of the Currency row whose CurrencyID is
    // 3.
    constexpr MasterLookup bankCurrencyName { "CurrencyName", "CurrencyID", "Currency",
        "CurrencyID", "CurrencyName", 20 };
    // Here CurrencyName comes from the join in the bank kind's reportSql, not from the list's
    // lookup.
    constexpr MasterColumn bankReport[] = {
        { "BankName", "名称", 300 },
        { "CurrencyName", "货币", 200 },
    };

    // The members are set by position, and two neighbouring strings that are swapped still
    // compile, so check the order against MasterKind when editing. The spans refer to the arrays
    // above without copying them, which works because those arrays live as long as the program.
    // removedWith is not given for any of the three kinds and stays empty.
    const MasterKind currencies { "Currency", "CurrencyID", "CurrencyName", "CurrencyName1",
        "frmCurrencies", "frmCurrency", "货币", "Currencies", "New Currency", "需要保存变化吗?",
        "确认(&O)", "显示(&V)", "货币帮助(&H)",
        "货币：本软件可以处理多国货币的转换，对于大多数用户只使用人民币即可。",
        "Currency already exists", "科目不存在", "无法删除 '", 430, true, currencyControls,
        currencyRules, currencyUses, currencyColumns, nullptr, "货币",
        "SELECT * FROM Currency\nORDER BY CurrencyName", currencyReport };

    const MasterKind taxes { "Tax", "TaxID", "TaxName", "TaxName1", "frmTaxes", "frmTax", "税",
        "Taxes", "新税", "需要保存改变吗?", "确定(&O)", "查看(&V)", "税 帮助(&H)", "", "税已经存在",
        "科目未找到", "无法删除税 '", 270, false, taxControls, taxRules, taxUses, taxColumns,
        nullptr, "税", "SELECT * FROM Tax\nORDER BY TaxName", taxReport };

    // The inner join leaves out a bank whose CurrencyID matches no currency. The CurrencyExists
    // rule and the Bank entry in currencyUses are there to keep such a row from arising.
    const MasterKind banks { "Bank", "BankID", "BankName", "BankName1", "frmBanks", "frmBank",
        "银行", "Banks", "新银行", "Do you want to save changes?", "确定(&O)", "查看(&V)",
        "银行 帮助(&H)", "银行：您的开户银行。", "银行已经存在", "科目未找到", "无法删除 '", 420,
        false, bankControls, bankRules, bankUses, bankColumns, &bankCurrencyName, "Banks",
        "SELECT B.*, C.CurrencyName FROM Bank B INNER JOIN Currency C ON B.CurrencyID = "
        "C.CurrencyID\nORDER BY BankName",
        bankReport };

    // Table and column names cannot be bound as parameters, so they go into the text in quotes,
    // while the id is bound. For Bank, CurrencyID and 3 the query is SELECT 1 FROM "Bank" WHERE
    // "CurrencyID" = ? LIMIT 1, with 3 as its parameter.
    bool exists(store::Database &db, const char *table, const char *field, qint64 id,
        const char *condition = "")
    {
        // Names and conditions from the descriptions, never from input.
        QString sql = QStringLiteral("SELECT 1 FROM \"%1\" WHERE \"%2\" = ?")
                          .arg(QLatin1String(table), QLatin1String(field));
        // The parentheses keep an OR inside the condition from matching rows that belong to
        // another key.
        if (condition && *condition)
            sql += QStringLiteral(" AND (%1)").arg(QLatin1String(condition));
        // One row is enough for a yes, so the search can stop at the first match.
        store::Statement st = db.prepare(sql + QStringLiteral(" LIMIT 1"));
        st.bind(1, id);
        return st.step();
    }

    // Null, or text that is empty. A key of 0 is a key: the first account or currency.
    bool isEmpty(const store::Field &field)
    {
        if (field.isNull())
            return true;
        if (field.type() == store::FieldType::Text || field.type() == store::FieldType::Memo)
            return field.asString().isEmpty();
        return false;
    }

    // Empty, or a number that is 0 (a rate).
    bool isBlank(const store::Field &field)
    {
        // isEmpty is tested first, so asFloat is read only from a field that holds something.
        return isEmpty(field) || field.asFloat() == 0;
    }

} // namespace

// The reference is to a constant that lives as long as the program, so a caller may keep it; the
// same holds for taxKind and bankKind.
const MasterKind &currencyKind()
{
    return currencies;
}

const MasterKind &taxKind()
{
    return taxes;
}

const MasterKind &bankKind()
{
    return banks;
}

// Runs the rules in table order and returns at the first failure, so later rules cost no queries.
// The record is only read. It must have a field for each rule of the kind, and also ExchangeRate
// when the kind uses RequiredWhenRate.
std::optional<RuleFailure> checkMasterRecord(
    store::Database &db, const MasterKind &kind, const store::Dataset &record)
{
    for (const MasterRule &rule : kind.rules) {
        const store::Field &field = *record.fieldByName(QLatin1String(rule.field));
        bool fails = false;
        switch (rule.kind) {
        case RuleKind::Required:
            fails = isEmpty(field);
            break;
        case RuleKind::NonZero:
            fails = isBlank(field);
            break;
        case RuleKind::RequiredWhenRate:
            fails = record.fieldByName(QStringLiteral("ExchangeRate"))->asFloat() != 0
                && isEmpty(field);
            break;
        case RuleKind::AccountExists:
            // An empty key is left to the Required rules, so an optional account that is not
            // filled in passes without a query.
            fails = !isEmpty(field) && !accountExists(db, field.asLargeInt());
            break;
        case RuleKind::CurrencyExists:
            fails = !isEmpty(field) && !exists(db, "Currency", "CurrencyID", field.asLargeInt());
            break;
        }
        if (fails)
            return RuleFailure { QString::fromUtf8(rule.message), QLatin1String(rule.field) };
    }
    return std::nullopt;
}

// Makes one query per entry until one matches, so a tax that is not in use costs 18 queries. The
// order of the entries picks the reason: a currency held by both a bank and a vendor is reported
// for the bank. The result points into the kind's static table, so the caller must not delete it.
const MasterUse *findMasterUse(store::Database &db, const MasterKind &kind, qint64 id)
{
    for (const MasterUse &use : kind.uses) {
        if (exists(db, use.table, use.field, id, use.condition))
            return &use;
    }
    return nullptr;
}

// With removedWith empty, as in the three kinds above, the loop does nothing. Otherwise each entry
// becomes one DELETE with the id bound.
void removeMasterDependents(store::Database &db, const MasterKind &kind, qint64 id)
{
    for (const MasterUse &rows : kind.removedWith)
        db.exec(QStringLiteral("DELETE FROM \"%1\" WHERE \"%2\" = ?")
                    .arg(QLatin1String(rows.table), QLatin1String(rows.field)),
            { id });
}

// The opening quote is part of the kind's refusal text, so only the closing one is added here. For
// a currency named USD that a bank still uses, the result is 无法删除 'USD'... and, after a carriage
// return, 该货币银行已存在.
QString masterInUseText(const MasterKind &kind, const MasterUse &use, const QString &name)
{
    return QString::fromUtf8(kind.refusal) + name + QStringLiteral("'...\r")
        + QString::fromUtf8(use.reason);
}

// Keys 1, 2 and 7 give 8: gaps are not filled, but the number of a deleted highest row is given
// out again.
qint64 nextMasterKey(store::Database &db, const MasterKind &kind)
{
    store::Statement st
        = db.prepare(QStringLiteral("SELECT max(\"%1\") FROM \"%2\"")
                         .arg(QLatin1String(kind.keyField), QLatin1String(kind.table)));
    // max over an empty table still returns one row, holding NULL, so the null test is what
    // recognises the empty table.
    if (!st.step() || st.column(0).isNull())
        return 1;
    return st.columnInt64(0) + 1;
}

// Counts rows of APCheq alone; the receipts and other documents in bankUses are not included.
int bankChequeCount(store::Database &db, qint64 bankId)
{
    store::Statement st
        = db.prepare(QStringLiteral("SELECT COUNT(*) FROM APCheq WHERE BankID = ?"));
    st.bind(1, bankId);
    // COUNT(*) yields a row even when nothing matches, so the 0 here is a fallback for a step that
    // returns no row.
    return st.step() ? int(st.columnInt64(0)) : 0;
}

// Looks for the key GLAccountID, not for the account number in GLAccount. The AccountExists rules
// go through here.
bool accountExists(store::Database &db, qint64 accountId)
{
    return exists(db, "GLAccnt", "GLAccountID", accountId);
}

} // namespace ledger

// The currency, tax and bank lists and editors: the editors' checks in order, new keys, the
// account rows, the delete guards over every column naming a master, and the bank's currency.
#include "ledger/MasterForms.h"
#include "GLAccountFixture.h"
#include "ledger/MasterRecords.h"
#include "report/Page.h"
#include "store/Schema.h"
#include "store/Table.h"
#include "support/MessageScript.h"
#include "ui/Errors.h"

#include <QLineEdit>
#include <QTest>

#include <map>
#include <set>

namespace {

using accounttest::GLAccountFixture;

class MasterFixture : public GLAccountFixture
{
protected:
    void SetUp() override
    {
        GLAccountFixture::SetUp();
        addAccounts({ { 1, "2121", "应付账款", 2 }, { 2, "5503", "应付折扣", 5 },
            { 3, "1131", "应收账款", 1 }, { 4, "5504", "应收折扣", 5 },
            { 5, "5505", "汇兑损益", 5 }, { 6, "1002", "银行存款", 1 } });
        db()->exec(QStringLiteral("INSERT INTO Currency (CurrencyID, CurrencyName, ExchangeRate,"
                                  " APGLAccountID, APDiscGLAccountID, ARGLAccountID,"
                                  " ARDiscGLAccountID) VALUES (7, '人民币', 0, 1, 2, 3, 4)"));
    }

    // A complete record of each kind, which the editor stores.
    static std::map<QString, QVariant> complete(const ledger::MasterKind &kind)
    {
        if (&kind == &ledger::currencyKind())
            return { { "CurrencyName", "美元" }, { "ExchangeRate", 0.0 }, { "APGLAccountID", 1 },
                { "APDiscGLAccountID", 2 }, { "ARGLAccountID", 3 }, { "ARDiscGLAccountID", 4 } };
        if (&kind == &ledger::taxKind())
            return { { "TaxName", "增值税" }, { "Rate", 17.0 }, { "TaxCode", "V" },
                { "TaxDescription", "VAT" }, { "TaxGLAccountID", 1 } };
        return { { "BankName", "工商银行" }, { "CurrencyID", 7 }, { "BankGLAccountID", 6 } };
    }

    int count(const ledger::MasterKind &kind) const
    {
        return scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(kind.table)))
            .toInt();
    }
};

struct CheckCase
{
    const char *name;
    const ledger::MasterKind *kind;
    std::map<QString, QVariant> changes;
    const char *message; // empty: stored
    const char *focus;
};

class MasterCheckTest : public MasterFixture, public ::testing::WithParamInterface<CheckCase>
{
};

TEST_P(MasterCheckTest, TheFirstFailingCheckRefusesWithItsMessageAndFocus)
{
    const CheckCase &c = GetParam();
    auto *editor = new ledger::TfrmMasterEdit(*c.kind, db());
    editor->NewRecord();
    std::map<QString, QVariant> values = complete(*c.kind);
    for (const auto &[field, value] : c.changes)
        values[field] = value;
    for (const auto &[field, value] : values)
        editor->table->fieldByName(field)->setValue(value);
    const int before = count(*c.kind);
    try {
        editor->SaveRecord();
        EXPECT_STREQ(c.message, "") << "stored";
        EXPECT_EQ(count(*c.kind), before + 1);
    } catch (const ui::UserError &e) {
        EXPECT_EQ(e.text(), QString::fromUtf8(c.message));
        ASSERT_TRUE(e.focusWidget());
        EXPECT_EQ(e.focusWidget()->objectName(), QLatin1String(c.focus));
        EXPECT_EQ(count(*c.kind), before);
        editor->discardChanges();
    }
    delete editor;
}

const ledger::MasterKind *currency = &ledger::currencyKind();
const ledger::MasterKind *tax = &ledger::taxKind();
const ledger::MasterKind *bank = &ledger::bankKind();

INSTANTIATE_TEST_SUITE_P(Editors, MasterCheckTest,
    ::testing::Values(CheckCase { "CurrencyComplete", currency, {}, "", "" },
        CheckCase { "CurrencyNoName", currency, { { "CurrencyName", "" } },
            "字段 '货币名称' 必须输入数值", "editCurrencyName" },
        CheckCase { "CurrencyNoAP", currency, { { "APGLAccountID", QVariant() } },
            "字段 '科目' 必须输入数值", "editAPGLAccount" },
        CheckCase { "RateWithoutGainLoss", currency,
            { { "ExchangeRate", 6.5 }, { "ARGLAccountID", QVariant() } },
            "字段 '兑换获利/损失 科目' 必须输入数值如果税率已经输入",
            "editGainLossExchangeGLAccount" },
        CheckCase { "RateWithGainLoss", currency,
            { { "ExchangeRate", 6.5 }, { "GainLossExchangeGLAccntID", 5 } }, "", "" },
        CheckCase { "CurrencyNoAR", currency, { { "ARGLAccountID", 0 } },
            "字段 '科目' 必须输入数值", "editARGLAccount" },
        CheckCase { "CurrencyNoAPDisc", currency, { { "APDiscGLAccountID", QVariant() } },
            "字段 '折扣科目' 必须输入数值", "editAPDiscGLAccount" },
        CheckCase { "CurrencyNoARDisc", currency, { { "ARDiscGLAccountID", QVariant() } },
            "字段 '折扣科目' 必须输入数值", "editARDiscGLAccount" },
        CheckCase { "CurrencyUnknownAR", currency, { { "ARGLAccountID", 99 } }, "科目不存在",
            "editARGLAccount" },
        CheckCase { "CurrencyUnknownWriteOff", currency, { { "DfltWriteOffGLAccountID", 99 } },
            "科目不存在", "editDfltWriteOffGLAccount" },
        CheckCase { "TaxComplete", tax, {}, "", "" },
        CheckCase {
            "TaxNoName", tax, { { "TaxName", "" } }, "字段 '名称' 必须输入数值", "editTaxName" },
        CheckCase { "TaxNoCode", tax, { { "TaxCode", "" }, { "Rate", 0.0 } },
            "字段 '代码' 必须输入数值", "editTaxCode" },
        CheckCase { "TaxNoDescription", tax, { { "TaxDescription", "" } },
            "字段 '摘要' 必须输入数值", "editTaxDescription" },
        CheckCase {
            "TaxRateZero", tax, { { "Rate", 0.0 } }, "字段 '税率' 必须输入数值", "editRate" },
        CheckCase { "TaxNoAccount", tax, { { "TaxGLAccountID", QVariant() } },
            "字段 '帐目' 必须输入数值", "editTaxGLAccount" },
        CheckCase { "TaxUnknownAccount", tax, { { "TaxGLAccountID", 42 } }, "科目不存在",
            "editTaxGLAccount" },
        CheckCase { "BankComplete", bank, {}, "", "" },
        CheckCase { "BankNoName", bank, { { "BankName", "" } }, "字段 '银行名称' 必须输入数值",
            "editBankName" },
        CheckCase { "BankNoCurrency", bank, { { "CurrencyID", QVariant() } },
            "字段 '货币' 必须输入数值", "cboCurrency" },
        CheckCase { "BankNoAccount", bank, { { "BankGLAccountID", 0 } },
            "字段 '银行科目' 必须输入数值", "editBankGLAccount" },
        CheckCase {
            "BankUnknownCurrency", bank, { { "CurrencyID", 8 } }, "货币不存在", "cboCurrency" },
        CheckCase { "BankUnknownAccount", bank, { { "BankGLAccountID", 77 } }, "科目不存在",
            "editBankGLAccount" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(MasterFixture, NewKeysAreTheHighestPlusOneAndOneInAnEmptyTable)
{
    for (int round = 1; round <= 2; ++round) {
        auto *editor = new ledger::TfrmMasterEdit(ledger::taxKind(), db());
        editor->NewRecord();
        for (const auto &[field, value] : complete(ledger::taxKind()))
            editor->table->fieldByName(field)->setValue(value);
        editor->SaveRecord();
        EXPECT_EQ(editor->key(), round);
        delete editor;
    }
    // The currency table holds 7 already.
    auto *editor = new ledger::TfrmMasterEdit(ledger::currencyKind(), db());
    editor->NewRecord();
    for (const auto &[field, value] : complete(ledger::currencyKind()))
        editor->table->fieldByName(field)->setValue(value);
    editor->SaveRecord();
    EXPECT_EQ(editor->key(), 8);
    delete editor;
}

TEST_F(MasterFixture, AccountNumbersTypedBecomeKeysAndUnknownOnesAreRefused)
{
    auto *editor = new ledger::TfrmMasterEdit(ledger::currencyKind(), db());
    ASSERT_TRUE(editor->EditRecord(7));
    auto *box = editor->findChild<QLineEdit *>(QStringLiteral("editARGLAccount"));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), QStringLiteral("1131"));
    box->setText(QStringLiteral("5505"));
    editor->accountNumberEntered(QStringLiteral("ARGLAccountID"));
    EXPECT_EQ(editor->table->fieldByName(QStringLiteral("ARGLAccountID"))->asInteger(), 5);
    box->setText(QStringLiteral("9999"));
    try {
        editor->accountNumberEntered(QStringLiteral("ARGLAccountID"));
        ADD_FAILURE() << "an unknown number was taken";
    } catch (const ui::UserError &e) {
        EXPECT_EQ(e.text(), QStringLiteral("科目 '9999' 未找到"));
        EXPECT_EQ(e.focusWidget(), box);
    }
    editor->show();
    box->setFocus();
    box->setText(QStringLiteral("12"));
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_EQ(box->text(), QStringLiteral("5505"));
    box->setText(QString());
    editor->accountNumberEntered(QStringLiteral("ARGLAccountID"));
    EXPECT_TRUE(editor->table->fieldByName(QStringLiteral("ARGLAccountID"))->isNull());
    editor->discardChanges();
    delete editor;
}

TEST_F(MasterFixture, TheTaxCodeTakesOneLetterInUpperCase)
{
    auto *editor = new ledger::TfrmMasterEdit(ledger::taxKind(), db());
    editor->NewRecord();
    auto *code = editor->findChild<QLineEdit *>(QStringLiteral("editTaxCode"));
    ASSERT_TRUE(code);
    QTest::keyClicks(code, QStringLiteral("5"));
    EXPECT_EQ(code->text(), QString());
    QTest::keyClicks(code, QStringLiteral("v"));
    EXPECT_EQ(code->text(), QStringLiteral("V"));
    QTest::keyClicks(code, QStringLiteral("w"));
    EXPECT_EQ(code->text(), QStringLiteral("V"));
    editor->discardChanges();
    delete editor;
}

// Delete guards: one row for every column that names a master.
struct UseCase
{
    const ledger::MasterKind *kind;
    ledger::MasterUse use;
};

std::vector<UseCase> allUses()
{
    std::vector<UseCase> cases;
    for (const ledger::MasterKind *kind : { currency, tax, bank })
        for (const ledger::MasterUse &use : kind->uses)
            cases.push_back({ kind, use });
    return cases;
}

class MasterUseTest : public MasterFixture, public ::testing::WithParamInterface<UseCase>
{
protected:
    // Master row 5 of the kind, named "测试".
    void addMaster(const ledger::MasterKind &kind)
    {
        addReference(QLatin1String(kind.table), QLatin1String(kind.keyField), 5);
        db()->exec(QStringLiteral("UPDATE %1 SET %2 = '测试' WHERE %3 = 5")
                       .arg(QLatin1String(kind.table), QLatin1String(kind.nameField),
                           QLatin1String(kind.keyField)));
    }
    bool masterExists(const ledger::MasterKind &kind) const
    {
        return scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = 5")
                          .arg(QLatin1String(kind.table), QLatin1String(kind.keyField)))
                   .toInt()
            == 1;
    }
};

TEST_P(MasterUseTest, BlocksTheDeletionUntilTheReferenceIsGone)
{
    const UseCase &c = GetParam();
    addMaster(*c.kind);
    addReference(QLatin1String(c.use.table), QLatin1String(c.use.field), 5);
    auto *list = new ledger::TfrmMasterList(*c.kind, db());
    ASSERT_TRUE(list->locateKey(5));
    {
        testsupport::MessageScript script;
        script.answer(ui::Button::Ok);
        EXPECT_FALSE(ui::guarded([&] { list->mnuDeleteClick(); }));
        EXPECT_EQ(script.asked().front().message.text, QStringLiteral("删除 '测试'?"));
        EXPECT_EQ(script.lastMessage().text,
            QString::fromUtf8(c.kind->refusal) + QStringLiteral("测试'...\r")
                + QString::fromUtf8(c.use.reason));
    }
    EXPECT_TRUE(masterExists(*c.kind));

    db()->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(c.use.table)));
    list->table->refresh();
    ASSERT_TRUE(list->locateKey(5));
    {
        testsupport::MessageScript script;
        script.answer(ui::Button::Ok);
        EXPECT_TRUE(ui::guarded([&] { list->mnuDeleteClick(); }));
    }
    EXPECT_FALSE(masterExists(*c.kind));
    delete list;
}

INSTANTIATE_TEST_SUITE_P(
    Guards, MasterUseTest, ::testing::ValuesIn(allUses()), [](const auto &info) {
        return std::string(info.param.kind->table) + "_" + info.param.use.table + "_"
            + info.param.use.field;
    });

TEST_F(MasterFixture, CancelAtTheQuestionDeletesNothingAndSaysNothing)
{
    auto *list = new ledger::TfrmMasterList(ledger::currencyKind(), db());
    ASSERT_TRUE(list->locateKey(7));
    {
        testsupport::MessageScript script;
        script.answer(ui::Button::Cancel);
        ui::guarded([&] { list->mnuDeleteClick(); });
        EXPECT_EQ(script.asked().size(), 1u);
    }
    EXPECT_EQ(count(ledger::currencyKind()), 1);
    delete list;
}

TEST(MasterUsage, EveryColumnNamingAMasterIsChecked)
{
    struct Names
    {
        const ledger::MasterKind *kind;
        QStringList columns;
    };
    const Names names[] = {
        { currency, { "CurrencyID", "DefaultCurrencyID" } },
        { tax, { "Tax1ID", "Tax2ID", "TaxID" } },
        { bank, { "BankID" } },
    };
    for (const Names &n : names) {
        std::set<QString> checked;
        for (const ledger::MasterUse &use : n.kind->uses)
            checked.insert(QLatin1String(use.table) + QLatin1Char('.') + QLatin1String(use.field));
        for (const store::TableDef &table : store::Schema::company().tables()) {
            if (table.name == QLatin1String(n.kind->table))
                continue;
            for (const store::FieldDef &field : table.fields) {
                if (n.columns.contains(field.name)) {
                    EXPECT_TRUE(checked.count(table.name + QLatin1Char('.') + field.name))
                        << "not checked: " << (table.name + "." + field.name).toStdString();
                }
            }
        }
    }
}

TEST_F(MasterFixture, ABanksCurrencyIsFixedOnceAChequeIsDrawnButNotByReceipts)
{
    addReference(QStringLiteral("Currency"), QStringLiteral("CurrencyID"), 8);
    db()->exec(QStringLiteral("INSERT INTO Bank (BankID, BankName, CurrencyID, BankGLAccountID)"
                              " VALUES (5, '工行', 7, 6)"));
    addReference(QStringLiteral("ARPmt"), QStringLiteral("BankID"), 5);
    const auto changeTo = [&](int currencyId) {
        auto *editor = new ledger::TfrmMasterEdit(ledger::bankKind(), db());
        EXPECT_TRUE(editor->EditRecord(5));
        editor->table->edit();
        editor->table->fieldByName(QStringLiteral("CurrencyID"))->setAsInteger(currencyId);
        const int shown = editor->table->fieldByName(QStringLiteral("CurrencyID"))->asInteger();
        editor->discardChanges();
        delete editor;
        return shown;
    };
    {
        testsupport::MessageScript script;
        EXPECT_EQ(changeTo(8), 8);
        EXPECT_TRUE(script.messages().empty());
    }
    addReference(QStringLiteral("APCheq"), QStringLiteral("BankID"), 5);
    testsupport::MessageScript script;
    EXPECT_EQ(changeTo(8), 7);
    EXPECT_EQ(script.lastMessage().text, QStringLiteral("货币不能更该... \r付款结帐已经存在"));
}

} // namespace

namespace {

TEST_F(MasterFixture, ThePrintedListsShowEveryRowByNameAndBanksOnlyWithTheirCurrency)
{
    db()->exec(
        QStringLiteral("INSERT INTO Bank (BankID, BankName, CurrencyID, BankGLAccountID)"
                       " VALUES (1, '乙银行', 7, 6), (2, '甲银行', 7, 6), (3, '孤行', 99, 6)"));
    const auto texts = [](const report::PreparedReport &pages, const QString &name) {
        QStringList out;
        for (int p = 0; p < pages.pageCount(); ++p)
            for (const report::TextItem &item : pages.page(p).texts)
                if (item.name == name)
                    out << item.text;
        return out;
    };
    const auto banks = ledger::prepareMasterList(db(), ledger::bankKind());
    ASSERT_EQ(banks->pageCount(), 1);
    EXPECT_EQ(banks->page(0).itemNamed(QStringLiteral("lblTitle"))->text, QStringLiteral("Banks"));
    EXPECT_TRUE(banks->page(0).hasText(QStringLiteral("货币")));
    EXPECT_EQ(texts(*banks, QStringLiteral("BankName")).size(), 2);
    EXPECT_FALSE(texts(*banks, QStringLiteral("BankName")).contains(QStringLiteral("孤行")));
    EXPECT_EQ(texts(*banks, QStringLiteral("CurrencyName")),
        (QStringList { QStringLiteral("人民币"), QStringLiteral("人民币") }));

    const auto currencies = ledger::prepareMasterList(db(), ledger::currencyKind());
    EXPECT_EQ(
        currencies->page(0).itemNamed(QStringLiteral("lblTitle"))->text, QStringLiteral("货币"));
    EXPECT_EQ(texts(*currencies, QStringLiteral("CurrencyName")),
        (QStringList { QStringLiteral("人民币") }));
}

} // namespace

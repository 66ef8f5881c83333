// The currency, tax and bank lists and editors: the editors' checks in order, key violations and
// new keys, the account rows, closing, the delete guards over every column naming a master, the
// bank's currency, the printed lists and the help.
#include "GLAccountFixture.h"
#include "core/LookUpsData.h"
#include "ledger/BankForm.h"
#include "ledger/BanksForm.h"
#include "ledger/BanksReport.h"
#include "ledger/CurrenciesForm.h"
#include "ledger/CurrenciesReport.h"
#include "ledger/CurrencyForm.h"
#include "ledger/MasterRecords.h"
#include "ledger/TaxForm.h"
#include "ledger/TaxesForm.h"
#include "ledger/TaxesReport.h"
#include "report/Page.h"
#include "store/Schema.h"
#include "store/Table.h"
#include "support/MessageScript.h"
#include "ui/AccountEntryRow.h"
#include "ui/DbGrid.h"
#include "ui/Errors.h"
#include "ui/FormRegistry.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>

#include <map>
#include <set>

namespace {

using accounttest::GLAccountFixture;

// Kinds are told apart by address, in the two factories below and in complete(), so the kind
// functions must return the same object on each call.
const ledger::MasterKind *currency = &ledger::currencyKind();
const ledger::MasterKind *tax = &ledger::taxKind();
const ledger::MasterKind *bank = &ledger::bankKind();

// Any kind that is neither currency nor tax gets the bank editor, so a fourth kind would need its
// own branch here, in makeList() and in complete(). The form has no parent here; most tests delete
// it themselves.
ledger::MasterEditForm *makeEditor(const ledger::MasterKind *kind, const store::DatabasePtr &db)
{
    if (kind == currency)
        return new ledger::TfrmCurrency(db);
    if (kind == tax)
        return new ledger::TfrmTax(db);
    return new ledger::TfrmBank(db);
}

ledger::MasterListForm *makeList(const ledger::MasterKind *kind, const store::DatabasePtr &db)
{
    if (kind == currency)
        return new ledger::TfrmCurrencies(db);
    if (kind == tax)
        return new ledger::TfrmTaxes(db);
    return new ledger::TfrmBanks(db);
}

// Gives each test a small chart of accounts and one stored currency, plus helpers to fill an
// editor with a valid record. The literal keys in the tests below (accounts 0 to 6, currency 7)
// refer to the rows SetUp() writes.
class MasterFixture : public GLAccountFixture
{
protected:
    void SetUp() override
    {
        GLAccountFixture::SetUp();
        // The chart's first account has the key 0, as a company keyed from 0 has it.
        addAccounts(
            { { 0, "1001", "现金", 1 }, { 1, "2121", "应付账款", 2 }, { 2, "5503", "应付折扣", 5 },
                { 3, "1131", "应收账款", 1 }, { 4, "5504", "应收折扣", 5 },
                { 5, "5505", "汇兑损益", 5 }, { 6, "1002", "银行存款", 1 } });
        // The rate is 0, so this currency needs no gain/loss account. Its key of 7 makes 8 the
        // next new currency key, which several tests count on.
        db()->exec(QStringLiteral("INSERT INTO Currency (CurrencyID, CurrencyName, ExchangeRate,"
                                  " APGLAccountID, APDiscGLAccountID, ARGLAccountID,"
                                  " ARDiscGLAccountID) VALUES (7, '人民币', 0, 1, 2, 3, 4)"));
    }

    // A complete record of each kind, which the editor stores.
    static std::map<QString, QVariant> complete(const ledger::MasterKind &kind)
    {
        // The rate of 0 again keeps the gain/loss account optional; cases that set a rate must add
        // that account or expect a refusal.
        if (&kind == currency)
            return { { "CurrencyName", "美元" }, { "ExchangeRate", 0.0 }, { "APGLAccountID", 1 },
                { "APDiscGLAccountID", 2 }, { "ARGLAccountID", 3 }, { "ARDiscGLAccountID", 4 } };
        if (&kind == tax)
            return { { "TaxName", "增值税" }, { "Rate", 17.0 }, { "TaxCode", "V" },
                { "TaxDescription", "VAT" }, { "TaxGLAccountID", 1 } };
        // Needs currency 7 and account 6 from SetUp(), since saving checks that both exist.
        return { { "BankName", "工商银行" }, { "CurrencyID", 7 }, { "BankGLAccountID", 6 } };
    }

    // A new editor of `kind` with the complete record, changed by `changes`.
    ledger::MasterEditForm *filledEditor(
        const ledger::MasterKind *kind, const std::map<QString, QVariant> &changes = {})
    {
        ledger::MasterEditForm *editor = makeEditor(kind, db());
        editor->NewRecord();
        std::map<QString, QVariant> values = complete(*kind);
        // A change replaces the value of a field already in the record or adds a field it lacks,
        // such as GainLossExchangeGLAccntID. A null QVariant empties the field.
        for (const auto &[field, value] : changes)
            values[field] = value;
        // The map hands out fields sorted by name, not in the order written above. Accounts must
        // exist at this point, because setting an unknown account key throws at once; a test that
        // needs a missing account has to delete it after this call.
        for (const auto &[field, value] : values)
            editor->table->fieldByName(field)->setValue(value);
        return editor;
    }

    int count(const ledger::MasterKind &kind) const
    {
        return scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(kind.table)))
            .toInt();
    }
};

// The editors' checks ----------------------------------------------------------------------------

struct CheckCase
{
    const char *name;
    const ledger::MasterKind *kind;
    // Laid over the complete record, so each case states only what differs from a record that can
    // be stored.
    std::map<QString, QVariant> changes;
    const char *message; // empty: stored
    // Object name of the control that gets the focus; like tab, it is looked at only when a
    // refusal is expected.
    const char *focus;
    // Page of PageControl1 shown after the refusal. The currency's account rows are on page 1,
    // while the tax and bank cases all stay on page 0.
    int tab = 0;
    qint64 vanishedAccount = 0; // deleted by another user before the save
};

class MasterCheckTest : public MasterFixture, public ::testing::WithParamInterface<CheckCase>
{
};

// One body serves both outcomes: a save that succeeds must belong to a case with an empty message
// and add one row, and a UserError must match the case's text, focus and page and add none.
TEST_P(MasterCheckTest, TheFirstFailingCheckRefusesWithItsMessageTabAndFocus)
{
    const CheckCase &c = GetParam();
    ledger::MasterEditForm *editor = filledEditor(c.kind, c.changes);
    // Comes after the editor was filled, so the key was valid when it was set and only the check
    // during the save can find the account gone.
    if (c.vanishedAccount)
        db()->exec(
            QStringLiteral("DELETE FROM GLAccnt WHERE GLAccountID = ?"), { c.vanishedAccount });
    const int before = count(*c.kind);
    try {
        editor->SaveRecord();
        // A case that expected a refusal fails here, because its message is not empty.
        EXPECT_STREQ(c.message, "") << "stored";
        EXPECT_EQ(count(*c.kind), before + 1);
    } catch (const ui::UserError &e) {
        EXPECT_EQ(e.text(), QString::fromUtf8(c.message));
        ASSERT_TRUE(e.focusWidget());
        EXPECT_EQ(e.focusWidget()->objectName(), QLatin1String(c.focus));
        EXPECT_EQ(editor->PageControl1->currentIndex(), c.tab);
        EXPECT_EQ(count(*c.kind), before);
        // The refused record is still being inserted, so the user can correct it and save again.
        // The test drops it before deleting the editor.
        EXPECT_EQ(editor->table->state(), store::DatasetState::Insert);
        editor->discardChanges();
    }
    delete editor;
}

// Some cases carry two faults to pin the order of the checks. CurrencyNoAP empties both the AP and
// the AR account, whose messages are the same, so the focus on editAPGLAccount tells which check
// came first. RateWithoutGainLossBeforeAR and TaxNoCodeBeforeRate do likewise with different
// messages. CurrencyVanishedAPFirst points AR at account 1 too and then deletes that account,
// leaving both missing. Where a case ends in two numbers they are the page and the deleted
// account: 1, 3 means page 1 and account 3.
INSTANTIATE_TEST_SUITE_P(Editors, MasterCheckTest,
    ::testing::Values(CheckCase { "CurrencyComplete", currency, {}, "", "" },
        CheckCase { "CurrencyNoName", currency, { { "CurrencyName", "" } },
            "字段 '货币名称' 必须输入数值", "editCurrencyName" },
        CheckCase { "CurrencyNoAP", currency,
            { { "APGLAccountID", QVariant() }, { "ARGLAccountID", QVariant() } },
            "字段 '科目' 必须输入数值", "editAPGLAccount", 1 },
        CheckCase { "RateWithoutGainLossBeforeAR", currency,
            { { "ExchangeRate", 6.5 }, { "ARGLAccountID", QVariant() } },
            "字段 '兑换获利/损失 科目' 必须输入数值如果税率已经输入",
            "editGainLossExchangeGLAccount", 1 },
        CheckCase { "RateWithGainLoss", currency,
            { { "ExchangeRate", 6.5 }, { "GainLossExchangeGLAccntID", 5 } }, "", "" },
        CheckCase { "CurrencyNoAR", currency, { { "ARGLAccountID", QVariant() } },
            "字段 '科目' 必须输入数值", "editARGLAccount", 1 },
        CheckCase { "CurrencyNoAPDisc", currency, { { "APDiscGLAccountID", QVariant() } },
            "字段 '折扣科目' 必须输入数值", "editAPDiscGLAccount", 1 },
        CheckCase { "CurrencyNoARDisc", currency, { { "ARDiscGLAccountID", QVariant() } },
            "字段 '折扣科目' 必须输入数值", "editARDiscGLAccount", 1 },
        CheckCase { "CurrencyWriteOffCleared", currency,
            { { "DfltWriteOffGLAccountID", QVariant() } }, "", "" },
        CheckCase { "CurrencyVanishedAR", currency, {}, "科目不存在", "editARGLAccount", 1, 3 },
        CheckCase { "CurrencyVanishedAPFirst", currency, { { "ARGLAccountID", 1 } }, "科目不存在",
            "editAPGLAccount", 1, 1 },
        CheckCase { "CurrencyVanishedWriteOff", currency, { { "DfltWriteOffGLAccountID", 5 } },
            "科目不存在", "editDfltWriteOffGLAccount", 1, 5 },
        CheckCase { "TaxComplete", tax, {}, "", "" },
        CheckCase {
            "TaxNoName", tax, { { "TaxName", "" } }, "字段 '名称' 必须输入数值", "editTaxName" },
        CheckCase { "TaxNoCodeBeforeRate", tax, { { "TaxCode", "" }, { "Rate", 0.0 } },
            "字段 '代码' 必须输入数值", "editTaxCode" },
        CheckCase { "TaxNoDescription", tax, { { "TaxDescription", "" } },
            "字段 '摘要' 必须输入数值", "editTaxDescription" },
        CheckCase {
            "TaxRateZero", tax, { { "Rate", 0.0 } }, "字段 '税率' 必须输入数值", "editRate" },
        CheckCase { "TaxNoAccount", tax, { { "TaxGLAccountID", QVariant() } },
            "字段 '帐目' 必须输入数值", "editTaxGLAccount" },
        CheckCase { "TaxVanishedAccount", tax, {}, "科目不存在", "editTaxGLAccount", 0, 1 },
        // 0 is a key like any other, not an empty box.
        CheckCase { "TaxOnAccountZero", tax, { { "TaxGLAccountID", 0 } }, "", "" },
        CheckCase { "BankOnAccountZero", bank, { { "BankGLAccountID", 0 } }, "", "" },
        CheckCase { "BankComplete", bank, {}, "", "" },
        CheckCase { "BankNoName", bank, { { "BankName", "" } }, "字段 '银行名称' 必须输入数值",
            "editBankName" },
        CheckCase { "BankNoCurrency", bank, { { "CurrencyID", QVariant() } },
            "字段 '货币' 必须输入数值", "cboCurrency" },
        CheckCase { "BankNoAccount", bank, { { "BankGLAccountID", QVariant() } },
            "字段 '银行科目' 必须输入数值", "editBankGLAccount" },
        CheckCase {
            "BankUnknownCurrency", bank, { { "CurrencyID", 8 } }, "货币不存在", "cboCurrency" },
        CheckCase { "BankVanishedAccount", bank, {}, "科目不存在", "editBankGLAccount", 0, 6 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(MasterFixture, AStoredAccountZeroIsCheckedLikeAnyOtherAccount)
{
    // 0 is the key of the chart's first account: stored while it exists, refused as missing (not
    // as empty) once it is gone.
    db()->exec(QStringLiteral("UPDATE Currency SET ARGLAccountID = 0 WHERE CurrencyID = 7"));
    // The order matters: the save with account 0 present has to come first, since the deletion in
    // the second pass is not undone.
    for (const bool gone : { false, true }) {
        if (gone)
            db()->exec(QStringLiteral("DELETE FROM GLAccnt WHERE GLAccountID = 0"));
        ledger::MasterEditForm *editor = makeEditor(currency, db());
        ASSERT_TRUE(editor->EditRecord(7));
        // Only the name is set. The account field keeps the stored 0, so the check must cover
        // accounts that this edit did not touch.
        editor->table->fieldByName(QStringLiteral("CurrencyName"))->setValue(QStringLiteral("元"));
        try {
            editor->SaveRecord();
            EXPECT_FALSE(gone) << "stored";
        } catch (const ui::UserError &e) {
            // Reached in the first pass, this fails and prints the refusal, which tells a wrong
            // "missing" from a wrong "empty".
            EXPECT_TRUE(gone) << e.text().toStdString();
            EXPECT_EQ(e.text(), QStringLiteral("科目不存在"));
            EXPECT_EQ(e.focusWidget()->objectName(), QStringLiteral("editARGLAccount"));
            editor->discardChanges();
        }
        delete editor;
    }
    // The refused second pass left the row as the first pass stored it, with 0 still in the
    // account column.
    EXPECT_EQ(scalar(QStringLiteral("SELECT CurrencyName || ' ' || ARGLAccountID FROM Currency"
                                    " WHERE CurrencyID = 7")),
        QStringLiteral("元 0"));
}

TEST_F(MasterFixture, NewKeysAreTheHighestPlusOneAndOneInAnEmptyTable)
{
    // The tax table starts empty, so the first pass gets key 1 and the second, with 1 as the
    // highest, gets key 2.
    for (int round = 1; round <= 2; ++round) {
        ledger::MasterEditForm *editor = filledEditor(tax);
        editor->SaveRecord();
        EXPECT_EQ(editor->key(), round);
        delete editor;
    }
    // The currency table holds 7 already.
    ledger::MasterEditForm *editor = filledEditor(currency);
    editor->SaveRecord();
    EXPECT_EQ(editor->key(), 8);
    delete editor;
}

TEST_F(MasterFixture, AKeyTakenMeanwhileGivesTheKindsDuplicateMessageOnTheName)
{
    for (const ledger::MasterKind *kind : { currency, tax, bank }) {
        ledger::MasterEditForm *editor = filledEditor(kind);
        // Another copy of the program stores the same key between our count and our write.
        editor->table->hooks.beforePost = [&](store::Dataset &row) {
            // The key is already in the row when beforePost runs. Inserting a row with that same
            // key here makes the write that follows break the primary key, as a second user would.
            const qint64 key = row.fieldByName(QLatin1String(kind->keyField))->asLargeInt();
            addReference(QLatin1String(kind->table), QLatin1String(kind->keyField), key);
        };
        try {
            editor->SaveRecord();
            ADD_FAILURE() << kind->table << " stored";
        } catch (const ui::UserError &e) {
            EXPECT_EQ(e.text(), QString::fromUtf8(kind->duplicate));
            // The focus is expected on the first entry of the kind's controls, so the order of
            // that list matters here.
            EXPECT_EQ(e.focusWidget()->objectName(), QLatin1String(kind->controls[0].name));
        }
        // The failed write leaves the record in the editor, still waiting to be inserted.
        EXPECT_EQ(editor->table->state(), store::DatasetState::Insert);
        // The lambda captures the loop's kind by reference, so the hook must not outlast this
        // pass.
        editor->table->hooks.beforePost = nullptr;
        editor->discardChanges();
        delete editor;
    }
}

// Account rows in the editors --------------------------------------------------------------------

TEST_F(MasterFixture, EachEditorHasItsAccountRowsAndRefusesAKeyNamingNoAccountInItsWords)
{
    struct Rows
    {
        const ledger::MasterKind *kind;
        // Names without their prefix. Each account row is made of three controls that share it:
        // for TaxGLAccount these are editTaxGLAccount, cboTaxGLAccount and btnTaxGLAccount.
        QStringList numbers;
        // Text given when an unknown key is set in the field. For tax and bank it differs from the
        // text of a failed save, which is "科目不存在" for all three kinds.
        QString refusal;
    };
    const Rows rows[] = {
        { currency,
            { "APGLAccount", "APDiscGLAccount", "ARGLAccount", "ARDiscGLAccount",
                "DfltWriteOffGLAccount", "GainLossExchangeGLAccount" },
            "科目不存在" },
        { tax, { "TaxGLAccount" }, "科目未找到" },
        { bank, { "BankGLAccount" }, "科目未找到" },
    };
    for (const Rows &r : rows) {
        ledger::MasterEditForm *editor = makeEditor(r.kind, db());
        for (const QString &number : r.numbers) {
            EXPECT_TRUE(editor->findChild<QLineEdit *>(QStringLiteral("edit") + number))
                << number.toStdString();
            EXPECT_TRUE(editor->findChild<QWidget *>(QStringLiteral("cbo") + number))
                << number.toStdString();
            EXPECT_TRUE(editor->findChild<QWidget *>(QStringLiteral("btn") + number))
                << number.toStdString();
        }
        editor->NewRecord();
        // Picks the kind's first account control. The explicit return type keeps it a reference
        // into the kind's own list instead of a copy; a kind without an account control would end
        // the test with an exception.
        const ledger::MasterControl &account = [&]() -> const ledger::MasterControl & {
            for (const ledger::MasterControl &c : r.kind->controls)
                if (c.kind == ledger::ControlKind::Account)
                    return c;
            throw std::logic_error("no account");
        }();
        try {
            // The chart has keys 0 to 6 only, so 99 names no account. The refusal comes from
            // setting the field, without any save.
            editor->table->fieldByName(QLatin1String(account.field))->setValue(99);
            ADD_FAILURE() << "key 99 taken";
        } catch (const ui::UserError &e) {
            EXPECT_EQ(e.text(), r.refusal);
        }
        editor->discardChanges();
        delete editor;
    }
}

TEST_F(MasterFixture, AnOpenedRecordShowsItsNumbersAndTypedNumbersBecomeKeys)
{
    ledger::MasterEditForm *editor = makeEditor(currency, db());
    ASSERT_TRUE(editor->EditRecord(7));
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("人民币"));
    auto *box = editor->findChild<QLineEdit *>(QStringLiteral("editARGLAccount"));
    ASSERT_TRUE(box);
    // The record holds account key 3; the box shows that account's number, 1131, not the key.
    EXPECT_EQ(box->text(), QStringLiteral("1131"));
    box->setText(QStringLiteral("5505"));
    // A valid number is replaced by an unknown one before saving. The save must complain about
    // 9999 and not quietly store the key of the 5505 typed before it.
    box->setText(QStringLiteral("9999"));
    try {
        editor->SaveRecord();
        ADD_FAILURE() << "an unknown number was taken";
    } catch (const ui::UserError &e) {
        EXPECT_EQ(e.text(), QStringLiteral("科目 '9999' 未找到"));
        EXPECT_EQ(e.focusWidget(), box);
    }
    // The same editor accepts a corrected number after the refusal. 5505 is the number of account
    // 5, which is the key expected in the table.
    box->setText(QStringLiteral("5505"));
    editor->SaveRecord();
    EXPECT_EQ(scalar(QStringLiteral("SELECT ARGLAccountID FROM Currency WHERE CurrencyID = 7")), 5);
    delete editor;
}

TEST_F(MasterFixture, TheTaxCodeTakesOneLetterInUpperCase)
{
    ledger::MasterEditForm *editor = makeEditor(tax, db());
    editor->NewRecord();
    auto *code = editor->findChild<QLineEdit *>(QStringLiteral("editTaxCode"));
    ASSERT_TRUE(code);
    // A digit is dropped as it is typed, so the box stays empty and still has room for the letter
    // that follows.
    QTest::keyClicks(code, QStringLiteral("5"));
    EXPECT_EQ(code->text(), QString());
    QTest::keyClicks(code, QStringLiteral("v"));
    EXPECT_EQ(code->text(), QStringLiteral("V"));
    // The box already holds its one letter, so a second one is ignored and does not replace the
    // first.
    QTest::keyClicks(code, QStringLiteral("w"));
    EXPECT_EQ(code->text(), QStringLiteral("V"));
    // Moves the typed text from the box into the dataset field, so the next check reads what would
    // be stored and not just what is displayed.
    editor->source->updateRecord();
    EXPECT_EQ(
        editor->table->fieldByName(QStringLiteral("TaxCode"))->asString(), QStringLiteral("V"));
    editor->discardChanges();
    delete editor;
}

// Captions and closing ---------------------------------------------------------------------------

TEST_F(MasterFixture, CaptionsFollowTheRecord)
{
    struct Caption
    {
        const ledger::MasterKind *kind;
        // Title of the editor while the new record has no name yet.
        const char *fresh;
    };
    for (const Caption &c : { Caption { currency, "New Currency" }, Caption { tax, "新税" },
             Caption { bank, "新银行" } }) {
        ledger::MasterEditForm *editor = makeEditor(c.kind, db());
        editor->NewRecord();
        EXPECT_EQ(editor->windowTitle(), QString::fromUtf8(c.fresh));
        // Setting the field is enough to change the title; nothing is saved and no control is
        // touched.
        editor->table->fieldByName(QLatin1String(c.kind->nameField))
            ->setValue(QStringLiteral("甲"));
        EXPECT_EQ(editor->windowTitle(), QStringLiteral("甲"));
        editor->discardChanges();
        delete editor;
    }
}

TEST_F(MasterFixture, ClosingAnOpenedRecordAsksTheKindsQuestionEvenWhenUnchanged)
{
    // The tax and the bank need stored rows to open. They use account 1, account 6 and currency 7
    // from SetUp().
    db()->exec(QStringLiteral("INSERT INTO Tax (TaxID, TaxName, Rate, TaxCode, TaxDescription,"
                              " TaxGLAccountID) VALUES (3, '营业税', 5, 'B', 'BT', 1)"));
    db()->exec(QStringLiteral("INSERT INTO Bank (BankID, BankName, CurrencyID, BankGLAccountID)"
                              " VALUES (4, '工行', 7, 6)"));
    struct Close
    {
        const ledger::MasterKind *kind;
        qint64 key;
        const char *question;
    };
    for (const Close &c :
        { Close { currency, 7, "需要保存变化吗?" }, Close { tax, 3, "需要保存改变吗?" },
            Close { bank, 4, "Do you want to save changes?" } }) {
        // QPointer turns null when the form is deleted, which is how the test sees that closing
        // also destroys the editor.
        QPointer<ledger::MasterEditForm> editor = makeEditor(c.kind, db());
        ASSERT_TRUE(editor->EditRecord(c.key));
        editor->show();
        {
            // Each close gets a script of its own, in its own block, so the question counted here
            // cannot mix with the one asked by the second close.
            testsupport::MessageScript script;
            script.answer(ui::Button::Cancel);
            editor->close();
            ASSERT_EQ(script.asked().size(), 1u);
            EXPECT_EQ(script.asked()[0].message.text, QString::fromUtf8(c.question));
            EXPECT_EQ(script.asked()[0].message.icon, ui::Icon::Warning);
        }
        // Cancel keeps the editor open, so the same form can be closed again below with No.
        EXPECT_TRUE(editor->isVisible());
        {
            testsupport::MessageScript script;
            script.answer(ui::Button::No);
            editor->close();
        }
        settle();
        EXPECT_FALSE(editor);
    }
    // A new record nobody touched closes without a question.
    QPointer<ledger::MasterEditForm> fresh = makeEditor(tax, db());
    // NewRecord() alone sets no field from the test, unlike filledEditor(), so there is nothing to
    // lose and no answer is queued.
    fresh->NewRecord();
    fresh->show();
    {
        testsupport::MessageScript script;
        fresh->close();
        EXPECT_TRUE(script.asked().empty());
    }
    settle();
    EXPECT_FALSE(fresh);
}

TEST_F(MasterFixture, OKStoresRefreshesTheLookupsAndPutsTheListOnTheRow)
{
    core::TdmLookUps &lookUps = core::lookUpsOf(db());
    store::Table *currencies = lookUps.openTable(lookUps.tblCurrency);
    // The lookup table is opened and counted before the new currency exists. The 2 rows found
    // later therefore come from a refresh, not from a first load.
    EXPECT_EQ(currencies->recordCount(), 1);
    auto *list = new ledger::TfrmCurrencies(db());
    list->show();
    ledger::MasterEditForm *editor = filledEditor(currency);
    editor->show();
    // Stores the filled record, which gets key 8 because 7 is the highest; the list opened earlier
    // must then stand on that row.
    editor->btnOKClick();
    settle();
    EXPECT_EQ(currencies->recordCount(), 2);
    EXPECT_TRUE(currencies->locate(QStringLiteral("CurrencyName"), { QStringLiteral("美元") }));
    EXPECT_EQ(list->currentKey(), 8);
}

// Delete guards ----------------------------------------------------------------------------------

struct UseCase
{
    const ledger::MasterKind *kind;
    // One table and field that can name a master of this kind, with the reason shown when it does.
    // Held by value, so the case does not depend on the kind's list.
    ledger::MasterUse use;
};

// Builds the cases from the kinds' own lists, so a use added there is tested without a change
// here. A column missing from those lists is found by EveryColumnNamingAMasterIsChecked instead.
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
        // addReference() serves to create the master row as well: it needs only a table, a field
        // and a value. The name is filled in afterwards because the question and the refusal both
        // quote it.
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
    // The same 5 as the master's key, which is what makes this row count as a use of it.
    addReference(QLatin1String(c.use.table), QLatin1String(c.use.field), 5);
    ledger::MasterListForm *list = makeList(c.kind, db());
    ASSERT_TRUE(list->locateKey(5));
    {
        testsupport::MessageScript script;
        script.answer(ui::Button::Ok);
        // guarded() returns false because the deletion was refused, and the refusal shows up as a
        // message in the script. The OK given to the question does not get past the guard.
        EXPECT_FALSE(ui::guarded([&] { list->mnuDeleteClick(); }));
        EXPECT_EQ(script.asked().front().message.text, QStringLiteral("删除 '测试'?"));
        // The text is put together from the kind's refusal, the name and the reason of the use
        // that was found, as in "无法删除 '人民币'...\r该货币银行已存在".
        EXPECT_EQ(script.lastMessage().text,
            QString::fromUtf8(c.kind->refusal) + QStringLiteral("测试'...\r")
                + QString::fromUtf8(c.use.reason));
    }
    EXPECT_TRUE(masterExists(*c.kind));

    // Empties the whole referring table, so no row can name master 5 through this field any more.
    db()->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(c.use.table)));
    list->table->refresh();
    // The deletion works on the list's current row, so the row is looked up again after the
    // refresh.
    ASSERT_TRUE(list->locateKey(5));
    {
        testsupport::MessageScript script;
        script.answer(ui::Button::Ok);
        EXPECT_TRUE(ui::guarded([&] { list->mnuDeleteClick(); }));
    }
    EXPECT_FALSE(masterExists(*c.kind));
    delete list;
}

// Names a case after the kind's table, the referring table and the field, for example
// Currency_Bank_CurrencyID. Underscores join them because GoogleTest does not accept dots in these
// names.
INSTANTIATE_TEST_SUITE_P(
    Guards, MasterUseTest, ::testing::ValuesIn(allUses()), [](const auto &info) {
        return std::string(info.param.kind->table) + "_" + info.param.use.table + "_"
            + info.param.use.field;
    });

TEST_F(MasterFixture, TheGuardsRunInTheirOrder)
{
    // A currency used by a bank, a vendor and a customer names the bank.
    addReference(QStringLiteral("Customer"), QStringLiteral("CurrencyID"), 7);
    // The bank is written last, so its being named first must come from the order of the guards
    // and not from the order of the rows.
    addReference(QStringLiteral("Vendor"), QStringLiteral("CurrencyID"), 7);
    addReference(QStringLiteral("Bank"), QStringLiteral("CurrencyID"), 7);
    ledger::MasterListForm *list = makeList(currency, db());
    ASSERT_TRUE(list->locateKey(7));
    testsupport::MessageScript script;
    script.answer(ui::Button::Ok);
    // The result is not looked at: the message that follows shows both that the deletion was
    // refused and which guard refused it.
    ui::guarded([&] { list->mnuDeleteClick(); });
    EXPECT_EQ(script.lastMessage().text, QStringLiteral("无法删除 '人民币'...\r该货币银行已存在"));
    delete list;
}

TEST_F(MasterFixture, CancelAtTheQuestionDeletesNothingAndSaysNothing)
{
    ledger::MasterListForm *list = makeList(currency, db());
    ASSERT_TRUE(list->locateKey(7));
    {
        testsupport::MessageScript script;
        script.answer(ui::Button::Cancel);
        ui::guarded([&] { list->mnuDeleteClick(); });
        // The question is the only thing shown. Cancel leaves before any guard could add a
        // refusal.
        EXPECT_EQ(script.asked().size(), 1u);
    }
    EXPECT_EQ(count(ledger::currencyKind()), 1);
    delete list;
}

// Compares the kinds' lists with the company schema and needs no database. A new column that names
// a currency, tax or bank makes this fail until the matching kind lists it.
TEST(MasterUsage, EveryColumnNamingAMasterIsChecked)
{
    struct Names
    {
        const ledger::MasterKind *kind;
        QRegularExpression columns;
    };
    // The tax pattern is tied to both ends: it takes TaxID and numbered forms such as Tax1ID but
    // not TaxGLAccountID, which names an account. The other two accept a prefix before CurrencyID
    // or BankID.
    const Names names[] = {
        { currency, QRegularExpression(QStringLiteral("CurrencyID$")) },
        { tax, QRegularExpression(QStringLiteral("^Tax\\d*ID$")) },
        { bank, QRegularExpression(QStringLiteral("BankID$")) },
    };
    for (const Names &n : names) {
        std::set<QString> checked;
        for (const ledger::MasterUse &use : n.kind->uses)
            checked.insert(QLatin1String(use.table) + QLatin1Char('.') + QLatin1String(use.field));
        int found = 0;
        for (const store::TableDef &table : store::Schema::company().tables()) {
            // In the master's own table the matching column is its key, not a reference to it.
            if (table.name == QLatin1String(n.kind->table))
                continue;
            for (const store::FieldDef &field : table.fields) {
                if (n.columns.match(field.name).hasMatch()) {
                    ++found;
                    EXPECT_TRUE(checked.count(table.name + QLatin1Char('.') + field.name))
                        << "not checked: " << (table.name + "." + field.name).toStdString();
                }
            }
        }
        // Without this, a pattern that matched no column would let the test pass without checking
        // anything.
        EXPECT_GT(found, 0) << n.kind->table;
    }
}

// The bank's currency ----------------------------------------------------------------------------

TEST_F(MasterFixture, ABanksCurrencyIsFixedOnceAChequeIsDrawnButNotByReceipts)
{
    // The second currency, which the bank is to be changed to.
    addReference(QStringLiteral("Currency"), QStringLiteral("CurrencyID"), 8);
    db()->exec(QStringLiteral("INSERT INTO Bank (BankID, BankName, CurrencyID, BankGLAccountID)"
                              " VALUES (5, '工行', 7, 6)"));
    // A receipt that names the bank. It must not fix the currency, which the first call of
    // changeTo() proves before a cheque is added.
    addReference(QStringLiteral("ARPmt"), QStringLiteral("BankID"), 5);
    // Tries the change in a new editor and returns what the field holds afterwards: the new key if
    // it was taken, the old one if it was refused. The change is discarded, so the stored bank
    // still has currency 7 at the next call.
    const auto changeTo = [&](int currencyId) {
        ledger::MasterEditForm *editor = makeEditor(bank, db());
        EXPECT_TRUE(editor->EditRecord(5));
        // Turns a refusal into a message, so the lambda can go on to read the field and discard
        // the edit.
        ui::guarded([&] {
            editor->table->fieldByName(QStringLiteral("CurrencyID"))->setAsInteger(currencyId);
        });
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
    // The cheque now blocks the change, and the field is back at 7 as soon as it is refused,
    // without a save.
    EXPECT_EQ(changeTo(8), 7);
    EXPECT_EQ(script.lastMessage().text, QStringLiteral("货币不能更该... \r付款结帐已经存在"));
    // A new bank has no cheques.
    ledger::MasterEditForm *fresh = filledEditor(bank, { { "CurrencyID", 8 } });
    EXPECT_EQ(fresh->table->fieldByName(QStringLiteral("CurrencyID"))->asInteger(), 8);
    fresh->discardChanges();
    delete fresh;
}

// Lists, printed lists and help ------------------------------------------------------------------

TEST_F(MasterFixture, ListsCarryTheirNamesMenusAndColumns)
{
    // The row gives the bank list something to show, so that its CurrencyName column can be
    // checked against the name of currency 7.
    db()->exec(QStringLiteral("INSERT INTO Bank (BankID, BankName, CurrencyID, BankGLAccountID)"
                              " VALUES (1, '工行', 7, 6)"));
    auto *banks = new ledger::TfrmBanks(db());
    EXPECT_EQ(banks->objectName(), QStringLiteral("frmBanks"));
    EXPECT_EQ(banks->tblBank->objectName(), QStringLiteral("tblBank"));
    QStringList view;
    // Separators have no useful text, so they are written as a dash to keep their place in the
    // comparison.
    for (QAction *a : banks->mnuView->actions())
        view << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(view, (QStringList { "银行存折(&B)", "-", "刷新(&R)" }));
    EXPECT_EQ(banks->mnuRefresh->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(banks->tblBank->fieldByName(QStringLiteral("CurrencyName"))->asString(),
        QStringLiteral("人民币"));
    auto *taxes = new ledger::TfrmTaxes(db());
    EXPECT_EQ(taxes->objectName(), QStringLiteral("frmTaxes"));
    // The bank list refreshes on F5 while the tax list has no shortcut for it; the lists are not
    // alike in this.
    EXPECT_TRUE(taxes->mnuRefresh->shortcut().isEmpty());
    EXPECT_EQ(taxes->mnuHelp->text(), QStringLiteral("税 帮助(&H)"));
    auto *currencies = new ledger::TfrmCurrencies(db());
    EXPECT_EQ(currencies->windowTitle(), QStringLiteral("货币"));
    EXPECT_EQ(currencies->mnuView->title(), QStringLiteral("显示(&V)"));
    delete banks;
    delete taxes;
    delete currencies;
}

TEST_F(MasterFixture, EnterInTheListsGridOpensTheRowInAnEditor)
{
    auto *list = new ledger::TfrmCurrencies(db());
    list->show();
    // Read before Enter is pressed, so the editor is compared with the row that was current at
    // that moment.
    const std::optional<qint64> key = list->currentKey();
    ASSERT_TRUE(key);
    QTest::keyClick(list->DBGrid1, Qt::Key_Return);
    // The editor is not returned to the caller, so it is looked up by its form name. The cast
    // gives null for a missing form as well as for one of another type.
    auto *editor = dynamic_cast<ledger::MasterEditForm *>(
        ui::formRegistry().find(QStringLiteral("frmCurrency")));
    ASSERT_NE(editor, nullptr) << "no editor was opened";
    EXPECT_EQ(editor->key(), *key);
    testsupport::MessageScript script;
    // An opened record asks on closing even when nothing was changed, so an answer has to be
    // ready.
    script.answer(ui::Button::No);
    editor->close();
    delete list;
}

TEST_F(MasterFixture, HelpDialogsShowTheirText)
{
    auto *currencies = new ledger::TfrmCurrencies(db());
    auto *banks = new ledger::TfrmBanks(db());
    testsupport::MessageScript script;
    QString shown[2];
    // The two handlers are used in the order they are queued, which must match the order of the
    // triggers below. Each one accepts its dialog, since the menu action waits for it to close.
    script.dialog([&](QDialog &d) {
        EXPECT_EQ(d.objectName(), QStringLiteral("frmCurrenciesHelp"));
        EXPECT_EQ(d.windowTitle(), QStringLiteral("货币 帮助"));
        shown[0] = d.findChild<QLabel *>(QStringLiteral("lblHelp"))->text();
        d.accept();
    });
    script.dialog([&](QDialog &d) {
        EXPECT_EQ(d.objectName(), QStringLiteral("frmBanksHelp"));
        EXPECT_EQ(d.windowTitle(), QStringLiteral("银行 帮助"));
        shown[1] = d.findChild<QLabel *>(QStringLiteral("lblHelp"))->text();
        d.accept();
    });
    // The label texts are copied out inside the handlers because the dialogs are read while they
    // are open; they are compared only after both have closed.
    currencies->mnuHelp->trigger();
    banks->mnuHelp->trigger();
    EXPECT_EQ(shown[0],
        QStringLiteral("货币：本软件可以处理多国货币的转换，对于大多数用户只使用人民币即可。"));
    EXPECT_EQ(shown[1], QStringLiteral("银行：您的开户银行。"));
    delete currencies;
    delete banks;
}

TEST_F(MasterFixture, ThePrintedListsShowEveryRowByNameAndBanksOnlyWithTheirCurrency)
{
    // Bank 3 names currency 99, which does not exist. The report must leave it out, while banks 1
    // and 2 share currency 7.
    db()->exec(
        QStringLiteral("INSERT INTO Bank (BankID, BankName, CurrencyID, BankGLAccountID)"
                       " VALUES (1, '乙银行', 7, 6), (2, '甲银行', 7, 6), (3, '孤行', 99, 6)"));
    // Collects the texts of one named item over all pages, in page order, so a column can be
    // compared as a list whatever page a row lands on.
    const auto texts = [](const report::PreparedReport &pages, const QString &name) {
        QStringList out;
        for (int p = 0; p < pages.pageCount(); ++p)
            for (const report::TextItem &item : pages.page(p).texts)
                if (item.name == name)
                    out << item.text;
        return out;
    };
    ledger::TrptBanks banks(db());
    const report::PreparedReport &bankPages = banks.run();
    ASSERT_EQ(bankPages.pageCount(), 1);
    EXPECT_EQ(
        bankPages.page(0).itemNamed(QStringLiteral("lblTitle"))->text, QStringLiteral("Banks"));
    EXPECT_TRUE(bankPages.page(0).hasText(QStringLiteral("货币")));
    // Two names, not three: the bank without a currency row is missing, and the others come in the
    // order of their keys.
    EXPECT_EQ(texts(bankPages, QStringLiteral("BankName")),
        (QStringList { QStringLiteral("乙银行"), QStringLiteral("甲银行") }));
    // The currency is printed by name once for each bank, not as its key 7.
    EXPECT_EQ(texts(bankPages, QStringLiteral("CurrencyName")),
        (QStringList { QStringLiteral("人民币"), QStringLiteral("人民币") }));

    ledger::TrptCurrencies currencies(db());
    const report::PreparedReport &currencyPages = currencies.run();
    EXPECT_EQ(
        currencyPages.page(0).itemNamed(QStringLiteral("lblTitle"))->text, QStringLiteral("货币"));
    // Only the currency from SetUp() is there, so the column has one entry.
    EXPECT_EQ(texts(currencyPages, QStringLiteral("CurrencyName")),
        (QStringList { QStringLiteral("人民币") }));
    ledger::TrptTaxes taxes(db());
    // No tax was stored, so this also shows that an empty list still gives a first page with its
    // title.
    EXPECT_EQ(
        taxes.run().page(0).itemNamed(QStringLiteral("lblTitle"))->text, QStringLiteral("税"));
}

} // namespace

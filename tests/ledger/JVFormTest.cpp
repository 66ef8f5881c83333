// The voucher editor through its handlers and components: numbering and
// defaults, lines and running totals, the save checks, Cancel, read-only
// vouchers, unposting and closing.
#include "JVFormTestSupport.h"

#include "core/ModuleContext.h"
#include "core/PostingPeriod.h"
#include "ledger/AccountWindows.h"
#include "ledger/JVPosting.h"
#include "support/MessageScript.h"
#include "ui/DbEdit.h"
#include "ui/DbGrid.h"
#include "ui/Errors.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace ledgertest;
using ui::Button;

namespace {

// Base of the editor tests. The helpers return a form made with plain new and no parent, which the
// test has to delete. Tests hold it in a QPointer because an editor may delete itself once closed:
// the pointer then reads null, and the delete at the end of the test does nothing.
class JVForm : public JVFormsFixture
{
protected:
    // A new voucher in an editor that is not shown.
    ledger::TfrmJV *newForm()
    {
        // newVoucher() draws the identifier and the number from the counter at once, so a test
        // that needs particular counter or period settings must store them before calling this.
        auto *form = new ledger::TfrmJV(db());
        form->newVoucher();
        return form;
    }
    ledger::TfrmJV *openForm(qint64 jvId)
    {
        auto *form = new ledger::TfrmJV(db());
        // A failed opening is recorded but does not stop the test, since a helper that returns a
        // value cannot use ASSERT.
        EXPECT_TRUE(form->openVoucher(jvId));
        return form;
    }
    static qint64 jvId(const ledger::TfrmJV &form)
    {
        // Taken from the dataset of the form because a new voucher has no row in JV until it is
        // saved. Read it before OK or Cancel, while the form surely exists.
        return form.tblJV->fieldByName("JVID")->asLargeInt();
    }
    int linesOf(qint64 id) const
    {
        // Lines go into JVDet as they are posted, ahead of their voucher. Tests therefore count
        // them apart from stored(), and after a cancel both have to be checked.
        return scalar("SELECT count(*) FROM JVDet WHERE JVID = ?", { id }).toInt();
    }
    bool stored(qint64 id) const
    {
        return scalar("SELECT count(*) FROM JV WHERE JVID = ?", { id }).toInt() == 1;
    }
};

// Numbering and defaults -------------------------------------------------------------------------

struct DefaultsCase
{
    // A default of 0 means that the company has none. Year and period fall back to today's date
    // independently of each other: 2023 with period 0 gives 2023/3, and year 0 with period 5 gives
    // 2024/5.
    const char *name;
    int defaultYear, defaultPeriod;
    int year, period; // what a new voucher gets (today is 2024-03-15)
};

void PrintTo(const DefaultsCase &c, std::ostream *os)
{
    *os << c.name;
}

class JVFormDefaults : public JVForm, public ::testing::WithParamInterface<DefaultsCase>
{
};

TEST_P(JVFormDefaults, NewVoucherIsNumberedFromTheCounterWithTheLedgersWords)
{
    const DefaultsCase &c = GetParam();
    CompanyPeriods p;
    p.defaultYear = c.defaultYear;
    p.defaultPeriod = c.defaultPeriod;
    setPeriods(p);
    // The identifier 7 is used as it stands, while the number 999 is raised to 1001. The counter
    // then holds 8 and 1002, already advanced although the voucher has not been saved.
    db()->exec("INSERT INTO JVCtl (NextJVID, NextJVNumber) VALUES (7, 999)");

    QPointer<ledger::TfrmJV> form = newForm();
    store::Table &jv = *form->tblJV;
    EXPECT_EQ(jv.fieldByName("JVID")->asLargeInt(), 7);
    EXPECT_EQ(jv.fieldByName("JVNumber")->asLargeInt(), 1001) << "below 1001 restarts at 1001";
    EXPECT_EQ(scalar("SELECT NextJVID || '/' || NextJVNumber FROM JVCtl").toString(), "8/1002");
    EXPECT_EQ(jv.fieldByName("GLYear")->asInteger(), c.year);
    EXPECT_EQ(jv.fieldByName("GLPeriod")->asInteger(), c.period);
    EXPECT_EQ(jv.fieldByName("TransDate")->asDate(), QDate(2024, 3, 15));
    EXPECT_EQ(jv.fieldByName("Source")->asString(), "总账");
    EXPECT_EQ(jv.fieldByName("TransType")->asString(), "凭证");
    EXPECT_FALSE(jv.fieldByName("Posted")->asBool());
    EXPECT_FALSE(jv.fieldByName("AutoReverse")->asBool());
    EXPECT_EQ(form->windowTitle(), "新记帐凭证");
    EXPECT_EQ(form->lblTotals->text(), "借: 0.00   贷: 0.00");
    EXPECT_FALSE(form->lblPosted->isVisibleTo(form));
    EXPECT_FALSE(form->btnUnpost->isVisibleTo(form));

    // Once it has a number and a description the caption names it.
    jv.fieldByName("TransDescription")->setAsString("房租");
    EXPECT_EQ(form->windowTitle(), "记帐凭证 1001");
    delete form;
}

INSTANTIATE_TEST_SUITE_P(Company, JVFormDefaults,
    ::testing::Values(DefaultsCase { "CompanyDefault", 2023, 11, 2023, 11 },
        DefaultsCase { "NoDefaultYear", 0, 5, 2024, 5 },
        DefaultsCase { "NoDefaultPeriod", 2023, 0, 2023, 3 },
        DefaultsCase { "NoDefaultAtAll", 0, 0, 2024, 3 }),
    [](const auto &info) { return std::string(info.param.name); });

// Lines and totals -------------------------------------------------------------------------------

TEST_F(JVForm, LinesKeepTheRunningTotalsAndTheVoucherAmount)
{
    QPointer<ledger::TfrmJV> form = newForm();
    // The expected totals after a step, in raw units of which 10000 make 1. The credit total is
    // kept as a negative amount, so a balanced voucher has totals that add up to zero.
    struct Step
    {
        const char *what;
        std::function<void()> act;
        qint64 debit, credit;
        const char *label;
    };
    // Records are counted from 1. The line goes through edit and post as it would in the grid, so
    // the totals have to take the old amount out as well as bring the new one in.
    auto editLine = [&](int recNo, qint64 amount) {
        form->tblJVDet->moveTo(recNo);
        form->tblJVDet->edit();
        form->tblJVDet->fieldByName("GLAmount")->setAsMoney(Money::fromRaw(amount));
        form->tblJVDet->post();
    };
    const Step steps[] = {
        { "debit line", [&] { addLine(*form, cash, 1000000); }, 1000000, 0, "借: 100   贷: 0" },
        { "credit line", [&] { addLine(*form, payable, -600000); }, 1000000, -600000,
            "借: 100   贷: -60" },
        { "second credit", [&] { addLine(*form, payable, -400000); }, 1000000, -1000000,
            "借: 100   贷: -100" },
        { "credit changed", [&] { editLine(2, -500000); }, 1000000, -900000, "借: 100   贷: -90" },
        { "credit turned debit", [&] { editLine(3, 250000); }, 1250000, -500000,
            "借: 125   贷: -50" },
        { "debit deleted",
            [&] {
                form->tblJVDet->moveTo(1);
                form->mnuDeleteLineClick();
            },
            250000, -500000, "借: 25   贷: -50" },
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(form->debitTotal().raw(), s.debit);
        EXPECT_EQ(form->creditTotal().raw(), s.credit);
        EXPECT_EQ(form->lblTotals->text(), QString::fromUtf8(s.label));
        // The voucher amount follows the debit total after each step, even while the two sides do
        // not balance.
        EXPECT_EQ(form->tblJV->fieldByName("JVAmount")->asMoney().raw(), s.debit);
    }
    // Lines are numbered as they are stored; a deleted number is not reused.
    EXPECT_EQ(
        scalar("SELECT group_concat(Seq) FROM JVDet WHERE JVID = ?", { jvId(*form) }).toString(),
        "2,3");
    EXPECT_EQ(form->nextLineNumber(), 4);
    delete form;
}

TEST_F(JVForm, ExistingVoucherContinuesAfterItsHighestLine)
{
    VoucherSpec v;
    v.lines = { { cash, 30000 }, { payable, -10000 }, { payable, -20000 } };
    const qint64 id = addVoucher(v);
    // Leaves a gap, so that numbering by the count of lines would give 4 where numbering by the
    // highest line gives 8.
    db()->exec("UPDATE JVDet SET Seq = 7 WHERE JVID = ? AND Seq = 3", { id });
    QPointer<ledger::TfrmJV> form = openForm(id);
    EXPECT_EQ(form->lblTotals->text(), "借: 3.00   贷: (3.00)");
    addLine(*form, cash, 5000);
    EXPECT_EQ(scalar("SELECT max(Seq) FROM JVDet WHERE JVID = ?", { id }).toInt(), 8);
    EXPECT_EQ(form->debitTotal().raw(), 35000);
    delete form;
}

struct AccountCase
{
    // A case sets the account in one of three ways: by typed text, by identifier, or not at all
    // when typed is null and account is 0.
    const char *name;
    int column; // the grid column current while the account is set
    const char *typed; // the account column's text; null: the identifier is set
    qint64 account;
    const char *message; // empty: the line is stored
};

void PrintTo(const AccountCase &c, std::ostream *os)
{
    *os << c.name;
}

class JVFormAccounts : public JVForm, public ::testing::WithParamInterface<AccountCase>
{
};

TEST_P(JVFormAccounts, LineAccountIsCheckedWhereItIsChosen)
{
    const AccountCase &c = GetParam();
    QPointer<ledger::TfrmJV> form = newForm();
    testsupport::MessageScript script;
    form->tblJVDet->append();
    form->tblJVDet->fieldByName("GLAmount")->setAsMoney(Money::fromInt(5));
    // The current column has to be chosen before the account is set, because the editor checks and
    // words its refusal by the column the user is in. Row 0 is the line just appended.
    form->DBGrid1->setCurrentIndex(form->DBGrid1->model()->index(0, c.column));
    // guarded() shows an error as a message and returns false. If setting the account already
    // fails, post() is not reached; if the account is accepted unchecked, post() is what refuses
    // it.
    const bool accepted = ui::guarded([&] {
        if (c.typed)
            form->tblJVDet->fieldByName("GLAccountID")->setEditText(QString::fromUtf8(c.typed));
        else if (c.account)
            form->tblJVDet->fieldByName("GLAccountID")->setAsInteger(c.account);
        form->tblJVDet->post();
    });
    EXPECT_EQ(accepted, *c.message == 0);
    if (*c.message) {
        EXPECT_EQ(script.lastMessage().text, QString::fromUtf8(c.message));
        // A refused line stays in Insert with what was entered, so the user can correct it or
        // press Esc.
        EXPECT_EQ(form->tblJVDet->state(), store::DatasetState::Insert) << "the line waits";
    } else {
        EXPECT_EQ(linesOf(jvId(*form)), 1);
    }
    delete form;
}

// The suspended account is refused with a short text in the account and name columns, but by
// number and name in the amount column, where the user is no longer looking at it. NoAccount sets
// nothing, so its message comes from storing the line.
INSTANTIATE_TEST_SUITE_P(Lines, JVFormAccounts,
    ::testing::Values(AccountCase { "TypedNumber", ledger::TfrmJV::colAccount, "2001", 0, "" },
        AccountCase { "TypedUnknown", ledger::TfrmJV::colAccount, "9999", 0,
            "科目未找到...\r请按下 Esc 键或者输入一个不同的科目编号" },
        AccountCase { "TypedSuspended", ledger::TfrmJV::colAccount, "6001", 0, "科目已经暂停" },
        AccountCase { "NameColumnUnknown", ledger::TfrmJV::colAccountName, nullptr, 99,
            "科目未找到...\r请按下 Esc 键或者输入一个不同的科目编号" },
        AccountCase { "NameColumnSuspended", ledger::TfrmJV::colAccountName, nullptr, suspended,
            "科目已经暂停" },
        AccountCase { "AmountColumnSuspended", ledger::TfrmJV::colAmount, nullptr, suspended,
            "科目 '6001: 暂停科目' 已经暂停" },
        // The account column takes an identifier unlooked (as the picker
        // sets it); storing the line looks.
        AccountCase { "AccountColumnUnknown", ledger::TfrmJV::colAccount, nullptr, 42,
            "科目未找到...\r改变或者按下 Esc 键撤销操作" },
        AccountCase { "NoAccount", ledger::TfrmJV::colAmount, nullptr, 0,
            "字段 '科目' 必须输入数值...\r改变或者按下 Esc 键撤销操作" }),
    [](const auto &info) { return std::string(info.param.name); });

// The account column asks the "account" picker of the context its window was given, with the
// line's account, and takes the choice; a cancelled pick leaves the line as it is.
TEST_F(JVForm, PickerOfTheContextChoosesTheLinesAccount)
{
    core::ModuleContext context([this] { return db(); });
    QList<std::optional<qint64>> offered;
    // The picker captures this by reference, so changing it later changes what the next pick
    // returns.
    std::optional<qint64> answer = payable;
    context.setPicker(ledger::accountPickerKind(),
        [&](std::optional<qint64> current, QWidget *parent) -> std::optional<qint64> {
            offered << current;
            EXPECT_NE(parent, nullptr);
            return answer;
        });
    QPointer<ledger::TfrmJV> form = ledger::TfrmJV::showNew(db(), &context);
    ASSERT_TRUE(form);
    form->pickLineAccount();
    // The grid was empty, so the pick itself had to start a line to hold the account. Setting the
    // account also fills in its name.
    EXPECT_EQ(form->tblJVDet->state(), store::DatasetState::Insert);
    EXPECT_EQ(form->tblJVDet->fieldByName("GLAccountID")->asLargeInt(), payable);
    EXPECT_EQ(form->tblJVDet->fieldByName("AccountName")->asString(), "应付帐款");
    answer = std::nullopt;
    // This pick is offered the account chosen before and returns nothing, which must count as a
    // cancel and not as a wish to clear the account.
    form->pickLineAccount();
    // A line without an account offers none (0 would be the chart's first account).
    EXPECT_EQ(offered, (QList<std::optional<qint64>> { std::nullopt, payable }));
    EXPECT_EQ(form->tblJVDet->fieldByName("GLAccountID")->asLargeInt(), payable);
    delete form;
}

// The keyboard of the line grid: Page Down starts a line, Enter goes from the
// account to the amount and from the amount to a new line, storing the one
// left behind.
TEST_F(JVForm, LinesAreEnteredFromTheKeyboard)
{
    testsupport::MessageScript script;
    QPointer<ledger::TfrmJV> form = newForm();
    form->show();
    // Qt gives the keyboard focus to a widget of the active window only. Without this the
    // hasFocus() checks would fail and QApplication::focusWidget() could be null when the keys are
    // sent.
    QApplication::setActiveWindow(form);
    const qint64 id = jvId(*form);
    form->editTransDescription->setFocus();
    // The same key does two things: from the description it moves to the grid, and inside the grid
    // it starts a line.
    QTest::keyClick(form->editTransDescription, Qt::Key_PageDown);
    EXPECT_TRUE(form->DBGrid1->hasFocus());
    QTest::keyClick(form->DBGrid1, Qt::Key_PageDown);
    ASSERT_EQ(form->tblJVDet->state(), store::DatasetState::Insert);
    EXPECT_EQ(form->DBGrid1->currentIndex().column(), ledger::TfrmJV::colAccount);

    // Each key to whatever has the focus: the first one opens the cell editor.
    auto typeInCell = [&](const char *text) {
        for (const char *c = text; *c; ++c)
            QTest::keyClick(QApplication::focusWidget(), *c);
        // Return goes to the cell editor, which is what has the focus by now. It must both take
        // over the typed text and move on to the next cell.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    };
    typeInCell("1001");
    EXPECT_EQ(form->DBGrid1->currentIndex().column(), ledger::TfrmJV::colAmount);
    EXPECT_EQ(form->tblJVDet->fieldByName("GLAccountID")->asLargeInt(), cash);
    // Enter on the amount stores this line and starts another, so the next account can be typed at
    // once without another Page Down.
    typeInCell("100");
    EXPECT_EQ(linesOf(id), 1) << "Enter past the last line stored it";
    EXPECT_EQ(form->tblJVDet->state(), store::DatasetState::Insert) << "and started the next";
    EXPECT_EQ(form->debitTotal(), Money::fromInt(100));
    typeInCell("2001");
    typeInCell("-100");
    EXPECT_EQ(linesOf(id), 2);
    EXPECT_EQ(form->creditTotal(), Money::fromInt(-100));

    // The Enter after -100 went past the last line once more and so began a third one. Left empty,
    // it must not stop OK with the message about a missing account.
    form->btnOK->click();
    EXPECT_TRUE(script.asked().empty());
    EXPECT_TRUE(stored(id));
    delete form;
}

// An empty grid has no account cell to go to: entering it (Enter from the description, as here)
// counts as going past its last line, which starts the first line with the account current.
// Left untouched, that line is dropped again; a voucher that cannot change gets none.
TEST_F(JVForm, EnterFromTheDescriptionStartsTheFirstLine)
{
    testsupport::MessageScript script;
    QPointer<ledger::TfrmJV> form = newForm();
    form->show();
    QApplication::setActiveWindow(form);
    const qint64 id = jvId(*form);
    form->editTransDescription->setFocus();
    QTest::keyClicks(form->editTransDescription, "rent");
    // The first form keeps its pending line while two more forms are opened and closed below, and
    // is cancelled at the very end.
    QTest::keyClick(form->editTransDescription, Qt::Key_Return);

    EXPECT_TRUE(form->DBGrid1->hasFocus());
    ASSERT_EQ(form->tblJVDet->state(), store::DatasetState::Insert);
    EXPECT_EQ(form->DBGrid1->currentIndex().row(), 0);
    EXPECT_EQ(form->DBGrid1->currentIndex().column(), ledger::TfrmJV::colAccount);
    // The focus is looked up again for each key because the first digit opens the cell editor,
    // which receives the rest.
    for (const char c : { '1', '0', '0', '1' })
        QTest::keyClick(QApplication::focusWidget(), c);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(form->tblJVDet->fieldByName("GLAccountID")->asLargeInt(), cash);
    EXPECT_EQ(form->DBGrid1->currentIndex().column(), ledger::TfrmJV::colAmount);

    // Back to the description before typing anything: the empty line goes.
    QPointer<ledger::TfrmJV> other = newForm();
    // A second editor, so that the line started here is untouched; the one in the first form
    // already has an account.
    other->show();
    QApplication::setActiveWindow(other);
    other->editTransDescription->setFocus();
    QTest::keyClick(other->editTransDescription, Qt::Key_Return);
    ASSERT_EQ(other->tblJVDet->state(), store::DatasetState::Insert);
    // Shift+Tab leaves the grid backwards. Browse together with a row count of 0 shows that the
    // pending line was cancelled rather than stored.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(other->editTransDescription->hasFocus());
    EXPECT_EQ(other->tblJVDet->state(), store::DatasetState::Browse);
    EXPECT_EQ(other->DBGrid1->model()->rowCount(), 0);
    // Starting and dropping an empty line does not count as a change, so closing asks nothing.
    other->close();
    EXPECT_TRUE(script.asked().empty());
    delete other;

    VoucherSpec payables;
    // A voucher from this source cannot be edited here. It is added without lines, so entering its
    // empty grid meets the same situation as above and yet must not start a line.
    payables.source = QStringLiteral("应付");
    QPointer<ledger::TfrmJV> readOnly = openForm(addVoucher(payables));
    readOnly->show();
    QApplication::setActiveWindow(readOnly);
    readOnly->editTransDescription->setFocus();
    QTest::keyClick(readOnly->editTransDescription, Qt::Key_Return);
    EXPECT_TRUE(readOnly->DBGrid1->hasFocus());
    EXPECT_EQ(readOnly->tblJVDet->state(), store::DatasetState::Browse);
    EXPECT_EQ(readOnly->DBGrid1->model()->rowCount(), 0);
    EXPECT_TRUE(script.asked().empty());
    delete readOnly;

    // The first form still has a line with an account but no amount. Cancel drops it with the
    // voucher instead of asking for the rest.
    form->btnCancel->click();
    EXPECT_FALSE(stored(id));
    delete form;
}

// Saving -----------------------------------------------------------------------------------------

struct SaveCase
{
    // The message decides which half of the test runs: an empty one expects the voucher to be
    // saved and the editor to close, and then focus is not looked at.
    const char *name;
    CompanyPeriods periods;
    std::vector<qint64> lines; // amounts, alternately on cash and payable
    const char *message; // empty: saved
    const char *focus; // object name of the control the error leaves the focus on
};

void PrintTo(const SaveCase &c, std::ostream *os)
{
    *os << c.name;
}

class JVFormSave : public JVForm, public ::testing::WithParamInterface<SaveCase>
{
};

// A zero year and period leave that end of the range open: with periods(2023, 2023, 1, 0, 0) the
// voucher of 2024/03 is accepted.
CompanyPeriods periods(int fiscal, int fromY, int fromP, int toY, int toP)
{
    CompanyPeriods p;
    p.fiscalYear = fiscal;
    p.allowedFromYear = fromY;
    p.allowedFromPeriod = fromP;
    p.allowedToYear = toY;
    p.allowedToPeriod = toP;
    return p;
}

TEST_P(JVFormSave, OkStoresOnlyAnAcceptableBalancedVoucher)
{
    const SaveCase &c = GetParam();
    setPeriods(c.periods); // the voucher is of 2024/03 (the default period)
    QPointer<ledger::TfrmJV> form = newForm();
    form->show();
    const qint64 id = jvId(*form);
    // The first amount goes to cash, the second to payable and so on. The side follows the
    // position in the list and not the sign, so zero amounts get an account too.
    bool debitSide = true;
    for (qint64 amount : c.lines) {
        addLine(*form, debitSide ? cash : payable, amount);
        debitSide = !debitSide;
    }
    testsupport::MessageScript script;
    QTest::mouseClick(form->btnOK, Qt::LeftButton);
    if (*c.message == 0) {
        EXPECT_TRUE(script.asked().empty());
        EXPECT_TRUE(stored(id));
        // A closed editor may be gone already or only hidden and waiting for its deletion, so both
        // count as closed.
        EXPECT_TRUE(form.isNull() || !form->isVisible()) << "the editor closes";
    } else {
        EXPECT_EQ(script.lastMessage().text, QString::fromUtf8(c.message));
        ASSERT_FALSE(form.isNull());
        EXPECT_TRUE(form->isVisible());
        EXPECT_FALSE(stored(id));
        // The header is still an unsaved insert, so the user can correct the voucher and press OK
        // again.
        EXPECT_EQ(form->tblJV->state(), store::DatasetState::Insert);
        // This is the focus widget of the form, which Qt remembers even when the window is not
        // active. That is why this test, unlike the keyboard ones, need not activate the form.
        ASSERT_TRUE(form->focusWidget());
        EXPECT_EQ(form->focusWidget()->objectName(), QString::fromUtf8(c.focus));
        delete form;
    }
}

// The ends of the allowed range belong to it: 2024/03 passes when the range ends there and fails
// when it ends at 2024/02 or starts at 2024/04. The unbalanced case is off by 1000000 - 999900 =
// 100 raw units, shown as 0.01. Two zero lines do balance, yet are refused like a voucher without
// lines. BeforeFiscalYear lies inside its allowed range, so the fiscal year alone refuses it.
INSTANTIATE_TEST_SUITE_P(Checks, JVFormSave,
    ::testing::Values(SaveCase { "Balanced", {}, { 1000000, -1000000 }, "", "" },
        SaveCase { "AtTheAllowedEnd", periods(2024, 2024, 1, 2024, 3), { 10000, -10000 }, "", "" },
        SaveCase { "LaterYearThanFiscal", periods(2023, 2023, 1, 0, 0), { 10000, -10000 }, "", "" },
        SaveCase { "Unbalanced", {}, { 1000000, -999900 }, "借和贷超金额不相符 0.01", "DBGrid1" },
        SaveCase { "NoLines", {}, {}, "总账金额未输入", "DBGrid1" },
        SaveCase { "OnlyZeroLines", {}, { 0, 0 }, "总账金额未输入", "DBGrid1" },
        SaveCase { "NoFiscalYear", periods(0, 2024, 1, 0, 0), { 10000, -10000 },
            "当前会计年度未定义...\r详细信息请查看 \"帐套信息\"", "editGLPeriod" },
        SaveCase { "BeforeFiscalYear", periods(2025, 2024, 1, 0, 0), { 10000, -10000 },
            "月份超前于当前会计年度 \r定义于 \"帐套信息\"", "editGLPeriod" },
        SaveCase { "AfterTheAllowedEnd", periods(2024, 2024, 1, 2024, 2), { 10000, -10000 },
            "月份不在允许范围 \r定义于 \"帐套信息\"", "editGLPeriod" },
        SaveCase { "BeforeTheAllowedStart", periods(2024, 2024, 4, 0, 0), { 10000, -10000 },
            "月份不在允许范围 \r定义于 \"帐套信息\"", "editGLPeriod" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(JVForm, OkStoresThePendingLineBeforeTheBalanceIsChecked)
{
    QPointer<ledger::TfrmJV> form = newForm();
    const qint64 id = jvId(*form);
    addLine(*form, cash, 20000);
    // The credit line is still being entered when OK is pressed.
    form->tblJVDet->append();
    form->tblJVDet->fieldByName("GLAccountID")->setAsInteger(payable);
    form->tblJVDet->fieldByName("GLAmount")->setAsMoney(Money::fromRaw(-20000));
    testsupport::MessageScript script;
    // If the balance were checked first, OK would see a debit of 20000 with nothing against it and
    // refuse. The stored amount of 20000 shows that the header was saved with its totals up to
    // date.
    form->btnOKClick();
    EXPECT_TRUE(script.asked().empty());
    EXPECT_TRUE(stored(id));
    EXPECT_EQ(linesOf(id), 2);
    EXPECT_EQ(scalar("SELECT JVAmount FROM JV WHERE JVID = ?", { id }).toLongLong(), 20000);
    delete form;
}

// What the posting could never post is refused when the voucher is stored.
struct HeaderCase
{
    // One header field, named as in the JV table, the value put into it, and the refusal that OK
    // must give. The focus is the object name of the box for that field.
    const char *name;
    const char *field;
    QVariant value; // null: emptied
    const char *message;
    const char *focus;
};

void PrintTo(const HeaderCase &c, std::ostream *os)
{
    *os << c.name;
}

class JVFormHeader : public JVForm, public ::testing::WithParamInterface<HeaderCase>
{
};

TEST_P(JVFormHeader, OkRefusesWithTheFocusOnTheBox)
{
    const HeaderCase &c = GetParam();
    QPointer<ledger::TfrmJV> form = newForm();
    form->show();
    const qint64 id = jvId(*form);
    addLine(*form, cash, 10000);
    addLine(*form, payable, -10000);
    // The lines balance, so this value is the only thing OK can object to. Setting it raises no
    // error even when it is out of range; the check waits for OK.
    form->tblJV->fieldByName(QString::fromLatin1(c.field))->setValue(c.value);
    testsupport::MessageScript script;
    form->btnOK->click();
    EXPECT_EQ(script.lastMessage().text, QString::fromUtf8(c.message));
    ASSERT_FALSE(form.isNull());
    EXPECT_FALSE(stored(id));
    EXPECT_EQ(form->tblJV->state(), store::DatasetState::Insert);
    ASSERT_TRUE(form->focusWidget());
    EXPECT_EQ(form->focusWidget()->objectName(), QString::fromUtf8(c.focus));
    delete form;
}

// Periods 0 and 13 are the nearest values outside 1 to 12. An empty period gets another message
// than a wrong one: it is reported as a missing value, under the caption of its field.
INSTANTIATE_TEST_SUITE_P(Refusals, JVFormHeader,
    ::testing::Values(HeaderCase { "Period0", "GLPeriod", 0,
                          "月份不合法...\r会计期间必须在 1 和 12 之间", "editGLPeriod" },
        HeaderCase { "Period13", "GLPeriod", 13, "月份不合法...\r会计期间必须在 1 和 12 之间",
            "editGLPeriod" },
        HeaderCase { "PeriodEmpty", "GLPeriod", QVariant(), "字段 '会计期间' 必须输入数值...",
            "editGLPeriod" },
        HeaderCase {
            "YearEmpty", "GLYear", QVariant(), "字段 '年度' 必须输入数值...", "editGLYear" },
        HeaderCase {
            "NumberEmpty", "JVNumber", QVariant(), "字段 '编号' 必须输入数值...", "editJVNumber" },
        HeaderCase {
            "DateEmpty", "TransDate", QVariant(), "字段 '日期' 必须输入数值...", "editTransDate" }),
    [](const auto &info) { return std::string(info.param.name); });

// The voucher stored meanwhile shares the identifier but has the number 5, so it is the key on
// JVID that is violated. The user still gets the message about the number, with the focus on the
// number box, in place of a raw database error.
TEST_F(JVForm, KeyViolationOfTheVoucherBecomesTheNumberMessage)
{
    QPointer<ledger::TfrmJV> form = newForm();
    form->show();
    const qint64 id = jvId(*form);
    addLine(*form, cash, 10000);
    addLine(*form, payable, -10000);
    // Another copy stored a voucher under the same identifier meanwhile.
    db()->exec("INSERT INTO JV (JVID, JVNumber) VALUES (?, 5)", { id });
    testsupport::MessageScript script;
    form->btnOK->click();
    EXPECT_EQ(script.lastMessage().text, "该月份记帐凭证编号已经存在");
    ASSERT_FALSE(form.isNull());
    EXPECT_EQ(form->focusWidget(), form->editJVNumber);
    EXPECT_EQ(form->tblJV->state(), store::DatasetState::Insert);
    delete form;
}

// Text typed into a number box is refused in the words of the box's caption, not the field's
// stored name.
TEST_F(JVForm, TextInANumberBoxIsRefusedUnderTheBoxsCaption)
{
    QPointer<ledger::TfrmJV> form = newForm();
    form->show();
    const qint64 id = jvId(*form);
    addLine(*form, cash, 10000);
    addLine(*form, payable, -10000);
    form->editJVNumber->setFocus();
    // Selecting the old number first makes the typed text replace it; otherwise the box would hold
    // both, and the message would not quote 'abc' alone.
    form->editJVNumber->selectAll();
    QTest::keyClicks(form->editJVNumber, QStringLiteral("abc"));
    testsupport::MessageScript script;
    // click() does not move the focus, so the text is still uncommitted in the box when OK starts.
    // OK has to take it over itself and stop when it is not a number.
    form->btnOK->click();
    EXPECT_EQ(script.lastMessage().text, QStringLiteral("'abc' 不是字段 '编号' 的有效值"));
    ASSERT_FALSE(form.isNull());
    EXPECT_EQ(form->focusWidget(), form->editJVNumber);
    EXPECT_FALSE(stored(id));
    delete form;
}

struct WarningCase
{
    // The answer given to the warning and whether the voucher is stored after it.
    const char *name;
    Button answer;
    bool saved;
};

void PrintTo(const WarningCase &c, std::ostream *os)
{
    *os << c.name;
}

class JVFormExpected : public JVForm, public ::testing::WithParamInterface<WarningCase>
{
};

TEST_P(JVFormExpected, PeriodOutsideTheExpectedRangeAsks)
{
    // The expected range only warns, unlike the allowed range, which refuses. It ends one period
    // before the voucher, at 2024/02, and the allowed range is left as it is by default.
    CompanyPeriods p;
    p.expectedFromYear = 2024;
    p.expectedFromPeriod = 1;
    p.expectedToYear = 2024;
    p.expectedToPeriod = 2; // the voucher is of 2024/03
    setPeriods(p);
    QPointer<ledger::TfrmJV> form = newForm();
    const qint64 id = jvId(*form);
    addLine(*form, cash, 10000);
    addLine(*form, payable, -10000);
    testsupport::MessageScript script;
    // The answer has to be scripted before the click, since the question is asked while the click
    // is being handled.
    script.answer(GetParam().answer);
    form->btnOK->click();
    // This holds for both answers: after Cancel the save stops without a further message of its
    // own.
    ASSERT_EQ(script.messages().size(), 1u) << "nothing but the warning";
    const ui::MessageRequest asked = script.messages().front();
    EXPECT_EQ(asked.caption, "警告");
    EXPECT_EQ(asked.text, "月份不在指定的范围 \r定义于 \"帐套信息\".");
    EXPECT_EQ(asked.buttons, Button::Ok | Button::Cancel);
    // Cancel is the default, so pressing Enter without reading does not save.
    EXPECT_EQ(asked.defaultButton, Button::Cancel);
    EXPECT_EQ(stored(id), GetParam().saved);
    delete form;
}

INSTANTIATE_TEST_SUITE_P(Answers, JVFormExpected,
    ::testing::Values(WarningCase { "OkSaves", Button::Ok, true },
        WarningCase { "CancelStopsSilently", Button::Cancel, false }),
    [](const auto &info) { return std::string(info.param.name); });

// Cancel and closing -----------------------------------------------------------------------------

TEST_F(JVForm, CancelPutsBackTheLinesWithTheirOldSeq)
{
    VoucherSpec v;
    v.lines = { { cash, 30000 }, { payable, -10000 }, { payable, -20000 } };
    const qint64 id = addVoucher(v);
    db()->exec("UPDATE JVDet SET Seq = Seq * 3 - 2 WHERE JVID = ?", { id }); // 1, 4, 7
    const auto lines = dump("JVDet");
    const auto vouchers = dump("JV");

    QPointer<ledger::TfrmJV> form = openForm(id);
    form->tblJVDet->moveTo(1);
    form->mnuDeleteLineClick();
    // After the deletion record 1 is the former second line, with Seq 4. The table then holds 4
    // with -5000, 7 with -20000 and the new 8 with 777, so the test covers a deleted, a changed
    // and an added line.
    form->tblJVDet->moveTo(1);
    form->tblJVDet->edit();
    form->tblJVDet->fieldByName("GLAmount")->setAsMoney(Money::fromRaw(-5000));
    form->tblJVDet->post();
    addLine(*form, cash, 777);
    // The snapshot still has the three lines from before the edit, whatever was posted since.
    EXPECT_EQ(form->savedLines().size(), 3u);
    // The edits are already in the database at this point, so Cancel has to write the old lines
    // back and cannot simply drop the form.
    EXPECT_NE(dump("JVDet"), lines);

    testsupport::MessageScript script;
    form->btnCancel->click();
    EXPECT_TRUE(script.asked().empty());
    EXPECT_EQ(dump("JVDet"), lines);
    EXPECT_EQ(dump("JV"), vouchers);
    EXPECT_TRUE(form.isNull() || !form->isVisible());
    delete form;
}

TEST_F(JVForm, CancelledNewVoucherLeavesNothingButItsNumber)
{
    QPointer<ledger::TfrmJV> form = newForm();
    const qint64 id = jvId(*form);
    for (qint64 amount : { 100, 200, -300 })
        addLine(*form, amount > 0 ? cash : payable, amount);
    // The three lines are in JVDet although their voucher is not in JV. Cancel must remove them,
    // or they would remain as lines of no voucher.
    ASSERT_EQ(linesOf(id), 3);
    form->btnCancelClick();
    EXPECT_FALSE(stored(id));
    EXPECT_EQ(linesOf(id), 0);
    delete form;

    QPointer<ledger::TfrmJV> next = newForm();
    // The number 1001 went to the cancelled voucher and is not given back, which leaves a gap in
    // the numbering.
    EXPECT_EQ(next->tblJV->fieldByName("JVNumber")->asLargeInt(), 1002);
    delete next;
}

struct CloseCase
{
    // What is changed before closing: nothing, the lines, or the description alone. A header
    // change by itself is enough to make the editor ask.
    enum class Change { None, Lines, Header };
    const char *name;
    Change change;
    std::optional<Button> answer; // asked only with an answer
    bool closes;
    bool saved;
};

void PrintTo(const CloseCase &c, std::ostream *os)
{
    *os << c.name;
}

class JVFormClose : public JVForm, public ::testing::WithParamInterface<CloseCase>
{
};

// Closing must end in one of three ways: saved, thrown away or kept open. An untouched new voucher
// is thrown away without a question, although it has already used up a number.
TEST_P(JVFormClose, ClosingAsksOnlyAboutAChangedVoucher)
{
    const CloseCase &c = GetParam();
    QPointer<ledger::TfrmJV> form = newForm();
    form->show();
    const qint64 id = jvId(*form);
    if (c.change == CloseCase::Change::Lines) {
        addLine(*form, cash, 10000);
        addLine(*form, payable, -10000);
    } else if (c.change == CloseCase::Change::Header) {
        form->editTransDescription->setFocus();
        QTest::keyClicks(form->editTransDescription, "abc");
    }
    testsupport::MessageScript script;
    if (c.answer)
        script.answer(*c.answer);
    form->close();
    // A form that deletes itself on closing does so through a deferred delete, which Qt carries
    // out from the event loop. The test runs none, so the events are sent here; without this the
    // pointer would not be null yet.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (c.answer) {
        ASSERT_EQ(script.messages().size(), 1u);
        EXPECT_EQ(script.lastMessage().text, "要保存改变吗？");
        EXPECT_EQ(script.lastMessage().icon, ui::Icon::Question);
    } else {
        EXPECT_TRUE(script.asked().empty());
    }
    EXPECT_EQ(form.isNull(), c.closes);
    EXPECT_EQ(stored(id), c.saved);
    // Discarding has to take away the lines that were stored while editing, not just leave the
    // header unsaved.
    if (!c.saved && c.closes) {
        EXPECT_EQ(linesOf(id), 0);
    }
    delete form;
}

INSTANTIATE_TEST_SUITE_P(States, JVFormClose,
    ::testing::Values(CloseCase { "Untouched", CloseCase::Change::None, std::nullopt, true, false },
        CloseCase { "Yes", CloseCase::Change::Lines, Button::Yes, true, true },
        CloseCase { "No", CloseCase::Change::Lines, Button::No, true, false },
        CloseCase { "Cancel", CloseCase::Change::Lines, Button::Cancel, false, false },
        CloseCase { "HeaderOnlyNo", CloseCase::Change::Header, Button::No, true, false }),
    [](const auto &info) { return std::string(info.param.name); });

// The year box -----------------------------------------------------------------------------------

TEST_F(JVForm, YearIsTypedAsTwoDigits)
{
    QPointer<ledger::TfrmJV> form = newForm();
    store::Field *year = form->tblJV->fieldByName("GLYear");
    EXPECT_EQ(year->displayText(), "2024");
    EXPECT_EQ(year->editText(), "24");
    // Two digits are read as a year between 1950 and 2049: 49 gives 2049 and 50 gives 1950. For a
    // refused text the stored value is the one the field had before.
    const struct
    {
        const char *typed;
        QVariant stored;
        const char *message;
    } rows[] = {
        { "49", 2049, "" },
        { "50", 1950, "" },
        { "", QVariant(), "" },
        { "123", 1950, "月份不合法...\r输入年份必须是2位数" },
        { "-1", 1950, "月份不合法...\r输入年份必须是2位数" },
    };
    testsupport::MessageScript script;
    for (const auto &r : rows) {
        SCOPED_TRACE(r.typed);
        // Gives a refused text a known value to leave alone. The empty text skips this and finds
        // the 1950 of the row before it, so a null afterwards shows that emptying the box cleared
        // the field.
        if (!r.stored.isNull())
            year->setAsInteger(1950);
        const bool ok = ui::guarded([&] { year->setEditText(QString::fromUtf8(r.typed)); });
        EXPECT_EQ(ok, *r.message == 0);
        if (*r.message) {
            EXPECT_EQ(script.lastMessage().text, QString::fromUtf8(r.message));
        }
        EXPECT_EQ(year->value(), r.stored);
    }
    delete form;
}

// Vouchers that cannot change --------------------------------------------------------------------

struct ReadOnlyCase
{
    // An unposted voucher hides the unpost button altogether, so for those cases a false
    // unpostEnabled describes a button the user does not see.
    const char *name;
    const char *source;
    bool posted;
    int year;
    const char *description; // as the editor shows it
    bool unpostEnabled;
};

void PrintTo(const ReadOnlyCase &c, std::ostream *os)
{
    *os << c.name;
}

class JVFormReadOnly : public JVForm, public ::testing::WithParamInterface<ReadOnlyCase>
{
};

TEST_P(JVFormReadOnly, OtherSourcesAndPostedVouchersDoNotChange)
{
    const ReadOnlyCase &c = GetParam();
    db()->exec("INSERT INTO Vendor (VendorID, VendorNo, VendorName) VALUES (5, 'V01', '华东供应')");
    db()->exec("INSERT INTO Customer (CustomerID, CustomerNo, CustomerName)"
               " VALUES (5, 'C01', '上海汽配')");
    db()->exec("INSERT INTO Buyer (BuyerID, BuyerNo, BuyerName) VALUES (5, 'B01', '王先生')");
    VoucherSpec v;
    v.source = QString::fromUtf8(c.source);
    v.description = "单据 12";
    v.posted = c.posted;
    v.year = c.year;
    v.lines = { { cash, 10000 }, { payable, -10000 } };
    const qint64 id = addVoucher(v);
    // Vendor, customer and buyer share the identifier 5, and the voucher points at all three. The
    // name in the description therefore shows that the party was chosen by the source of the
    // voucher: the vendor for 应付, the customer for 销售, the buyer for 零售 and none for POS.
    db()->exec("UPDATE JV SET VendorID = 5, CustomerID = 5, BuyerID = 5 WHERE JVID = ?", { id });
    // Taken after the update above and before the form opens, so that whatever the editor writes
    // to either table shows as a difference.
    const auto before = dump("JV");
    const auto lines = dump("JVDet");

    QPointer<ledger::TfrmJV> form = openForm(id);
    form->show();
    // The party is added for display only; the dump compared at the end shows that the stored
    // description stays as it was.
    EXPECT_EQ(form->editTransDescription->text(), QString::fromUtf8(c.description));
    EXPECT_EQ(form->lblPosted->isVisible(), c.posted);
    EXPECT_EQ(form->btnUnpost->isVisible(), c.posted);
    EXPECT_EQ(form->btnUnpost->isEnabled(), c.unpostEnabled);
    EXPECT_FALSE(form->isEditable());

    // Typing, adding a line and deleting one change nothing.
    testsupport::MessageScript script;
    form->editTransDescription->setFocus();
    QTest::keyClicks(form->editTransDescription, "abc");
    // The menu handlers give up quietly. The direct append() goes past them and is refused by the
    // dataset itself, again without a message, so the lines are protected in both places.
    form->mnuNewLineClick();
    form->mnuDeleteLineClick();
    EXPECT_FALSE(ui::guarded([&] { form->tblJVDet->append(); }));
    EXPECT_TRUE(script.asked().empty());
    EXPECT_EQ(form->tblJV->state(), store::DatasetState::Browse);
    EXPECT_FALSE(form->hasPendingChanges());
    form->close();
    EXPECT_EQ(dump("JV"), before);
    EXPECT_EQ(dump("JVDet"), lines);
}

// Unposting is offered for a posted manual voucher of 2024 but not for one of 2023, nor for a
// posted voucher from sales. Being posted is enough to block editing even when the source is
// manual.
INSTANTIATE_TEST_SUITE_P(Vouchers, JVFormReadOnly,
    ::testing::Values(
        ReadOnlyCase { "Payables", "应付", false, 2024, "单据 12 属于 华东供应 (V01)", false },
        ReadOnlyCase { "SalesPosted", "销售", true, 2024, "单据 12 属于 上海汽配 (C01)", false },
        ReadOnlyCase { "Retail", "零售", false, 2024, "单据 12 属于 王先生 (B01)", false },
        ReadOnlyCase { "Pos", "POS", false, 2024, "单据 12", false },
        ReadOnlyCase { "ManualPosted", "总账", true, 2024, "单据 12", true },
        ReadOnlyCase { "ManualPostedBeforeFiscalYear", "总账", true, 2023, "单据 12", false }),
    [](const auto &info) { return std::string(info.param.name); });

// Unposting --------------------------------------------------------------------------------------

class JVFormUnpost : public JVForm
{
protected:
    // The base has to run first, as it provides the database. The two dumps are taken before
    // posting, since they are what unposting must lead back to. A failed ASSERT here keeps
    // GoogleTest from running the test body.
    void SetUp() override
    {
        JVForm::SetUp();
        id = addSimpleVoucher(2024, 3, 12345, cash, payable);
        history = dump("GLHist");
        actual = dump("GLActual");
        // postVoucher() returns an empty optional when it succeeds, so having a value means
        // failure.
        ASSERT_FALSE(ledger::postVoucher(*db(), id).has_value());
        ASSERT_TRUE(posted(id));
    }
    qint64 id = 0;
    std::vector<std::string> history, actual;
};

TEST_F(JVFormUnpost, UnpostingTakesTheVoucherOutOfTheLedger)
{
    QPointer<ledger::TfrmJV> form = openForm(id);
    form->show();
    testsupport::MessageScript script;
    script.answer(Button::Yes);
    form->btnUnpost->click();
    EXPECT_EQ(script.lastMessage().text, "反过帐该凭证？");
    EXPECT_FALSE(posted(id));
    EXPECT_EQ(dump("GLHist"), history);
    // The totals rows stay, with 0.00 in the period.
    EXPECT_TRUE(actual.empty());
    // Posting made one totals row for each of the two accounts. They remain after unposting, so
    // GLActual cannot be compared with its old dump as GLHist is; the amounts are compared
    // instead.
    EXPECT_TRUE(actualAmounts().empty());
    EXPECT_EQ(rowCount("GLActual"), 2);
    // Unposting locks the totals table while it works. A lock left behind would block the next
    // posting or unposting.
    EXPECT_FALSE(db()->isTableLocked("GLActual"));
    EXPECT_FALSE(form->lblPosted->isVisible());
    EXPECT_TRUE(form->isEditable()) << "an unposted manual voucher can be changed again";
    delete form;
}

TEST_F(JVFormUnpost, AnsweringNoChangesNothing)
{
    QPointer<ledger::TfrmJV> form = openForm(id);
    testsupport::MessageScript script;
    script.answer(Button::No);
    form->btnUnpost->click();
    EXPECT_TRUE(posted(id));
    delete form;
}

TEST_F(JVFormUnpost, LockHeldElsewhereAsksAndCancelChangesNothing)
{
    // Holds the lock as another running copy would, until the end of the test, so retrying cannot
    // succeed.
    OtherCopyLock other(dir(), "GLActual");
    QPointer<ledger::TfrmJV> form = openForm(id);
    testsupport::MessageScript script;
    // The answers are used in order: Yes confirms, Retry tries the lock again and brings the same
    // question back, Cancel gives up. The error that follows is the fourth message.
    script.answer(Button::Yes).answer(Button::Retry).answer(Button::Cancel);
    form->btnUnpost->click();
    const std::vector<ui::MessageRequest> asked = script.messages();
    ASSERT_EQ(asked.size(), 4u) << "confirmation, two lock questions, the lock error";
    EXPECT_EQ(asked[1].text, "无法锁定总账决算表... 该表正在被另一任务更新.");
    EXPECT_EQ(asked[1].buttons, Button::Cancel | Button::Retry);
    EXPECT_EQ(asked[1].icon, ui::Icon::Critical);
    EXPECT_TRUE(posted(id));
    // The flag must be cleared on this way out too, or the form would go on behaving as if the
    // unposting were still running.
    EXPECT_FALSE(form->isUnposting());
    delete form;
}

TEST_F(JVFormUnpost, FailedUnpostingReleasesTheLockAndTheForm)
{
    QPointer<ledger::TfrmJV> form = openForm(id);
    // Another user unposted it since the editor read it.
    ASSERT_NO_THROW(ledger::unpostVoucher(*db(), id));
    // The form still believes the voucher is posted, so its button works and the confirmation
    // comes as usual. The refusal arises later, when the unposting is already under way and has
    // things to undo.
    testsupport::MessageScript script;
    script.answer(Button::Yes);
    form->btnUnpost->click();
    EXPECT_EQ(script.lastMessage().text, "该凭证已经被另一用户反过帐.");
    EXPECT_FALSE(db()->isTableLocked("GLActual"));
    EXPECT_FALSE(form->isUnposting());
    // Controls disabled during the work must be enabled again on failure as well; otherwise the
    // boxes and the grid would stop following their datasets.
    EXPECT_FALSE(form->tblJV->controlsDisabled());
    EXPECT_FALSE(form->tblJVDet->controlsDisabled());
    delete form;
}

// The look ---------------------------------------------------------------------------------------

TEST_F(JVForm, PictureOfAVoucherWithLines)
{
    QPointer<ledger::TfrmJV> form = newForm();
    form->tblJV->fieldByName("TransDescription")->setAsString("三月房租");
    // The debit of 3500 is matched by credits of 2000 and 1500, so the picture shows a balanced
    // voucher.
    addLine(*form, cash, 35000000);
    addLine(*form, payable, -20000000);
    addLine(*form, payable, -15000000);
    form->show();
    // Lets the pending layout and paint events run, so the picture is taken of a finished window.
    QCoreApplication::processEvents();
    // save() returns false when the file cannot be written, so this test needs a writable /tmp.
    EXPECT_TRUE(form->grab().save("/tmp/velmora_jvform.png"));
    delete form;

    // A posted voucher shows so and offers its unposting.
    const qint64 id = addSimpleVoucher(2024, 3, 4560000, cash, payable);
    // Posted before the form opens, because the editor takes the posted state from the voucher it
    // reads.
    ASSERT_FALSE(ledger::postVoucher(*db(), id).has_value());
    QPointer<ledger::TfrmJV> shown = openForm(id);
    shown->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown->grab().save("/tmp/velmora_jvform_posted.png"));
    delete shown;
}

} // namespace

// Company settings and the year end from it: two-digit years, periods, the save checks, the
// fiscal-year lock, the default account rows, the first row of an empty company, the refresh of
// the main window's row, and the year-end dialog with its lock and closing question.
#include "ledger/CompanyForm.h"
#include "GLAccountFixture.h"
#include "JVFormTestSupport.h"
#include "core/CompanyTable.h"
#include "core/ModuleContext.h"
#include "core/Session.h"
#include "ledger/AccountWindows.h"
#include "ledger/YearEnd.h"
#include "ledger/YearEndForm.h"
#include "store/Table.h"
#include "support/MessageScript.h"
#include "ui/AccountEntryRow.h"
#include "ui/DbEdit.h"
#include "ui/Errors.h"

#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

namespace {

using ui::Button;

class CompanyFormTest : public accounttest::GLAccountFixture
{
protected:
    void SetUp() override
    {
        GLAccountFixture::SetUp();
        // Accounts 1 to 3 are for sales, cost and inventory; account 4 takes the year's result in
        // the year-end tests.
        addAccounts({ { 1, "4001", "销售收入", 3 }, { 2, "5401", "销售成本", 4 },
            { 3, "1243", "库存商品", 1 }, { 4, "3131", "未分配利润", 5 } });
        // Later checks compare with these values: year 2024, default period 3, both period ranges
        // 1 to 12. Only the sales default account is set; cost and inventory are left out.
        db()->exec(QStringLiteral(
            "INSERT INTO Company (CompanyNo, CompanyName, FiscalYear, DefaultPeriodYYYY,"
            " DefaultPeriodPP, WPeriodFromYYYY, WPeriodFromPP, WPeriodToYYYY, WPeriodToPP,"
            " EPeriodFromYYYY, EPeriodFromPP, EPeriodToYYYY, EPeriodToPP, DfltSalesGLAccountID,"
            " APInvPONumbers, APInvDescriptions, ARInvoiceStyle, ARInvoiceAustralia) VALUES"
            " (1, '测试公司', 2024, 2024, 3, 2024, 1, 2024, 12, 2024, 1, 2024, 12, 1, 0, 0, 0, "
            "0)"));
    }
    void TearDown() override
    {
        // One test hands the session a CompanyTable that is local to that test. The pointer is
        // cleared here so that no later test reads through it.
        core::session().setCompanyTable(nullptr);
        GLAccountFixture::TearDown();
    }

    // The caller does not delete the form. It is destroyed after closing, once events have
    // settled, as the test of the empty company sees through a QPointer.
    ledger::TfrmCompany *openForm()
    {
        auto *form = new ledger::TfrmCompany(db());
        form->show();
        return form;
    }
    // Reads the database itself, so an edit still pending in the form's record does not show here.
    // Comparing the two tells a typed value from a saved one.
    QVariant stored(const char *field) const
    {
        return scalar(QStringLiteral("SELECT %1 FROM Company").arg(QLatin1String(field)));
    }
    // Types `text` into `edit` and leaves it as a save would; the refusal, empty when taken.
    static QString enter(ledger::TfrmCompany *form, QLineEdit *edit, const QString &text)
    {
        // The old text is selected and deleted before typing, so an empty `text` really empties
        // the edit instead of leaving what was there.
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        accounttest::type(edit, text);
        try {
            // Moves the edit's text into the record without saving it, and this is where a bad
            // entry throws. The message is returned, so a refusal does not end the test.
            form->dsCompany->updateRecord();
        } catch (const ui::UserError &e) {
            return e.text();
        }
        return {};
    }
};

// Two-digit years and periods -----------------------------------------------------------------

struct YearCase
{
    // Becomes the suffix of the test's name through the lambda in the instantiation, so it must be
    // unique in the suite and use only letters, digits or underscores.
    const char *name;
    const char *edit;
    const char *typed;
    QVariant stored; // the field afterwards
    const char *message; // empty: taken
};

class CompanyYears : public CompanyFormTest, public ::testing::WithParamInterface<YearCase>
{
};

TEST_P(CompanyYears, AreTypedAsTwoDigitsAndShownInFull)
{
    const YearCase &c = GetParam();
    ledger::TfrmCompany *form = openForm();
    auto *edit = form->findChild<QLineEdit *>(QLatin1String(c.edit));
    ASSERT_TRUE(edit) << c.edit;
    EXPECT_EQ(enter(form, edit, QString::fromUtf8(c.typed)), QString::fromUtf8(c.message));
    // "editFiscalYear" without its first four characters is the field "FiscalYear", so an edit can
    // be listed in the cases only if it is named after its field.
    const QString field = QLatin1String(c.edit).mid(4);
    EXPECT_EQ(form->tblCompany->fieldByName(field)->value(), c.stored);
    form->discardChanges();
}

// The century turns between 49 and 50: 49 becomes 2049 and 50 becomes 1950. Years of three digits
// or below zero are refused, each edit having its own message. Periods accept 1 to 12, so 13 and 0
// leave the earlier 3 and 12 as they were. An empty year becomes null, not 2000.
INSTANTIATE_TEST_SUITE_P(Entries, CompanyYears,
    ::testing::Values(YearCase { "FiftyIs1950", "editFiscalYear", "50", 1950, "" },
        YearCase { "FortyNineIs2049", "editFiscalYear", "49", 2049, "" },
        YearCase { "ZeroIs2000", "editDefaultPeriodYYYY", "0", 2000, "" },
        YearCase { "EmptyIsNull", "editWPeriodToYYYY", "", QVariant(), "" },
        YearCase { "FiscalTooLong", "editFiscalYear", "100", 2024,
            "当前会计年度不合法...\r输入年度必须是2位数" },
        YearCase { "DefaultNegative", "editDefaultPeriodYYYY", "-1", 2024,
            "默认会计期间不合法...\r输入年度必须是2位数" },
        YearCase { "WarnFrom", "editWPeriodFromYYYY", "123", 2024,
            "警告 超前会计期间不合法...\r输入年度必须是2位数" },
        YearCase { "WarnTo", "editWPeriodToYYYY", "123", 2024,
            "警告在会计期间后不合法...\r输入年度必须是2位数" },
        YearCase { "ErrorFrom", "editEPeriodFromYYYY", "123", 2024,
            "错误超前会计期间不合法...\r输入年度必须是2位数" },
        YearCase { "ErrorTo", "editEPeriodToYYYY", "123", 2024,
            "错误 在会计期间后不合法...\r输入年度必须是2位数" },
        YearCase {
            "NotANumber", "editFiscalYear", "ab", 2024, "'ab' is not a valid integer value" },
        YearCase { "PeriodThirteen", "editDefaultPeriodPP", "13", 3,
            "13 is not a valid value for field 'Default Period'. The allowed range is 1 to 12" },
        YearCase { "PeriodZero", "editEPeriodToPP", "0", 12,
            "0 is not a valid value for field 'Error After Period'. The allowed range is 1 to 12" },
        YearCase { "PeriodTwelve", "editWPeriodFromPP", "12", 12, "" }),
    [](const auto &info) { return std::string(info.param.name); });

// The range is checked at the save, after the field's own two-digit check has passed. "50" turns
// into 1950 and "88" into 1988, both too early; "89" gives 1989, the first year allowed.
TEST_F(CompanyFormTest, TheSaveRefusesAMissingNameAndAYearOutside1989To2050)
{
    ledger::TfrmCompany *form = openForm();
    const struct
    {
        const char *name;
        const char *year;
        const char *message;
        QLineEdit *focus;
    } cases[] = {
        { "", "24", "字段 '公司名称' 必须输入", form->editCompanyName },
        { "甲", "50", "会计年度必须在 1989 和 2050之间", form->editFiscalYear },
        { "甲", "88", "会计年度必须在 1989 和 2050之间", form->editFiscalYear },
        { "甲", "89", "", nullptr },
    };
    for (const auto &c : cases) {
        // Starts away from the first page, so that the check for index 0 below proves the refusal
        // itself switched pages.
        form->PageControl1->setCurrentIndex(3);
        enter(form, form->editCompanyName, QString::fromUtf8(c.name));
        enter(form, form->editFiscalYear, QString::fromUtf8(c.year));
        try {
            form->SaveRecord();
            EXPECT_STREQ(c.message, "");
        } catch (const ui::UserError &e) {
            EXPECT_EQ(e.text(), QString::fromUtf8(c.message));
            EXPECT_EQ(e.focusWidget(), c.focus);
            EXPECT_EQ(form->PageControl1->currentIndex(), 0);
            EXPECT_EQ(stored("FiscalYear"), 2024);
        }
    }
    EXPECT_EQ(stored("FiscalYear"), 1989);
}

// The fiscal-year lock -------------------------------------------------------------------------

struct LockCase
{
    const char *name;
    std::vector<const char *> tables;
    const char *message; // empty: the year changes
};

class FiscalYearLock : public CompanyFormTest, public ::testing::WithParamInterface<LockCase>
{
};

TEST_P(FiscalYearLock, HoldsOnceVouchersInvoicesOrHistoryExist)
{
    const LockCase &c = GetParam();
    for (const char *table : c.tables)
        addReference(QLatin1String(table), QStringLiteral("GLYear"), 2024);
    ledger::TfrmCompany *form = openForm();
    EXPECT_EQ(
        enter(form, form->editFiscalYear, QStringLiteral("25")), QString::fromUtf8(c.message));
    EXPECT_EQ(form->tblCompany->fieldByName(QStringLiteral("FiscalYear"))->asInteger(),
        *c.message ? 2024 : 2025);
    form->discardChanges();
}

// When several tables hold rows a single message is given, chosen in the order JV, APInv, ARInv,
// GLHist. With GLHist, ARInv and APInv filled, for example, it names the payables. Rows in
// IReceipt and ARInvPAY do not hold the year.
INSTANTIATE_TEST_SUITE_P(Tables, FiscalYearLock,
    ::testing::Values(LockCase { "Nothing", {}, "" },
        LockCase { "VoucherBeforeInvoice", { "ARInv", "JV" },
            "会计年度不能更改...\r记帐凭证已存在.\r按 Esc 键取消操作" },
        // Each table with every later one beside it: the first in the order speaks.
        LockCase { "VoucherBeforeEveryOther", { "GLHist", "ARInv", "APInv", "JV" },
            "会计年度不能更改...\r记帐凭证已存在.\r按 Esc 键取消操作" },
        LockCase { "PayableBeforeSalesAndHistory", { "GLHist", "ARInv", "APInv" },
            "会计年度不能更改...\r应付单据已存在.\r按 Esc 键取消操作" },
        LockCase { "SalesBeforeHistory", { "GLHist", "ARInv" },
            "会计年度不能更改...\r销售单据已存在.\r按 Esc 键取消操作" },
        LockCase { "PayableInvoice", { "APInv" },
            "会计年度不能更改...\r应付单据已存在.\r按 Esc 键取消操作" },
        LockCase { "SalesInvoice", { "ARInv" },
            "会计年度不能更改...\r销售单据已存在.\r按 Esc 键取消操作" },
        LockCase {
            "History", { "GLHist" }, "会计年度不能更改...\r历史记录已存在.\r按 Esc 键取消操作" },
        LockCase { "ReceiptsAndCashSalesDoNot", { "IReceipt", "ARInvPAY" }, "" }),
    [](const auto &info) { return std::string(info.param.name); });

// Default accounts -----------------------------------------------------------------------------

TEST_F(CompanyFormTest, DefaultAccountsAreTypedByNumberAndRefusedInTheirOwnWords)
{
    ledger::TfrmCompany *form = openForm();
    QLineEdit *sales = form->rowDfltSalesGLAccount->edit();
    // The record holds account id 1 while the edit shows that account's number, 4001. Typing goes
    // the other way: 5401 is looked up and id 2 is stored.
    EXPECT_EQ(sales->text(), QStringLiteral("4001"));
    EXPECT_EQ(enter(form, sales, QStringLiteral("9")), QStringLiteral("科目 '9' 没有找到"));
    EXPECT_EQ(enter(form, sales, QString()), QString());
    EXPECT_TRUE(form->tblCompany->fieldByName(QStringLiteral("DfltSalesGLAccountID"))->isNull());
    EXPECT_EQ(enter(form, form->rowDfltCOGSGLAccount->edit(), QStringLiteral("5401")), QString());
    const struct
    {
        const char *field;
        const char *refusal;
    } keys[]
        = { { "DfltSalesGLAccountID", "科目未找到" }, { "DfltCOGSGLAccountID", "会计科目未找到！" },
              { "DfltInventoryGLAccountID", "会计科目未找到！" } };
    for (const auto &k : keys) {
        try {
            // Sets the id straight in the field, past the edit and its lookup by number, so the
            // record's own check has to refuse the unknown account 77.
            form->tblCompany->fieldByName(QLatin1String(k.field))->setValue(77);
            ADD_FAILURE() << k.field;
        } catch (const ui::UserError &e) {
            EXPECT_EQ(e.text(), QString::fromUtf8(k.refusal));
        }
    }
    form->SaveRecord();
    EXPECT_EQ(stored("DfltSalesGLAccountID"), QVariant());
    EXPECT_EQ(stored("DfltCOGSGLAccountID"), 2);
}

// The three account buttons ask the account list's right, the sales account's in its own words.
TEST_F(CompanyFormTest, AccountButtonsAskTheRightWithTheirOwnDescriptions)
{
    core::ModuleContext context([this] { return db(); });
    QStringList asked;
    // Records each request and answers false, so the right is refused. Joining right and
    // description into one string lets a single list check both, in click order.
    context.setCheckSecurity([&](const QString &right, const QString &description) {
        asked << right + QLatin1Char(' ') + description;
        return false;
    });
    ledger::registerAccountWindows(context);
    ledger::TfrmCompany *form = openForm();
    form->setContext(&context);
    for (ui::AccountEntryRow *row : { form->rowDfltSalesGLAccount, form->rowDfltCOGSGLAccount,
             form->rowDfltInventoryGLAccount })
        row->button()->click();
    EXPECT_EQ(asked, (QStringList { "GLAccounts 会计科目", "GLAccounts 科目", "GLAccounts 科目" }));
}

// The row, closing and the main window's row ----------------------------------------------------

TEST_F(CompanyFormTest, AnEmptyCompanyGetsItsRowAndAnUntouchedOneClosesSilently)
{
    db()->exec(QStringLiteral("DELETE FROM Company"));
    QPointer<ledger::TfrmCompany> form = openForm();
    // With no row to edit, the form begins an insert filled with company number 1 and the current
    // year, and the year-end button is already enabled.
    EXPECT_EQ(form->tblCompany->state(), store::DatasetState::Insert);
    EXPECT_EQ(form->tblCompany->fieldByName(QStringLiteral("CompanyNo"))->asInteger(), 1);
    EXPECT_EQ(form->tblCompany->fieldByName(QStringLiteral("FiscalYear"))->asInteger(),
        QDate::currentDate().year());
    EXPECT_TRUE(form->btnYearEnd->isEnabled());
    {
        testsupport::MessageScript script;
        form->close();
        // The prefilled values do not count as a change: closing asks nothing and no row is left
        // behind.
        EXPECT_TRUE(script.asked().empty());
    }
    settle();
    EXPECT_FALSE(form);
    EXPECT_EQ(rowCount(QStringLiteral("Company")), 0);
}

TEST_F(CompanyFormTest, ChangesAskTheQuestionAndOKRefreshesTheMainWindowsRowOnlyAfterAWrite)
{
    core::CompanyTable company;
    company.open(dir());
    core::session().setCompanyTable(&company);
    ledger::TfrmCompany *form = openForm();
    settle(); // the notices of the fixture's own writes
    QSignalSpy reads(&company, &core::CompanyTable::changed);

    // OK on an untouched form must not make the company table signal a change. It also closes the
    // form, which is why another is opened below.
    form->btnOKClick();
    settle();
    EXPECT_EQ(reads.count(), 0);

    form = openForm();
    enter(form, form->editCompanyName, QStringLiteral("新名称"));
    {
        testsupport::MessageScript script;
        // Cancel answers the save question by keeping the form open with its edit, so the OK that
        // follows still has the new name to write.
        script.answer(Button::Cancel);
        form->close();
        EXPECT_EQ(script.asked().at(0).message.text, QStringLiteral("你想保存改变吗?"));
    }
    EXPECT_TRUE(form->isVisible());
    form->btnOKClick();
    settle();
    EXPECT_EQ(company.companyName(), QStringLiteral("新名称"));
    EXPECT_GE(reads.count(), 1);
}

TEST_F(CompanyFormTest, AFiscalYearOfZeroDisablesTheYearEnd)
{
    ledger::TfrmCompany *form = openForm();
    EXPECT_TRUE(form->btnYearEnd->isEnabled());
    // An emptied year reads as zero. Typing 0 would not do, since two-digit entry turns it into
    // 2000.
    enter(form, form->editFiscalYear, QString());
    EXPECT_FALSE(form->btnYearEnd->isEnabled());
    form->discardChanges();
}

TEST_F(CompanyFormTest, HelpShowsItsSentence)
{
    ledger::TfrmCompany *form = openForm();
    testsupport::MessageScript script;
    QString shown;
    // The handler is set before the click because the dialog runs inside it. The label's text is
    // copied out, so the check at the end also fails if no dialog came up.
    script.dialog([&](QDialog &d) {
        EXPECT_EQ(d.objectName(), QStringLiteral("frmCompanyHelp"));
        EXPECT_EQ(d.windowTitle(), QStringLiteral("帐套信息"));
        shown = d.findChild<QLabel *>(QStringLiteral("lblHelp"))->text();
        d.accept();
    });
    form->btnHelp->click();
    EXPECT_EQ(shown, QStringLiteral("填写企业的帐套的基本资料."));
}

// The year end from the window -----------------------------------------------------------------

class CompanyYearEnd : public CompanyFormTest
{
protected:
    void SetUp() override
    {
        CompanyFormTest::SetUp();
        // Account 3 ends 2024 at 1000000 + 500000 = 1500000 and the sales account at -1500000, so
        // the two add up to zero.
        db()->exec(QStringLiteral("INSERT INTO GLActual (GLAccountID, GLYear, ActualBudget,"
                                  " OpeningBal, Amount3) VALUES (3, 2024, 'A', 1000000, 500000),"
                                  " (1, 2024, 'A', 0, -1500000)"));
    }
    // Null when the account has no row for that year, which is how the tests tell that no opening
    // balance was written.
    QVariant opening(qint64 account, int year) const
    {
        return scalar(
            QStringLiteral("SELECT OpeningBal FROM GLActual WHERE GLAccountID = ? AND GLYear = ?"),
            { account, year });
    }
    // The cast is unchecked, so this may be scripted only where the next dialog is the year-end
    // one.
    static void runDialog(QDialog &d) { static_cast<ledger::TfrmYearEnd &>(d).btnOK->click(); }
};

TEST_F(CompanyYearEnd, YesMovesTheUnsavedRowToPeriodOneOfTheNextYear)
{
    ledger::TfrmCompany *form = openForm();
    {
        testsupport::MessageScript script;
        script.dialog(runDialog).answer(Button::Yes);
        form->btnYearEnd->click();
        ASSERT_EQ(script.messages().size(), 1u);
        EXPECT_EQ(script.messages()[0].text, ledger::yearEndQuestion(2024));
        EXPECT_EQ(script.messages()[0].buttons, Button::Yes | Button::No);
    }
    // Account 3 carries its closing balance forward. The sales account's -1500000 goes to account
    // 4 instead, so the new year's openings still add up to zero.
    EXPECT_EQ(opening(3, 2025), 1500000);
    EXPECT_EQ(opening(4, 2025), -1500000);
    const store::Dataset &row = *form->tblCompany;
    // The form's record has moved to the new year but still waits for a save: the Company table
    // keeps 2024 until btnOKClick, although the openings for 2025 are already written.
    EXPECT_EQ(row.state(), store::DatasetState::Edit);
    for (const char *field : { "FiscalYear", "DefaultPeriodYYYY", "WPeriodFromYYYY",
             "WPeriodToYYYY", "EPeriodFromYYYY", "EPeriodToYYYY" })
        EXPECT_EQ(row.fieldByName(QLatin1String(field))->asInteger(), 2025) << field;
    for (const char *field :
        { "DefaultPeriodPP", "WPeriodFromPP", "WPeriodToPP", "EPeriodFromPP", "EPeriodToPP" })
        EXPECT_EQ(row.fieldByName(QLatin1String(field))->asInteger(), 1) << field;
    EXPECT_FALSE(form->YearEndInProgress);
    EXPECT_EQ(stored("FiscalYear"), 2024);
    form->btnOKClick();
    EXPECT_EQ(stored("FiscalYear"), 2025);
    EXPECT_EQ(stored("EPeriodToPP"), 1);
}

TEST_F(CompanyYearEnd, NoKeepsTheYearAndTheYearClosedIsTheStoredOne)
{
    ledger::TfrmCompany *form = openForm();
    // An unsaved edit of the year is not what the year end closes.
    enter(form, form->editFiscalYear, QStringLiteral("30"));
    testsupport::MessageScript script;
    script.dialog(runDialog).answer(Button::No);
    form->btnYearEnd->click();
    // Typing 30 makes the unsaved year 2030, yet the openings appear in 2025, the year after the
    // stored 2024, and none in 2031. Answering No then leaves the 2030 edit alone.
    EXPECT_EQ(opening(3, 2025), 1500000);
    EXPECT_TRUE(opening(3, 2031).isNull());
    EXPECT_EQ(form->tblCompany->fieldByName(QStringLiteral("FiscalYear"))->asInteger(), 2030);
    EXPECT_EQ(stored("FiscalYear"), 2024);
    form->discardChanges();
}

TEST_F(CompanyYearEnd, ARefusalClosesTheDialogWritesNothingAndReleasesTheLock)
{
    addReference(QStringLiteral("JV"), QStringLiteral("GLYear"), 2024);
    db()->exec(QStringLiteral("UPDATE JV SET Posted = 0"));
    ledger::TfrmYearEnd dialog(db(), 2024);
    testsupport::MessageScript script;
    script.dialog(runDialog);
    EXPECT_EQ(dialog.execute(), QDialog::Rejected);
    EXPECT_EQ(script.lastMessage().text,
        QStringLiteral("不能执行年度结帐...\r存在未过帐的分类帐凭证对于要结束的会计年度"));
    EXPECT_TRUE(opening(3, 2025).isNull());
    EXPECT_FALSE(db()->isTableLocked(QStringLiteral("GLActual")));
}

TEST_F(CompanyYearEnd, ALockHeldElsewhereAsksCancelOrRetryAndCancelKeepsTheDialogOpen)
{
    ledger::TfrmYearEnd dialog(db(), 2024);
    {
        // Holds the lock on GLActual until the inner block ends, so both attempts of the dialog
        // meet it.
        ledgertest::OtherCopyLock other(dir(), QStringLiteral("GLActual"));
        testsupport::MessageScript script;
        // Retry tries the lock again and meets the same question; Cancel then gives up. With the
        // error that follows, that makes three messages.
        script.answer(Button::Retry).answer(Button::Cancel);
        // Giving up raises an error, which shows as the third message and makes guarded return
        // false.
        EXPECT_FALSE(ui::guarded([&] { dialog.btnOKClick(); }));
        const std::vector<ui::MessageRequest> asked = script.messages();
        ASSERT_EQ(asked.size(), 3u);
        EXPECT_EQ(asked[0].text, QStringLiteral("无法锁定总账决算表... 该表正在被另一任务更新."));
        EXPECT_EQ(asked[0].buttons, Button::Cancel | Button::Retry);
        EXPECT_EQ(asked[2].kind, ui::MessageKind::Error);
        EXPECT_EQ(dialog.result(), 0);
        EXPECT_TRUE(opening(3, 2025).isNull());
    }
    EXPECT_FALSE(db()->isTableLocked(QStringLiteral("GLActual")));
    // With the other copy gone the year end runs.
    dialog.btnOKClick();
    // The same dialog object is used again, so a cancelled attempt must leave it able to run.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(opening(3, 2025), 1500000);
}

} // namespace

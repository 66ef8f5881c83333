// The new-company wizard: the checks of its pages, the rows it writes on
// finish, and that a cancelled or failed finish leaves the company empty.
#include "shell/GettingStartedForm.h"

#include "base/Gbk.h"
#include "core/PasswordHash.h"
#include "store/Company.h"
#include "store/Database.h"
#include "store/Field.h"
#include "store/Schema.h"
#include "support/MessageScript.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <functional>
#include <gtest/gtest.h>

namespace {

// Drives the wizard window against a real, initially empty company in a temporary folder. The
// Wizard fixture shows the window and keeps its own database handle, so tests work the boxes and
// buttons and then read the stored rows with SQL. The pages run PanelCompany, PanelCurrency,
// panelTax, PanelFinish: three Next clicks from the start reach the last page and the fourth
// finishes. Derived fixtures add parameters for page checks, failing finishes and box widths. This
// list names the tables that must be empty after a cancel and hold just the blocking row after a
// failed finish.
const QStringList wizardTables
    = { "Company", "Currency", "Bank", "GLAccnt", "Tax", "Warehse", "Users" };

class Wizard : public ::testing::Test
{
protected:
    Wizard()
    {
        // Counts the calls of the finish hook: one is expected after a successful finish, none
        // after a failed one.
        wizard.onFinished = [this] { ++reloads; };
        wizard.show();
    }

    // Valid entries on every page.
    void fill()
    {
        // The fiscal year and the currency name keep the wizard's defaults, which its checks
        // accept. A test that needs a bad value calls fill() first and then spoils one box.
        wizard.setCompanyName(QStringLiteral("甲公司"));
        wizard.editAddressLine1->setText(QStringLiteral("北京路 1 号"));
        wizard.editBankName->setText(QStringLiteral("工商银行"));
        wizard.editTaxName->setText(QStringLiteral("增值税"));
        wizard.editRate->setText(QStringLiteral("17"));
        wizard.editPassword->setText(QStringLiteral("秘密 pw"));
    }
    void next(int times = 1)
    {
        // When a check refuses, the page stays and further clicks only repeat that check, so
        // page() afterwards tells where the wizard stopped.
        for (int i = 0; i < times; ++i)
            wizard.btnNext->click();
    }
    QString page() const { return wizard.Pages->currentWidget()->objectName(); }
    // First column of the first row. Without a row it is an invalid QVariant, which toInt() turns
    // into 0 and toString() into an empty text.
    QVariant scalar(const QString &sql) const
    {
        store::Statement st = db->prepare(sql);
        return st.step() ? st.column(0) : QVariant();
    }
    int rows(const QString &table) const
    {
        return scalar(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)).toInt();
    }

    // Creates the tables before opening them. Being static, it can run in the initialiser of db
    // while the fixture is still under construction.
    static store::DatabasePtr emptyCompany(const QString &dir)
    {
        store::createCompanyTables(dir);
        return store::Database::open(dir);
    }

    // The order of these members matters: they are built from top to bottom and destroyed in
    // reverse, so the folder, the tables and the message script are ready before the wizard and
    // outlast it.
    testsupport::TempDir dir;
    store::DatabasePtr db = emptyCompany(dir.path());
    testsupport::MessageScript script;
    shell::TfrmGettingStarted wizard { dir.path() };
    int reloads = 0;
};

TEST_F(Wizard, StartsOnTheCompanyPageWithTheDefaults)
{
    EXPECT_EQ(page(), "PanelCompany");
    EXPECT_FALSE(wizard.btnBack->isEnabled());
    EXPECT_EQ(wizard.btnNext->text(), "下一步(&N) >");
    EXPECT_EQ(wizard.editFiscalYear->text(), QString::number(QDate::currentDate().year()));
    EXPECT_EQ(wizard.editCurrencyName->text(), "人民币");
    EXPECT_EQ(wizard.focusWidget(), wizard.editCompanyName);
}

// --- The checks of each page ---------------------------------------------

struct CheckCase
{
    const char *name;
    std::function<void(shell::TfrmGettingStarted &)> change; // applied to valid entries
    // Counted from the first page: 1 tests PanelCompany, 2 PanelCurrency, 3 panelTax and 4 the
    // finish itself. A case that passes ends one page further on, as Year1990Passes goes from
    // PanelCompany to PanelCurrency with one click.
    int clicks; // Next pressed this often
    const char *page; // where the wizard stays
    const char *message; // the refusal; empty: none
    const char *focus; // the box that has the focus
};

void PrintTo(const CheckCase &c, std::ostream *os)
{
    *os << c.name;
}

class WizardCheck : public Wizard, public ::testing::WithParamInterface<CheckCase>
{
};

TEST_P(WizardCheck, KeepsThePageAndFocusesTheBox)
{
    const CheckCase &c = GetParam();
    fill();
    c.change(wizard);
    next(c.clicks);
    EXPECT_EQ(page(), c.page);
    // An empty message means silence over all the clicks, whether the page was passed or, as in
    // NoPasswordSilently, refused.
    if (*c.message) {
        EXPECT_EQ(script.lastMessage().text, QString::fromUtf8(c.message));
    } else {
        EXPECT_TRUE(script.messages().empty());
    }
    ASSERT_TRUE(wizard.focusWidget());
    EXPECT_EQ(wizard.focusWidget()->objectName(), c.focus);
    EXPECT_TRUE(wizard.isVisible());
    EXPECT_EQ(rows("Company"), 0);
}

// Returns the change as a function because no wizard exists yet when the cases are listed. It
// keeps the text pointer, not a copy of the text, so the argument must outlive the cases, as a
// string literal does.
const auto set = [](QLineEdit *shell::TfrmGettingStarted::*box, const char *text) {
    return
        [box, text](shell::TfrmGettingStarted &w) { (w.*box)->setText(QString::fromUtf8(text)); };
};
using W = shell::TfrmGettingStarted;

// The year is tested on both sides of each limit: 1989 and 2051 are refused, 1990 and 2050 pass.
// Tax name and rate go together or are both empty, and a rate of 0 counts as missing.
INSTANTIATE_TEST_SUITE_P(Pages, WizardCheck,
    ::testing::Values(CheckCase { "NoCompanyName", set(&W::editCompanyName, ""), 1, "PanelCompany",
                          "字段 '公司名称' 必须输入", "editCompanyName" },
        CheckCase { "Year1989", set(&W::editFiscalYear, "1989"), 1, "PanelCompany",
            "会计年度必须在 1990 和 2050之间", "editFiscalYear" },
        CheckCase { "Year2051", set(&W::editFiscalYear, "2051"), 1, "PanelCompany",
            "会计年度必须在 1990 和 2050之间", "editFiscalYear" },
        CheckCase { "NoYear", set(&W::editFiscalYear, ""), 1, "PanelCompany",
            "会计年度必须在 1990 和 2050之间", "editFiscalYear" },
        CheckCase { "Year1990Passes", set(&W::editFiscalYear, "1990"), 1, "PanelCurrency", "",
            "editBankName" },
        CheckCase { "Year2050Passes", set(&W::editFiscalYear, "2050"), 1, "PanelCurrency", "",
            "editBankName" },
        CheckCase { "NoBank", set(&W::editBankName, ""), 2, "PanelCurrency",
            "字段 '银行名称'必须输入", "editBankName" },
        CheckCase { "NoCurrency", set(&W::editCurrencyName, ""), 2, "PanelCurrency",
            "字段 '货币名称'必须输入", "editCurrencyName" },
        CheckCase { "RateWithoutName", set(&W::editTaxName, ""), 3, "panelTax",
            "字段 '税名' 必须输入 (如果已输入税率)", "editTaxName" },
        CheckCase { "NameWithoutRate", set(&W::editRate, ""), 3, "panelTax",
            "字段 '税率' 必须输入 (如果已输入税名)", "editRate" },
        CheckCase { "NameWithZeroRate", set(&W::editRate, "0"), 3, "panelTax",
            "字段 '税率' 必须输入 (如果已输入税名)", "editRate" },
        CheckCase { "NoTaxAtAllPasses",
            [](W &w) {
                w.editTaxName->clear();
                w.editRate->clear();
            },
            3, "PanelFinish", "", "editPassword" },
        CheckCase { "NoPasswordSilently", set(&W::editPassword, ""), 4, "PanelFinish", "",
            "editPassword" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Wizard, BackKeepsTheEntriesAndTheBankNameNamesItsAccount)
{
    fill();
    next(3);
    ASSERT_EQ(page(), "PanelFinish");
    EXPECT_EQ(wizard.btnNext->text(), "完成(&F)");
    wizard.btnBack->click();
    EXPECT_EQ(wizard.btnNext->text(), "下一步(&N) >");
    wizard.btnBack->click();
    EXPECT_EQ(page(), "PanelCurrency");
    wizard.editBankName->setText(QStringLiteral("建设银行"));
    wizard.btnBack->click();
    EXPECT_EQ(page(), "PanelCompany");
    EXPECT_FALSE(wizard.btnBack->isEnabled());
    EXPECT_EQ(wizard.editCompanyName->text(), "甲公司");
    // Four clicks from the first page run all the checks again on the kept entries. Account 1006
    // must carry the bank name changed on the way back, not the one present when the page was
    // first left.
    next(4);
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    EXPECT_EQ(
        scalar("SELECT AccountName FROM GLAccnt WHERE GLAccount = '1006'").toString(), "建设银行");
}

// --- Finishing ---------------------------------------------------------------

TEST_F(Wizard, FinishWritesTheNewCompany)
{
    fill();
    next(4);
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    EXPECT_FALSE(wizard.isVisible());
    EXPECT_EQ(reloads, 1);
    EXPECT_FALSE(shell::companySettingsMissing(dir.path()));

    // The chart: 44 accounts numbered 1 to 44 without parents, the bank's
    // account named after the bank, one equity account for the year end.
    EXPECT_EQ(rows("GLAccnt"), 44);
    EXPECT_EQ(scalar("SELECT min(GLAccountID) || '-' || max(GLAccountID) FROM GLAccnt"), "1-44");
    EXPECT_EQ(
        scalar("SELECT count(*) FROM GLAccnt WHERE GLA_parent IS NOT NULL OR Suspended <> 0"), 0);
    EXPECT_EQ(scalar("SELECT count(DISTINCT GLAccount) FROM GLAccnt"), 44);
    EXPECT_EQ(scalar("SELECT GLAccount || ' ' || AccountName FROM GLAccnt WHERE AccountType = 5"),
        "3110 未分配利润");
    EXPECT_EQ(scalar("SELECT AccountName FROM GLAccnt WHERE GLAccountID = 1"), "工商银行");
    EXPECT_EQ(scalar("SELECT GLAccount || ' ' || AccountName || ' ' || AccountType FROM GLAccnt "
                     "WHERE GLAccountID = 44"),
        "9078 现金 1");

    // The rows wired to the chart.
    EXPECT_EQ(scalar("SELECT CurrencyID || ' ' || CurrencyName || ' ' || ARGLAccountID || ' ' || "
                     "APGLAccountID || ' ' || ARDiscGLAccountID || ' ' || APDiscGLAccountID || "
                     "' ' || DfltWriteOffGLAccountID || ' ' || ifnull(ExchangeRate, '-') FROM "
                     "Currency"),
        "1 人民币 2 3 5 6 5 -");
    // The last two columns are joined without a space, so the closing 00 stands for ARInvoiceStyle
    // 0 and APInvPONumbers 0. The 1 after the year is the currency's id; 4, 16 and 8 are ids in
    // GLAccnt.
    EXPECT_EQ(scalar("SELECT CompanyNo || ' ' || CompanyName || ' ' || FiscalYear || ' ' || "
                     "DefaultCurrencyID || ' ' || DfltSalesGLAccountID || ' ' || "
                     "DfltCOGSGLAccountID || ' ' || DfltInventoryGLAccountID || ' ' || "
                     "AddressLine1 || ' ' || ARInvoiceStyle || APInvPONumbers FROM Company"),
        QStringLiteral("1 甲公司 %1 1 4 16 8 北京路 1 号 00").arg(QDate::currentDate().year()));
    EXPECT_EQ(scalar("SELECT BankID || ' ' || BankName || ' ' || BankGLAccountID || ' ' || "
                     "CurrencyID FROM Bank"),
        "1 工商银行 1 1");
    // The typed 17 comes back as 17.0 because the rate is stored as a real number, and the
    // description repeats the tax name.
    EXPECT_EQ(scalar("SELECT TaxID || ' ' || TaxName || ' ' || Rate || ' ' || TaxCode || ' ' || "
                     "TaxDescription || ' ' || TaxGLAccountID FROM Tax"),
        "1 增值税 17.0 T 增值税 12");
    EXPECT_EQ(scalar("SELECT WarehouseID || ' ' || WarehouseName FROM Warehse"), "1 主仓库门市");

    // The first user: a hash of the password, and every right.
    EXPECT_EQ(rows("Users"), 1);
    EXPECT_EQ(scalar("SELECT UserName FROM Users"), "超级用户");
    const QString stored = scalar("SELECT Password FROM Users").toString();
    EXPECT_TRUE(core::isHashed(stored));
    EXPECT_TRUE(core::verifyPassword(QStringLiteral("秘密 pw"), stored));
    int rights = 0;
    for (const store::FieldDef &f : store::Schema::company().table("Users")->fields) {
        if (f.type != store::FieldType::Boolean)
            continue;
        ++rights;
        EXPECT_EQ(scalar(QStringLiteral("SELECT \"%1\" FROM Users").arg(f.name)), 1)
            << qPrintable(f.name);
    }
    // The total keeps the loop above from passing on an empty list. The loop takes its columns
    // from the schema, so a new Boolean column in Users must be set by the wizard too, and this
    // number changes with it.
    EXPECT_EQ(rights, 55);
}

TEST_F(Wizard, FinishWithoutTaxWritesNoTaxRow)
{
    fill();
    wizard.editTaxName->clear();
    wizard.editRate->clear();
    next(4);
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    EXPECT_EQ(rows("Tax"), 0);
    EXPECT_EQ(rows("GLAccnt"), 44);
}

TEST_F(Wizard, CancelWritesNothing)
{
    fill();
    next(3);
    wizard.btnCancel->click();
    EXPECT_EQ(wizard.result(), QDialog::Rejected);
    for (const QString &table : wizardTables)
        EXPECT_EQ(rows(table), 0) << qPrintable(table);
    EXPECT_TRUE(shell::companySettingsMissing(dir.path()));
}

// A row already in the way makes the finish fail part way through; nothing
// it wrote before stays, so the company still opens with the wizard.
class WizardFailure : public Wizard, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(WizardFailure, LeavesNoRows)
{
    const QString blocker = QString::fromUtf8(GetParam());
    fill();
    // Three clicks reach PanelFinish with the company still empty. The blocker goes in just before
    // the fourth, so the failure falls in the finish and not in a page check.
    next(4 - 1);
    db->exec(blocker);
    next();
    EXPECT_EQ(script.lastMessage().kind, ui::MessageKind::Error);
    EXPECT_TRUE(wizard.isVisible());
    EXPECT_EQ(page(), "PanelFinish");
    EXPECT_EQ(reloads, 0);
    int written = 0;
    for (const QString &table : wizardTables)
        written += rows(table);
    // The blocker accounts for the 1; a single row left over from the failed finish, in whichever
    // of the listed tables, would make it 2.
    EXPECT_EQ(written, 1) << "only the blocking row";
    EXPECT_TRUE(shell::companySettingsMissing(dir.path()));

    // Out of the way, the same wizard finishes.
    db->execScript(QStringLiteral("DELETE FROM GLAccnt; DELETE FROM Warehse; DELETE FROM Users"));
    next();
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    EXPECT_EQ(rows("GLAccnt"), 44);
    EXPECT_EQ(rows("Users"), 1);
}

// Each blocker takes a value the finish writes itself: GLAccountID 1, WarehouseID 1 or the user
// name 超级用户. A blocker in another table also needs its DELETE in the test above, or the second
// attempt fails as well.
INSTANTIATE_TEST_SUITE_P(Blockers, WizardFailure,
    ::testing::Values("INSERT INTO GLAccnt (GLAccountID, GLAccount, AccountName, AccountType) "
                      "VALUES (1, '1', 'x', 1)",
        "INSERT INTO Warehse (WarehouseID, WarehouseName) VALUES (1, 'x')",
        "INSERT INTO Users (UserName) VALUES ('超级用户')"));

} // namespace

namespace {

// The text boxes stop typing at their fields' widths in GBK bytes, so nothing typed is lost
// silently when the finish stores it.
struct WidthCase
{
    const char *box;
    int bytes;
};

class WizardWidth : public Wizard, public ::testing::WithParamInterface<WidthCase>
{
};

TEST_P(WizardWidth, TypingStopsAtTheFieldsWidth)
{
    auto *edit = wizard.findChild<QLineEdit *>(QString::fromLatin1(GetParam().box));
    ASSERT_TRUE(edit);
    edit->clear();
    edit->setFocus();
    // In GBK this is 30 * 2 + 3 = 63 bytes, more than the widest box takes. At width 35, 17
    // Chinese characters fill 34 bytes, the next is refused and the a takes the last byte. At
    // width 40, 20 characters fill the box and abc is refused.
    const QString typed = QString(30, QChar(u'甲')) + QStringLiteral("abc");
    for (const QChar ch : typed)
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    // Chinese up to the width, then an ASCII letter in an odd byte left over.
    EXPECT_TRUE(edit->text().startsWith(gbk::cut(typed, GetParam().bytes)))
        << edit->text().toStdString();
    EXPECT_EQ(gbk::byteLength(edit->text()), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Boxes, WizardWidth,
    ::testing::Values(WidthCase { "editCompanyName", 40 }, WidthCase { "editAddressLine1", 35 },
        WidthCase { "editAddressLine2", 35 }, WidthCase { "editAddressLine3", 35 },
        WidthCase { "editBankName", 40 }, WidthCase { "editCurrencyName", 20 },
        WidthCase { "editTaxName", 20 }),
    [](const auto &info) { return std::string(info.param.box); });

// 25 characters are 50 bytes, and the 40 bytes of the name hold 20 of them. The cut must show in
// the box at once, before the finish, so that what is seen equals what is stored.
TEST_F(Wizard, ALongPresetNameShowsAsItIsStored)
{
    fill();
    wizard.setCompanyName(QString(25, QChar(u'乙')));
    EXPECT_EQ(wizard.editCompanyName->text(), QString(20, QChar(u'乙')));
    next(4);
    EXPECT_EQ(scalar("SELECT CompanyName FROM Company"), QString(20, QChar(u'乙')));
}

} // namespace

// The cheque list: its filter texts, find, the delete questions and refusal, 调整, "未打印" in
// the grid and an empty number in the printed list.
#include "APChequeFixture.h"

#include "payables/APChequesFilterForm.h"
#include "payables/APChequesFindForm.h"
#include "payables/APChequesForm.h"
#include "payables/APChequesReport.h"
#include "report/Page.h"
#include "store/Table.h"
#include "support/MessageScript.h"
#include "ui/Errors.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include <optional>

namespace {

using namespace payablestest;
using payables::TfrmAPCheques;
using ui::Button;

// Holds four cheques chosen to differ: two share a number, one has none, and one is void without a
// vendor.
class APChequeList : public APChequeFixture
{
protected:
    void SetUp() override
    {
        APChequeFixture::SetUp();
        addInvoice({ 1, 10005, "A1", 30000, 30000 });
        // Number 1234 is given to two cheques of different vendors, so a search by number alone
        // has to choose. This one is also the single posted cheque.
        addCheque(1, 1234, 10005, 1, 10000, QDate(2024, 3, 10), true);
        addCheque(2, 1234, 10006, 2, 20000, QDate(2024, 3, 12));
        // The null number makes this the cheque shown as not printed, and the delete question has
        // to name it by its vendor.
        addCheque(3, {}, 10005, 1, 5000, QDate(2024, 3, 14));
        addCheque(4, 900, {}, 1, 0, {}, false, true);
        addAllocation(3, 1, 1, 5000);
        addAllocation(2, 1, 1, 20000);
    }
    TfrmAPCheques *open()
    {
        auto *list = new TfrmAPCheques(db());
        list->FormShow();
        return list;
    }
    // Gives the rows in the list's own order, then returns to the first row. A selection made
    // before the call is lost.
    static QString shown(TfrmAPCheques &list)
    {
        QStringList out;
        store::Table *t = list.tblAPCheq;
        for (t->first(); !t->eof(); t->next())
            out << t->fieldByName(QStringLiteral("ChequeID"))->asString();
        t->first();
        return out.join(QLatin1Char(' '));
    }
    static qint64 current(TfrmAPCheques &list)
    {
        return list.tblAPCheq->fieldByName(QStringLiteral("ChequeID"))->asLargeInt();
    }
};

// The choices made in the filter dialog, and the text, mark, caption and rows they must give.
struct FilterCase
{
    const char *name;
    const char *vendor; // name in the combo, "" none
    const char *currency;
    const char *posted; // "yes", "no", "all"
    bool outstanding;
    // The condition as the list reports it. A currency choice does not appear in it, so it can be
    // empty while rows are still filtered out.
    const char *text;
    // Whether the filter menu item is checked. It follows the dialog's choices and not the
    // outstanding switch, which has its own word in the caption.
    bool filterMark;
    const char *caption;
    const char *rows;
};

class APChequeFilter : public APChequeList, public ::testing::WithParamInterface<FilterCase>
{
};

TEST_P(APChequeFilter, ChoicesGiveTextMarksCaptionAndRows)
{
    const FilterCase &c = GetParam();
    // Gives the outstanding switch a row to hide. The fixture stores its cheques as not
    // reconciled.
    db()->exec("UPDATE APCheq SET Reconciled = 1 WHERE ChequeID = 2");
    TfrmAPCheques *list = open();
    if (c.outstanding)
        list->mnuOutstanding->trigger();
    payables::TfrmAPChequesFilter *filter = list->filterDialog();
    testsupport::MessageScript script;
    // Registered before the menu item is triggered, because the script fills in the dialog while
    // mnuFilterClick is still running.
    script.dialogOf<payables::TfrmAPChequesFilter>([&](payables::TfrmAPChequesFilter &f) {
        f.cboVendor->setCurrentIndex(f.cboVendor->findText(QString::fromUtf8(c.vendor)));
        f.cboCurrency->setCurrentIndex(f.cboCurrency->findText(QString::fromUtf8(c.currency)));
        const QString posted = QString::fromLatin1(c.posted);
        (posted == "yes"         ? f.optPostedYes
                : posted == "no" ? f.optPostedNo
                                 : f.optPostedAll)
            ->setChecked(true);
        f.btnOKClick();
    });
    list->mnuFilterClick();
    EXPECT_EQ(filter->windowTitle(), "付款单 筛选");
    EXPECT_EQ(list->filterText(), QString::fromUtf8(c.text));
    EXPECT_EQ(list->mnuFilter->isChecked(), c.filterMark);
    EXPECT_EQ(list->windowTitle(), QString::fromUtf8(c.caption));
    EXPECT_EQ(shown(*list), QString::fromUtf8(c.rows));
}

// With these rows the newest date comes first and the undated void cheque last: 3 2 1 4.
// NoAndOutstanding drops cheque 1 as posted and cheque 2 as reconciled, leaving 3 4. CurrencyAlone
// keeps cheque 2, drawn on the dollar bank.
INSTANTIATE_TEST_SUITE_P(Choices, APChequeFilter,
    ::testing::Values(
        FilterCase { "Nothing", "", "", "all", false, "", false, "付款单", "3 2 1 4" },
        FilterCase { "NoAndOutstanding", "", "", "no", true,
            "(Posted <> true) AND (Reconciled <> true)", true, "付款单〖未付,筛选〗", "3 4" },
        FilterCase { "VendorAndYes", "供应商V1", "", "yes", false,
            "(VendorID = 10005) AND (Posted = true)", true, "付款单〖筛选〗", "1" },
        FilterCase { "CurrencyAlone", "", "美元", "all", false, "", true, "付款单〖筛选〗", "2" },
        FilterCase { "OutstandingAlone", "", "", "all", true, "Reconciled <> true", false,
            "付款单〖未付〗", "3 1 4" }),
    [](const auto &info) { return std::string(info.param.name); });

// What is typed into the find dialog and the cheque the list must then stand on.
struct FindCase
{
    const char *name;
    const char *vendorNo;
    const char *cheque;
    qint64 lands; // -1: stays
    const char *error;
};

class APChequeFind : public APChequeList, public ::testing::WithParamInterface<FindCase>
{
};

TEST_P(APChequeFind, LandsOrRefusesWithItsText)
{
    const FindCase &c = GetParam();
    TfrmAPCheques *list = open();
    // Remembered so that a refused or empty search can be shown to leave the list where it was.
    const qint64 first = current(*list);
    payables::TfrmAPChequesFind *find = list->findDialog();
    EXPECT_EQ(find->windowTitle(), "付款单 查询");
    find->editVendor->setText(QString::fromUtf8(c.vendorNo));
    // Called by hand so that the form has handled the new vendor text before OK is pressed.
    find->editVendorChange();
    find->editCheque->setText(QString::fromUtf8(c.cheque));
    testsupport::MessageScript script;
    const bool ok = ui::guarded([&] { find->btnOKClick(); });
    if (*c.error) {
        EXPECT_FALSE(ok);
        EXPECT_EQ(script.lastMessage().text, QString::fromUtf8(c.error));
        EXPECT_EQ(current(*list), first);
    } else {
        EXPECT_TRUE(ok);
        EXPECT_EQ(current(*list), c.lands < 0 ? first : c.lands);
    }
}

// 1234 alone lands on cheque 2, which stands before cheque 1 in the list; adding V1 picks cheque
// 1. Cheque 900 exists but has no vendor, so asking for it under V2 is refused. An empty search
// succeeds without moving.
INSTANTIATE_TEST_SUITE_P(Cases, APChequeFind,
    ::testing::Values(FindCase { "NumberOnTwoVendorsGivesTheFirstInTheList", "", "1234", 2, "" },
        FindCase { "NumberAndVendor", "V1", "1234", 1, "" },
        FindCase { "VendorAlone", "V1", "", 3, "" },
        FindCase { "NumberUnknown", "", "77", -1, "付款结帐 '77' 未找到" },
        FindCase {
            "NumberOfAnotherVendor", "V2", "900", -1, "付款结帐 '900' 未找到对于 '供应商V2'" },
        FindCase { "VendorWithoutCheques", "VS", "", -1, "付款结帐未找到对于 '供应商VS'" },
        FindCase { "VendorNumberUnknown", "X9", "", -1, "付款结帐编号 'X9' 未找到" },
        FindCase { "NothingGiven", "", "", -1, "" }),
    [](const auto &info) { return std::string(info.param.name); });

// A cheque to delete, the answer given to the question, and what must be left afterwards.
struct DeleteCase
{
    const char *name;
    qint64 cheque;
    std::optional<Button> answer;
    const char *question;
    const char *error;
    bool deleted;
};

class APChequeDelete : public APChequeList, public ::testing::WithParamInterface<DeleteCase>
{
};

TEST_P(APChequeDelete, AsksThenRefusesOrTakesTheAllocationsAlong)
{
    const DeleteCase &c = GetParam();
    TfrmAPCheques *list = open();
    // The delete acts on the current row, so the test cannot go on if the cheque is not found.
    ASSERT_TRUE(list->tblAPCheq->locate(QStringLiteral("ChequeID"), { c.cheque }));
    testsupport::MessageScript script;
    if (c.answer)
        script.answer(*c.answer);
    const bool ok = ui::guarded([&] { list->mnuDeleteClick(); });
    // Question and refusal land in the same list: the question is read from the front, the error
    // from the end. For a posted cheque both are there, since the refusal comes after Ok.
    const std::vector<ui::MessageRequest> asked = script.messages();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front().text, QString::fromUtf8(c.question));
    if (*c.error) {
        EXPECT_FALSE(ok);
        EXPECT_EQ(script.lastMessage().text, QString::fromUtf8(c.error));
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM APCheq WHERE ChequeID = ?", { c.cheque }).toInt(),
        c.deleted ? 0 : 1);
    const int allocations
        = scalar("SELECT COUNT(*) FROM APInvChq WHERE ChequeID = ?", { c.cheque }).toInt();
    // A deleted cheque must not leave allocations behind. For the others the number is not
    // checked.
    if (c.deleted) {
        EXPECT_EQ(allocations, 0);
    }
    // Deleting cheque 2 takes away an allocation of 200.00. Were that handed back to the invoice,
    // it would owe 500.00 and not 300.00.
    EXPECT_EQ(scalar("SELECT Owing FROM APInv WHERE APInvoiceID = 1").toLongLong(), cents(30000))
        << "an unposted cheque changed no invoice";
}

INSTANTIATE_TEST_SUITE_P(Rules, APChequeDelete,
    ::testing::Values(DeleteCase { "Numbered", 2, Button::Ok, "删除付款单 '1234'?", "", true },
        DeleteCase { "WithoutNumber", 3, Button::Ok, "删除付款单为 '供应商V1'?", "", true },
        DeleteCase { "Cancelled", 3, Button::Cancel, "删除付款单为 '供应商V1'?", "", false },
        DeleteCase { "Posted", 1, Button::Ok, "删除付款单 '1234'?",
            "无法删除该付款单 '1234'...\r该单据已经登帐", false }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(APChequeList, ReconciledFlipsAnyChequeAndTheGridShowsItsMarks)
{
    TfrmAPCheques *list = open();
    ASSERT_TRUE(list->tblAPCheq->locate(QStringLiteral("ChequeID"), { 1 }));
    ASSERT_NE(list->mnuReconciled, nullptr);
    EXPECT_EQ(list->mnuReconciled->text(), "调整(&R)");
    EXPECT_FALSE(list->mnuReconciled->isChecked());
    // Read back from the table after each click, so the flip is stored at once without a separate
    // save.
    list->mnuReconciledClick();
    EXPECT_EQ(scalar("SELECT Reconciled FROM APCheq WHERE ChequeID = 1").toInt(), 1)
        << "a posted cheque is marked too";
    EXPECT_TRUE(list->mnuReconciled->isChecked());
    // The two marks use different words: this column shows Yes and No, the posted column 是.
    EXPECT_EQ(list->tblAPCheq->fieldByName("Reconciled")->displayText(), "Yes");
    EXPECT_EQ(list->tblAPCheq->fieldByName("Posted")->displayText(), "是");
    list->mnuReconciledClick();
    EXPECT_EQ(scalar("SELECT Reconciled FROM APCheq WHERE ChequeID = 1").toInt(), 0);
    EXPECT_EQ(list->tblAPCheq->fieldByName("Reconciled")->displayText(), "No");

    ASSERT_TRUE(list->tblAPCheq->locate(QStringLiteral("ChequeID"), { 3 }));
    EXPECT_EQ(list->tblAPCheq->fieldByName("ChequeNo")->displayText(), "未打印");
    EXPECT_EQ(list->tblAPCheq->fieldByName("Periodppyyyy")->displayText(), "3/2024");
    // Looked up by object name. The action has to exist with its text even though it is hidden.
    QAction *print = list->findChild<QAction *>(QStringLiteral("mnuPrintCheques"));
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(print->text(), "打印付款冲帐记录(&C)...");
    EXPECT_FALSE(print->isVisible());
}

TEST_F(APChequeList, ThePrintedListLeavesAnUnnumberedChequeEmptyAndTotalsTheAmounts)
{
    // Left at its defaults, so the report covers all four cheques.
    payables::ChequeListView view;
    payables::TrptAPCheques report(db(), view);
    const report::PreparedReport &pages = report.prepare();
    ASSERT_GE(pages.pageCount(), 1);
    const report::Page &page = pages.page(0);
    EXPECT_EQ(page.itemNamed(QStringLiteral("lblTitle"))->text, "付款单");
    const QStringList texts = page.textList();
    // The grid's replacement text for a missing number must not reach the paper.
    EXPECT_FALSE(texts.contains("未打印"));
    EXPECT_TRUE(texts.contains("1234"));
    EXPECT_TRUE(texts.contains("Yes") || texts.contains("No"));
    ASSERT_TRUE(page.itemNamed(QStringLiteral("lblSummary")));
    EXPECT_EQ(page.itemNamed(QStringLiteral("lblSummary"))->text, "报告合计:");
    // 100.00, 200.00 and 50.00 from the first three cheques, and nothing from the void one.
    EXPECT_EQ(page.itemNamed(QStringLiteral("sumChequeAmount"))->text, "350.00");

    db()->exec("DELETE FROM APCheq");
    // Set after the first report was prepared. It affects the second report, whose title gains the
    // outstanding mark.
    view.outstanding = true;
    payables::TrptAPCheques empty(db(), view);
    // Even without rows there is a page carrying the title, but the summary line is left out.
    const report::Page &blank = empty.prepare().page(0);
    EXPECT_EQ(blank.itemNamed(QStringLiteral("lblTitle"))->text, "付款单〖未付〗");
    EXPECT_FALSE(blank.itemNamed(QStringLiteral("lblSummary")));
}

} // namespace

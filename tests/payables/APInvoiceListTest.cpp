// The payable invoice list: its filter texts, caption and rows, find, the delete question and
// refusal, the cheques window, the printed list and the close offer of the posting.
#include "APInvoiceFixture.h"

#include "core/PostingDialog.h"
#include "payables/APInvoiceChequesForm.h"
#include "payables/APInvoicesFilterForm.h"
#include "payables/APInvoicesFindForm.h"
#include "payables/APInvoicesForm.h"
#include "payables/APInvoicesReport.h"
#include "report/Page.h"
#include "store/Table.h"
#include "support/MessageScript.h"
#include "ui/DbGrid.h"
#include "ui/Errors.h"
#include "ui/FormRegistry.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>

#include <optional>

namespace {

using namespace payablestest;
using payables::TfrmAPInvoices;
using ui::Button;

class APInvoiceList : public APInvoiceFixture
{
protected:
    void SetUp() override
    {
        // Has to run first: the invoices need its vendors and accounts. Invoice 1 is posted, the
        // others are not; the amounts are 100.00, 200.00, 50.00 and 70.00, for the vendors V1, V2,
        // V1 and V3.
        APInvoiceFixture::SetUp();
        // Dated apart so the list's order is 4 3 2 1 (newest first).
        addInvoice(1, 10005, "A-1", 10000, { { 1, 5000, 10000 } }, true);
        addInvoice(2, 10006, "B-2", 20000, { { 1, 5000, 20000 } });
        addInvoice(3, 10005, "A-3", 5000, { { 1, 5000, 5000 } });
        addInvoice(4, 10007, "C-4", 7000, { { 1, 5000, 7000 } });
        for (int id = 1; id <= 4; ++id)
            db()->exec("UPDATE APInv SET InvoiceDate = ? WHERE APInvoiceID = ?",
                { QDate(2023, 1, id), id });
        // Invoice 3 is paid but not posted, so the outstanding and the posted choices pick
        // different rows.
        db()->exec("UPDATE APInv SET Owing = 0 WHERE APInvoiceID = 3");
    }
    TfrmAPInvoices *open()
    {
        auto *list = new TfrmAPInvoices(db());
        list->FormShow();
        return list;
    }
    static QString shown(TfrmAPInvoices &list)
    {
        QStringList out;
        store::Table *t = list.tblAPInv;
        // Walks the list's own table, so the current row moves and ends on the first one; a test
        // that has located a row loses it here.
        for (t->first(); !t->eof(); t->next())
            out << t->fieldByName(QStringLiteral("APInvoiceID"))->asString();
        t->first();
        return out.join(QLatin1Char(' '));
    }
    static qint64 current(TfrmAPInvoices &list)
    {
        return list.tblAPInv->fieldByName(QStringLiteral("APInvoiceID"))->asLargeInt();
    }
};

TEST_F(APInvoiceList, ShowsItsColumnsNewestFirstWithTheHiddenOnesHidden)
{
    TfrmAPInvoices *list = open();
    EXPECT_EQ(list->windowTitle(), "应付票据");
    EXPECT_EQ(shown(*list), "4 3 2 1");
    QStringList heads;
    for (int c = 0; c < list->DBGrid1->model()->columnCount(); ++c)
        heads << list->DBGrid1->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(heads.join(u','),
        "单据日期,票龄(天),供应商编号,供应商名称,单据编号,金额,欠款,单据到期日,月份,登帐,摘要");
    // Columns count from 0: 7 is the due date, 8 the month and 9 the posted mark. The hidden ones
    // keep their place in the model, which is why the headings above name all eleven.
    EXPECT_TRUE(list->DBGrid1->isColumnHidden(7));
    EXPECT_TRUE(list->DBGrid1->isColumnHidden(8));
    EXPECT_FALSE(list->DBGrid1->isColumnHidden(9));
    ASSERT_TRUE(list->tblAPInv->locate(QStringLiteral("APInvoiceID"), { 1 }));
    EXPECT_EQ(list->tblAPInv->fieldByName("Posted")->displayText(), "Yes");
    // From 1 January, the date of invoice 1, to the fixed today of 20 January.
    EXPECT_EQ(list->tblAPInv->fieldByName("Age")->asInteger(), 19);
    EXPECT_EQ(list->tblAPInv->fieldByName("VendorNo")->displayText(), "V1");
    EXPECT_EQ(list->tblAPInv->fieldByName("Periodppyyyy")->displayText(), "1/2023");
    auto *dueDate = list->findChild<QAction *>(QStringLiteral("mnuSortDueDate"));
    ASSERT_NE(dueDate, nullptr);
    // The sort entry of a hidden column is hidden along with it.
    EXPECT_FALSE(dueDate->isVisible());
    list->sortBy(QStringLiteral("mnuSortNumber"));
    EXPECT_EQ(shown(*list), "1 3 2 4") << "by number across vendors";
}

struct InvoiceFilterCase
{
    const char *name;
    const char *vendor; // name in the combo, "" none
    const char *currency;
    const char *posted; // "yes", "no", "all"
    // Switched on in the list's menu, not in the filter dialog.
    bool outstanding;
    const char *text;
    bool filterMark;
    const char *caption;
    const char *rows;
};

void PrintTo(const InvoiceFilterCase &c, std::ostream *os)
{
    *os << c.name;
}

class APInvoiceFilter : public APInvoiceList,
                        public ::testing::WithParamInterface<InvoiceFilterCase>
{
};

TEST_P(APInvoiceFilter, ChoicesGiveTextMarksCaptionAndRows)
{
    const InvoiceFilterCase &c = GetParam();
    TfrmAPInvoices *list = open();
    // Outstanding goes on before the filter, so the filter text has to join both conditions.
    if (c.outstanding)
        list->mnuOutstanding->trigger();
    payables::TfrmAPInvoicesFilter *filter = list->filterDialog();
    testsupport::MessageScript script;
    // The handler is set first, since the dialog opens inside mnuFilterClick and is answered
    // there.
    script.dialogOf<payables::TfrmAPInvoicesFilter>([&](payables::TfrmAPInvoicesFilter &f) {
        // findText gives -1 for a text that is not in the box, and index -1 selects nothing; so ""
        // means no choice in either case.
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
    EXPECT_EQ(filter->windowTitle(), "应付单据 筛选");
    EXPECT_EQ(list->filterText(), QString::fromUtf8(c.text));
    EXPECT_EQ(list->mnuFilter->isChecked(), c.filterMark);
    EXPECT_EQ(list->windowTitle(), QString::fromUtf8(c.caption));
    EXPECT_EQ(shown(*list), QString::fromUtf8(c.rows));
}

// The unposted rows are 4 3 2 and the owing ones 4 2 1, so both conditions together leave 4 2.
// Outstanding alone stands in the text without brackets. The currency does not appear in the text,
// so the mark and the caption have to show that it filters.
INSTANTIATE_TEST_SUITE_P(Choices, APInvoiceFilter,
    ::testing::Values(
        InvoiceFilterCase { "Nothing", "", "", "all", false, "", false, "应付票据", "4 3 2 1" },
        InvoiceFilterCase { "NoAndOutstanding", "", "", "no", true,
            "(Posted <> true) AND (Owing <> 0)", true, "应付票据〖未付,筛选〗", "4 2" },
        InvoiceFilterCase { "VendorAndYes", "供应商V1", "", "yes", false,
            "(VendorID = 10005) AND (Posted = true)", true, "应付票据〖筛选〗", "1" },
        InvoiceFilterCase { "CurrencyAloneFiltersWithAnEmptyText", "", "美元", "all", false, "",
            true, "应付票据〖筛选〗", "2" },
        InvoiceFilterCase { "OutstandingAlone", "", "", "all", true, "Owing <> 0", false,
            "应付票据〖未付〗", "4 2 1" }),
    [](const auto &info) { return std::string(info.param.name); });

struct InvoiceFindCase
{
    const char *name;
    const char *vendorNo;
    const char *invoice;
    qint64 lands; // -1: stays
    const char *error;
};

void PrintTo(const InvoiceFindCase &c, std::ostream *os)
{
    *os << c.name;
}

class APInvoiceFind : public APInvoiceList, public ::testing::WithParamInterface<InvoiceFindCase>
{
};

TEST_P(APInvoiceFind, LandsOrRefusesWithItsText)
{
    const InvoiceFindCase &c = GetParam();
    TfrmAPInvoices *list = open();
    const qint64 first = current(*list);
    payables::TfrmAPInvoicesFind *find = list->findDialog();
    EXPECT_EQ(find->windowTitle(), "应付单据 查询");
    find->editVendor->setText(QString::fromUtf8(c.vendorNo));
    // Called by hand after setText, and outside guarded: even the unknown number X9 must raise no
    // error until OK is clicked.
    find->partyNumberChanged();
    find->editInvoice->setText(QString::fromUtf8(c.invoice));
    testsupport::MessageScript script;
    const bool ok = ui::guarded([&] { find->btnOKClick(); });
    // The first character of "" is the terminating zero, so this asks whether an error is
    // expected.
    if (*c.error) {
        EXPECT_FALSE(ok);
        EXPECT_EQ(script.lastMessage().text, QString::fromUtf8(c.error));
        EXPECT_EQ(current(*list), first);
    } else {
        EXPECT_TRUE(ok);
        EXPECT_EQ(current(*list), c.lands < 0 ? first : c.lands);
    }
    // After a find that succeeds the vendor box must be empty; after a refusal its text is not
    // checked.
    EXPECT_TRUE(find->editVendor->text().isEmpty() || !ok);
}

// V1 has the invoices 1 and 3, and the list runs from the newest, so the vendor alone lands on 3.
// A-1 exists but belongs to V1, so with V2 it is refused, with the vendor's name in the text.
INSTANTIATE_TEST_SUITE_P(Cases, APInvoiceFind,
    ::testing::Values(InvoiceFindCase { "NumberAlone", "", "B-2", 2, "" },
        InvoiceFindCase { "NumberAndVendor", "V1", "A-1", 1, "" },
        InvoiceFindCase { "VendorAloneFirstInTheListsOrder", "V1", "", 3, "" },
        InvoiceFindCase { "NumberUnknown", "", "Z-9", -1, "单据 'Z-9' 未找到" },
        InvoiceFindCase {
            "NumberOfAnotherVendor", "V2", "A-1", -1, "单据 'A-1' 未找到对于 '供应商V2'" },
        InvoiceFindCase { "VendorWithoutInvoices", "VS", "", -1, "单据未找到对于 '供应商VS'" },
        InvoiceFindCase { "VendorNumberUnknown", "X9", "", -1, "供应商编号 'X9' 未找到" }),
    [](const auto &info) { return std::string(info.param.name); });

struct InvoiceDeleteCase
{
    const char *name;
    qint64 invoice;
    Button answer;
    const char *question;
    const char *error;
    bool deleted;
};

void PrintTo(const InvoiceDeleteCase &c, std::ostream *os)
{
    *os << c.name;
}

class APInvoiceDelete : public APInvoiceList,
                        public ::testing::WithParamInterface<InvoiceDeleteCase>
{
};

TEST_P(APInvoiceDelete, AsksThenRefusesOrTakesTheLinesAlong)
{
    const InvoiceDeleteCase &c = GetParam();
    TfrmAPInvoices *list = open();
    ASSERT_TRUE(list->tblAPInv->locate(QStringLiteral("APInvoiceID"), { c.invoice }));
    testsupport::MessageScript script;
    script.answer(c.answer);
    const bool ok = ui::guarded([&] { list->mnuDeleteClick(); });
    const std::vector<ui::MessageRequest> asked = script.messages();
    ASSERT_FALSE(asked.empty());
    // The question is the first message and a refusal, if one comes, the last. A posted invoice is
    // thus asked about before it is refused.
    EXPECT_EQ(asked.front().text, QString::fromUtf8(c.question));
    if (*c.error) {
        EXPECT_FALSE(ok);
        EXPECT_EQ(script.lastMessage().text, QString::fromUtf8(c.error));
    }
    // Each test invoice has one line, so header and lines share the expected count: 0 and 0 after
    // a deletion, 1 and 1 otherwise.
    const int expected = c.deleted ? 0 : 1;
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM APInv WHERE APInvoiceID = ?", { c.invoice }).toInt(),
        expected);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM APInvDet WHERE APInvoiceID = ?", { c.invoice }).toInt(),
        expected);
}

INSTANTIATE_TEST_SUITE_P(Rules, APInvoiceDelete,
    ::testing::Values(InvoiceDeleteCase { "Unposted", 2, Button::Ok, "删除票据 'B-2'?", "", true },
        InvoiceDeleteCase { "Cancelled", 2, Button::Cancel, "删除票据 'B-2'?", "", false },
        InvoiceDeleteCase { "Posted", 1, Button::Ok, "删除票据 'A-1'?",
            "无法删除票据 'A-1'...\r该票据已经登帐", false }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(APInvoiceList, TheChequesWindowFollowsTheListAndClosesWithIt)
{
    // The cheque is for 120.00, of which 100.00 goes to invoice 1; the amounts differ, so a column
    // that showed the wrong one would be noticed.
    db()->exec("INSERT INTO APCheq (ChequeID, ChequeNo, VendorID, BankID, ChequeDate,"
               " ChequeAmount, Posted) VALUES (7, 5007, 10005, 1, '2023-01-15', ?, 1)",
        { storedCents(12000) });
    db()->exec("INSERT INTO APInvChq (APInvoiceID, ChequeID, Seq, PaymentAmount)"
               " VALUES (1, 7, 1, ?)",
        { storedCents(10000) });
    TfrmAPInvoices *list = open();
    ASSERT_TRUE(list->tblAPInv->locate(QStringLiteral("APInvoiceID"), { 1 }));
    list->mnuChequesClick();
    auto *cheques = ui::formRegistry().find<payables::TfrmAPInvoiceCheques>(
        QStringLiteral("frmAPInvoiceCheques"));
    ASSERT_NE(cheques, nullptr);
    EXPECT_EQ(cheques->windowTitle(), "付款冲帐属于单据 A-1");
    QStringList heads;
    for (int c = 0; c < cheques->grid()->model()->columnCount(); ++c)
        heads << cheques->grid()->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(heads.join(u','), "支票编号,日期,支付款结算,支票金额");
    ASSERT_FALSE(cheques->tblAPInvChq->isEmpty());
    EXPECT_EQ(cheques->tblAPInvChq->fieldByName("ChequeNo")->displayText(), "5007");
    EXPECT_EQ(cheques->tblAPInvChq->fieldByName("ChequeAmount")->asMoney(), Money::fromInt(120));

    // Moving the list's row must by itself refill the open window; nothing here opens it again.
    ASSERT_TRUE(list->tblAPInv->locate(QStringLiteral("APInvoiceID"), { 2 }));
    EXPECT_EQ(cheques->windowTitle(), "付款冲帐属于单据 B-2");
    EXPECT_TRUE(cheques->tblAPInvChq->isEmpty()) << "an invoice without payments";

    // Turns null when the window is destroyed, so it can still be asked when a plain pointer would
    // dangle.
    QPointer<payables::TfrmAPInvoiceCheques> watched = cheques;
    testsupport::MessageScript script;
    // Three invoices are unposted, so closing the list offers their posting in a dialog; the
    // handler that rejects it has to be set beforehand.
    script.dialog([](QDialog &d) { d.reject(); });
    list->close();
    // Carries out the deferred deletion of the closed windows, which close alone leaves pending.
    settle();
    EXPECT_TRUE(watched.isNull());
}

TEST_F(APInvoiceList, ClosingOffersThePostingOfEveryUnpostedInvoice)
{
    TfrmAPInvoices *list = open();
    testsupport::MessageScript script;
    QString offered;
    // Notes the title while the dialog exists, then rejects it so that nothing is posted.
    script.dialog([&](QDialog &d) {
        offered = d.windowTitle();
        d.reject();
    });
    list->close();
    EXPECT_EQ(offered, "应付票据 登帐");
}

TEST_F(APInvoiceList, ThePrintedListTotalsAmountAndOwing)
{
    // A view left as it is made restricts nothing, so the report covers all four invoices.
    payables::APInvoiceListView view;
    payables::TrptAPInvoices report(db(), view);
    const report::PreparedReport &pages = report.prepare();
    ASSERT_GE(pages.pageCount(), 1);
    const report::Page &page = pages.page(0);
    EXPECT_EQ(page.itemNamed(QStringLiteral("lblTitle"))->text, "应付单据");
    const QStringList texts = page.textList();
    for (const char *head :
        { "供应商编号", "名称", "单据编号", "金额", "日期", "应付金额", "月份", "登帐" })
        EXPECT_TRUE(texts.contains(QString::fromUtf8(head))) << head;
    EXPECT_TRUE(texts.join(u'|').contains(QStringLiteral("打印日期")));
    EXPECT_TRUE(texts.join(u'|').contains(QStringLiteral("页")));
    // A missing item comes back as null, so this has to stop the test before the next line reads
    // through it.
    ASSERT_TRUE(page.itemNamed(QStringLiteral("lblSummary")));
    EXPECT_EQ(page.itemNamed(QStringLiteral("lblSummary"))->text, "合计报告:");
    // 100.00 + 200.00 + 50.00 + 70.00 = 420.00; the owing sum is 50.00 less because invoice 3 is
    // paid.
    EXPECT_EQ(page.itemNamed(QStringLiteral("sumInvoiceAmount"))->text, "420.00");
    EXPECT_EQ(page.itemNamed(QStringLiteral("sumOwing"))->text, "370.00");

    // Currency 2 belongs to V2, whose one invoice is for 200.00. The 2 is passed as the parameter
    // for the question mark.
    view.filtered = true;
    view.condition = { "\"VendorID\" IN (SELECT \"VendorID\" FROM \"Vendor\" WHERE"
                       " \"CurrencyID\" = ?)",
        { 2 } };
    payables::TrptAPInvoices dollars(db(), view);
    EXPECT_EQ(
        dollars.prepare().page(0).itemNamed(QStringLiteral("sumInvoiceAmount"))->text, "200.00");

    db()->exec("DELETE FROM APInv");
    // Drops the condition from before, so that outstanding is the one restriction left.
    view = {};
    view.outstanding = true;
    payables::TrptAPInvoices empty(db(), view);
    // Without rows there is still a first page with its title, but no summary.
    const report::Page &blank = empty.prepare().page(0);
    EXPECT_EQ(blank.itemNamed(QStringLiteral("lblTitle"))->text, "应付票据〖未付〗");
    EXPECT_FALSE(blank.itemNamed(QStringLiteral("lblSummary")));
}

} // namespace

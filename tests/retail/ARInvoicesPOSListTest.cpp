// The retail invoice list: the filter's choices as text and caption, the find's texts, Edit and
// Delete refusals, the receipts window and the printed list, in the buyer's words.
#include "RetailFixture.h"

#include "core/Registry.h"
#include "report/Page.h"
#include "retail/ARInvoicesPOSForm.h"
#include "sales/ARInvoicePaymentsForm.h"
#include "store/Table.h"
#include "support/MessageScript.h"
#include "ui/Errors.h"
#include "ui/FormRegistry.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <optional>

namespace {

using ui::Button;

// One row for ARInvPOS. The trailing members have defaults, so the fixture names only what makes
// an invoice special.
struct RetailInvoice
{
    qint64 id;
    qint64 buyer;
    const char *number;
    const char *date;
    // In raw units of a ten-thousandth: 50000 is 5.00.
    qint64 owing = 0;
    bool posted = false;
    // Marks an invoice made from a time sheet, which the list must refuse to edit.
    bool timeInvoice = false;
};

class RetailInvoiceList : public retailtest::RetailFixture
{
protected:
    // The five invoices are split between two buyers, and each carries at most one trait the tests
    // ask about: R102 is posted, R103 and R104 have money owing, and R104 is also a time invoice.
    void SetUp() override
    {
        addMasters();
        addBuyer(12, QStringLiteral("B12"));
        addBuyer(13, QStringLiteral("B13"));
        // Only B13 is moved to currency 2, so choosing that currency must leave exactly R101 and
        // R103.
        db()->exec("UPDATE Buyer SET CurrencyID = 2 WHERE BuyerID = 13");
        // Key 0 is a valid invoice, so code that took 0 for "none" would fail. Dates fall as the
        // keys rise.
        add({ 0, 12, "R100", "2006-03-05" });
        add({ 1, 13, "R101", "2006-03-04" });
        add({ 2, 12, "R102", "2006-03-03", 0, true });
        add({ 3, 13, "R103", "2006-03-02", 50000 });
        add({ 4, 12, "R104", "2006-03-01", 70000, false, true });
    }
    // The amount is always 10.00 above what is owed, so R100 with nothing owing is a paid invoice
    // and not an empty one.
    void add(const RetailInvoice &i)
    {
        db()->exec("INSERT INTO ARInvPOS (ARInvoicePOSID, BuyerID, InvoiceNo, InvoiceDate, "
                   "InvoiceAmount, Owing, GLPeriod, GLYear, Printed, Posted, TimeInvoice) "
                   "VALUES (?, ?, ?, ?, ?, ?, 3, 2006, 0, ?, ?)",
            { i.id, i.buyer, QString::fromUtf8(i.number), QString::fromLatin1(i.date),
                i.owing + 100000, i.owing, i.posted ? 1 : 0, i.timeInvoice ? 1 : 0 });
        // Two lines for each invoice, so a count of 2 or 0 later tells whether a delete took the
        // lines along.
        for (int seq = 1; seq <= 2; ++seq)
            db()->exec("INSERT INTO ARInvDetPOS (ARInvoicePOSID, Seq, Quantity) VALUES (?, ?, 1)",
                { i.id, seq });
    }
    retail::TfrmARInvoicesPOS *open()
    {
        auto *list = new retail::TfrmARInvoicesPOS(db());
        list->FormShow();
        return list;
    }
    // Walks the list's own table, so the filter and order in force decide the result, then puts
    // the cursor back on the first row.
    static QString shown(retail::TfrmARInvoicesPOS &list)
    {
        QStringList out;
        store::Table *t = list.tblARInvPOS;
        for (t->first(); !t->eof(); t->next())
            out << t->fieldByName(QStringLiteral("InvoiceNo"))->asString();
        t->first();
        return out.join(QLatin1Char(' '));
    }
    static QString current(retail::TfrmARInvoicesPOS &list)
    {
        return list.tblARInvPOS->fieldByName(QStringLiteral("InvoiceNo"))->asString();
    }
    // A failed ASSERT leaves only this helper, not the test that called it, and it needs a void
    // function to compile.
    static void goTo(retail::TfrmARInvoicesPOS &list, const char *number)
    {
        ASSERT_TRUE(
            list.tblARInvPOS->locate(QStringLiteral("InvoiceNo"), { QString::fromLatin1(number) }));
    }
    // Counts in the database rather than in the list, so it also works for an invoice the list no
    // longer shows.
    int lines(qint64 id) const
    {
        return scalar("SELECT count(*) FROM ARInvDetPOS WHERE ARInvoicePOSID = ?", { id }).toInt();
    }
};

// The first members are the choices made in the dialog and the menu; the last three are what the
// list must then show.
struct RetailFilterCase
{
    const char *name;
    const char *buyer;
    const char *currency;
    // "yes" and "no" pick their own button; any other text picks the one for all invoices.
    const char *posted;
    bool outstanding;
    // Does not have to mention every choice: a currency alone narrows the rows and marks the
    // caption but leaves this text empty.
    const char *text;
    const char *caption;
    const char *rows;
};

void PrintTo(const RetailFilterCase &c, std::ostream *os)
{
    *os << c.name;
}

class RetailInvoiceFilter : public RetailInvoiceList,
                            public ::testing::WithParamInterface<RetailFilterCase>
{
};

TEST_P(RetailInvoiceFilter, ChoicesGiveTextCaptionAndRows)
{
    const RetailFilterCase &c = GetParam();
    retail::TfrmARInvoicesPOS *list = open();
    // The outstanding choice is made from the menu before the dialog runs, so the dialog's OK has
    // to add to it and not replace it.
    if (c.outstanding)
        list->mnuOutstanding->trigger();
    // The cast gives null for any other dialog type, so this proves that the list brings the
    // retail filter and not just a sales one.
    auto *filter = dynamic_cast<retail::TfrmARInvoicesPOSFilter *>(list->filterDialog());
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->objectName(), "frmARInvoicesPOSFilter");
    EXPECT_EQ(filter->windowTitle(), "零售单据 筛选");
    testsupport::MessageScript script;
    // Queued before mnuFilterClick because the dialog blocks until it is answered. It is matched
    // by the sales type, whose members carry the controls.
    script.dialogOf<sales::TfrmARInvoicesFilter>([&](sales::TfrmARInvoicesFilter &f) {
        // findText returns -1 when no entry matches, which leaves the box with nothing chosen. A
        // misspelt buyer would therefore show up as rows that were not filtered.
        f.cboCustomer->setCurrentIndex(f.cboCustomer->findText(QString::fromUtf8(c.buyer)));
        f.cboCurrency->setCurrentIndex(f.cboCurrency->findText(QString::fromUtf8(c.currency)));
        const QString posted = QString::fromLatin1(c.posted);
        (posted == "yes"         ? f.optPostedYes
                : posted == "no" ? f.optPostedNo
                                 : f.optPostedAll)
            ->setChecked(true);
        f.btnOKClick();
    });
    list->mnuFilterClick();
    EXPECT_EQ(list->filterText(), QString::fromUtf8(c.text));
    EXPECT_EQ(list->windowTitle(), QString::fromUtf8(c.caption));
    EXPECT_EQ(shown(*list), QString::fromUtf8(c.rows));
}

// In the last case B12 has R100, R102 and R104; "not posted" drops R102 and "owing" drops R100,
// which leaves R104.
INSTANTIATE_TEST_SUITE_P(Choices, RetailInvoiceFilter,
    ::testing::Values(RetailFilterCase { "Nothing", "", "", "all", false, "", "零售单据",
                          "R100 R101 R102 R103 R104" },
        RetailFilterCase {
            "CurrencyAlone", "", "美元", "all", false, "", "零售单据〖筛选〗", "R101 R103" },
        RetailFilterCase { "OutstandingAlone", "", "", "all", true, "Owing <> 0",
            "零售单据〖未收〗", "R103 R104" },
        RetailFilterCase { "BuyerPostedAndOutstanding", "顾客B12", "", "no", true,
            "(BuyerID = 12) AND (Posted <> true) AND (Owing <> 0)", "零售单据〖未收,筛选〗",
            "R104" }),
    [](const auto &info) { return std::string(info.param.name); });

// A case either lands on an invoice or fails with a text, so one of the last two members is empty.
struct RetailFindCase
{
    const char *name;
    const char *buyerNo;
    const char *invoice;
    const char *lands;
    const char *error;
};

void PrintTo(const RetailFindCase &c, std::ostream *os)
{
    *os << c.name;
}

class RetailInvoiceFind : public RetailInvoiceList,
                          public ::testing::WithParamInterface<RetailFindCase>
{
};

TEST_P(RetailInvoiceFind, LandsOrRefusesWithItsText)
{
    const RetailFindCase &c = GetParam();
    retail::TfrmARInvoicesPOS *list = open();
    auto *find = dynamic_cast<retail::TfrmARInvoicesPOSFind *>(list->findDialog());
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(find->windowTitle(), "零售单据 查询");
    EXPECT_EQ(find->editCustomer->objectName(), "editBuyer");
    EXPECT_EQ(find->cboCustomer->objectName(), "cboBuyer");
    find->editCustomer->setText(QString::fromUtf8(c.buyerNo));
    // The change handler is called directly so that the buyer is looked up from the number before
    // OK reads it.
    find->editCustomerChange();
    find->editInvoice->setText(QString::fromUtf8(c.invoice));
    testsupport::MessageScript script;
    // OK throws when it finds nothing; guarded turns that into false and leaves the text with the
    // script.
    const bool ok = ui::guarded([&] { find->btnOKClick(); });
    EXPECT_EQ(ok, !*c.error);
    if (*c.error)
        EXPECT_EQ(script.lastMessage().text, QString::fromUtf8(c.error));
    else
        EXPECT_EQ(current(*list), QString::fromUtf8(c.lands));
}

// R104 exists but belongs to B12, so asking for it with B13 must fail and name the buyer. B13
// alone lands on R101, the first of its two invoices in the list.
INSTANTIATE_TEST_SUITE_P(Cases, RetailInvoiceFind,
    ::testing::Values(RetailFindCase { "NumberAndBuyer", "B13", "R103", "R103", "" },
        RetailFindCase {
            "NumberOfAnotherBuyer", "B13", "R104", "", "单据 'R104' 未找到对于 '顾客B13'" },
        RetailFindCase { "NumberAlone", "", "R999", "", "单据 'R999' 未找到" },
        RetailFindCase { "BuyerAlone", "B13", "", "R101", "" },
        RetailFindCase { "BuyerUnknown", "B99", "", "", "顾客编号 'B99' 未找到" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(RetailInvoiceList, EditAndDeleteRefusalsInTheRetailWords)
{
    std::vector<qint64> opened;
    // The opener stands in for the editor and just records the keys. The vector is declared first,
    // so it outlives the registration whose lambda refers to it.
    core::Registration opener = core::registry().registerDocumentOpener(
        QStringLiteral("零售"), QString(), [&](qint64 key) { opened.push_back(key); });
    retail::TfrmARInvoicesPOS *list = open();
    testsupport::MessageScript script;
    goTo(*list, "R100");
    list->mnuEditClick();
    // Exactly one call with key 0, the key of R100.
    EXPECT_EQ(opened, std::vector<qint64> { 0 });
    goTo(*list, "R104");
    EXPECT_FALSE(ui::guarded([&] { list->mnuEditClick(); }));
    EXPECT_EQ(
        script.lastMessage().text, "无法编辑单据 'R104'...\r通过时间表自动创建的单据不能编辑");

    // A posted invoice: asked with the full-width mark, then refused; its lines stay.
    goTo(*list, "R102");
    // The answer is for the question asked first; the refusal comes only after the user has
    // agreed.
    script.answer(Button::Ok);
    EXPECT_FALSE(ui::guarded([&] { list->mnuDeleteClick(); }));
    const std::vector<ui::MessageRequest> asked = script.messages();
    // By now there are the refused edit, the question and the refused delete. The check also
    // guards the index below.
    ASSERT_GE(asked.size(), 3u);
    EXPECT_EQ(asked[asked.size() - 2].text, "删除单据 'R102'？");
    EXPECT_EQ(script.lastMessage().text, "无法删除单据 'R102'...\r该单据已经过帐");
    EXPECT_EQ(lines(2), 2);

    // R101 is not posted, so the same answer now leads to a real delete of the header and both its
    // lines.
    goTo(*list, "R101");
    script.answer(Button::Ok);
    EXPECT_TRUE(ui::guarded([&] { list->mnuDeleteClick(); }));
    EXPECT_EQ(lines(1), 0);
    EXPECT_EQ(scalar("SELECT count(*) FROM ARInvPOS WHERE ARInvoicePOSID = 1").toInt(), 0);
}

TEST_F(RetailInvoiceList, ColumnsReceiptsWindowAndThePrintedList)
{
    retail::TfrmARInvoicesPOS *list = open();
    QStringList captions;
    for (const ui::GridColumn &c : list->family().columns)
        captions << c.title;
    EXPECT_EQ(captions,
        (QStringList { "日期", "票龄", "顾客编号", "顾客名称", "单据编号", "单据金额", "未收金额",
            "打印", "会计期间", "登帐" }));
    // The cursor is on the first row, R100, whose buyer is B12. The number comes from the buyer,
    // as ARInvPOS was given only the BuyerID.
    EXPECT_EQ(list->tblARInvPOS->fieldByName("BuyerNo")->asString(), "B12");
    EXPECT_EQ(list->tblARInvPOS->fieldByName("Printed")->displayText(), "No");

    goTo(*list, "R103");
    list->mnuPaymentsClick();
    // The window is the sales class, so its retail use can be told only by the form name and the
    // table name checked below.
    auto *payments
        = ui::formRegistry().find<sales::TfrmARInvoicePayments>(u"frmARInvoicePaymentsPOS");
    ASSERT_NE(payments, nullptr);
    EXPECT_EQ(payments->windowTitle(), "零售收款单R103");
    EXPECT_EQ(payments->tblARInvPmt->objectName(), "tblARInvPmtPOS");

    // Turned on before the report is made, so that the title carries the mark of the list's
    // filter. R103 of B13 remains among the rows to print.
    list->mnuOutstanding->trigger();
    std::unique_ptr<report::Report> rpt = list->family().report(*list);
    ASSERT_NE(dynamic_cast<retail::TrptARInvoicesPOS *>(rpt.get()), nullptr);
    EXPECT_EQ(rpt->title, "零售单据〖未收〗");
    // The pages are read only after prepare has laid them out.
    rpt->prepare();
    EXPECT_TRUE(rpt->pages()->page(0).hasText(QStringLiteral("顾客B13")));
    EXPECT_TRUE(rpt->pages()->page(0).hasText(QStringLiteral("合计报表:")));

    // The list closes the receipts window with it.
    list->close();
    settle();
    // Looked up by name and not through the payments pointer, which may no longer be valid once
    // the list has closed the window.
    EXPECT_EQ(ui::formRegistry().find(u"frmARInvoicePaymentsPOS"), nullptr);
}

} // namespace

// Salesmen: the identifier a new one takes, FullName, the editor's caption and checks, the delete
// guard, and the printed list's order.
#include "SalesFixture.h"
#include "core/ModuleContext.h"
#include "sales/SalesModule.h"
#include "sales/SalesmanForm.h"
#include "sales/SalesmanRecord.h"
#include "sales/SalesmenForm.h"
#include "sales/SalesmenReport.h"
#include "store/Query.h"
#include "store/Table.h"
#include "support/MessageScript.h"
#include "ui/DbEdit.h"
#include "ui/Desktop.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

using ui::Button;

// Fixture for the salesman tests. It adds one helper to the shared sales fixture, so each test
// states its rows through addSalesman and then drives the real forms, report or functions on the
// same db().
class SalesmenTest : public salestest::SalesFixture
{
protected:
    // The last name comes before the first name in the arguments, the reverse of how FullName
    // prints them. Leaving out first binds a null QVariant, so FirstName is stored as NULL and not
    // as an empty string.
    void addSalesman(qint64 id, QVariant last, QVariant first = {})
    {
        db()->exec(QStringLiteral(
                       "INSERT INTO Salesman (SalesmanID, LastName, FirstName) VALUES (?, ?, ?)"),
            { id, last, first });
    }
};

// One table content and the identifier expected after it. The ids in stored are inserted in the
// order given, which lets a case put the highest one first.
struct NextIdCase
{
    const char *name;
    std::vector<qint64> stored;
    qint64 next;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name on failure instead
// of dumping the bytes of the struct.
void PrintTo(const NextIdCase &c, std::ostream *os)
{
    *os << c.name;
}

class NextSalesmanId : public SalesmenTest, public ::testing::WithParamInterface<NextIdCase>
{
};

TEST_P(NextSalesmanId, IsTheHighestPlusOne)
{
    for (qint64 id : GetParam().stored)
        addSalesman(id, QStringLiteral("名%1").arg(id));
    EXPECT_EQ(sales::nextSalesmanId(*db()), GetParam().next);
}

// The result follows the maximum key, not the row count or the last insert: { 3, 4, 9 } gives 10
// and leaves the gap at 5 alone, { 40, 7 } gives 41. A table holding just key 0 gives 1, the same
// as an empty one.
INSTANTIATE_TEST_SUITE_P(Tables, NextSalesmanId,
    ::testing::Values(NextIdCase { "Empty", {}, 1 }, NextIdCase { "AfterAGap", { 3, 4, 9 }, 10 },
        NextIdCase { "OnlyKeyZero", { 0 }, 1 }, NextIdCase { "Unordered", { 40, 7 }, 41 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SalesmanFullName, JoinsWithABlankOnlyWhenBothAreGiven)
{
    const struct
    {
        const char *first, *last, *full;
    } cases[] = { { "Tom", "汤姆", "Tom 汤姆" }, { "Tom", "", "Tom" }, { "", "汤姆", "汤姆" },
        { "", "", "" } };
    for (const auto &c : cases)
        EXPECT_EQ(sales::salesmanFullName(QString::fromUtf8(c.first), QString::fromUtf8(c.last)),
            QString::fromUtf8(c.full));
}

// Takes one editor through its whole life: caption of an empty record, refused OK, caption after a
// name is given, then a save whose stored values are read back by SQL.
TEST_F(SalesmenTest, EditorCaptionChecksAndSave)
{
    // Salesman 4 is the highest key, so the new record becomes 5, the number the queries below
    // look for.
    addSalesman(4, QStringLiteral("老王"));
    auto *editor = new sales::TfrmSalesman(db());
    editor->NewRecord();
    EXPECT_EQ(editor->windowTitle(), "新销售员");
    {
        // The script lives in a block of its own, so it answers the box raised by the OK click and
        // is gone before the later steps.
        testsupport::MessageScript script;
        editor->show();
        editor->btnOK->click();
        EXPECT_EQ(script.lastMessage().text, "字段 '销售员名称' 必须输入数值!");
        EXPECT_EQ(editor->focusWidget(), editor->editFirstName);
    }
    // The refused OK wrote nothing: the one row is still salesman 4.
    EXPECT_EQ(rowCount(QStringLiteral("Salesman")), 1);
    // The field is set through the dataset, not the edit box, and the caption must follow. With no
    // last name, the full name is the first name alone, without a trailing blank.
    editor->tblSalesman->fieldByName(QStringLiteral("FirstName"))
        ->setAsString(QStringLiteral("Ann"));
    EXPECT_EQ(editor->windowTitle(), "Ann");
    // The typed address has 34 characters and the stored one has 30: the 20 up to and including
    // the @, then "example.co".
    QTest::keyClicks(editor->editEMail, QStringLiteral("a.very.long.address@example.com.cn"));
    editor->SaveRecord();
    EXPECT_EQ(scalar(QStringLiteral("SELECT FirstName FROM Salesman WHERE SalesmanID = 5")), "Ann");
    EXPECT_EQ(scalar(QStringLiteral("SELECT EMail FROM Salesman WHERE SalesmanID = 5")),
        "a.very.long.address@example.co");
    delete editor;
}

TEST_F(SalesmenTest, UntouchedNewEditorClosesWithoutAQuestion)
{
    auto *editor = new sales::TfrmSalesman(db());
    editor->NewRecord();
    editor->show();
    // The script is in place before close(), so a question about saving would be recorded. An
    // empty message list then proves that NewRecord alone does not count as a change.
    testsupport::MessageScript script;
    editor->close();
    settle();
    EXPECT_TRUE(script.messages().empty());
    EXPECT_EQ(rowCount(QStringLiteral("Salesman")), 0);
}

struct GuardCase
{
    const char *name;
    const char *insert; // empty: nothing names the salesman
    bool refused;
};

void PrintTo(const GuardCase &c, std::ostream *os)
{
    *os << c.name;
}

class SalesmanDeleteGuard : public SalesmenTest, public ::testing::WithParamInterface<GuardCase>
{
};

// The salesman has key 0, and the referring rows name 0 as well, so the guard has to treat zero as
// a real key and not as "no salesman".
TEST_P(SalesmanDeleteGuard, CustomersAndBuyersKeepTheSalesmanDocumentsDoNot)
{
    addSalesman(0, QStringLiteral("王"), QStringLiteral("Wang"));
    // Tests the first character: an empty insert text means there is no statement to run.
    if (*GetParam().insert)
        db()->exec(QString::fromUtf8(GetParam().insert));
    sales::TfrmSalesmen list(db());
    // The delete action works on the current row, so the test stops here if the list cannot be
    // placed on the salesman.
    ASSERT_TRUE(list.locateKey(0));
    testsupport::MessageScript script;
    // Confirms the question. In the refused cases a second message follows it, which is why the
    // checks below look at front() for the question and lastMessage() for the refusal.
    script.answer(Button::Ok);
    list.mnuDelete->trigger();
    EXPECT_EQ(script.messages().front().text, "删除 'Wang 王'?");
    // A buyer is refused with the same words as a customer; the message does not tell the two
    // apart.
    if (GetParam().refused)
        EXPECT_EQ(script.lastMessage().text, "无法删除 'Wang 王'...\r该销售员的客户已经存在");
    else
        EXPECT_EQ(script.messages().size(), 1u);
    EXPECT_EQ(rowCount(QStringLiteral("Salesman")), GetParam().refused ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Referencing, SalesmanDeleteGuard,
    ::testing::Values(
        GuardCase { "Customer",
            "INSERT INTO Customer (CustomerID, CustomerNo, SalesmanID) VALUES (1, '1001', 0)",
            true },
        GuardCase {
            "Buyer", "INSERT INTO Buyer (BuyerID, BuyerNo, SalesmanID) VALUES (1, 'B1', 0)", true },
        GuardCase { "InvoiceOnly",
            "INSERT INTO ARInv (ARInvoiceID, CustomerID, SalesmanID) VALUES (1, 7, 0)", false },
        GuardCase { "Nothing", "", false }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SalesmenTest, ListWithoutFilterOrFindAndHelp)
{
    sales::TfrmSalesmen list(db());
    EXPECT_EQ(list.windowTitle(), "销售员");
    // The filter entry exists and is hidden, while find and post are null pointers in this list.
    // Code that handles list windows in general has to test those two before using them.
    EXPECT_FALSE(list.mnuFilter->isVisible());
    EXPECT_EQ(list.mnuFind, nullptr);
    EXPECT_EQ(list.mnuPost, nullptr);
    testsupport::MessageScript script;
    script.dialog([](QDialog &d) {
        EXPECT_EQ(d.windowTitle(), "业务员 帮助");
        d.accept();
    });
    list.mnuHelp->trigger();
}

// The sort key is last name plus first name, upper-cased and without a blank, while the printed
// text is first name, blank, last name. The keys A, ABZ, BX, C therefore print as "a", "z Ab", "x
// b", "C". Sorting by the printed text would put "C" second, and without upper-casing "C" would
// come before "a".
TEST_F(SalesmenTest, ReportSortsByUpperCasedNamesWithOneNameEmpty)
{
    addSalesman(1, QStringLiteral("b"), QStringLiteral("x")); // "BX"
    // The missing last name is NULL. It has to count as empty in both the key and the printed
    // name, or this row would lose its place and its text.
    addSalesman(2, {}, QStringLiteral("a")); // no name: "A"
    addSalesman(3, QStringLiteral("C"), {}); // no English name: "C"
    addSalesman(4, QStringLiteral("Ab"), QStringLiteral("z")); // "ABZ"
    sales::TrptSalesmen printed(db());
    QStringList order;
    store::Query &q = *printed.qrySalesman;
    for (q.first(); !q.eof(); q.next())
        order << q.fieldByName(QStringLiteral("FullName"))->asString();
    EXPECT_EQ(order, (QStringList { "a", "z Ab", "x b", "C" }));
    printed.prepare();
    EXPECT_EQ(printed.pages()->pageCount(), 1);
}

TEST_F(SalesmenTest, PickerOpensTheListAtItsSalesmanOrTheFirst)
{
    addSalesman(1, QStringLiteral("Alpha"));
    addSalesman(2, QStringLiteral("Beta"));
    core::ModuleContext context([this] { return db(); });
    std::vector<QString> rights;
    // The right is recorded before the size is tested, so the size includes the current question.
    // Sizes 1 to 3 pass and the fourth question for "Salesmen" is refused, which works out because
    // an opening asks exactly once.
    context.setCheckSecurity([&](const QString &right, const QString &) {
        rights.push_back(right);
        return right != "Salesmen" || rights.size() < 4;
    });
    sales::registerModule(context);
    // Key 2 is found. Key 99 has no row and falls back to the first salesman, as does a call
    // without a key.
    const struct
    {
        std::optional<qint64> key;
        qint64 at;
    } cases[] = { { 2, 2 }, { 99, 1 }, { std::nullopt, 1 } };
    for (const auto &c : cases) {
        auto *list = dynamic_cast<sales::TfrmSalesmen *>(sales::openSalesmenAt(&context, c.key));
        ASSERT_TRUE(list);
        EXPECT_TRUE(list->isVisible());
        EXPECT_EQ(list->tblSalesman->fieldByName(QStringLiteral("SalesmanID"))->asLargeInt(), c.at);
    }
    // Salesman 1 exists, so the null result comes from the refused right and not from a failed
    // search.
    EXPECT_EQ(sales::openSalesmenAt(&context, 1), nullptr) << "refused by the right";
    EXPECT_EQ(rights.size(), 4u);
}

} // namespace

namespace {

TEST_F(SalesmenTest, TelephoneDialsTheFullNameAndMailNeedsAnAddress)
{
    addSalesman(1, QStringLiteral("汤姆"), QStringLiteral("Tom"));
    db()->exec(
        QStringLiteral("UPDATE Salesman SET BusinessPhone = '021-555' WHERE SalesmanID = 1"));
    std::vector<QString> dialled;
    // setDialer returns the dialer it replaces. It is kept so that the last line can put it back,
    // since the lambda refers to the local dialled.
    ui::Dialer previousDialer = ui::setDialer(
        [&](const QString &name, const QString &phone) { dialled.push_back(name + "|" + phone); });
    sales::TfrmSalesmen list(db());
    auto *dial = list.findChild<QAction *>(QStringLiteral("popDial"));
    auto *mail = list.findChild<QAction *>(QStringLiteral("popEMail"));
    ASSERT_TRUE(dial && mail);
    ASSERT_TRUE(list.locateKey(1));
    // The two actions follow the current row: BusinessPhone is filled, so dialling is enabled;
    // EMail was not set, so mail is disabled.
    EXPECT_TRUE(dial->isEnabled());
    EXPECT_FALSE(mail->isEnabled());
    dial->trigger();
    EXPECT_EQ(dialled, std::vector<QString> { "Tom 汤姆|021-555" });
    ui::setDialer(previousDialer);
}

} // namespace

// What the lists of a party's documents share: the party's fields, period and age beside each
// document, the party's currency as a condition of the list's query, the filter as a query reads
// it, the window of the payments applied to the current document and the find by party and
// number. Tried on the sales invoice tables (ARInv, ARInvPmt, ARPmt) with customers.
#include "core/PartyDocumentList.h"
#include "core/AppliedPaymentsWindow.h"
#include "core/DocumentListWindow.h"
#include "core/PartyDocumentFind.h"
#include "store/Table.h"
#include "support/CompanyFixture.h"
#include "support/MessageScript.h"
#include "ui/Errors.h"

#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// Three customers and four invoices shared by the tests below. Customer 0 has currency 1 and one
// invoice; customer 1 has currency 2 and two invoices; customer 2 also has currency 2 but no
// invoice. The expected rows in the case tables follow from these, so a row added here changes
// them.
class PartyDocuments : public testsupport::CompanyFixture
{
protected:
    void SetUp() override
    {
        db()->exec("INSERT INTO Customer (CustomerID, CustomerNo, CustomerName, CurrencyID, Phone)"
                   " VALUES (0, 'C0', '零号', 1, '021-1'), (1, 'C1', '一号', 2, NULL),"
                   " (2, 'C2', '二号', 2, NULL)");
        // Invoice 3 has no period and invoice 4 no customer, the two gaps the field test looks at.
        // The id also serves as the day in March 2024, so invoice 1 is dated the 1st and invoice 4
        // the 4th.
        const struct
        {
            int id;
            QVariant customer;
            const char *number;
            QVariant period;
        } rows[] = {
            { 1, 0, "N-1", 3 },
            { 2, 1, "N-2", 4 },
            { 3, 1, "N-3", QVariant() },
            { 4, QVariant(), "N-4", 5 },
        };
        for (const auto &r : rows)
            db()->exec("INSERT INTO ARInv (ARInvoiceID, CustomerID, InvoiceNo, InvoiceDate,"
                       " GLYear, GLPeriod, Posted) VALUES (?, ?, ?, ?, 2024, ?, 0)",
                { r.id, r.customer, QString::fromLatin1(r.number), QDate(2024, 3, r.id),
                    r.period });
    }
    static core::PartyListWords words()
    {
        // Only the four names of the party table are set; whatever else the struct holds keeps its
        // default.
        core::PartyListWords w;
        w.partyTable = QStringLiteral("Customer");
        w.partyKey = QStringLiteral("CustomerID");
        w.partyNo = QStringLiteral("CustomerNo");
        w.partyName = QStringLiteral("CustomerName");
        return w;
    }
    // Walks the table from its first row in its current order and filter and joins the keys with
    // blanks, as in "2 3". A table without rows gives an empty string. The table is left at its
    // end.
    QString ids(store::Table &t) const
    {
        QStringList out;
        for (t.first(); !t.eof(); t.next())
            out << t.fieldByName(QStringLiteral("ARInvoiceID"))->asString();
        return out.join(u' ');
    }
};

TEST_F(PartyDocuments, TheListsFieldsComeFromThePartyAndTheDocument)
{
    store::Table customers(db(), QStringLiteral("Customer"));
    customers.open();
    store::Table invoices(db(), QStringLiteral("ARInv"));
    // The fields are added while the table is still closed, and the customers they look up are
    // already open. The date is the day the age is counted to: from 1 March to 31 March is 30 days
    // for invoice 1.
    core::addPartyDocumentFields(invoices, &customers, words(), QDate(2024, 3, 31));
    invoices.open();
    ASSERT_TRUE(invoices.locate(QStringLiteral("ARInvoiceID"), { 1 }));
    EXPECT_EQ(invoices.fieldByName("CustomerNo")->asString(), "C0") << "party 0 is a party";
    EXPECT_EQ(invoices.fieldByName("CustomerName")->asString(), "零号");
    EXPECT_EQ(invoices.fieldByName("Phone")->asString(), "021-1");
    EXPECT_EQ(invoices.fieldByName("CurrencyID")->asInteger(), 1);
    EXPECT_EQ(invoices.fieldByName("Periodppyyyy")->asString(), "3/2024");
    EXPECT_EQ(invoices.fieldByName("Age")->asInteger(), 30);
    ASSERT_TRUE(invoices.locate(QStringLiteral("ARInvoiceID"), { 3 }));
    EXPECT_EQ(invoices.fieldByName("Periodppyyyy")->asString(), "") << "no period: empty";
    // The customer of this invoice is null. It must not be read as key 0, which would bring in
    // customer C0.
    ASSERT_TRUE(invoices.locate(QStringLiteral("ARInvoiceID"), { 4 }));
    EXPECT_TRUE(invoices.fieldByName("CustomerNo")->isNull()) << "no party: nothing looked up";
}

// One filter text and one currency, with the invoice keys that should remain, written as ids()
// joins them.
struct FilterSqlCase
{
    const char *name;
    const char *text;
    QVariant currency; // null: no condition
    const char *rows;
};

// GoogleTest finds this function by the argument's type and uses it to print a parameter, so a
// failure shows the case name instead of the raw bytes of the struct.
void PrintTo(const FilterSqlCase &c, std::ostream *os)
{
    *os << c.name;
}

class PartyListFilter : public PartyDocuments, public ::testing::WithParamInterface<FilterSqlCase>
{
};

TEST_P(PartyListFilter, TextAndCurrencyConditionCombine)
{
    const FilterSqlCase &c = GetParam();
    store::Table invoices(db(), QStringLiteral("ARInv"));
    // Puts the rows in invoice number order, N-1 to N-4, so the joined keys can be compared as one
    // string.
    invoices.setIndexName(QStringLiteral("InvoiceNo"));
    store::FilterSql condition;
    // partyCurrencyCondition is given the party table and key and returns a function; the second
    // pair of brackets calls that with the currency. Without a currency the condition stays empty
    // and only the text can filter.
    if (!c.currency.isNull())
        condition = core::partyCurrencyCondition(
            QStringLiteral("Customer"), QStringLiteral("CustomerID"))(c.currency);
    const store::FilterSql where
        = core::listFilterSql(invoices.definition(), QString::fromUtf8(c.text), condition);
    // With neither text nor currency there is nothing to set, and the table is opened unfiltered
    // with all four rows.
    if (!where.isEmpty()) {
        // The values travel beside the SQL text and not inside it, so both parts of the result
        // have to be passed on together.
        invoices.setFilterWhere(where.where, where.values);
        invoices.setFiltered(true);
    }
    invoices.open();
    EXPECT_EQ(ids(invoices), QString::fromLatin1(c.rows));
}

// Currency 2 belongs to customers 1 and 2, and only customer 1 has invoices, hence "2 3". Adding
// N-3 leaves 3. Customer 0 has currency 1, so asking for that customer together with currency 2
// leaves nothing. The names become test names and may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, PartyListFilter,
    ::testing::Values(FilterSqlCase { "Nothing", "", QVariant(), "1 2 3 4" },
        FilterSqlCase { "TextAlone", "(CustomerID = 1)", QVariant(), "2 3" },
        FilterSqlCase { "CurrencyAloneLeavesDocumentsWithoutAPartyOut", "", 2, "2 3" },
        FilterSqlCase { "CurrencyOfPartyZero", "", 1, "1" },
        FilterSqlCase { "Both", "(InvoiceNo = 'N-3')", 2, "3" },
        FilterSqlCase { "BothExcludeEachOther", "(CustomerID = 0)", 2, "" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PartyDocuments, ThePaymentsWindowFollowsTheDocumentsRow)
{
    db()->exec("INSERT INTO ARPmt (PaymentID, ChequeNo, PaymentDate, ChequeAmount) VALUES"
               " (7, 'R7', '2024-03-10', 500000)");
    // The payment is applied to invoice 2 alone, so moving to invoice 1 has to empty the window's
    // table.
    db()->exec(
        "INSERT INTO ARInvPmt (ARInvoiceID, PaymentID, PaymentAmount) VALUES (2, 7, 300000)");
    store::Table invoices(db(), QStringLiteral("ARInv"));
    invoices.open();
    core::AppliedPaymentsWords w;
    w.formName = QStringLiteral("frmTestPayments");
    w.captionPrefix = QStringLiteral("付款 ");
    w.documentKey = QStringLiteral("ARInvoiceID");
    w.appliedTable = QStringLiteral("ARInvPmt");
    w.paymentTable = QStringLiteral("ARPmt");
    w.paymentKey = QStringLiteral("PaymentID");
    w.numberField = QStringLiteral("ChequeNo");
    w.dateField = QStringLiteral("PaymentDate");
    w.amountField = QStringLiteral("ChequeAmount");
    w.numberCaption = QStringLiteral("编号");
    // Built before the invoices are moved: the title and rows checked below must come from
    // following the table, not from what the window read when it was made.
    auto *window = new core::AppliedPaymentsWindow(w, db(), &invoices);
    ASSERT_TRUE(invoices.locate(QStringLiteral("ARInvoiceID"), { 2 }));
    EXPECT_EQ(window->windowTitle(), "付款 N-2");
    // Asserted first, since the fields read next need a current row.
    ASSERT_FALSE(window->appliedTable()->isEmpty());
    EXPECT_EQ(window->appliedTable()->fieldByName("ChequeNo")->asString(), "R7");
    EXPECT_EQ(window->appliedTable()->fieldByName("PaymentDate")->displayText(), "2024 3月 10");
    ASSERT_TRUE(invoices.locate(QStringLiteral("ARInvoiceID"), { 1 }));
    EXPECT_EQ(window->windowTitle(), "付款 N-1");
    EXPECT_TRUE(window->appliedTable()->isEmpty());
    // The window was given a pointer to the local invoices table, so it is deleted while that
    // table still exists.
    delete window;
}

// A bare list over the invoices, with posting and filtering switched off, for the find to move
// about in.
core::DocumentListFamily findList()
{
    core::DocumentListFamily f;
    f.formName = QStringLiteral("frmPartyFindList");
    f.caption = QStringLiteral("测试单据");
    f.table = QStringLiteral("ARInv");
    f.tableName = QStringLiteral("tblARInv");
    f.dataSourceName = QStringLiteral("dsARInv");
    f.keyField = QStringLiteral("ARInvoiceID");
    f.index = QStringLiteral("InvoiceDateInvoiceNoDESC");
    f.columns = { ui::GridColumn(QStringLiteral("InvoiceNo"), QStringLiteral("单据编号"), 80) };
    f.post = false;
    f.filter = false;
    return f;
}

// A case either lands on an invoice or fails with a message. An empty error means success; lands
// is compared only then, so -1 in the failing cases is just a mark.
struct PartyFindCase
{
    const char *name;
    const char *partyNo;
    const char *number;
    qint64 lands; // -1: stays
    const char *error;
};

void PrintTo(const PartyFindCase &c, std::ostream *os)
{
    *os << c.name;
}

class PartyFind : public PartyDocuments, public ::testing::WithParamInterface<PartyFindCase>
{
};

TEST_P(PartyFind, LandsOrRefusesInTheFamilysWords)
{
    const PartyFindCase &c = GetParam();
    // A customer without invoices, for the case where the party is known but has nothing to find.
    db()->exec("INSERT INTO Customer (CustomerID, CustomerNo, CustomerName) VALUES"
               " (9, 'C9', '九号')");
    core::DocumentListWindow list(findList(), db());
    // Called directly because the window is never shown here; it has to run before the starting
    // row is read.
    list.FormShow();
    // The starting row is read from the list, not written down, so the failing cases do not depend
    // on the list's order.
    const qint64 first = list.table()->fieldByName("ARInvoiceID")->asLargeInt();
    core::PartyFindWords w;
    w.formName = QStringLiteral("frmPartyFind");
    w.caption = QStringLiteral("测试 查询");
    w.partyTable = QStringLiteral("Customer");
    w.partyKey = QStringLiteral("CustomerID");
    w.partyNo = QStringLiteral("CustomerNo");
    w.partyName = QStringLiteral("CustomerName");
    w.partyLabel = QStringLiteral("客户:");
    w.partyNumberWord = QStringLiteral("客户编号");
    w.partyAloneNotFound = QStringLiteral("没有单据 ");
    core::PartyDocumentFind find(w, db(), &list);
    EXPECT_EQ(find.partyCombo()->objectName(), "cboCustomer");
    find.partyEdit()->setText(QString::fromLatin1(c.partyNo));
    // Runs the handler for a changed party number by hand, before the invoice number is filled in.
    find.partyNumberChanged();
    find.numberEdit()->setText(QString::fromLatin1(c.number));
    // Created only now, so the message compared below is one raised by the OK button and not by
    // the steps before it.
    testsupport::MessageScript script;
    // guarded turns an error thrown by the click into a message and a false result, which lets the
    // test check both.
    const bool ok = ui::guarded([&] { find.btnOKClick(); });
    const qint64 now = list.table()->fieldByName("ARInvoiceID")->asLargeInt();
    // Tests the first character, so "" counts as no error.
    if (*c.error) {
        EXPECT_FALSE(ok);
        EXPECT_EQ(script.lastMessage().text, QString::fromUtf8(c.error));
        // A refused find leaves the list on the row it had.
        EXPECT_EQ(now, first);
    } else {
        EXPECT_TRUE(ok);
        EXPECT_EQ(now, c.lands);
    }
}

// N-2 belongs to customer 1: with C1 it lands on 2, with C0 it is refused by number and party
// name. C0 alone lands on 1, that customer's only invoice. C9 alone gives partyAloneNotFound
// followed by the quoted name, and the unknown X gives partyNumberWord with the number as typed.
INSTANTIATE_TEST_SUITE_P(Cases, PartyFind,
    ::testing::Values(PartyFindCase { "NumberAndParty", "C1", "N-2", 2, "" },
        PartyFindCase { "PartyZeroAlone", "C0", "", 1, "" },
        PartyFindCase { "NumberAlone", "", "N-3", 3, "" },
        PartyFindCase { "NumberOfAnotherParty", "C0", "N-2", -1, "单据 'N-2' 未找到对于 '零号'" },
        PartyFindCase { "PartyWithoutDocuments", "C9", "", -1, "没有单据 '九号'" },
        PartyFindCase { "PartyNumberUnknown", "X", "", -1, "客户编号 'X' 未找到" }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

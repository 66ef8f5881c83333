// Writing through store::Table: stored forms, required fields, keys, AutoInc.
#include "store/AutoInc.h"
#include "store/Error.h"
#include "store/Table.h"
#include "store/Transaction.h"
#include "store/Values.h"
#include "support/CompanyFixture.h"

#include <QList>

#include <utility>

using store::Table;
using testsupport::CompanyFixture;

namespace {

// Runs f and returns the code of the store::Error it throws, or 0 when it throws nothing.
// Exceptions of other types pass through and fail the test.
int errorCode(const std::function<void()> &f)
{
    try {
        f();
    } catch (const store::Error &e) {
        return e.code();
    }
    return 0;
}

// Appends a history row through `hist`, numbered `id` when given, and returns its GLHistID.
int addHistory(Table &hist, const QVariant &id = {})
{
    hist.append();
    // Without an id the field stays unset and the table's counter supplies the number.
    if (id.isValid())
        hist.fieldByName("GLHistID")->setValue(id);
    hist.fieldByName("GLAccountID")->setAsInteger(1);
    hist.fieldByName("GLYear")->setAsInteger(2024);
    hist.fieldByName("GLPeriod")->setAsInteger(1);
    hist.fieldByName("JVNumber")->setAsInteger(1001);
    hist.fieldByName("TransDate")->setAsDate(QDate(2024, 1, 5));
    hist.fieldByName("Amount")->setAsMoney(Money::fromInt(10));
    // When the post is refused the exception leaves `hist` in its insert state, so the caller has
    // to cancel before going on.
    hist.post();
    // Read after the post, when a number from the counter is in the field.
    return hist.fieldByName("GLHistID")->asInteger();
}

} // namespace

TEST_F(CompanyFixture, TablePostsValuesInTheirStoredForms)
{
    SKIP_ON_SERVER("asks typeof()");
    Table inv(db(), "ARInv.DAT");
    inv.open();
    inv.append();
    inv.fieldByName("ARInvoiceID")->setAsInteger(7);
    inv.fieldByName("invoiceno")->setAsString("演示帐套甲乙"); // 12 bytes into Text(10)
    inv.fieldByName("Description")->setAsString("");
    // Raw money counts ten-thousandths, so 12345 is 1.2345.
    inv.fieldByName("InvoiceAmount")->setAsMoney(Money::fromRaw(12345));
    inv.fieldByName("InvoiceDate")->setAsDate(QDate(2024, 2, 29));
    inv.fieldByName("Posted")->setAsBool(false);
    inv.fieldByName("Printed")->setAsBool(true);
    inv.fieldByName("DiscPC")->setAsFloat(2.5);
    inv.post();

    // Each of the six characters takes two bytes, so ten bytes hold the first five and the cut
    // falls between characters.
    EXPECT_EQ(scalar("SELECT InvoiceNo FROM ARInv"), QVariant("演示帐套甲"));
    EXPECT_EQ(scalar("SELECT typeof(Description) FROM ARInv"), QVariant("null"));
    EXPECT_EQ(scalar("SELECT InvoiceAmount FROM ARInv"), QVariant(qint64(12345)));
    EXPECT_EQ(scalar("SELECT InvoiceDate FROM ARInv"), QVariant("2024-02-29"));
    // Booleans are stored as 0 and 1; the concatenation checks both in one query.
    EXPECT_EQ(scalar("SELECT Posted || Printed FROM ARInv"), QVariant("01"));
    EXPECT_EQ(scalar("SELECT DiscPC FROM ARInv"), QVariant(2.5));
    // Filters of the forms test for null, and empty text is null.
    EXPECT_EQ(scalar("SELECT count(*) FROM ARInv WHERE Description IS NULL AND Posted = false"),
        QVariant(qint64(1)));

    inv.refresh();
    EXPECT_EQ(inv.fieldByName("InvoiceAmount")->asMoney(), Money::fromRaw(12345));
    EXPECT_EQ(inv.fieldByName("InvoiceAmount")->asString(), "1.2345");
    EXPECT_EQ(inv.fieldByName("InvoiceAmount")->asFloat(), 1.2345);
    EXPECT_EQ(inv.fieldByName("InvoiceDate")->asDate(), QDate(2024, 2, 29));
    EXPECT_TRUE(inv.fieldByName("Description")->isNull());
    EXPECT_EQ(inv.fieldByName("Description")->asString(), "");
    EXPECT_TRUE(inv.fieldByName("Printed")->asBool());
    EXPECT_EQ(inv.fieldByName("ARInvoiceID")->value(), QVariant(7));
    // Owing was not assigned. value() tells null apart from zero, whereas asMoney() turns null
    // into a zero amount.
    EXPECT_TRUE(inv.fieldByName("Owing")->value().isNull());
    EXPECT_EQ(inv.fieldByName("Owing")->asMoney(), Money());
}

TEST_F(CompanyFixture, FieldsRefuseWritesOutsideEditingAndBadValues)
{
    Table bank(db(), "Bank");
    bank.open();
    // The table is open but in neither edit nor insert state, so the write is refused as a misuse,
    // before any question of the value.
    EXPECT_EQ(errorCode([&] { bank.fieldByName("BankName")->setAsString("x"); }),
        store::code::invalidUse);
    bank.append();
    EXPECT_EQ(errorCode([&] { bank.fieldByName("BankID")->setAsString("12x"); }),
        store::code::invalidValue);
    EXPECT_EQ(errorCode([&] { bank.fieldByName("NoSuchField"); }), store::code::unknownName);
    // findField answers an unknown name with a null pointer where fieldByName throws.
    EXPECT_EQ(bank.findField("nosuchfield"), nullptr);
}

// A name longer than its field keeps what the field holds, and the dataset says it was cut;
// a name that fits, or text refused, says nothing.
TEST_F(CompanyFixture, ANameTooLongIsKeptUpToTheWidthAndTheCutIsSaid)
{
    Table bank(db(), "Bank");
    bank.open();
    QList<std::pair<QString, QString>> cuts;
    // The signal carries the text as it was given, not what remains of it, so a listener can show
    // what was lost.
    QObject::connect(
        &bank, &store::Dataset::textCut, [&](store::Field *field, const QString &given) {
            cuts.append({ field->name(), given });
        });
    // size() counts bytes, so half as many two-byte characters fill the field. With a width of 10,
    // five fit and a sixth is cut off.
    const int width = bank.fieldByName("BankName")->size();
    const QString fits = QString(width / 2, QChar(0x94F6)); // 银: two bytes each
    const QString tooLong = fits + QStringLiteral("行");

    bank.append();
    bank.fieldByName("BankID")->setAsInteger(1);
    bank.fieldByName("BankName")->setAsString(fits);
    EXPECT_TRUE(cuts.isEmpty());
    bank.fieldByName("BankName")->setAsString(tooLong);
    ASSERT_EQ(cuts.size(), 1);
    EXPECT_EQ(cuts[0], std::make_pair(QStringLiteral("BankName"), tooLong));
    EXPECT_EQ(bank.fieldByName("BankName")->asString(), fits);

    // A null character makes the whole text invalid.
    EXPECT_EQ(errorCode([&] {
        bank.fieldByName("BankName")->setAsString(QStringLiteral("银行") + QChar(0));
    }),
        store::code::invalidValue);
    // This text is both too long and malformed, as it ends in half a surrogate pair. It is refused
    // rather than cut, so the count of cuts below stays at 1.
    EXPECT_EQ(
        errorCode([&] { bank.fieldByName("BankName")->setAsString(tooLong + QChar(0xD800)); }),
        store::code::invalidValue);
    EXPECT_EQ(cuts.size(), 1);
    EXPECT_EQ(bank.fieldByName("BankName")->asString(), fits) << "a refused text changes nothing";
    bank.post();
    EXPECT_EQ(scalar("SELECT BankName FROM Bank WHERE BankID = 1").toString(), fits);
}

namespace {

struct RequiredCase
{
    const char *table;
    // An assignment with nothing after the equals sign sets empty text, which the store treats as
    // null.
    const char *assignments; // Field=value;...
    const char *missing; // the required field left null, empty when none
};

class RequiredFields : public CompanyFixture, public ::testing::WithParamInterface<RequiredCase>
{
};

} // namespace

TEST_P(RequiredFields, RefuseNullOnPost)
{
    const RequiredCase &c = GetParam();
    Table t(db(), c.table);
    t.open();
    t.append();
    // Empty parts are skipped, so the Customer case with no assignments posts a row with no field
    // set.
    for (const QString &a : QString(c.assignments).split(';', Qt::SkipEmptyParts)) {
        const QStringList kv = a.split('=');
        // Every value goes in as text and the field converts it, so one string can fill integers,
        // amounts and names.
        t.fieldByName(kv[0])->setAsString(kv[1]);
    }
    if (QString(c.missing).isEmpty()) {
        EXPECT_NO_THROW(t.post());
        EXPECT_EQ(rowCount(c.table), 1);
        return;
    }
    try {
        t.post();
        ADD_FAILURE() << "posted without " << c.missing;
    } catch (const store::Error &e) {
        EXPECT_EQ(e.code(), store::code::requiredField);
        // The message has to name the field, so that the user can tell which one to fill in.
        EXPECT_TRUE(e.text().contains(c.missing)) << qPrintable(e.text());
    }
    // A refused post keeps the record in its insert state, with nothing written, so it can be
    // completed or cancelled.
    EXPECT_EQ(t.state(), store::DatasetState::Insert);
    EXPECT_EQ(rowCount(c.table), 0);
}

INSTANTIATE_TEST_SUITE_P(Tables, RequiredFields,
    ::testing::Values(
        RequiredCase { "GLAccnt", "GLAccountID=1;GLAccount=1000;AccountType=1", "AccountName" },
        RequiredCase {
            "GLAccnt", "GLAccountID=1;GLAccount=1000;AccountName=;AccountType=1", "AccountName" },
        RequiredCase {
            "GLAccnt", "GLAccountID=1;GLAccount=1000;AccountName=Cash;AccountType=1", "" },
        RequiredCase { "Tax", "TaxID=1;TaxName=VAT;Rate=17;TaxCode=A", "TaxDescription" },
        RequiredCase { "GLActual", "GLAccountID=1;GLYear=2024", "ActualBudget" },
        // The actual marker every writer of GLActual stores.
        RequiredCase { "GLActual", "GLAccountID=1;GLYear=2024;ActualBudget=A;Amount3=1.5", "" },
        RequiredCase { "GLBudget", "GLAccountID=1;GLYear=2024;ActualBudget=B", "" },
        // No field of a customer is required.
        RequiredCase { "Customer", "", "" }),
    [](const auto &info) {
        // The index at the end keeps the names unique: the first two cases share table and field
        // and become GLAccnt_AccountName0 and GLAccnt_AccountName1.
        return std::string(info.param.table) + "_"
            + (*info.param.missing ? info.param.missing : "none") + std::to_string(info.index);
    });

TEST_F(CompanyFixture, ActualMarkerIsOneStoredByte)
{
    SKIP_ON_SERVER("casts to BLOB");
    Table actual(db(), "GLActual");
    actual.open();
    actual.append();
    actual.fieldByName("GLAccountID")->setAsInteger(3);
    actual.fieldByName("GLYear")->setAsInteger(2024);
    actual.fieldByName("ActualBudget")->setAsString(store::kActualMarker);
    actual.post();
    // The cast makes length() count bytes; on text it would count characters and say 1 for a wider
    // one as well.
    EXPECT_EQ(
        scalar("SELECT length(CAST(ActualBudget AS BLOB)) FROM GLActual"), QVariant(qint64(1)));
    // The character the old store's first byte came from fits no one-byte field.
    actual.edit();
    actual.fieldByName("ActualBudget")->setAsString("决");
    // The two-byte character does not fit, so nothing is left after the cut. Empty text is null,
    // and the post reports a missing required field.
    EXPECT_EQ(errorCode([&] { actual.post(); }), store::code::requiredField);
    actual.cancel();
}

TEST_F(CompanyFixture, OnlyThePrimaryIndexRaisesKeyViolations)
{
    Table accounts(db(), "GLAccnt");
    accounts.open();
    // Leaves the table in its insert state when the post throws, which the refused row below
    // depends on.
    auto add = [&](int id, const char *number) {
        accounts.append();
        accounts.fieldByName("GLAccountID")->setAsInteger(id);
        accounts.fieldByName("GLAccount")->setAsString(number);
        accounts.fieldByName("AccountName")->setAsString("Cash");
        accounts.fieldByName("AccountType")->setAsInteger(1);
        accounts.post();
    };
    add(1, "1000");
    add(2, "1000"); // same number and name: their indexes allow it
    try {
        add(1, "2000");
        ADD_FAILURE();
    } catch (const store::Error &e) {
        EXPECT_EQ(e.code(), store::code::keyViolation);
        EXPECT_TRUE(e.text().contains("GLAccnt"));
    }
    EXPECT_EQ(accounts.state(), store::DatasetState::Insert);
    // The refused row must be given up before the table can move on to another one.
    accounts.cancel();
    EXPECT_EQ(rowCount("GLAccnt"), 2);

    // Changing a key onto another row's key is refused the same way.
    ASSERT_TRUE(accounts.locate("GLAccountID", { 2 }));
    accounts.edit();
    accounts.fieldByName("GLAccountID")->setAsInteger(1);
    EXPECT_EQ(errorCode([&] { accounts.post(); }), store::code::keyViolation);
    accounts.cancel();
    // Cancelling restores the key the row had before the edit.
    EXPECT_EQ(accounts.fieldByName("GLAccountID")->asInteger(), 2);
}

TEST_F(CompanyFixture, AutoIncNeverReusesAValue)
{
    SKIP_ON_SERVER("asks group_concat()");
    Table hist(db(), "GLHist");
    hist.open();
    auto add = [&](const QVariant &id = {}) { return addHistory(hist, id); };
    EXPECT_EQ(add(), 1);
    EXPECT_EQ(add(), 2);
    EXPECT_EQ(add(), 3);
    // Rows 3 and 2 are deleted from the end. The next number is still 4, because the counter
    // remembers what it handed out and does not look at the rows left.
    hist.last();
    hist.deleteRecord();
    hist.last();
    hist.deleteRecord();
    EXPECT_EQ(add(), 4);
    EXPECT_EQ(add(20), 20); // an explicit value (import) raises the counter
    EXPECT_EQ(add(), 21);
    {
        // There is no commit, so leaving the block rolls back both the row and the counter. That
        // is why 22 comes out a second time.
        store::Transaction tx(db());
        EXPECT_EQ(add(), 22);
    } // rolled back with the row
    EXPECT_EQ(add(), 22);
    {
        // A refused row inside a transaction gives its number back.
        store::Transaction tx(db());
        // Plain SQL does not raise the counter. It stays at 22, and the next append therefore runs
        // into the row numbered 23.
        db()->exec("INSERT INTO GLHist (GLHistID, GLAccountID, GLYear, GLPeriod, JVNumber, "
                   "TransDate, Amount) VALUES (23, 1, 2024, 1, 1, '2024-01-01', 0)");
        EXPECT_EQ(errorCode([&] { add(); }), store::code::keyViolation); // 23 is taken
        // The refused record is still being inserted and has to be dropped before the transaction
        // is committed.
        hist.cancel();
        EXPECT_EQ(scalar("SELECT LastValue FROM _autoinc WHERE TableName = 'GLHist'"),
            QVariant(qint64(22)));
        tx.commit();
    }
    EXPECT_EQ(scalar("SELECT group_concat(GLHistID) FROM GLHist"), QVariant("1,4,20,21,22,23"));
}

TEST_F(CompanyFixture, AutoIncStartsAboveTheRowsOfACompanyWithoutItsCounters)
{
    db()->exec("INSERT INTO TimeSht (TimeSheetID, Hours) VALUES (41, 1.5)");
    // With the counter table gone, the first append has to take its start from the highest id
    // present: 41 gives 42.
    db()->execScript("DROP TABLE _autoinc");
    Table sheets(db(), "TimeSht");
    sheets.open();
    sheets.append();
    sheets.fieldByName("Hours")->setAsFloat(2);
    sheets.post();
    EXPECT_EQ(sheets.fieldByName("TimeSheetID")->asInteger(), 42);
}

// Writers with SQL of their own (a posting's history rows) reserve their AutoInc values through
// the same counter a Table's append counts with.
TEST_F(CompanyFixture, ReservedAutoIncValuesAreSharedWithTableAppends)
{
    // A company without counters starts above the rows each table holds.
    db()->exec("INSERT INTO TimeSht (TimeSheetID, Hours) VALUES (41, 1.5)");
    db()->execScript("DROP TABLE _autoinc");
    EXPECT_EQ(store::lastAutoInc(*db(), "TimeSht"), 41);
    // The return value is the first of the reserved numbers: two from 42 on are 42 and 43, which
    // makes 43 the last value.
    EXPECT_EQ(store::reserveAutoInc(*db(), "TimeSht", 2), 42);
    EXPECT_EQ(store::lastAutoInc(*db(), "TimeSht"), 43);

    Table hist(db(), "GLHist");
    hist.open();
    auto add = [&](const QVariant &id = {}) { return addHistory(hist, id); };
    EXPECT_EQ(add(), 1);
    // The append took 1, so three reserved values are 2, 3 and 4, and the next append gets 5.
    EXPECT_EQ(store::reserveAutoInc(*db(), "GLHist", 3), 2);
    // The table name is accepted in any letter case and with its extension.
    EXPECT_EQ(store::lastAutoInc(*db(), "glhist.dat"), 4);
    EXPECT_EQ(add(), 5);
    EXPECT_EQ(store::reserveAutoInc(*db(), "GLHist"), 6);
    {
        store::Transaction tx(db());
        // This reserves 7 to 16 until the rollback puts the counter back to 6. The next two are
        // then 7 and 8, and the append after them gets 9.
        EXPECT_EQ(store::reserveAutoInc(*db(), "GLHist", 10), 7);
    } // rolled back: the values are free again
    EXPECT_EQ(store::reserveAutoInc(*db(), "GLHist", 2), 7);
    EXPECT_EQ(add(), 9);

    // Three refusals: a table without an AutoInc counter and a count of zero are misuse, while an
    // unknown table is not found.
    EXPECT_EQ(errorCode([&] { store::reserveAutoInc(*db(), "Bank"); }), store::code::invalidUse);
    EXPECT_EQ(
        errorCode([&] { store::reserveAutoInc(*db(), "GLHist", 0); }), store::code::invalidUse);
    EXPECT_EQ(
        errorCode([&] { store::reserveAutoInc(*db(), "NoSuchTable"); }), store::code::notFound);
}

// A run's reservations read the counter once per transaction and come out as reserving each alone.
TEST_F(CompanyFixture, AReservationRunCountsOnWithinItsTransaction)
{
    store::AutoIncRun run(*db(), QStringLiteral("GLHist"));
    // Takes 1 and 2 and keeps them, since no outer transaction can undo this.
    EXPECT_EQ(run.reserve(2), 1); // outside a transaction: a transaction of its own
    {
        store::Transaction tx(db());
        EXPECT_EQ(run.reserve(3), 3);
        // The stored counter follows every reservation at once, so others reading it inside the
        // transaction see 5 and then 6.
        EXPECT_EQ(store::lastAutoInc(*db(), "GLHist"), 5);
        EXPECT_EQ(run.reserve(), 6);
        EXPECT_EQ(store::lastAutoInc(*db(), "GLHist"), 6);
        EXPECT_EQ(errorCode([&] { run.reserve(0); }), store::code::invalidUse);
        tx.commit();
    }
    {
        store::Transaction tx(db());
        run.forget(); // a new transaction: another copy may have moved the counter
        // Stands for the other copy's change. Having forgotten its value, the run reads 20 and
        // hands out 21 and 22, then 23 and 24.
        store::setLastAutoInc(*db(), "GLHist", 20);
        EXPECT_EQ(run.reserve(2), 21);
        EXPECT_EQ(run.reserve(2), 23);
    } // rolled back
    // The rollback returned the counter to 6, so the value the run remembers no longer holds.
    // After forget() it reads the counter again and continues with 7.
    run.forget();
    store::Transaction tx(db());
    EXPECT_EQ(run.reserve(), 7);
    tx.commit();
    EXPECT_EQ(store::lastAutoInc(*db(), "GLHist"), 7);
}

TEST_F(CompanyFixture, TableWritesJoinTheOpenTransaction)
{
    Table bank(db(), "Bank");
    bank.open();
    {
        // Each post joins this transaction instead of committing by itself. Leaving the block
        // without a commit therefore removes both rows.
        store::Transaction tx(db());
        for (int id : { 1, 2 }) {
            bank.append();
            bank.fieldByName("BankID")->setAsInteger(id);
            bank.post();
        }
        EXPECT_EQ(bank.recordCount(), 2);
    }
    EXPECT_EQ(rowCount("Bank"), 0);
    // The table saw its own rows and now sees them gone.
    EXPECT_EQ(bank.recordCount(), 0);
    // Moving to the first row confirms that no row of the rolled-back transaction is still shown.
    bank.first();
    EXPECT_TRUE(bank.eof());
}

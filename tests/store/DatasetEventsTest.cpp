// Events, signals, master-detail, calculated and lookup fields, and what one
// dataset sees of the others' writes.
#include "store/Error.h"
#include "store/Table.h"
#include "support/CompanyFixture.h"

#include <QSignalSpy>
#include <sqlite3.h>

using store::Dataset;
using store::Table;
using testsupport::CompanyFixture;

namespace {

// Records the order in which a dataset's hooks run.
struct EventLog
{
    QStringList events;

    // The hooks keep this object's address, so the log must stay in place for as long as the
    // dataset can still run them.
    void attach(Dataset &ds)
    {
        // The outer lambda binds a name and returns the hook that records it. Only the pointer is
        // kept, so names have to be string literals or live as long as the hooks.
        auto log = [this](const char *name) { return [this, name](Dataset &) { events << name; }; };
        ds.hooks.beforeInsert = log("beforeInsert");
        ds.hooks.newRecord = log("newRecord");
        ds.hooks.afterInsert = log("afterInsert");
        ds.hooks.beforeEdit = log("beforeEdit");
        ds.hooks.afterEdit = log("afterEdit");
        ds.hooks.beforePost = log("beforePost");
        ds.hooks.afterPost = log("afterPost");
        ds.hooks.beforeCancel = log("beforeCancel");
        ds.hooks.afterCancel = log("afterCancel");
        ds.hooks.beforeDelete = log("beforeDelete");
        ds.hooks.afterDelete = log("afterDelete");
        ds.hooks.afterScroll = log("afterScroll");
        ds.hooks.afterOpen = log("afterOpen");
        ds.hooks.beforeClose = log("beforeClose");
    }
    // Returns the recorded names joined by spaces and empties the log, so each check sees only the
    // events since the last one. An empty string means that no hook ran.
    QString take()
    {
        const QString s = events.join(' ');
        events.clear();
        return s;
    }
};

// Without a name, BankName is not touched, so the row is stored with null there rather than with
// an empty text.
void addBank(Table &t, int id, const QString &name = {})
{
    t.append();
    t.fieldByName("BankID")->setAsInteger(id);
    if (!name.isEmpty())
        t.fieldByName("BankName")->setAsString(name);
    t.post();
}

} // namespace

TEST_F(CompanyFixture, EventsRunInTheirOrder)
{
    Table banks(db(), "Bank");
    EventLog log;
    log.attach(banks);
    // The steps share one dataset and each starts from the state the previous one left, so their
    // order matters. The expected text lists exactly the hooks that run: a missing, additional or
    // swapped event fails the step. An empty text means none, as for next() on the last row, where
    // the cursor cannot move.
    const struct
    {
        const char *step;
        std::function<void()> run;
        const char *events;
    } steps[] = {
        { "open", [&] { banks.open(); }, "afterOpen afterScroll" },
        { "append", [&] { banks.append(); }, "beforeInsert newRecord afterInsert" },
        { "set", [&] { banks.fieldByName("BankID")->setAsInteger(1); }, "" },
        { "post", [&] { banks.post(); }, "beforePost afterPost" },
        { "edit", [&] { banks.edit(); }, "beforeEdit afterEdit" },
        { "cancel", [&] { banks.cancel(); }, "beforeCancel afterCancel" },
        { "second", [&] { addBank(banks, 2); },
            "beforeInsert newRecord afterInsert beforePost afterPost" },
        { "first", [&] { banks.first(); }, "afterScroll" },
        { "next", [&] { banks.next(); }, "afterScroll" },
        { "next at end", [&] { banks.next(); }, "" },
        // Moving away from a changed row posts it; from an unchanged one cancels.
        { "edit and move",
            [&] {
                banks.edit();
                banks.fieldByName("BankName")->setAsString("x");
                banks.first();
            },
            "beforeEdit afterEdit beforePost afterPost afterScroll" },
        { "append and move",
            [&] {
                banks.append();
                // The appended row was never changed, so last() drops it instead of posting it and
                // then moves to row 2.
                banks.last();
            },
            "beforeInsert newRecord afterInsert beforeCancel afterCancel afterScroll" },
        { "delete", [&] { banks.deleteRecord(); }, "beforeDelete afterDelete afterScroll" },
        { "close", [&] { banks.close(); }, "beforeClose" },
    };
    for (const auto &s : steps) {
        s.run();
        EXPECT_EQ(log.take(), s.events) << s.step;
    }
    EXPECT_EQ(rowCount("Bank"), 1);
    // The delete step ran on row 2, where last() had left the cursor. Row 1 remains, added without
    // a name, so its BankName reads as null.
    EXPECT_EQ(scalar("SELECT BankName FROM Bank"), QVariant()); // row 2 was edited, row 1 deleted
}

TEST_F(CompanyFixture, AThrowingHookAbortsItsOperation)
{
    Table banks(db(), "Bank");
    banks.open();
    addBank(banks, 1, "one");

    // Throwing in beforePost stops the post before the row is written; the exception reaches the
    // caller of post().
    banks.hooks.beforePost = [](Dataset &ds) {
        if (ds.fieldByName("BankName")->asString().isEmpty())
            throw store::Error(store::code::invalidValue, "名称不能为空");
    };
    banks.edit();
    banks.fieldByName("BankName")->clear();
    EXPECT_THROW(banks.post(), store::Error);
    // The row stays in Edit after the refused post, so the caller can correct it and post again
    // or, as here, cancel. The stored name is still "one" afterwards.
    EXPECT_EQ(banks.state(), store::DatasetState::Edit);
    banks.cancel();
    EXPECT_EQ(scalar("SELECT BankName FROM Bank"), QVariant("one"));

    // Exceptions of other types pass through as they are. A failed append must not leave a
    // half-made new row, so the dataset is back in Browse.
    banks.hooks.newRecord = [](Dataset &) { throw std::runtime_error("no new rows"); };
    EXPECT_THROW(banks.append(), std::runtime_error);
    EXPECT_EQ(banks.state(), store::DatasetState::Browse);

    banks.hooks.beforeDelete = [](Dataset &) { throw std::runtime_error("keep it"); };
    EXPECT_THROW(banks.deleteRecord(), std::runtime_error);
    EXPECT_EQ(rowCount("Bank"), 1);

    store::Field *name = banks.fieldByName("BankName");
    // The validate hook gets the new value before the field takes it. A refusal therefore leaves
    // the old value "one" in place and the row unmodified.
    name->hooks.validate = [](store::Field &, const QVariant &v) {
        if (v.toString() == "bad")
            throw store::Error(store::code::invalidValue, "bad");
    };
    banks.edit();
    EXPECT_THROW(name->setAsString("bad"), store::Error);
    EXPECT_EQ(name->asString(), "one");
    EXPECT_FALSE(banks.modified());
}

// What the newRecord hook sets, and what field change hooks set in turn, is the new row's
// starting point: an untouched new row reads as unmodified and a move drops it; any later change,
// even to the same value, counts and a move posts the row.
TEST_F(CompanyFixture, NewRecordDefaultsAreNoModification)
{
    Table banks(db(), "Bank");
    banks.open();
    banks.hooks.newRecord = [](Dataset &ds) {
        ds.fieldByName("BankID")->setAsInteger(7);
        ds.fieldByName("BankName")->setAsString("默认银行");
    };
    // Setting BankName in newRecord triggers this hook, so CurrencyID is filled indirectly. It has
    // to count as part of the defaults too, or the untouched row would read as modified.
    banks.fieldByName("BankName")->hooks.change
        = [](store::Field &f) { f.dataset()->fieldByName("CurrencyID")->setAsInteger(1); };
    // Each case appends a row and touches it in its own way. What afterInsert sets already counts
    // as a change, unlike what newRecord sets, because the starting point is fixed between the two
    // hooks.
    const struct
    {
        const char *name;
        std::function<void()> afterInsert;
        std::function<void()> touch;
        bool modified;
    } cases[] = {
        { "untouched", nullptr, [] {}, false },
        { "a field typed", nullptr, [&] { banks.fieldByName("BankGLAccountID")->setAsInteger(3); },
            true },
        { "a default set again", nullptr, [&] { banks.fieldByName("BankID")->setAsInteger(7); },
            true },
        { "set by afterInsert", [&] { banks.fieldByName("BankGLAccountID")->setAsInteger(3); },
            [] {}, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // An empty hook is assigned when the case has none, which also removes the one left by the
        // case before.
        banks.hooks.afterInsert
            = c.afterInsert ? [&c](Dataset &) { c.afterInsert(); } : Dataset::Hook();
        banks.append();
        EXPECT_EQ(banks.fieldByName("CurrencyID")->asInteger(), 1);
        c.touch();
        EXPECT_EQ(banks.modified(), c.modified);
        // The move decides the fate of the new row: a modified one is posted, giving one row in
        // the table, and an unmodified one is dropped, giving none.
        banks.first();
        EXPECT_EQ(banks.state(), store::DatasetState::Browse);
        EXPECT_EQ(rowCount("Bank"), c.modified ? 1 : 0);
        if (c.modified) {
            // Both defaults must reach the table: the name set by newRecord and the currency set
            // through the change hook.
            EXPECT_EQ(
                scalar("SELECT BankName || '/' || CurrencyID FROM Bank"), QVariant("默认银行/1"));
        }
        // Empties the table and re-reads it, so that each case starts without rows.
        db()->exec("DELETE FROM Bank");
        banks.refresh();
    }
}

TEST_F(CompanyFixture, DisabledControlsHoldBackSignalsUntilOneReset)
{
    Table banks(db(), "Bank");
    banks.open();
    QSignalSpy resets(&banks, &Dataset::dataReset);
    QSignalSpy moves(&banks, &Dataset::currentChanged);
    QSignalSpy states(&banks, &Dataset::stateChanged);
    QSignalSpy changes(&banks, &Dataset::fieldChanged);

    banks.append();
    banks.fieldByName("BankID")->setAsInteger(1);
    // Going from Browse to the new row is one state change, and setting BankID is one field
    // change.
    EXPECT_EQ(states.count(), 1);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.first().first().value<store::Field *>(), banks.fieldByName("BankID"));
    banks.post();
    // The spies were attached after open(), so this one reset comes from the insert and its post.
    EXPECT_EQ(resets.count(), 1);

    resets.clear();
    moves.clear();
    states.clear();
    banks.disableControls();
    // Disabling is counted: two calls need two enableControls() calls, and the first of those must
    // not send anything yet.
    banks.disableControls();
    for (int id = 2; id <= 5; ++id)
        addBank(banks, id);
    banks.first();
    banks.next();
    banks.enableControls();
    EXPECT_EQ(resets.count(), 0);
    banks.enableControls();
    // Four added rows and two moves come out as a single reset. Moves and state changes are not
    // sent afterwards, so a listener has to re-read the current row and the state when it gets
    // dataReset.
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(moves.count(), 0);
    EXPECT_EQ(states.count(), 0);
    EXPECT_FALSE(banks.controlsDisabled());
}

TEST_F(CompanyFixture, DetailShowsTheRowsOfTheMastersCurrentRow)
{
    // Voucher 2 has no lines, and the line with JVID 4 has no voucher yet; it is used further
    // down, when a new voucher takes that key.
    db()->exec("INSERT INTO JV (JVID) VALUES (1), (2), (3)");
    db()->exec("INSERT INTO JVDet (JVID, Seq, GLAccountID) VALUES (1, 1, 10), (1, 2, 11), "
               "(3, 1, 30), (3, 2, 31), (3, 3, 32), (4, 1, 40)");
    Table jv(db(), "JV");
    Table lines(db(), "JVDet");
    lines.setMasterSource(&jv, "JVID", "JVID");
    jv.open();
    lines.open();
    // Walks the detail from its first row and leaves it at the end, so the cursor of lines moves
    // with each call.
    auto accounts = [&] {
        QList<int> out;
        for (lines.first(); !lines.eof(); lines.next())
            out << lines.fieldByName("GLAccountID")->asInteger();
        return out;
    };
    EXPECT_EQ(accounts(), QList<int>({ 10, 11 }));
    jv.next();
    // Moving the master is enough: the detail follows without a refresh, here to voucher 2, which
    // has no lines.
    EXPECT_TRUE(lines.isEmpty());
    jv.next();
    EXPECT_EQ(accounts(), QList<int>({ 30, 31, 32 }));
    EXPECT_EQ(lines.recordCount(), 3);
    EXPECT_TRUE(jv.locate("JVID", { 1 }));
    EXPECT_EQ(lines.recordCount(), 2);

    // A new line belongs to the current voucher.
    lines.append();
    // append() fills the linking field from the master's current row, so the caller only sets Seq.
    EXPECT_EQ(lines.fieldByName("JVID")->asInteger(), 1);
    lines.fieldByName("Seq")->setAsInteger(3);
    lines.post();
    EXPECT_EQ(accounts().size(), 3);

    // A new voucher shows no lines until its key is set, then its own.
    jv.append();
    EXPECT_TRUE(lines.isEmpty());
    jv.fieldByName("JVID")->setAsInteger(4);
    // The detail follows the key while the voucher is still unposted, so the line already stored
    // under 4 appears.
    EXPECT_EQ(accounts(), QList<int>({ 40 }));
    jv.cancel();
    // Cancelling returns the master to voucher 1, which now has its two original lines and the one
    // added above.
    EXPECT_EQ(lines.recordCount(), 3);

    jv.close();
    EXPECT_TRUE(lines.isEmpty());
    {
        // This master is destroyed at the end of the block while lines is still linked to it.
        Table gone(db(), "JV");
        lines.setMasterSource(&gone, "JVID", "JVID");
    }
    lines.refresh();
    EXPECT_TRUE(lines.isEmpty()); // a vanished master shows no lines, not all
}

TEST_F(CompanyFixture, CalculatedAndLookupFieldsFollowEachRow)
{
    db()->exec("INSERT INTO GLAccnt (GLAccountID, GLAccount, AccountName, AccountType) VALUES "
               "(10, '1000', '现金', 1), (20, '4000', 'Sales', 3)");
    db()->exec("INSERT INTO JVDet (JVID, Seq, GLAccountID, GLAmount) VALUES (1, 1, 10, 15000), "
               "(1, 2, 20, -15000), (1, 3, 99, 0)");
    Table accounts(db(), "GLAccnt");
    accounts.open();
    Table lines(db(), "JVDet");
    // For each line, GLAccountID is looked up in the accounts table and the AccountName found
    // there becomes the field's value. Such fields are added before open(); once the dataset is
    // open, adding one throws, as checked below.
    store::Field *name = lines.addLookupField("AccountName", store::FieldType::Text, 50,
        "GLAccountID", &accounts, "GLAccountID", "AccountName");
    store::Field *debit = lines.addCalcField("Debit", store::FieldType::Currency);
    int calcRuns = 0;
    // The hook sets Debit only for positive amounts and never clears it. This works only because
    // calculated fields are emptied before each run: row 2 with -15000 reads as null, although row
    // 1 had just shown 15000.
    lines.hooks.calcFields = [&](Dataset &ds) {
        ++calcRuns;
        const Money amount = ds.fieldByName("GLAmount")->asMoney();
        if (amount > Money())
            ds.fieldByName("Debit")->setAsMoney(amount);
    };
    lines.open();
    EXPECT_EQ(name->asString(), "现金");
    EXPECT_EQ(debit->asMoney(), Money::fromRaw(15000));
    lines.next();
    EXPECT_EQ(name->asString(), "Sales");
    EXPECT_TRUE(debit->isNull());
    lines.next();
    EXPECT_TRUE(name->isNull()); // no such account
    // Three rows were visited, so the hook ran at least three times. The exact number is left
    // open, as rows may be calculated more than once.
    EXPECT_GE(calcRuns, 3);

    // While editing, calculated fields follow the edited values.
    lines.first();
    lines.edit();
    // Both values are still unposted. Debit is calculated from the new amount and the name is
    // looked up by the new account, 20, before post() writes either.
    lines.fieldByName("GLAmount")->setAsMoney(Money::fromInt(2));
    lines.fieldByName("GLAccountID")->setAsInteger(20);
    EXPECT_EQ(debit->asMoney(), Money::fromInt(2));
    EXPECT_EQ(name->asString(), "Sales");
    lines.post();
    // A lookup field has no value of its own to store, so writing to it is refused.
    EXPECT_THROW(name->setAsString("x"), store::Error);
    EXPECT_THROW(lines.addCalcField("Late", store::FieldType::Integer), store::Error);

    store::Field *number = accounts.fieldByName("GLAccount");
    // The display flag tells the text to show from the text to edit, so the brackets never get
    // into an editor. The hook builds on asString(); calling displayText() here would run the hook
    // again without end.
    number->hooks.getText = [](const store::Field &f, bool display) {
        return display ? QStringLiteral("[%1]").arg(f.asString()) : f.asString();
    };
    EXPECT_EQ(number->displayText(), "[1000]");
    EXPECT_EQ(number->editText(), "1000");
}

TEST_F(CompanyFixture, DatasetsSeeTheirProcesssWritesAtOnce)
{
    Table a(db(), "Bank");
    Table b(db(), "Bank");
    a.open();
    addBank(a, 1, "one");
    b.open();
    EXPECT_EQ(b.fieldByName("BankName")->asString(), "one");

    a.edit();
    a.fieldByName("BankName")->setAsString("uno");
    a.post();
    // No refresh() is called on b here: reading a field is enough to pick up the row that a has
    // posted.
    EXPECT_EQ(b.fieldByName("BankName")->asString(), "uno"); // b's current row re-read
    addBank(a, 2, "two");
    EXPECT_EQ(b.recordCount(), 2);
    b.next();
    EXPECT_EQ(b.fieldByName("BankName")->asString(), "two");

    db()->exec("UPDATE Bank SET BankName = 'dos' WHERE BankID = 2");
    // Plain SQL run through the same database object is noticed too, not just writes made by
    // datasets.
    EXPECT_EQ(b.fieldByName("BankName")->asString(), "dos");

    // b edits what is stored, not what it read.
    a.first();
    a.edit();
    a.fieldByName("BankName")->setAsString("eins");
    a.post();
    b.first();
    b.edit();
    EXPECT_EQ(b.fieldByName("BankName")->asString(), "eins");
    b.cancel();

    // b stands on the row a deletes, and finds itself on the next one.
    a.deleteRecord();
    EXPECT_EQ(b.fieldByName("BankID")->asInteger(), 2);
    a.deleteRecord();
    // After the first delete a also stood on row 2, so the second one removes the last row and
    // leaves b with nothing.
    EXPECT_TRUE(b.isEmpty());
}

TEST_F(CompanyFixture, RefreshSeesOtherConnectionsWrites)
{
    SKIP_ON_SERVER("writes through a SQLite connection of its own");
    Table banks(db(), "Bank");
    banks.open();
    addBank(banks, 1, "one");
    EXPECT_EQ(banks.recordCount(), 1);

    sqlite3 *other = nullptr;
    // A connection of its own writes past db(), as another program would, so the dataset needs
    // refresh() to see these rows.
    ASSERT_EQ(sqlite3_open(db()->filePath().toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other,
                  "INSERT INTO Bank (BankID, BankName) VALUES (2, 'two');"
                  "UPDATE Bank SET BankName = 'uno' WHERE BankID = 1",
                  nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(other);

    banks.refresh();
    EXPECT_EQ(banks.recordCount(), 2);
    // refresh() keeps the cursor on row 1 and reads its new content.
    EXPECT_EQ(banks.fieldByName("BankName")->asString(), "uno");

    // Editing a row another copy deleted meanwhile is refused.
    ASSERT_EQ(sqlite3_open(db()->filePath().toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "DELETE FROM Bank WHERE BankID = 1", nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(other);
    try {
        // edit() reads the stored row again before it starts. Row 1 is gone, so it fails with
        // recordChanged and the dataset stays in Browse.
        banks.edit();
        ADD_FAILURE();
    } catch (const store::Error &e) {
        EXPECT_EQ(e.code(), store::code::recordChanged);
    }
    EXPECT_EQ(banks.state(), store::DatasetState::Browse);
}

TEST_F(CompanyFixture, FilterHookLimitsTheRows)
{
    Table banks(db(), "Bank");
    banks.open();
    for (int id = 1; id <= 6; ++id)
        addBank(banks, id, id % 2 ? "odd" : "even");
    QSignalSpy resets(&banks, &Dataset::dataReset);
    // Values are bound to the question marks in their order. Ids 1, 3 and 5 are "odd", and the
    // second condition leaves 3 and 5.
    banks.setFilterWhere("BankName = ? AND BankID > ?", { "odd", 1 });
    EXPECT_EQ(banks.recordCount(), 6); // not on yet
    banks.setFiltered(true);
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(banks.recordCount(), 2);
    EXPECT_EQ(banks.fieldByName("BankID")->asInteger(), 3);
    // locate() searches only the rows that pass the filter, so bank 2 is not found although it is
    // in the table.
    EXPECT_FALSE(banks.locate("BankID", { 2 }));
    // With filtering already on, a new condition applies at once. Each bank has a name, so none is
    // left.
    banks.setFilterWhere("BankName IS NULL", {});
    EXPECT_TRUE(banks.isEmpty());
    banks.setFiltered(false);
    EXPECT_EQ(banks.recordCount(), 6);
}

TEST_F(CompanyFixture, ClosingTheCompanyClosesItsDatasets)
{
    Table banks(db(), "Bank");
    banks.open();
    // Closes the dataset without destroying it: the object remains usable for isOpen(), while
    // moving in it throws.
    db()->closeDatasets();
    EXPECT_FALSE(banks.isOpen());
    EXPECT_THROW(banks.next(), store::Error);
}

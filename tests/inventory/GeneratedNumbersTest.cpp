// The generators take the keys and numbers of a run of documents in one block (the counter row
// read once, written back once). A block must hand out what the editors' own numbering hands out
// one document at a time, and leave the counter row as that leaves it: a generated company is the
// same company whichever way it was numbered.
#include "core/AllocateInvoiceNo.h"
#include "core/PartyNumbers.h"
#include "generate/Numbering.h"
#include "inventory/ItemNumbering.h"
#include "inventory/ReceiptNumbering.h"
#include "store/Schema.h"
#include "store/Transaction.h"
#include "support/CompanyFixture.h"

#include <functional>

namespace {

// Names the counter table with its two columns, then the party table with its number and key
// columns. Both ways of numbering get this same description, so a difference between them cannot
// come from here.
const core::PartyFamily &customers()
{
    static const core::PartyFamily family { QStringLiteral("CustCtl"),
        QStringLiteral("NextCustomerNo"), QStringLiteral("NextCustomerID"),
        QStringLiteral("Customer"), QStringLiteral("CustomerNo"), QStringLiteral("CustomerID"),
        {} };
    return family;
}

// One kind of document, with both ways of numbering it. Both give their keys as text, so the test
// can compare them without knowing the key types.
struct Numbering
{
    QString counterTable;
    std::function<QString(store::Database &)> oneByOne; // the editors' take of one document
    // A block for `count` documents, written back.
    std::function<QStringList(store::Database &, int count)> block;
};

// Calls next() once for each document and write() once at the end. Key is deduced from the text
// function, and the forwarding reference lets callers pass a temporary block, which lives until
// the call returns.
template <typename Numbers, typename Key>
QStringList takeAll(Numbers &&numbers, int count, QString (*text)(const Key &))
{
    QStringList keys;
    for (int i = 0; i < count; ++i)
        keys.append(text(numbers.next()));
    // Must follow the last next(): until the block is written back, the counter row does not show
    // what was taken.
    numbers.write();
    return keys;
}

// Key and number go into one string, so a mismatch in either fails the comparison: key 7 with
// number 12 reads 7/12.
QString partyText(const core::PartyNo &k)
{
    return QStringLiteral("%1/%2").arg(k.id).arg(k.number);
}
QString itemText(const inventory::ItemKey &k)
{
    return QStringLiteral("%1/%2").arg(k.itemId).arg(k.itemNo);
}
QString receiptText(const inventory::ReceiptKey &k)
{
    return QStringLiteral("%1/%2").arg(k.receiptId).arg(k.receiptNo);
}
QString invoiceText(const core::InvoiceKey &k)
{
    return QStringLiteral("%1/%2").arg(k.id).arg(k.number);
}

// The kind must be one of the four in the table, since the result of find() is used without a
// check for a miss. The table is static and constant, so the returned reference stays good.
const Numbering &numbering(const char *kind)
{
    static const QHash<QString, Numbering> all {
        { QStringLiteral("party"),
            { QStringLiteral("CustCtl"),
                [](store::Database &db) {
                    // Goes to the database for every document, and so sees the counter as the
                    // previous call left it.
                    return partyText(core::AllocatePartyNo(db, customers()));
                },
                [](store::Database &db, int count) {
                    return takeAll(generate::PartyNumbers(db, customers()), count, &partyText);
                } } },
        { QStringLiteral("item"),
            { QStringLiteral("ItemCtl"),
                [](store::Database &db) { return itemText(inventory::takeItemNumbers(db)); },
                [](store::Database &db, int count) {
                    return takeAll(generate::ItemNumbers(db), count, &itemText);
                } } },
        { QStringLiteral("receipt"),
            { QStringLiteral("ItemCtl"),
                [](store::Database &db) { return receiptText(inventory::AllocateReceiptNo(db)); },
                [](store::Database &db, int count) {
                    // Receipts count in the same ItemCtl table as items, in other columns. As
                    // whole rows are compared, a block that disturbed the item counters would show
                    // up too.
                    return takeAll(generate::ReceiptNumbers(db), count, &receiptText);
                } } },
        { QStringLiteral("invoice"),
            { QStringLiteral("ARInvCtlPOS"),
                [](store::Database &db) {
                    return invoiceText(core::AllocateInvoiceNo(db, u"ARInvCtlPOS"));
                },
                [](store::Database &db, int count) {
                    // The table name must match the one given to AllocateInvoiceNo above and the
                    // one in counterTable, or the two takes would work on different counters.
                    return takeAll(generate::InvoiceNumbers(db, QStringLiteral("ARInvCtlPOS")),
                        count, &invoiceText);
                } } },
    };
    return all.find(QLatin1String(kind)).value();
}

// A starting state for the counters. The same kind can appear in several rows with different
// setups.
struct BlockCase
{
    const char *name;
    const char *kind;
    QStringList setup; // statements run before either take
};

void PrintTo(const BlockCase &c, std::ostream *os)
{
    *os << c.name;
}

// Adds the company database to the parameterised test, and taken(), which lets two ways of
// numbering start from the same state.
class GeneratedNumbers : public testsupport::CompanyFixture,
                         public ::testing::WithParamInterface<BlockCase>
{
protected:
    // The keys `take` hands out and the counter table's rows (every field) it leaves, rolled
    // back.
    std::pair<QStringList, QStringList> taken(const std::function<QStringList()> &take)
    {
        // Everything the take writes stays inside this transaction, so the second take finds the
        // counters and tables as the first one found them.
        store::Transaction tx(*db());
        // Must run before the select below, which is there to show what the take left behind.
        const QStringList keys = take();
        // The schema's fields: a server keeps a row key of its own beside them, which a
        // rolled-back insert does not give back.
        const store::TableDef &table
            = store::Schema::company().tableOrThrow(numbering(GetParam().kind).counterTable);
        // The column list comes from the schema, so a counter field added there is compared
        // without a change here.
        QStringList names;
        for (const store::FieldDef &f : table.fields)
            names.append(f.name);
        QStringList rows;
        // Read through the same connection while the transaction is open, so it sees the take's
        // uncommitted changes.
        store::Statement st = db()->prepare(
            QStringLiteral("SELECT %1 FROM %2").arg(names.join(QStringLiteral(", ")), table.name));
        while (st.step()) {
            QStringList fields;
            // A null field is written as a word, so a counter left null does not look the same as
            // one set to 0 or to empty text.
            for (int i = 0; i < st.columnCount(); ++i)
                fields.append(
                    st.columnIsNull(i) ? QStringLiteral("null") : st.column(i).toString());
            rows.append(fields.join(QLatin1Char(' ')));
        }
        // Comes after the rows are copied into strings, since the changes they describe are gone
        // from here on.
        tx.rollback();
        return { keys, rows };
    }
};

TEST_P(GeneratedNumbers, ABlockTakesWhatTheDocumentsTakeOneByOne)
{
    const BlockCase &c = GetParam();
    // Runs before either transaction, so the setup outlives the first rollback and both takes
    // begin with it.
    for (const QString &sql : c.setup)
        db()->exec(sql);
    const Numbering &n = numbering(c.kind);
    // Four is enough to run into the obstacles in the setups, such as keys 20001 and 20002 in use
    // just after a counter of 20000.
    constexpr int count = 4;
    // The editors' way gives the expected result. No keys are written out in the test: it asks
    // only that both ways agree.
    const auto [keys, rows] = taken([&] {
        QStringList keys;
        for (int i = 0; i < count; ++i)
            keys.append(n.oneByOne(*db()));
        return keys;
    });
    // The block starts from the same counters, because the first take was rolled back.
    const auto [blockKeys, blockRows] = taken([&] { return n.block(*db(), count); });
    EXPECT_EQ(blockKeys, keys);
    EXPECT_EQ(blockRows, rows);
    // Two takes that both left the counter table empty would agree as well, so at least one row is
    // required. For a fresh company this means that a counter row is there after numbering.
    EXPECT_FALSE(rows.isEmpty());
}

// Cases with an empty setup start from the company as the fixture makes it. The others put a
// number counter at 9999999, start a key at -2, or place used keys just ahead of the counter. For
// receipts the used keys 6 and 8 lie in two different tables, both within four steps of counter 5,
// and the item counter 77 stands in the same row.
INSTANTIATE_TEST_SUITE_P(Counters, GeneratedNumbers,
    ::testing::Values(BlockCase { "PartiesOfAFreshCompany", "party", {} },
        BlockCase { "PartyNumbersOverTheCeilingAndKeysInUse", "party",
            { "INSERT INTO CustCtl (NextCustomerNo, NextCustomerID) VALUES (9999999, 20000)",
                "INSERT INTO Customer (CustomerID, CustomerNo) VALUES (20001, 'X1')",
                "INSERT INTO Customer (CustomerID, CustomerNo) VALUES (20002, 'X2')" } },
        BlockCase { "PartyKeysFromBelowZero", "party",
            { "INSERT INTO CustCtl (NextCustomerNo, NextCustomerID) VALUES (500, -2)" } },
        BlockCase { "ItemsOfAFreshCompany", "item", {} },
        BlockCase { "ItemNumbersOverTheCeilingAndKeysInUse", "item",
            { "INSERT INTO ItemCtl (NextItemNo, NextItemID) VALUES (9999999, 0)",
                "INSERT INTO Item (ItemID, ItemNo, ItemDescription, SalesGLAccountID)"
                " VALUES (10001, 'X1', 'X', 1)" } },
        BlockCase { "ReceiptsBesideOtherCounters", "receipt",
            { "INSERT INTO ItemCtl (NextItemID, NextInvReceiptID, NextInvReceiptNo)"
              " VALUES (77, 5, 9999999)",
                "INSERT INTO IReceipt (ReceiptID) VALUES (6)",
                "INSERT INTO UnIReceipt (UnReceiptID) VALUES (8)" } },
        BlockCase { "ReceiptsOfAFreshCompany", "receipt", {} },
        BlockCase { "InvoicesOfAFreshCompany", "invoice", {} },
        BlockCase { "InvoiceNumbersOverTheCeiling", "invoice",
            { "INSERT INTO ARInvCtlPOS (NextInvoiceID, NextInvoiceNo) VALUES (3, 9999999)" } }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

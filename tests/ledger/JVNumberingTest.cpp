/*
 * Tests how a voucher's identifier and number are taken from the one-row table JVCtl, and how the
 * company's period settings are read. allocateVoucherNumber takes the counter as it stands, within
 * its range, while AllocateJVNumber also passes over numbers already used in the given year and
 * period. What JVCtl holds afterwards matters as much as the returned key, because the next
 * allocation starts from it.
 */
#include "LedgerFixture.h"

#include "core/PostingPeriod.h"
#include "ledger/JVNumbering.h"
#include "store/Database.h"

using namespace ledgertest;

namespace {

struct CounterCase
{
    const char *name;
    QVariant nextId; // null: JVCtl has no row
    QVariant nextNumber;
    ledger::VoucherKey expected;
    qint64 idAfter, numberAfter;
};

void PrintTo(const CounterCase &c, std::ostream *os)
{
    *os << c.name;
}

class EditorNumbering : public LedgerFixture, public ::testing::WithParamInterface<CounterCase>
{
};

TEST_P(EditorNumbering, TakesTheCounterUnderTheVoucherRule)
{
    const CounterCase &c = GetParam();
    // A row is inserted as soon as one of the two values is set, so "NullFields" (null, 0) tests a
    // row with a NULL identifier, and "EmptyTable" no row.
    if (!c.nextId.isNull() || !c.nextNumber.isNull())
        db()->exec(
            "INSERT INTO JVCtl (NextJVID, NextJVNumber) VALUES (?, ?)", { c.nextId, c.nextNumber });
    EXPECT_EQ(ledger::allocateVoucherNumber(*db()), c.expected);
    // Allocation creates the row when it is absent and must update it, not add a second one, when
    // it is there.
    EXPECT_EQ(rowCount("JVCtl"), 1);
    EXPECT_EQ(scalar("SELECT NextJVID FROM JVCtl").toLongLong(), c.idAfter);
    EXPECT_EQ(scalar("SELECT NextJVNumber FROM JVCtl").toLongLong(), c.numberAfter);
}

// A number below 1001 or above 10000000 restarts at 1001. The ceiling itself is still given out
// and leaves 10000001 behind, which the next allocation turns into 1001. The identifier has no
// such floor: -5 is used as it is and moves on to -4.
INSTANTIATE_TEST_SUITE_P(Counter, EditorNumbering,
    ::testing::Values(CounterCase { "EmptyTable", {}, {}, { 0, 1001 }, 1, 1002 },
        CounterCase { "NullFields", QVariant(), 0, { 0, 1001 }, 1, 1002 },
        CounterCase { "BelowFloor", 17, 500, { 17, 1001 }, 18, 1002 },
        CounterCase { "Floor", 17, 1001, { 17, 1001 }, 18, 1002 },
        CounterCase { "Ceiling", 17, 10000000, { 17, 10000000 }, 18, 10000001 },
        CounterCase { "AboveCeiling", 17, 10000001, { 17, 1001 }, 18, 1002 },
        CounterCase { "NegativeId", -5, 2000, { -5, 2000 }, -4, 2001 }),
    [](const auto &info) { return std::string(info.param.name); });

using Numbering = LedgerFixture;

TEST_F(Numbering, EditorDoesNotSkipNumbersInUseButPostingsDo)
{
    // Vouchers 1001 and 1002 of 3/2006; the counter stands at 1001.
    VoucherSpec v;
    v.year = 2006;
    v.period = 3;
    addVoucher(v);
    v.number = 1002;
    addVoucher(v);
    db()->exec("INSERT INTO JVCtl (NextJVID, NextJVNumber) VALUES (3, 1001)");

    EXPECT_EQ(ledger::AllocateJVNumber(*db(), 2006, 3), (ledger::VoucherKey { 3, 1003 }));
    EXPECT_EQ(scalar("SELECT NextJVNumber FROM JVCtl").toLongLong(), 1004);
    // Numbers in use are looked up per period, but the counter is shared: 4/2006 has no vouchers
    // and still gets 1004.
    EXPECT_EQ(ledger::AllocateJVNumber(*db(), 2006, 4), (ledger::VoucherKey { 4, 1004 }));

    db()->exec("UPDATE JVCtl SET NextJVNumber = 1001");
    EXPECT_EQ(ledger::allocateVoucherNumber(*db()), (ledger::VoucherKey { 5, 1001 }));
}

TEST_F(Numbering, PostingNumberStartsAtFloorAndSkipsFromThere)
{
    VoucherSpec v;
    v.year = 2006;
    v.period = 3;
    addVoucher(v); // 1001
    db()->exec("INSERT INTO JVCtl (NextJVID, NextJVNumber) VALUES (9, 500)");
    // The counter's 500 is first raised to 1001; that is taken in 3/2006, so the result is 1002.
    EXPECT_EQ(ledger::AllocateJVNumber(*db(), 2006, 3).jvNumber, 1002);
}

TEST_F(Numbering, NoNumberIsGivenTwice)
{
    // A voucher cancelled or deleted after numbering keeps its number used.
    const ledger::VoucherKey first = ledger::allocateVoucherNumber(*db());
    VoucherSpec v;
    v.number = first.jvNumber;
    const qint64 id = addVoucher(v);
    db()->exec("DELETE FROM JV WHERE JVID = ?", { id });
    const ledger::VoucherKey second = ledger::allocateVoucherNumber(*db());
    EXPECT_EQ(second.jvNumber, first.jvNumber + 1);

    // The batch continues directly after the second number: with 1001 and 1002 given, it holds
    // 1003 to 1005 and leaves 1006 in the counter.
    const std::vector<ledger::VoucherKey> batch = ledger::allocateVoucherNumbers(*db(), 3);
    ASSERT_EQ(batch.size(), 3u);
    for (size_t i = 0; i < batch.size(); ++i)
        EXPECT_EQ(batch[i].jvNumber, second.jvNumber + 1 + qint64(i));
    EXPECT_EQ(scalar("SELECT NextJVNumber FROM JVCtl").toLongLong(), second.jvNumber + 4);
}

TEST_F(Numbering, IdentifierContinuesAboveTheTableWhenTheCounterLags)
{
    VoucherSpec v;
    addVoucher(v);
    addVoucher(v);
    // The highest identifier in JV is now 10 while the counter says 3, so the next one must be 11.
    // The number is unaffected and stays 1005.
    db()->exec("UPDATE JV SET JVID = 10 WHERE JVID = 2");
    db()->exec("INSERT INTO JVCtl (NextJVID, NextJVNumber) VALUES (3, 1005)");
    EXPECT_EQ(ledger::allocateVoucherNumber(*db()), (ledger::VoucherKey { 11, 1005 }));
    EXPECT_EQ(scalar("SELECT NextJVID FROM JVCtl").toLongLong(), 12);
}

TEST_F(Numbering, CompanySettingsAreReadForThePeriodCheck)
{
    // Without a Company row the settings read as 0 instead of failing.
    EXPECT_EQ(core::PeriodSettings::read(*db()).fiscalYear, 0);
    db()->exec("INSERT INTO Company (CompanyNo, FiscalYear, DefaultPeriodYYYY, DefaultPeriodPP,"
               " EPeriodFromYYYY, EPeriodFromPP, EPeriodToYYYY, EPeriodToPP, WPeriodFromYYYY,"
               " WPeriodFromPP, WPeriodToYYYY) VALUES (1, 2024, 2024, 5, 2024, 1, 2024, 12, 2024, "
               "2, 2024)");
    const core::PeriodSettings s = core::PeriodSettings::read(*db());
    EXPECT_EQ(s.fiscalYear, 2024);
    EXPECT_EQ(s.defaultPeriod, (core::YearPeriod { 2024, 5 }));
    EXPECT_EQ(s.allowedFrom, (core::YearPeriod { 2024, 1 }));
    EXPECT_EQ(s.allowedTo, (core::YearPeriod { 2024, 12 }));
    EXPECT_EQ(s.expectedFrom, (core::YearPeriod { 2024, 2 }));
    EXPECT_EQ(s.expectedTo, (core::YearPeriod { 2024, 0 })) << "an empty field reads 0";
}

} // namespace

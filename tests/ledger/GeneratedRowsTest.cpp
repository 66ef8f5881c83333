// The generators write their rows through a prepared insert rather than a Table: each value must
// be stored exactly as a Table field stores it, or a generated company differs from one the
// program writes (and from the one the same seed gave before).
#include "generate/Generator.h"
#include "store/Error.h"
#include "store/Table.h"
#include "support/CompanyFixture.h"

#include <QDate>

namespace {

// One value to store twice, under a field name that must be Latin-1. The type inside the variant
// is part of the case: an int, a bool and a Money may each be converted differently on their way
// to the column.
struct StoredCase
{
    const char *name;
    const char *field; // of Item
    QVariant value;
};

// GoogleTest finds this by argument-dependent lookup, so a failing case is reported by its name
// instead of as the bytes of the struct.
void PrintTo(const StoredCase &c, std::ostream *os)
{
    *os << c.name;
}

class GeneratedRows : public testsupport::CompanyFixture,
                      public ::testing::WithParamInterface<StoredCase>
{
};

TEST_P(GeneratedRows, AValueIsStoredAsATableFieldStoresIt)
{
    // quote() is an SQLite function, so the comparison cannot be asked of a server database.
    SKIP_ON_SERVER("asks quote()");
    const StoredCase &c = GetParam();
    // The fields an item requires, then the one of the case.
    const QStringList fields { "ItemID", "ItemNo", "ItemDescription", "SalesGLAccountID",
        QLatin1String(c.field) };
    const QVariantList values { 1, QStringLiteral("N1"), QStringLiteral("商品"), 1, c.value };
    {
        // The block ends the life of the table, with its open dataset, before the writer inserts
        // into the same Item.
        store::Table t(db(), "Item");
        t.open();
        t.append();
        for (int i = 0; i < fields.size(); ++i)
            t.fieldByName(fields[i])->setValue(values[i]);
        t.post();
    }
    generate::RowWriter rows(*db(), QStringLiteral("Item"), fields);
    // The second row differs from the first in its key alone, so a difference in the stored value
    // can come only from the way it was written.
    QVariantList second = values;
    second[0] = 2;
    rows.add(second);

    // quote() tells 5 from 5.0 and from '5'.
    const QString read
        = QStringLiteral("SELECT quote(%1) FROM Item WHERE ItemID = ?").arg(QLatin1String(c.field));
    EXPECT_EQ(scalar(read, { 2 }), scalar(read, { 1 }));
}

// U+5546 takes two bytes in GBK, so the 200 characters of TextPastItsWidth make 400 bytes. In
// MoneyFromAProduct 123.45 times 0.6 is 74.07, or 740700 raw units, reached through a long double
// factor that has no exact binary form.
INSTANTIATE_TEST_SUITE_P(Cases, GeneratedRows,
    ::testing::Values(StoredCase { "Text", "ItemGuiGe", QStringLiteral("A-100") },
        // Wider than the field: cut to its width in GBK bytes.
        StoredCase { "TextPastItsWidth", "ItemDescriptionPinYin", QString(200, QChar(0x5546)) },
        StoredCase { "EmptyTextIsNull", "ItemXingHao", QString() },
        StoredCase { "Integer", "ItemTypeID", 7 },
        StoredCase { "BooleanFalse", "Suspended", false },
        StoredCase { "BooleanTrue", "Suspended", true },
        StoredCase { "Money", "UnitPrice", QVariant::fromValue(Money::fromRaw(1234500)) },
        StoredCase { "MoneyFromAProduct", "WgtAvgCost",
            QVariant::fromValue(Money::fromRaw(1234500) * 0.6L) },
        StoredCase { "NullStaysNull", "UnitPrice", QVariant() }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(GeneratedRowsOfOtherTables, FloatAndDateFieldsAreStoredAsATableStoresThem)
{
    SKIP_ON_SERVER("asks quote()");
    testsupport::TempCompany company;
    const store::DatabasePtr &db = company.db();
    {
        store::Table t(db, "IAdjust");
        t.open();
        t.append();
        t.fieldByName("AdjustmentID")->setAsInteger(1);
        t.fieldByName("AdjDate")->setAsDate(QDate(2024, 2, 29));
        t.post();
        store::Table lines(db, "IAdjDet");
        lines.open();
        lines.append();
        lines.fieldByName("AdjustmentID")->setAsInteger(1);
        lines.fieldByName("Quantity")->setAsFloat(-3);
        lines.post();
    }
    generate::RowWriter counts(*db, QStringLiteral("IAdjust"), { "AdjustmentID", "AdjDate" });
    counts.add({ 2, QDate(2024, 2, 29) });
    generate::RowWriter lines(*db, QStringLiteral("IAdjDet"), { "AdjustmentID", "Quantity" });
    // The quantity is given as an int here and through setAsFloat above. The two quote the same
    // only if the writer converts by the type of the column rather than by that of the variant.
    lines.add({ 2, -3 });
    // The check on step() matters: without it two missing rows could pass as two equal values.
    const auto value = [&](const QString &sql, int id) {
        store::Statement st = db->prepare(sql);
        st.bind(1, id);
        EXPECT_TRUE(st.step());
        return st.column(0);
    };
    for (const QString &sql :
        { QStringLiteral("SELECT quote(AdjDate) FROM IAdjust WHERE AdjustmentID = ?"),
            QStringLiteral("SELECT quote(Quantity) FROM IAdjDet WHERE AdjustmentID = ?") })
        EXPECT_EQ(value(sql, 2), value(sql, 1)) << sql.toStdString();
}

TEST(GeneratedRowsOfOtherTables, AFieldTheTableLacksIsRefusedWhenTheWriterIsMade)
{
    testsupport::TempCompany company;
    // ItemID exists, so the refusal must come from the second name. No row is added, which places
    // the error in the constructor.
    try {
        generate::RowWriter rows(
            *company.db(), QStringLiteral("Item"), { "ItemID", "NoSuchField" });
        FAIL() << "made a writer for a field the table lacks";
    } catch (const store::Error &e) {
        EXPECT_EQ(e.code(), store::code::unknownName);
    }
}

} // namespace

#include "base/IsoDate.h"

#include <gtest/gtest.h>

namespace {

// The digits written straight give what the general formatter gives, at the edges of every field
// and of the range it writes as four-digit years; outside it (and for no date) the formatter's own
// answer comes back.
TEST(IsoDate, SameTextAsTheGeneralFormatter)
{
    const QDate dates[] = {
        QDate(2024, 2, 29),
        QDate(2026, 12, 31),
        QDate(1989, 1, 1),
        QDate(2050, 10, 9),
        QDate(1, 1, 1),
        QDate(9, 9, 9),
        QDate(99, 11, 30),
        QDate(999, 7, 1),
        QDate(1000, 1, 10),
        QDate(9999, 12, 31),
        QDate(10000, 1, 1),
        QDate(-1, 6, 15),
        QDate(-4713, 1, 2),
        QDate(2023, 2, 29), // no such day
        QDate(),
    };
    for (const QDate &d : dates)
        EXPECT_EQ(base::isoDate(d), d.toString(Qt::ISODate))
            << d.year() << '-' << d.month() << '-' << d.day();
    EXPECT_EQ(base::isoDate(QDate(2024, 3, 5)), QStringLiteral("2024-03-05"));
    EXPECT_TRUE(base::isoDate(QDate()).isEmpty());
}

} // namespace

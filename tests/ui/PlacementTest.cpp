// Where windows open: kept whole inside the work area with their frame, and beside another
// window on the side that has the room.
#include "ui/Placement.h"

#include <gtest/gtest.h>

namespace {

// A title bar of 30 and borders of 4, on a 1600 by 1000 screen over a task bar of 40.
const QMargins frame(4, 30, 4, 4);
const QRect workArea(0, 0, 1600, 960);

struct FitCase
{
    const char *name;
    QRect client;
    QRect expected;
};

void PrintTo(const FitCase &c, std::ostream *os)
{
    *os << c.name;
}

class FitInside : public ::testing::TestWithParam<FitCase>
{
};

TEST_P(FitInside, KeepsTheFramedWindowInsideTheWorkArea)
{
    EXPECT_EQ(ui::fitInside(GetParam().client, workArea, frame), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Placement, FitInside,
    ::testing::Values(FitCase { "Inside", QRect(100, 100, 400, 300), QRect(100, 100, 400, 300) },
        // 15 pixels of frame below the work area: moved up by them.
        FitCase { "BelowTheBottom", QRect(100, 671, 400, 300), QRect(100, 656, 400, 300) },
        FitCase { "TitleBarAboveTheTop", QRect(100, 10, 400, 300), QRect(100, 30, 400, 300) },
        FitCase { "PastTheRight", QRect(1400, 100, 400, 300), QRect(1196, 100, 400, 300) },
        FitCase { "LeftOfTheLeft", QRect(-50, 100, 400, 300), QRect(4, 100, 400, 300) },
        // Larger than the work area: as large as it allows, at its corner.
        FitCase { "TooLarge", QRect(0, 0, 2000, 1200), QRect(4, 30, 1592, 926) }),
    [](const auto &info) { return std::string(info.param.name); });

struct BesideCase
{
    const char *name;
    QRect anchorFrame;
    QSize size;
    QRect expected;
};

void PrintTo(const BesideCase &c, std::ostream *os)
{
    *os << c.name;
}

class BesideWindow : public ::testing::TestWithParam<BesideCase>
{
};

TEST_P(BesideWindow, OpensNextToItsWindowAndStaysOnTheScreen)
{
    const BesideCase &c = GetParam();
    const QRect got = ui::besideWindow(c.anchorFrame, c.size, workArea, frame);
    EXPECT_EQ(got, c.expected);
    EXPECT_TRUE(workArea.contains(got.marginsAdded(frame)));
}

INSTANTIATE_TEST_SUITE_P(Placement, BesideWindow,
    ::testing::Values(BesideCase { "Right", QRect(100, 50, 700, 500), QSize(300, 280),
                          QRect(800 + 4, 50 + 30, 300, 280) },
        BesideCase { "LeftWhenTheRightIsShort", QRect(900, 50, 600, 500), QSize(300, 280),
            QRect(900 - 4 - 300, 80, 300, 280) },
        // Low on the screen: beside it but lifted so its bottom border stays on the screen.
        BesideCase { "LiftedOffTheBottom", QRect(100, 800, 700, 150), QSize(300, 280),
            QRect(804, 960 - 4 - 280, 300, 280) },
        // No room on either side: over the editor on the roomier side, still on the screen.
        BesideCase { "OverlapsOnTheRoomierSide", QRect(200, 50, 1300, 500), QSize(300, 280),
            QRect(4, 80, 300, 280) }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CentredIn, CentresTheFramedWindowAndShrinksOneTooLarge)
{
    EXPECT_EQ(ui::centredIn(QSize(860, 680), workArea, frame),
        QRect((1600 - 868) / 2 + 4, (960 - 714) / 2 + 30, 860, 680));
    // 860 by 680 on an 800 by 600 screen.
    EXPECT_EQ(ui::centredIn(QSize(860, 680), QRect(0, 0, 800, 600), frame), QRect(4, 30, 792, 566));
}

} // namespace

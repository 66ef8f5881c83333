// The splash window: its one picture comes from the program's data, whole and drawn.
#include "shell/SplashForm.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

TEST(SplashFormTest, ShowsTheWholePictureWithItsTitle)
{
    shell::TfrmSplash splash;
    EXPECT_EQ(splash.size(), QSize(473, 292));
    const QPixmap picture = splash.Image1->pixmap();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(473, 292));
    EXPECT_EQ(splash.Image1->geometry(), QRect(0, 0, 473, 292));

    // The light background, the dark ink of the title across its middle, and the logo's green.
    const QImage image = picture.toImage();
    EXPECT_GT(qGray(image.pixel(236, 20)), 200);
    int ink = 0;
    for (int x = 140; x < 333; ++x)
        ink += qGray(image.pixel(x, 100)) < 100 ? 1 : 0;
    EXPECT_GT(ink, 20);
    const QColor logo = image.pixelColor(30, 48);
    EXPECT_GT(logo.green(), logo.red());
    EXPECT_GT(logo.green(), logo.blue());
}

} // namespace

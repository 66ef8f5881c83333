// Every skin keeps Qt's states visible: disabled controls and menu entries greyed, read-only
// boxes in the button face their form gives them, the arrows of tab-bar scroll buttons drawn.
#include "ui/Skins.h"
#include "ui/DateButton.h"
#include "ui/DbDateEdit.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Runs its tests once for each skin number. SetUp applies the skin to the whole application, the
// test builds a few widgets and compares their palette colours or grabbed pictures, and TearDown
// puts the earlier style sheet back, because that sheet is shared with the other tests of the
// program. Most comparisons set a widget against a twin that differs in one state, so that a
// difference can come from that state alone.
class EverySkin : public testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        // Saved before the assertion: TearDown runs even when SetUp fails, and would otherwise put
        // back an empty sheet.
        saved_ = qApp->styleSheet();
        ASSERT_TRUE(ui::applySkin(GetParam()));
    }
    void TearDown() override { qApp->setStyleSheet(saved_); }

    // Style sheet colours reach a widget when it is polished; grab() then renders it even if it
    // was never shown.
    static QImage picture(QWidget &w)
    {
        w.ensurePolished();
        return w.grab().toImage();
    }

private:
    QString saved_;
};

TEST_P(EverySkin, DisabledControlsLookDisabled)
{
    QPushButton enabled(QStringLiteral("确定"));
    QPushButton disabled(QStringLiteral("确定"));
    disabled.setEnabled(false);
    enabled.ensurePolished();
    disabled.ensurePolished();
    EXPECT_NE(disabled.palette().color(QPalette::Disabled, QPalette::ButtonText),
        enabled.palette().color(QPalette::Active, QPalette::ButtonText));
    EXPECT_NE(disabled.palette().color(QPalette::Disabled, QPalette::WindowText),
        enabled.palette().color(QPalette::Active, QPalette::WindowText));
    // Images of different sizes are unequal anyway, so both buttons get one size and only their
    // look can differ.
    enabled.resize(100, 30);
    disabled.resize(100, 30);
    EXPECT_NE(picture(disabled), picture(enabled));
}

TEST_P(EverySkin, DisabledMenuEntriesLookDisabled)
{
    QMenu usable, unusable;
    usable.addAction(QStringLiteral("记帐凭证(&J)"));
    unusable.addAction(QStringLiteral("记帐凭证(&J)"))->setEnabled(false);
    EXPECT_NE(picture(unusable), picture(usable));
}

TEST_P(EverySkin, AReadOnlyBoxKeepsTheButtonFace)
{
    QPushButton button(QStringLiteral("浏览(&B)..."));
    QLineEdit plain, face;
    face.setReadOnly(true);
    ui::showAsButtonFace(&face);
    button.ensurePolished();
    plain.ensurePolished();
    face.ensurePolished();
    EXPECT_EQ(face.palette().color(QPalette::Base), button.palette().color(QPalette::Button));
    EXPECT_NE(face.palette().color(QPalette::Base), plain.palette().color(QPalette::Base));
}

TEST_P(EverySkin, TabBarScrollButtonsShowTheirArrows)
{
    QTabBar tabs;
    tabs.setUsesScrollButtons(true);
    // Seven tabs do not fit in 200 pixels, which is what brings up the two scroll buttons.
    for (int i = 1; i <= 7; ++i)
        tabs.addTab(QStringLiteral("权限页面 %1").arg(i));
    tabs.resize(200, tabs.sizeHint().height());
    tabs.show();
    const QList<QToolButton *> scrollers = tabs.findChildren<QToolButton *>();
    ASSERT_EQ(scrollers.size(), 2);
    for (QToolButton *arrow : scrollers) {
        ASSERT_TRUE(arrow->isVisible());
        // Same parent, place and enabled state as the scroll button, so the arrow is the
        // difference left to find.
        QToolButton blank(&tabs);
        blank.setGeometry(arrow->geometry());
        blank.setEnabled(arrow->isEnabled());
        blank.show();
        EXPECT_NE(picture(*arrow), picture(blank)) << "no arrow drawn";
    }
}

// The picker's button inside the date box draws all of its "...", as a roomy button does.
TEST_P(EverySkin, TheDateBoxButtonShowsItsDots)
{
    ui::DbDateEdit date;
    date.resize(120, 24);
    date.show();
    QToolButton roomy;
    roomy.setText(date.button()->text());
    roomy.resize(80, date.button()->height());
    roomy.show();
    // Pixels inside the frame that differ from the face: the dots.
    auto dotPixels = [](QToolButton &b) {
        // Three pixels on each side are skipped as frame, (3, 3) gives the face colour, and a
        // pixel counts when its grey value is more than 40 away from it.
        const QImage image = picture(b);
        const QRgb face = image.pixel(3, 3);
        int count = 0;
        for (int y = 3; y < image.height() - 3; ++y) {
            for (int x = 3; x < image.width() - 3; ++x)
                count += std::abs(qGray(image.pixel(x, y)) - qGray(face)) > 40;
        }
        return count;
    };
    const int whole = dotPixels(roomy);
    // Without this, two buttons that draw no dots would pass as 0 equal to 0.
    ASSERT_GT(whole, 0);
    EXPECT_EQ(dotPixels(*date.button()), whole);
}

INSTANTIATE_TEST_SUITE_P(Skins, EverySkin, testing::ValuesIn(ui::skinNumbers()),
    [](const auto &info) { return std::to_string(info.param); });

} // namespace

// The hooks through which windows dial a customer and hand a mail address to the system.
#include "ui/Desktop.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Desktop, DialAndOpenGoThroughWhatIsInstalledAndNothingDialsWithoutADialer)
{
    std::vector<QString> dialled;
    ui::Dialer previous = ui::setDialer({});
    ui::dial(QStringLiteral("客户"), QStringLiteral("010-1234")); // no dialer: nothing happens
    ui::setDialer(
        [&](const QString &name, const QString &phone) { dialled.push_back(name + phone); });
    ui::dial(QStringLiteral("客户"), QStringLiteral("010-1234"));
    EXPECT_EQ(dialled, std::vector<QString> { QStringLiteral("客户010-1234") });
    ui::setDialer(previous);

    std::vector<QUrl> opened;
    ui::UrlOpener before = ui::setUrlOpener([&](const QUrl &url) {
        opened.push_back(url);
        return false;
    });
    EXPECT_FALSE(ui::openUrl(QUrl(QStringLiteral("mailto:a@example.com"))));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front().scheme(), "mailto");
    ui::setUrlOpener(before);
}

} // namespace

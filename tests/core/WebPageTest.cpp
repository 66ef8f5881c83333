// The web-page field: what typed text stores and what the button opens.
#include "core/WebPage.h"

#include <gtest/gtest.h>

namespace {

TEST(WebPage, TypedTextAndTheAddressOpened)
{
    const struct
    {
        const char *typed;
        const char *stored;
        const char *opened;
    } cases[] = {
        { "", "", "" },
        { "   ", "", "" },
        { "http://www.velmora.example", "www.velmora.example", "http://www.velmora.example" },
        { "HTTP://Shop.example.cn/a", "Shop.example.cn/a", "http://Shop.example.cn/a" },
        { "https://secure.example.com", "https://secure.example.com",
            "https://secure.example.com" },
        { "shop.example.org", "shop.example.org", "http://shop.example.org" },
        // Long addresses are not cut here: only the field's width cuts them.
        { "http://abcdefghijklmnopqrstuvwxyz.example", "abcdefghijklmnopqrstuvwxyz.example",
            "http://abcdefghijklmnopqrstuvwxyz.example" },
        // "http://" inside the text is no prefix: kept as typed.
        { "see http://x.example", "see http://x.example", "http://see http://x.example" },
    };
    for (const auto &c : cases) {
        const QString stored = core::webPageEntry(QString::fromUtf8(c.typed));
        EXPECT_EQ(stored, QString::fromUtf8(c.stored)) << c.typed;
        // Built from the stored text, not the typed one, as the second step works on the first
        // one's result.
        EXPECT_EQ(core::webPageAddress(stored), QString::fromUtf8(c.opened)) << c.typed;
    }
}

TEST(WebPage, MailAddressesAndTheOpenerSeam)
{
    EXPECT_EQ(
        core::mailAddress(QStringLiteral("li@example.cn")), QStringLiteral("mailto:li@example.cn"));
    // No address gives an empty text, not a bare "mailto:".
    EXPECT_EQ(core::mailAddress(QString()), QString());

    QStringList opened;
    const core::AddressOpener previous
        = core::setAddressOpener([&](const QString &address) { opened << address; });
    // An empty address never reaches the opener, so the list ends with one entry.
    core::openAddress(QString());
    core::openAddress(QStringLiteral("mailto:li@example.cn"));
    core::setAddressOpener(previous);
    EXPECT_EQ(opened, QStringList { QStringLiteral("mailto:li@example.cn") });
}

} // namespace

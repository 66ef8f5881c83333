/*
 * Keeps one replaceable hook for dialling and one for opening addresses, each in a static built on
 * first use. With no hook installed, dial does nothing, while openUrl falls back to
 * QDesktopServices.
 */
#include "ui/Desktop.h"

#include <QDesktopServices>

#include <utility>

namespace ui {

namespace {

    Dialer &installedDialer()
    {
        static Dialer dialer;
        return dialer;
    }

    UrlOpener &installedOpener()
    {
        static UrlOpener opener;
        return opener;
    }

} // namespace

Dialer setDialer(Dialer dialer)
{
    // Handing back the old hook lets a caller put it back later.
    return std::exchange(installedDialer(), std::move(dialer));
}

void dial(const QString &name, const QString &phone)
{
    if (const Dialer &dialer = installedDialer())
        dialer(name, phone);
}

UrlOpener setUrlOpener(UrlOpener opener)
{
    return std::exchange(installedOpener(), std::move(opener));
}

bool openUrl(const QUrl &url)
{
    if (const UrlOpener &opener = installedOpener())
        return opener(url);
    return QDesktopServices::openUrl(url);
}

} // namespace ui

#include "core/WebPage.h"

#include "store/Field.h"

#include <QDesktopServices>
#include <QUrl>

#include <utility>

namespace core {

namespace {

    const QString webHttp = QStringLiteral("http://");
    const QString webHttps = QStringLiteral("https://");

    // Returns a reference, so setAddressOpener can replace the one shared opener; it starts empty.
    AddressOpener &addressOpener()
    {
        static AddressOpener open;
        return open;
    }

} // namespace

QString webPageEntry(const QString &typed)
{
    const QString text = typed.trimmed();
    if (text.startsWith(webHttp, Qt::CaseInsensitive))
        return text.mid(webHttp.size());
    return text;
}

QString webPageAddress(const QString &stored)
{
    const QString text = stored.trimmed();
    if (text.isEmpty())
        return {};
    if (text.startsWith(webHttp, Qt::CaseInsensitive)
        || text.startsWith(webHttps, Qt::CaseInsensitive))
        return text;
    return webHttp + text;
}

QString mailAddress(const QString &email)
{
    const QString text = email.trimmed();
    return text.isEmpty() ? QString() : QStringLiteral("mailto:") + text;
}

void installWebPageEntry(store::Field *field)
{
    field->hooks.setText = [](store::Field &f, const QString &text) {
        const QString stored = webPageEntry(text);
        if (stored.isEmpty())
            f.clear();
        else
            f.setAsString(stored);
    };
}

void openAddress(const QString &address)
{
    if (address.isEmpty())
        return;
    if (addressOpener())
        addressOpener()(address);
    else
        QDesktopServices::openUrl(QUrl(address));
}

AddressOpener setAddressOpener(AddressOpener open)
{
    // The previous opener is returned so that a caller can put it back later.
    return std::exchange(addressOpener(), std::move(open));
}

} // namespace core

#pragma once
#include <QString>

#include <functional>

namespace store {
class Field;
}

// The web-page and e-mail fields of the party editors and their contacts, and the opening of
// their addresses through the system's default action.
namespace core {

// What a typed web page stores: empty text stays empty; a leading "http://" (any letter case)
// is dropped, since the button puts it back; everything else, "https://" addresses too, is kept
// as typed. The field's own width cuts what is too long.
QString webPageEntry(const QString &typed);
// The address the web button opens: a text that starts with "http://" or "https://" as it is,
// any other with "http://" before it; empty for an empty field.
QString webPageAddress(const QString &stored);
// "mailto:" followed by the address; empty for an empty one.
QString mailAddress(const QString &email);

// Makes typed text reach `field` through webPageEntry.
void installWebPageEntry(store::Field *field);

// Opens `address` with the system's default action (the browser, the mail program). Nothing
// happens for an empty address.
void openAddress(const QString &address);

// Replaces how openAddress opens an address (tests record it instead of starting a browser);
// an empty function puts the system's default action back. Returns the previous one.
using AddressOpener = std::function<void(const QString &address)>;
AddressOpener setAddressOpener(AddressOpener opener);

} // namespace core

#pragma once
#include <QString>
#include <QUrl>

#include <functional>

// What the windows hand to the world outside the program: a telephone number to the dialer, an
// address ("mailto:...") to the system's default action. Both go through hooks, so that the
// modules need not know the shell's dialer and a test records the requests instead of dialling
// a modem or starting a mail program.
namespace ui {

// Shows the dialer for `name` at `phone`, modally.
using Dialer = std::function<void(const QString &name, const QString &phone)>;
// Installs `dialer` (the shell installs its own at start-up) and returns the one it replaces.
Dialer setDialer(Dialer dialer);
// Runs the dialer; nothing happens while none is installed.
void dial(const QString &name, const QString &phone);

// Hands `url` on; returns whether it was taken.
using UrlOpener = std::function<bool(const QUrl &url)>;
// Installs `opener` (empty: the system's default action) and returns the one it replaces.
UrlOpener setUrlOpener(UrlOpener opener);
bool openUrl(const QUrl &url);

} // namespace ui

#pragma once
// The offscreen platform warns at every raise(), which each menu command does; the warning says
// nothing about the code under test. A suite hides it from its SetUpTestSuite to its
// TearDownTestSuite; every other message goes through as before.
#include <QLatin1String>
#include <QtGlobal>

namespace testsupport {

inline QtMessageHandler &handlerBeforeQuietRaise()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

inline void quietRaise(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message == QLatin1String("This plugin does not support raise()"))
        return;
    if (QtMessageHandler previous = handlerBeforeQuietRaise())
        previous(type, context, message);
}

inline void hideRaiseWarnings()
{
    handlerBeforeQuietRaise() = qInstallMessageHandler(quietRaise);
}

inline void showRaiseWarnings()
{
    qInstallMessageHandler(handlerBeforeQuietRaise());
}

} // namespace testsupport

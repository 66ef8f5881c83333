/*
 * Holds the program-wide title and screen scale, and catches exceptions that escape event
 * delivery.
 */
#include "ui/Application.h"

#include "ui/Errors.h"
#include "ui/Language.h"

namespace ui {

namespace {
    QString &titleSlot()
    {
        // Built on first use, so the title can be read even during static initialisation.
        static QString title = QStringLiteral("Velmora v5.1");
        return title;
    }
    double scaleSlot = 1.0;
} // namespace

QString appTitle()
{
    return titleSlot();
}

void setAppTitle(const QString &title)
{
    titleSlot() = title;
}

double screenScale()
{
    return scaleSlot;
}

void setScreenScale(double scale)
{
    // Zero, a negative number or NaN falls back to 1.
    scaleSlot = scale > 0 ? scale : 1.0;
}

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{
    installChineseLanguage();
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportCurrentException();
        // The event counts as not handled once its exception has been reported.
        return false;
    }
}

} // namespace ui

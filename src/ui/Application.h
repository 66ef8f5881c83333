#pragma once
#include <QApplication>
#include <QString>

namespace ui {

// The application title: the caption of error boxes and of every message box that does not
// name its own. Set once at start-up; "Velmora v5.1" until then.
QString appTitle();
void setAppTitle(const QString &title);

// The screen scale factor (pixels per inch / 96), set once by the main window at start-up.
// Forms created while it is not 1 scale their grids and client size by it.
double screenScale();
void setScreenScale(double scale);

// The program's QApplication: Chinese from its creation (installChineseLanguage), and the last
// line of the error boundary. An exception that leaves an
// event handler not wrapped by connectHandler()/guarded() is reported here like any other, so
// it never reaches the event loop.
class Application : public QApplication
{
    Q_OBJECT
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace ui

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora v5.1"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Velmora v5.1"));
    window.resize(800, 600);
    window.show();
    return app.exec();
}

/*
 * Maps a topic number to a file on disk and shows it. The number lives on the widgets as a dynamic
 * property, so widgets need no common base class; helpContext() reads it back by walking up the
 * parents. showHelp() looks the file up through helpTopicFile(), which searches helpDir(), and
 * then runs a modal viewer or a message box, both of which go through the current prompter.
 */
#include "ui/Help.h"

#include "ui/Application.h"
#include "ui/Messages.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>

namespace ui {

namespace {
    const char contextProperty[] = "helpContext";

    QString &helpDirSlot()
    {
        static QString dir;
        return dir;
    }
} // namespace

QString helpDir()
{
    // An empty folder counts as unset, so setHelpDir() with an empty text brings back the default.
    if (!helpDirSlot().isEmpty())
        return helpDirSlot();
    return QCoreApplication::applicationDirPath() + QStringLiteral("/help");
}

void setHelpDir(const QString &dir)
{
    helpDirSlot() = dir;
}

QString helpTopicFile(int context)
{
    const QDir dir(helpDir());
    // The order decides when several files exist: for topic 12, "12.html" wins over "12.htm" and
    // "12.txt".
    for (const char *suffix : { ".html", ".htm", ".txt" }) {
        const QString path = dir.filePath(QString::number(context) + QLatin1String(suffix));
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

void setHelpContext(QWidget *widget, int context)
{
    widget->setProperty(contextProperty, context);
}

int helpContext(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        // A widget without the property yields 0, and numbers below 1 count as none, so the walk
        // goes on.
        const int context = w->property(contextProperty).toInt();
        if (context > 0)
            return context;
        // The walk ends at the window itself; a dialog without a number does not take the topic of
        // the window that owns it.
        if (w->isWindow())
            break;
    }
    return 0;
}

void showHelp(int context, QWidget *parent)
{
    const QString path = helpTopicFile(context);
    if (path.isEmpty()) {
        Messages::ask(MessageRequest(
            MessageKind::Information, QStringLiteral("没有找到帮助主题 %1。").arg(context))
                          .withParent(parent));
        return;
    }
    QDialog viewer(parent);
    viewer.setObjectName(QStringLiteral("dlgHelpTopic"));
    viewer.setWindowTitle(appTitle() + QStringLiteral(" - 帮助"));
    viewer.resize(640, 480);
    auto *browser = new QTextBrowser(&viewer);
    browser->setObjectName(QStringLiteral("browserTopic"));
    browser->setOpenExternalLinks(true);
    if (path.endsWith(QLatin1String(".txt"))) {
        QFile file(path);
        // A file that cannot be opened leaves the viewer empty.
        if (file.open(QIODevice::ReadOnly))
            browser->setPlainText(QString::fromUtf8(file.readAll()));
    } else {
        browser->setSource(QUrl::fromLocalFile(path));
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, &viewer);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("关闭(&C)"));
    QObject::connect(buttons, &QDialogButtonBox::rejected, &viewer, &QDialog::reject);
    auto *layout = new QVBoxLayout(&viewer);
    layout->addWidget(browser);
    layout->addWidget(buttons);
    exec(viewer);
}

} // namespace ui

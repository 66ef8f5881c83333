#pragma once
#include <QString>

class QWidget;

namespace ui {

// The help folder: "help" beside the program unless set otherwise. Topic n is the file
// "<n>.html", "<n>.htm" or "<n>.txt" in it.
QString helpDir();
void setHelpDir(const QString &dir);

// The file of topic `context`, or an empty text when the folder has none.
QString helpTopicFile(int context);

// The help topic of a widget: its own number, else that of the nearest parent that has one.
void setHelpContext(QWidget *widget, int context);
int helpContext(const QWidget *widget);

// Shows topic `context` in the help viewer (a modal dialog) when its file is present, else an
// information box naming the topic number.
void showHelp(int context, QWidget *parent = nullptr);

} // namespace ui

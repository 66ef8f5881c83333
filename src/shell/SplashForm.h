#pragma once
#include <QPixmap>
#include <QWidget>

class QLabel;
namespace shell {

// The program's logo: a round badge with a "V", `size` pixels square.
QPixmap logoPixmap(int size);
// The web page of the product's service (help menu, about box).
extern const char *const serviceWebAddress;

// The splash window shown while the program starts: no border, centred on the desktop, a
// 473 by 292 picture holding the title, the version "v5.1版" and two logos.
class TfrmSplash : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmSplash(QWidget *parent = nullptr);

    // Shows the window and paints it at once, before the event loop runs.
    void showNow();

    QLabel *Image1; // the picture
};

} // namespace shell

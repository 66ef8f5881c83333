#include "shell/SplashForm.h"

#include <QApplication>
#include <QByteArrayView>
#include <QImage>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QResource>
#include <QScreen>

#include <cctype>

// The pictures live in a resource of this static library; without an explicit init the linker
// may drop the resource's registration.
static void initPictures()
{
    Q_INIT_RESOURCE(pictures);
}

namespace shell {

const char *const serviceWebAddress = "https://velmora.example.com/service";

QPixmap logoPixmap(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, size, size);
    fill.setColorAt(0, QColor(0x4f, 0x9a, 0x3a));
    fill.setColorAt(1, QColor(0x1f, 0x5e, 0x2a));
    p.setBrush(fill);
    p.setPen(QPen(QColor(0xf4, 0xf9, 0xee), qMax(1, size / 24)));
    const qreal m = size * 0.06;
    p.drawEllipse(QRectF(m, m, size - 2 * m, size - 2 * m));
    QPainterPath v;
    v.moveTo(size * 0.28, size * 0.28);
    v.lineTo(size * 0.50, size * 0.74);
    v.lineTo(size * 0.72, size * 0.28);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, size * 0.11, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(v);
    return pixmap;
}

namespace {

    // The picture is kept as a binary PPM ("P6", width, height, 255, then RGB bytes) stored
    // uncompressed: its pixels are taken straight from the program's data, with no image
    // reader to look up (the first lookup scans the image format plugins).
    QPixmap splashPicture()
    {
        const QResource resource(QStringLiteral(":/shell/pictures/splash.ppm"));
        const QByteArrayView bytes(resource.data(), resource.size());
        QList<QByteArrayView> header;
        qsizetype at = 0;
        while (header.size() < 4 && at < bytes.size()) {
            while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at])))
                ++at;
            const qsizetype start = at;
            while (at < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[at])))
                ++at;
            header.append(bytes.sliced(start, at - start));
        }
        ++at; // the one white-space character after the maximum value
        bool wide = false, high = false;
        const int width = header.value(1).toInt(&wide);
        const int height = header.value(2).toInt(&high);
        if (header.size() < 4 || header[0] != "P6" || header[3] != "255" || !wide || !high
            || width <= 0 || height <= 0 || bytes.size() - at < qsizetype(width) * height * 3) {
            return QPixmap();
        }
        const QImage rgb(reinterpret_cast<const uchar *>(bytes.data() + at), width, height,
            qsizetype(width) * 3, QImage::Format_RGB888);
        return QPixmap::fromImage(rgb.convertToFormat(QImage::Format_RGB32));
    }

} // namespace

TfrmSplash::TfrmSplash(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    initPictures();
    setObjectName(QStringLiteral("frmSplash"));
    setFixedSize(473, 292);

    // One finished picture: the title, the version and both logos are in it. Drawing them here
    // would load two faces of the CJK font and render their large glyphs before anything shows.
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(splashPicture());
    Image1->setGeometry(0, 0, 473, 292);

    if (const QScreen *screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfrmSplash::showNow()
{
    show();
    raise();
    repaint();
    QApplication::processEvents();
}

} // namespace shell

#include "shell/SplashForm.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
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

    QPixmap splashPicture()
    {
        QPixmap pixmap(473, 292);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient sky(0, 0, 0, 292);
        sky.setColorAt(0, QColor(0xee, 0xf7, 0xe8));
        sky.setColorAt(1, QColor(0xb9, 0xdc, 0xa6));
        p.fillRect(pixmap.rect(), sky);
        p.setPen(QPen(QColor(0x4f, 0x8a, 0x3a), 2));
        p.drawRect(pixmap.rect().adjusted(1, 1, -2, -2));
        QFont title(QStringLiteral("Noto Sans CJK SC"));
        title.setPixelSize(44);
        title.setBold(true);
        p.setFont(title);
        p.setPen(QColor(0x1f, 0x4e, 0x1a));
        p.drawText(QRect(0, 70, 473, 60), Qt::AlignCenter, QStringLiteral("Velmora"));
        QFont sub(QStringLiteral("Noto Sans CJK SC"));
        sub.setPixelSize(20);
        p.setFont(sub);
        p.drawText(QRect(0, 135, 473, 34), Qt::AlignCenter, QStringLiteral("财务进销存管理系统"));
        return pixmap;
    }

} // namespace

TfrmSplash::TfrmSplash(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setFixedSize(473, 292);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(splashPicture());
    Image1->setGeometry(0, 0, 473, 292);

    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setPixmap(shell::logoPixmap(56));
    Image2->setGeometry(20, 20, 56, 56);

    Image3 = new QLabel(this);
    Image3->setObjectName(QStringLiteral("Image3"));
    Image3->setPixmap(shell::logoPixmap(32));
    Image3->setGeometry(421, 240, 32, 32);

    Label1 = new QLabel(QStringLiteral("v5.1版"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setStyleSheet(QStringLiteral("background: transparent; color: #1f4e1a;"));
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(16);
    Label1->setFont(font);
    Label1->setGeometry(200, 185, 73, 24);
    Label1->setAlignment(Qt::AlignCenter);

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

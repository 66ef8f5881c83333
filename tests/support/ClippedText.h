#pragma once
// What a window cuts off once laid out: a caption wider than the window (the window manager cuts
// it), a label whose text is wider than the label, a button narrower than its text needs.
//
//   EXPECT_EQ(testsupport::clippedTexts(dialog), QStringList());
#include "ui/Application.h"
#include "ui/Scaling.h"
#include "ui/Skins.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace testsupport {

inline QStringList clippedTexts(QWidget &window)
{
    window.show();
    if (window.layout())
        window.layout()->activate();
    QApplication::processEvents();
    QStringList cut;
    const QString title = window.windowTitle();
    if (window.width() < ui::captionWidth(title))
        cut << QStringLiteral("caption '%1': %2 < %3")
                   .arg(title)
                   .arg(window.width())
                   .arg(ui::captionWidth(title));
    for (QLabel *label : window.findChildren<QLabel *>()) {
        if (!label->isVisibleTo(&window) || label->wordWrap() || label->text().isEmpty()
            || Qt::mightBeRichText(label->text()))
            continue;
        QString text = label->text();
        if (label->buddy())
            text.remove(QLatin1Char('&'));
        int need = 0;
        for (const QString &line : text.split(QLatin1Char('\n')))
            need = qMax(need, label->fontMetrics().horizontalAdvance(line));
        const int room = label->contentsRect().width() - 2 * label->margin();
        if (need > room)
            cut << QStringLiteral("label '%1': %2 > %3").arg(text).arg(need).arg(room);
    }
    for (QAbstractButton *button : window.findChildren<QAbstractButton *>()) {
        if (!button->isVisibleTo(&window) || button->text().isEmpty())
            continue;
        if (button->sizeHint().width() > button->width())
            cut << QStringLiteral("button '%1': %2 > %3")
                       .arg(button->text())
                       .arg(button->sizeHint().width())
                       .arg(button->width());
    }
    window.hide();
    return cut;
}

// Runs `check` under every skin and at the screen scales 1 and 1.5 (the application font grown
// to match, as on a screen of 144 dpi), naming each in `where`; restores the look after.
inline void forEverySkinAndScale(const std::function<void(const QString &where)> &check)
{
    const QString sheet = qApp->styleSheet();
    const QFont font = QApplication::font();
    for (const double scale : { 1.0, 1.5 }) {
        QFont scaled = font;
        scaled.setPointSizeF(font.pointSizeF() * scale);
        QApplication::setFont(scaled);
        ui::setScreenScale(scale);
        for (const int skin : ui::skinNumbers()) {
            ui::applySkin(skin);
            check(QStringLiteral("skin %1 scale %2").arg(skin).arg(scale));
        }
    }
    ui::setScreenScale(1.0);
    QApplication::setFont(font);
    qApp->setStyleSheet(sheet);
}

} // namespace testsupport

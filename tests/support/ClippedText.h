#pragma once
// What a window cuts off once laid out: a caption wider than the window (the window manager cuts
// it), a label whose text is wider than the label, a button narrower than its text needs (for a
// button of a fixed width, such as the "..." beside a box: less room inside its border and
// padding than its text needs).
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
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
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
        // A button of a fixed width (the "..." beside a box) is as narrow as its text: what
        // counts is the room the skin leaves for the text inside its border and padding.
        if (auto *push = qobject_cast<QPushButton *>(button);
            push && push->minimumWidth() == push->maximumWidth()) {
            QStyleOptionButton option;
            option.initFrom(push);
            option.text = push->text();
            const int room = push->style()
                                 ->subElementRect(QStyle::SE_PushButtonContents, &option, push)
                                 .width();
            const int need = push->fontMetrics().horizontalAdvance(push->text());
            if (need > room)
                cut << QStringLiteral("button '%1': %2 > %3 inside")
                           .arg(push->text())
                           .arg(need)
                           .arg(room);
            continue;
        }
        // A button inside a box (the date box's "...") is placed by the box, not by its size
        // hint: its text must fit inside its border of one pixel (the skins give it no padding).
        if (qobject_cast<QLineEdit *>(button->parentWidget())) {
            const int room = button->width() - 2;
            const int need = button->fontMetrics().horizontalAdvance(button->text());
            if (need > room)
                cut << QStringLiteral("button '%1': %2 > %3 inside its box")
                           .arg(button->text())
                           .arg(need)
                           .arg(room);
            continue;
        }
        if (button->sizeHint().width() > button->width())
            cut << QStringLiteral("button '%1': %2 > %3")
                       .arg(button->text())
                       .arg(button->sizeHint().width())
                       .arg(button->width());
    }
    window.hide();
    return cut;
}

// clippedTexts() with each page of the window's tab widgets shown in turn, every cut text after
// its page's title; `lookupButtons` counts the "..." buttons seen on the pages.
inline QStringList clippedTextsOnEveryPage(QWidget &window, int *lookupButtons = nullptr)
{
    QStringList cut;
    const auto look = [&](const QString &page) {
        for (const QString &text : clippedTexts(window))
            cut << page + text;
        if (lookupButtons) {
            for (const QPushButton *b : window.findChildren<QPushButton *>())
                *lookupButtons += b->text() == QStringLiteral("...") && b->isVisibleTo(&window);
        }
    };
    const QList<QTabWidget *> tabs = window.findChildren<QTabWidget *>();
    if (tabs.isEmpty())
        look(QString());
    for (QTabWidget *tab : tabs) {
        const int shown = tab->currentIndex();
        for (int i = 0; i < tab->count(); ++i) {
            if (!tab->isTabVisible(i))
                continue;
            tab->setCurrentIndex(i);
            look(tab->tabText(i) + QStringLiteral(": "));
        }
        tab->setCurrentIndex(shown);
    }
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

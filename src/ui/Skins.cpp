#include "ui/Skins.h"

#include <QApplication>
#include <QColor>
#include <QStyle>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <array>

namespace ui {

namespace {

    struct Look
    {
        int number;
        const char *name;
        const char *window; // window and panel background
        const char *base; // edit boxes, grids
        const char *text; // text on both
        const char *button; // button face
        const char *buttonEdge; // button and box borders
        const char *highlight; // selection, focus frame
        const char *highlightText;
        const char *header; // grid headers, menu bar
        int radius; // corner rounding of buttons and boxes
    };

    // A few looks that differ in more than their colour: classic square grey, flat rounded modern
    // ones, a dark one for night work.
    constexpr std::array looks {
        Look { 0, "经典", "#d4d0c8", "#ffffff", "#000000", "#d4d0c8", "#808080", "#0a246a",
            "#ffffff", "#d4d0c8", 0 },
        Look { 1, "海蓝", "#dfe9f5", "#ffffff", "#10243e", "#c3d7ee", "#6f93c0", "#2f6db5",
            "#ffffff", "#b3cbe8", 3 },
        Look { 2, "夜色", "#2b2b2b", "#1e1e1e", "#e0e0e0", "#3c3f41", "#5a5d5f", "#2d6099",
            "#ffffff", "#323232", 3 },
        Look { 3, "翠绿", "#e3f1e3", "#ffffff", "#102a10", "#c5e3c5", "#6aa56a", "#2e7d32",
            "#ffffff", "#b2d8b2", 4 },
        Look { 4, "暖橙", "#fbeee0", "#fffaf4", "#3a2210", "#f6d7b4", "#c9884a", "#d2691e",
            "#ffffff", "#f1c89a", 4 },
        Look { 5, "银灰", "#f2f2f2", "#ffffff", "#202020", "#fafafa", "#b0b0b0", "#5c7080",
            "#ffffff", "#e6e6e6", 6 },
        Look { 46, "淡绿", "#eef7e8", "#ffffff", "#1a2a14", "#dcedd0", "#8fb27a", "#4f8a3a",
            "#ffffff", "#d2e7c3", 2 },
    };

    const Look *findLook(int number)
    {
        auto it = std::find_if(
            looks.begin(), looks.end(), [number](const Look &l) { return l.number == number; });
        return it == looks.end() ? nullptr : &*it;
    }

    // Disabled text: the text colour halfway into the window colour, so it reads as greyed on light
    // and dark looks alike.
    QString disabledText(const Look &l)
    {
        const QColor text(QLatin1String(l.text)), window(QLatin1String(l.window));
        return QColor((text.red() + window.red()) / 2, (text.green() + window.green()) / 2,
            (text.blue() + window.blue()) / 2)
            .name();
    }

    QString sheetOf(const Look &l)
    {
        return QStringLiteral(
            "QWidget { background-color: %1; color: %3; }\n"
            "QLineEdit, QPlainTextEdit, QTextEdit, QAbstractSpinBox, QComboBox, "
            "QAbstractItemView { background-color: %2; color: %3; border: 1px solid %5; "
            "border-radius: %9px; alternate-background-color: %8; "
            "selection-background-color: %6; "
            "selection-color: %7; }\n"
            "QLineEdit:focus, QComboBox:focus, QAbstractSpinBox:focus { border: 1px solid "
            "%6; "
            "}\n"
            "QPushButton, QToolButton { background-color: %4; color: %3; border: 1px solid "
            "%5; border-radius: %9px; padding: 3px 10px; }\n"
            "QPushButton:hover, QToolButton:hover { border-color: %6; }\n"
            "QPushButton:pressed, QToolButton:pressed { background-color: %8; }\n"
            "QPushButton:default { border: 2px solid %6; }\n"
            // A lookup button is as narrow as its three dots: a button's padding would cut
            // them to one.
            "QPushButton[lookupButton=\"true\"] { padding: 0px; }\n"
            "QWidget:disabled { color: %10; }\n"
            "QLineEdit[buttonFace=\"true\"] { background-color: %4; }\n"
            "QTabBar QToolButton, QLineEdit QToolButton { padding: 0px; border-radius: 0px; }\n"
            "QFileDialog QToolButton { padding: 1px; }\n"
            "QHeaderView::section { background-color: %8; color: %3; border: 1px solid %5; "
            "padding: 2px 4px; }\n"
            "QMenuBar, QStatusBar { background-color: %8; color: %3; }\n"
            "QMenuBar::item:selected, QMenu::item:selected { background-color: %6; color: "
            "%7; }\n"
            "QMenu { background-color: %2; color: %3; border: 1px solid %5; }\n"
            "QTabBar::tab { background-color: %4; color: %3; border: 1px solid %5; padding: "
            "4px 10px; }\n"
            "QTabBar::tab:selected { background-color: %2; }\n"
            "QMenuBar::item:disabled, QMenu::item:disabled, QTabBar::tab:disabled { "
            "color: %10; }\n")
            .arg(QLatin1String(l.window), QLatin1String(l.base), QLatin1String(l.text),
                QLatin1String(l.button), QLatin1String(l.buttonEdge), QLatin1String(l.highlight),
                QLatin1String(l.highlightText), QLatin1String(l.header), QString::number(l.radius))
            .arg(disabledText(l));
    }

    int appliedSkin = -1;

} // namespace

QList<int> skinNumbers()
{
    QList<int> numbers;
    for (const Look &l : looks)
        numbers.append(l.number);
    return numbers;
}

bool hasSkin(int number)
{
    return findLook(number) != nullptr;
}

QString skinName(int number)
{
    const Look *look = findLook(number);
    return look ? QString::fromUtf8(look->name) : QString();
}

QString skinStyleSheet(int number)
{
    const Look *look = findLook(number);
    return look ? sheetOf(*look) : QString();
}

bool applySkin(int number)
{
    const Look *look = findLook(number);
    if (!look)
        return false;
    qApp->setStyleSheet(sheetOf(*look));
    appliedSkin = number;
    return true;
}

int currentSkin()
{
    return appliedSkin;
}

void showAsButtonFace(QWidget *box)
{
    QPalette face = box->palette();
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    box->setPalette(face);
    box->setProperty("buttonFace", true);
    // A skin already applied reads the property only when the box is polished again.
    box->style()->unpolish(box);
    box->style()->polish(box);
}

} // namespace ui

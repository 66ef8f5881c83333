#pragma once
#include <QLocale>

namespace ui {

// The locale the program speaks whatever the user's settings: Simplified Chinese of mainland
// China. Month and day names, the morning/afternoon designators and Qt's own widgets follow it.
QLocale programLocale();

// Makes the running application Chinese: programLocale() becomes the default locale and Qt's
// own translations (standard buttons 是/否/确定/取消, the file, folder and print dialogs) are
// loaded from Qt's translations folder. Safe to call more than once. Returns false when Qt's
// Chinese catalogue is not installed; the program then still runs, with Qt's English texts.
bool installChineseLanguage();

} // namespace ui

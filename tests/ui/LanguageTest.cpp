// The program speaks Chinese around its own texts: Qt's standard buttons and dialogs, and the
// locale's month names.
#include "ui/Language.h"
#include "ui/Messages.h"
#include "ui/Scaling.h"

#include <QAbstractButton>
#include <QDate>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <map>

namespace {

// Installs the Chinese language before a test and reads texts back from message boxes, a file
// dialog and the locales. A failed installation stops the test in SetUp, since the expectations
// mean nothing without it. The default locale is shared by the whole process, so TearDown sets it
// back to C. Message requests pass through Messages::completed() before makeMessageBox() builds
// the box, which can be inspected without being run.
class ChineseProgram : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(ui::installChineseLanguage()); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

TEST_F(ChineseProgram, AQuestionBoxShowsChineseButtons)
{
    // The request names neither a caption nor a default button; completed() supplies both, as the
    // last two checks show.
    const ui::MessageRequest request = ui::Messages::completed(
        ui::MessageRequest(ui::MessageKind::Question, QStringLiteral("需要备份您的数据吗？"))
            .withButtons(ui::Button::Yes | ui::Button::No | ui::Button::Ok | ui::Button::Cancel
                | ui::Button::Retry));
    const std::unique_ptr<QMessageBox> box = ui::makeMessageBox(request);
    // Keyed by standard button, so the order in which the box lists its buttons does not matter.
    std::map<QMessageBox::StandardButton, QString> texts;
    for (QAbstractButton *b : box->buttons())
        texts[box->standardButton(b)] = b->text();
    EXPECT_EQ(texts[QMessageBox::Yes], QStringLiteral("是(&Y)"));
    EXPECT_EQ(texts[QMessageBox::No], QStringLiteral("否(&N)"));
    EXPECT_EQ(texts[QMessageBox::Ok], QStringLiteral("确定"));
    EXPECT_EQ(texts[QMessageBox::Cancel], QStringLiteral("取消"));
    EXPECT_EQ(texts[QMessageBox::Retry], QStringLiteral("重试"));
    EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Ok));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Velmora v5.1"));
}

TEST_F(ChineseProgram, QtsOwnDialogsAreChinese)
{
    QFileDialog dialog(nullptr, QStringLiteral("保存为 PDF"));
    // Set before the search: a native dialog has no Qt child widgets, so the label can be found
    // only in Qt's own version.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const auto *lookIn = dialog.findChild<QLabel *>(QStringLiteral("lookInLabel"));
    ASSERT_TRUE(lookIn);
    EXPECT_EQ(lookIn->text(), QStringLiteral("查找范围："));
}

TEST_F(ChineseProgram, MonthNamesAreChineseWhateverTheUsersLocale)
{
    // A default-constructed QLocale follows the default that the installation set, while
    // programLocale() is asked directly below; MMM gives "12月" in both.
    EXPECT_EQ(QLocale().toString(QDate(2026, 12, 17), QStringLiteral("yyyy MMM dd")),
        QStringLiteral("2026 12月 17"));
    EXPECT_EQ(ui::programLocale().toString(QDate(2026, 12, 17), QStringLiteral("dd MMM yy")),
        QStringLiteral("17 12月 26"));
}

// A box with a short text and a long caption: the window manager cuts a caption wider than its
// window, so the box holds the width the caption needs.
TEST_F(ChineseProgram, AShortMessageKeepsItsCaptionWhole)
{
    const QString caption = QStringLiteral("欢迎使用 Velmora－财务进销存管理系统");
    const std::unique_ptr<QMessageBox> box = ui::makeMessageBox(ui::Messages::completed(
        ui::MessageRequest(ui::MessageKind::Error, QStringLiteral("未选择帐套"))
            .withCaption(caption)));
    // The width is settled by the layout when the box is shown, so it is measured afterwards. The
    // text is far shorter than the caption and would not make the box wide enough by itself.
    box->show();
    EXPECT_GE(box->width(), ui::captionWidth(caption));
    box->hide();
}

} // namespace

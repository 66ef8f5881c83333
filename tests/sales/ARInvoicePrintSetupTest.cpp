// The invoice print options: the company's invoice message and switch, and the logo file.
#include "ARInvoicePrintFixture.h"
#include "sales/ARInvoiceSetupForm.h"
#include "support/MessageScript.h"
#include "support/TempDir.h"
#include "ui/DbCheck.h"
#include "ui/DbEdit.h"
#include "ui/DbRadioGroup.h"

#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Action = sales::TfrmARInvoiceSetup::LogoAction;

// Gives each test a company row with known print options and a scratch folder that stands for the
// place where the logo is kept. The dialog gets both when it is built, and the tests then compare
// the stored row and the logo file with what was done in the dialog.
class InvoiceSetup : public salestest::InvoicePrintFixture
{
protected:
    void SetUp() override
    {
        InvoicePrintFixture::SetUp();
        // The message and the switch start with values other than the ones the tests enter, so a
        // store that did not happen shows up.
        db()->exec(QStringLiteral("UPDATE Company SET ARInvoiceMessage = '谢谢惠顾', "
                                  "ARInvoiceStyle = 1, ARInvoiceAustralia = 0"));
    }

    // Types `text` over the box's text, as a user does.
    static void type(ui::DbEdit *edit, const QString &text)
    {
        edit->setFocus();
        // With everything selected, the typed text replaces the old text instead of being added to
        // it.
        edit->selectAll();
        // One key event carries the whole string as its text, so Chinese characters need no key
        // codes. It reaches the box as typing does, which setText would not.
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, text, Qt::NoModifier);
    }

    // A bitmap of `width` pixels in the scratch folder.
    QString bitmap(const QString &name, int width)
    {
        // The width is the mark by which the tests tell one picture from another.
        QImage image(width, 10, QImage::Format_RGB32);
        image.fill(Qt::blue);
        const QString path = folder.file(name);
        EXPECT_TRUE(image.save(path, "BMP"));
        return path;
    }
    QString logo() const { return sales::invoiceLogoFile(folder.path()); }
    // Reads the file again at each call, so it sees what is on disk and not what a dialog shows.
    int logoWidth() const { return QImage(logo()).width(); }

    testsupport::TempDir folder;
};

TEST_F(InvoiceSetup, ShowsTheOptionsAndTheLogoAndOkStoresAnEditedMessageAndSwitch)
{
    // The logo must be in place before the dialog is built, because its picture is checked without
    // the dialog ever being shown.
    QFile::copy(bitmap(QStringLiteral("a.bmp"), 30), logo());
    sales::TfrmARInvoiceSetup dialog(db(), folder.path());
    EXPECT_EQ(dialog.windowTitle(), "票据打印选项");
    EXPECT_EQ(dialog.picture().width(), 30);
    EXPECT_EQ(dialog.editARInvoiceMessage->text(), "谢谢惠顾");
    EXPECT_TRUE(dialog.rgARInvoiceStyle->button(1)->isChecked());
    EXPECT_EQ(dialog.rgARInvoiceStyle->button(0)->text(), "标准");
    EXPECT_EQ(dialog.rgARInvoiceStyle->button(1)->text(), "专业");
    // The style is shown, not chosen here.
    dialog.rgARInvoiceStyle->button(0)->click();
    EXPECT_TRUE(dialog.rgARInvoiceStyle->button(1)->isChecked());

    type(dialog.editARInvoiceMessage, QStringLiteral("欢迎再来"));
    dialog.chkARInvoiceAustralia->click();
    dialog.btnOK->click();

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(scalar("SELECT ARInvoiceMessage FROM Company").toString(), "欢迎再来");
    EXPECT_EQ(scalar("SELECT ARInvoiceAustralia FROM Company").toInt(), 1);
    // Still 1, although the button of style 0 was clicked before OK.
    EXPECT_EQ(scalar("SELECT ARInvoiceStyle FROM Company").toInt(), 1);
    EXPECT_EQ(logoWidth(), 30) << "no picture command: the file stays";
}

// One picture command followed by OK or Cancel, with the width that tells which logo is on disk at
// the end: 50 for the new one, 30 for the old one, 0 for none.
struct LogoCase
{
    const char *name;
    bool load; // else clear
    bool ok; // else cancel
    int width; // of the logo file afterwards; 0: none
};

void PrintTo(const LogoCase &c, std::ostream *os)
{
    *os << c.name;
}

class LogoCommands : public InvoiceSetup, public ::testing::WithParamInterface<LogoCase>
{
};

TEST_P(LogoCommands, TheFileChangesOnlyOnOk)
{
    const LogoCase &c = GetParam();
    QFile::copy(bitmap(QStringLiteral("old.bmp"), 30), logo());
    const QString chosen = bitmap(QStringLiteral("new.bmp"), 50);
    sales::TfrmARInvoiceSetup dialog(db(), folder.path());
    testsupport::MessageScript script;
    if (c.load) {
        // Set up before the click, because the file dialog opens and closes inside click(). The
        // cast to a reference throws if some other dialog comes up.
        script.dialog([&chosen](QDialog &d) {
            auto &files = dynamic_cast<QFileDialog &>(d);
            EXPECT_EQ(files.windowTitle(), "Select logo");
            EXPECT_EQ(files.nameFilters(), QStringList { "Bitmaps (*.bmp)" });
            files.selectFile(chosen);
            d.accept();
        });
        dialog.btnLoad->click();
        EXPECT_EQ(dialog.pendingLogo(), Action::Load);
        // The dialog shows the new picture at once, while the file on disk waits for OK.
        EXPECT_EQ(dialog.picture().width(), 50);
    } else {
        dialog.btnClear->click();
        EXPECT_EQ(dialog.pendingLogo(), Action::Clear);
        EXPECT_TRUE(dialog.picture().isNull());
    }
    // The message is edited as well, so that Cancel has to drop both changes and OK has to store
    // both.
    type(dialog.editARInvoiceMessage, QStringLiteral("改过"));
    (c.ok ? dialog.btnOK : dialog.btnCancel)->click();

    EXPECT_EQ(dialog.result(), c.ok ? QDialog::Accepted : QDialog::Rejected);
    EXPECT_EQ(QFile::exists(logo()), c.width != 0);
    if (c.width != 0) {
        EXPECT_EQ(logoWidth(), c.width);
    }
    EXPECT_EQ(
        scalar("SELECT ARInvoiceMessage FROM Company").toString(), c.ok ? "改过" : "谢谢惠顾");
}

INSTANTIATE_TEST_SUITE_P(Logo, LogoCommands,
    ::testing::Values(LogoCase { "LoadOk", true, true, 50 },
        LogoCase { "LoadCancel", true, false, 30 }, LogoCase { "ClearOk", false, true, 0 },
        LogoCase { "ClearCancel", false, false, 30 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(InvoiceSetup, ACancelledFileDialogChangesNothing)
{
    sales::TfrmARInvoiceSetup dialog(db(), folder.path());
    testsupport::MessageScript script;
    script.dialog(QDialog::Rejected);
    dialog.btnLoad->click();
    // No command is pending after the cancelled choice, so the OK that follows must not create a
    // logo file where there was none.
    EXPECT_EQ(dialog.pendingLogo(), Action::None);
    dialog.btnOK->click();
    EXPECT_FALSE(QFile::exists(logo()));
}

} // namespace

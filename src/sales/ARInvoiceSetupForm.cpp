/*
 * Edits the invoice printing options: a message, a flag and a style bound to fields of the Company
 * row, and a logo kept as a bitmap file in a folder. Until OK, changes are only held: the row's
 * edit in the table, the logo in picture_, with pending_ telling what to do with the file. OK
 * posts the row first and then writes or removes the file. Leaving any other way cancels the row's
 * edit, and the logo file needs no undoing because it has not been touched.
 */
#include "sales/ARInvoiceSetupForm.h"

#include "store/Table.h"
#include "ui/Buttons.h"
#include "ui/DataSource.h"
#include "ui/DbCheck.h"
#include "ui/DbEdit.h"
#include "ui/DbRadioGroup.h"
#include "ui/Messages.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace sales {

// Without the test an empty folder would give a path in the working directory, since QDir takes an
// empty path as the current one.
QString invoiceLogoFile(const QString &folder)
{
    return folder.isEmpty() ? QString() : QDir(folder).filePath(invoiceLogoFileName);
}

TfrmARInvoiceSetup::TfrmARInvoiceSetup(store::DatabasePtr db, QString folder, QWidget *parent)
    : ui::Dialog(QStringLiteral("frmARInvoiceSetup"), parent)
    , db_(std::move(db))
    , folder_(std::move(folder))
{
    setWindowTitle(QStringLiteral("票据打印选项"));

    // The parameter db has been moved from by now, so db_ has to be used here.
    tblCompany = new store::Table(db_, QStringLiteral("Company"), this);
    tblCompany->setObjectName(QStringLiteral("tblCompany"));
    tblCompany->open();
    tblCompany->first();
    dsCompany = new ui::DataSource(tblCompany, this);
    dsCompany->setObjectName(QStringLiteral("dsCompany"));

    grpLogo = new QGroupBox(QStringLiteral("企业标志"), this);
    grpLogo->setObjectName(QStringLiteral("grpLogo"));
    Image1 = new QLabel(grpLogo);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(240, 90);
    Image1->setScaledContents(true); // stretched, as the logo prints
    Image1->setFrameShape(QFrame::StyledPanel);
    btnLoad = ui::makeButton(this, QStringLiteral("btnLoad"), QStringLiteral("载入..."),
        &TfrmARInvoiceSetup::btnLoadClick);
    btnClear = ui::makeButton(this, QStringLiteral("btnClear"), QStringLiteral("清除"),
        &TfrmARInvoiceSetup::btnClearClick);
    // Without a folder there is no file to write or remove, so the logo cannot be changed.
    btnLoad->setEnabled(!folder_.isEmpty());
    btnClear->setEnabled(!folder_.isEmpty());
    auto *logoLayout = new QHBoxLayout(grpLogo);
    logoLayout->addWidget(Image1);
    auto *logoButtons = new QVBoxLayout;
    logoButtons->addWidget(btnLoad);
    logoButtons->addWidget(btnClear);
    logoButtons->addStretch();
    logoLayout->addLayout(logoButtons);

    lblMessage = new QLabel(QStringLiteral("信息:"), this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    editARInvoiceMessage = new ui::DbEdit(dsCompany, QStringLiteral("ARInvoiceMessage"), this);
    editARInvoiceMessage->setObjectName(QStringLiteral("editARInvoiceMessage"));
    lblMessage->setBuddy(editARInvoiceMessage);
    chkARInvoiceAustralia = new ui::DbCheck(
        dsCompany, QStringLiteral("ARInvoiceAustralia"), QStringLiteral("澳大利亚单据逻辑"), this);
    chkARInvoiceAustralia->setObjectName(QStringLiteral("chkARInvoiceAustralia"));
    // The two captions pair with the stored values by position: 0 for the first, 1 for the second.
    rgARInvoiceStyle = new ui::DbRadioGroup(dsCompany, QStringLiteral("ARInvoiceStyle"),
        QStringLiteral("样式(特征)"), { QStringLiteral("标准"), QStringLiteral("专业") }, { 0, 1 },
        this);
    rgARInvoiceStyle->setObjectName(QStringLiteral("rgARInvoiceStyle"));
    rgARInvoiceStyle->setDataReadOnly(true);

    btnOK = ui::okButton(this, &TfrmARInvoiceSetup::btnOKClick);
    btnCancel = ui::cancelButton(this, &TfrmARInvoiceSetup::btnCancelClick);

    auto *fields = new QGridLayout;
    fields->addWidget(lblMessage, 0, 0);
    fields->addWidget(editARInvoiceMessage, 0, 1);
    fields->addWidget(chkARInvoiceAustralia, 1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grpLogo);
    layout->addLayout(fields);
    layout->addWidget(rgARInvoiceStyle);
    layout->addLayout(ui::buttonRow({ btnOK, btnCancel }));

    // showPicture() leaves pending_ alone, so showing the present logo does not by itself make OK
    // rewrite the file.
    const QString file = logoFile();
    if (!file.isEmpty() && QFile::exists(file))
        showPicture(QImage(file));
}

TfrmARInvoiceSetup::~TfrmARInvoiceSetup()
{
    // The table goes first, with the window half taken down: its last notices must not reach
    // the boxes bound to it.
    dsCompany->blockSignals(true);
}

QString TfrmARInvoiceSetup::logoFile() const
{
    return invoiceLogoFile(folder_);
}

void TfrmARInvoiceSetup::showPicture(const QImage &image)
{
    // Keeps the image at its own size for OK to save; only the label stretches it to 240 by 90.
    picture_ = image;
    Image1->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
}

void TfrmARInvoiceSetup::btnLoadClick()
{
    QFileDialog dialog(
        this, QStringLiteral("Select logo"), folder_, QStringLiteral("Bitmaps (*.bmp)"));
    dialog.setObjectName(QStringLiteral("OpenPictureDialog1"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (ui::exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // Read at once, so a file that is no picture is refused here, and the earlier picture and
    // pending action stay as they were.
    const QImage image(dialog.selectedFiles().constFirst());
    if (image.isNull()) {
        ui::Messages::error(
            QStringLiteral("无法读取图片 %1").arg(dialog.selectedFiles().constFirst()));
        return;
    }
    showPicture(image);
    pending_ = LogoAction::Load;
}

void TfrmARInvoiceSetup::btnClearClick()
{
    showPicture(QImage());
    // Only noted for OK; loading another picture before then replaces this action.
    pending_ = LogoAction::Clear;
}

void TfrmARInvoiceSetup::btnOKClick()
{
    // Brings what is still in the bound boxes into the row, so it has to come before the state is
    // tested and the row posted.
    dsCompany->updateRecord();
    if (tblCompany->state() == store::DatasetState::Edit
        || tblCompany->state() == store::DatasetState::Insert) {
        // Posted before the logo is handled: if this throws, the file is untouched and accept() is
        // not reached.
        tblCompany->post();
        tblCompany->flush();
    }
    // The logo is a convenience: a file that cannot be written or removed stops nothing.
    const QString file = logoFile();
    if (!file.isEmpty()) {
        if (pending_ == LogoAction::Load && !picture_.isNull()) {
            // The picture is held in memory, so this also works when the file chosen was the logo
            // file itself.
            QFile::remove(file);
            (void)picture_.save(file, "BMP");
        } else if (pending_ == LogoAction::Clear && QFile::exists(file)) {
            (void)QFile::remove(file);
        }
    }
    accept();
}

void TfrmARInvoiceSetup::btnCancelClick()
{
    reject();
}

// QDialog's accept() and reject() both end here. After OK the row has already been posted, so only
// the other results have an edit to drop.
void TfrmARInvoiceSetup::done(int result)
{
    // Cancel, Escape and the close box alike drop the row's edit.
    if (result != QDialog::Accepted
        && (tblCompany->state() == store::DatasetState::Edit
            || tblCompany->state() == store::DatasetState::Insert))
        tblCompany->cancel();
    ui::Dialog::done(result);
}

} // namespace sales

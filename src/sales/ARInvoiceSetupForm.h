#pragma once
#include "store/Database.h"
#include "ui/Dialog.h"

#include <QImage>
#include <QString>

class QGroupBox;
class QLabel;
class QPushButton;

namespace store {
class Table;
}
namespace ui {
class DataSource;
class DbCheck;
class DbEdit;
class DbRadioGroup;
} // namespace ui

namespace sales {

// The invoice logo file in a company's files folder.
inline const QString invoiceLogoFileName = QStringLiteral("Korvantainvlogo.bmp");
QString invoiceLogoFile(const QString &folder);

// TfrmARInvoiceSetup, "票据打印选项": the company's invoice options (the message, the
// Australian invoice switch, the style shown read-only) edited on the company's settings row,
// and the logo file of the company's folder. OK stores the row, then saves a loaded picture as
// the logo file or deletes it after a clear; Cancel drops the row's edit and leaves the file as
// it was. Errors of the logo file are ignored.
class TfrmARInvoiceSetup : public ui::Dialog
{
    Q_OBJECT
public:
    enum class LogoAction { None, Load, Clear };

    // `folder`: where the logo file lies (the company directory); empty: no logo (a company on
    // a server has no directory of its own here), the picture commands are disabled.
    TfrmARInvoiceSetup(store::DatabasePtr db, QString folder, QWidget *parent = nullptr);
    ~TfrmARInvoiceSetup() override;

    store::Table *tblCompany;
    ui::DataSource *dsCompany;
    QGroupBox *grpLogo;
    QLabel *Image1;
    QLabel *lblMessage;
    ui::DbEdit *editARInvoiceMessage;
    ui::DbCheck *chkARInvoiceAustralia;
    ui::DbRadioGroup *rgARInvoiceStyle;
    QPushButton *btnLoad;
    QPushButton *btnClear;
    QPushButton *btnOK;
    QPushButton *btnCancel;

    void btnLoadClick();
    void btnClearClick();
    void btnOKClick();
    void btnCancelClick();

    LogoAction pendingLogo() const { return pending_; }
    // The picture shown (null when none).
    const QImage &picture() const { return picture_; }
    QString logoFile() const;

    void done(int result) override;

private:
    void showPicture(const QImage &image);

    store::DatabasePtr db_;
    QString folder_;
    QImage picture_;
    LogoAction pending_ = LogoAction::None;
};

} // namespace sales

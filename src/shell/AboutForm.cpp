/*
 * Builds the about box in its constructor: two sizes of the logo, the product name, the version, a
 * web link and the buttons. The link and the help button lead to small handlers that open the
 * browser or the help topic, and OK accepts the dialog.
 */
#include "shell/AboutForm.h"

#include "shell/SplashForm.h"
#include "ui/Buttons.h"
#include "ui/Errors.h"
#include "ui/Help.h"

#include <QDesktopServices>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
namespace shell {

TfrmAbout::TfrmAbout(QWidget *parent)
    : ui::Dialog(QStringLiteral("frmAbout"), parent)
{
    setWindowTitle(QStringLiteral("关于 Velmora"));
    // Closing only hides the dialog, so whoever created it must free it.
    setAttribute(Qt::WA_DeleteOnClose, false);

    ProgramIcon = new QLabel(this);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setPixmap(shell::logoPixmap(32));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(shell::logoPixmap(96));

    ProductName = new QLabel(QStringLiteral("财务进销存管理系统"), this);
    ProductName->setObjectName(QStringLiteral("ProductName"));
    QFont big = ProductName->font();
    // Sized relative to the inherited font, so a 9 point default gives a 13 point title.
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    ProductName->setFont(big);

    Version = new QLabel(QStringLiteral("5.1版"), this);
    Version->setObjectName(QStringLiteral("Version"));

    lblWebAddress = new QLabel(this);
    lblWebAddress->setObjectName(QStringLiteral("lblWebAddress"));
    const QString address = QString::fromLatin1(shell::serviceWebAddress);
    // Both %1 marks take the same address, once as the link target and once as the visible text.
    lblWebAddress->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(address));
    // The label reports a click through linkActivated instead of opening the link itself, because
    // openExternalLinks is off by default.
    lblWebAddress->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    ui::connectHandler(lblWebAddress, &QLabel::linkActivated, this, &TfrmAbout::lblWebAddressClick);

    OKButton = new QPushButton(QStringLiteral("确定(&O)"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    btnHelp = ui::makeButton(
        this, QStringLiteral("btnHelp"), QStringLiteral("帮助(&H)"), &TfrmAbout::btnHelpClick);
    // A hidden widget takes no room in a layout, so the button can stay in the row below without
    // leaving a gap.
    btnHelp->hide();
    // The same topic number as in btnHelpClick; change the two together.
    setHelpContext(500);

    auto *texts = new QVBoxLayout;
    texts->addWidget(ProductName);
    texts->addWidget(Version);
    texts->addSpacing(8);
    texts->addWidget(lblWebAddress);
    texts->addStretch();

    auto *top = new QHBoxLayout;
    top->addWidget(ProgramIcon, 0, Qt::AlignTop);
    top->addWidget(Image1, 0, Qt::AlignTop);
    top->addSpacing(12);
    // Only the text column stretches, so extra width goes to it and not to the pictures.
    top->addLayout(texts, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(ui::buttonRow({ btnHelp, OKButton }));
}

void TfrmAbout::lblWebAddressClick()
{
    // Opens the constant rather than the link text that the signal carries, so the label's markup
    // does not decide the target.
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(shell::serviceWebAddress)));
}

void TfrmAbout::btnHelpClick()
{
    ui::showHelp(500, this);
}

} // namespace shell

/*
 * Builds a small window whose single wrapped sentence fills a vertical layout, so the text reflows
 * when the window is resized from its initial 300 by 80.
 */
#include "ledger/CompanyHelpForm.h"

#include <QLabel>
#include <QVBoxLayout>

namespace ledger {

TfrmCompanyHelp::TfrmCompanyHelp(QWidget *parent)
    : ui::Dialog(QStringLiteral("frmCompanyHelp"), parent)
{
    setWindowTitle(QStringLiteral("帐套信息"));
    lblHelp = new QLabel(QStringLiteral("填写企业的帐套的基本资料."), this);
    lblHelp->setObjectName(QStringLiteral("lblHelp"));
    lblHelp->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblHelp);
    resize(300, 80);
    setHelpContext(410);
}

} // namespace ledger

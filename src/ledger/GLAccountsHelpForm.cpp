/*
 * Builds a small dialog with one fixed paragraph about accounts and an OK button that accepts it.
 */
#include "ledger/GLAccountsHelpForm.h"

#include "ui/Buttons.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
namespace ledger {

TfrmGLAccountsHelp::TfrmGLAccountsHelp(QWidget *parent)
    : ui::Dialog(QStringLiteral("frmGLAccountsHelp"), parent)
{
    setWindowTitle(QStringLiteral("科目 帮助"));
    lblHelp = new QLabel(
        QStringLiteral("公司的每一笔业务都记录在一系列会计科目中。系统提供的科目是通用的科目，"
                       "您可以删除不需要的科目，也可以增加您需要的科目。"),
        this);
    lblHelp->setObjectName(QStringLiteral("lblHelp"));
    // Lets the paragraph break into lines within the dialog's width of 360; unwrapped, it would
    // ask for one very long line.
    lblHelp->setWordWrap(true);
    btnOK = ui::okButton(this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblHelp);
    layout->addLayout(ui::buttonRow({ btnOK }));
    resize(360, 140);
    setHelpContext(310);
}

} // namespace ledger

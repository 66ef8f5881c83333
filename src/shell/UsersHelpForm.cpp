/*
 * A dialog with a single word-wrapped label, whose text comes from a static function and can thus
 * be read without creating the dialog.
 */
#include "shell/UsersHelpForm.h"

#include <QLabel>
#include <QVBoxLayout>

namespace shell {

TfrmUsersHelp::TfrmUsersHelp(QWidget *parent)
    : ui::Dialog(QStringLiteral("frmUsersHelp"), parent)
{
    setWindowTitle(QStringLiteral("用户 帮助"));
    lblHelp = new QLabel(helpText(), this);
    lblHelp->setObjectName(QStringLiteral("lblHelp"));
    lblHelp->setWordWrap(true);
    // With the format fixed, the label does not inspect the text for markup and shows the
    // quotation marks as written.
    lblHelp->setTextFormat(Qt::PlainText);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblHelp);
    resize(360, 140);
}

QString TfrmUsersHelp::helpText()
{
    return QStringLiteral(
        "用户：管理用户权限，防止非法用户查看您的公司资料。要激活检查用户权限, 选择"
        "\"激活用户权限检查\""
        " 框。重要提示:如果你设置了激活检查用户权限,必须允许最少一个用户访问 "
        "\"用户权限管理\""
        " 窗体，否则你将无法再次访问该窗体.");
}

} // namespace shell

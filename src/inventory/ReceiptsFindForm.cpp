#include "inventory/ReceiptsFindForm.h"

#include "inventory/ReceiptsForm.h"
#include "ui/Buttons.h"
#include "ui/Errors.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace inventory {

ReceiptsFindDialog::ReceiptsFindDialog(const QString &formName, ReceiptList *list, QWidget *parent)
    : ui::Dialog(formName, parent)
    , list_(list)
{
    setWindowTitle(QStringLiteral("进货单 查询"));
    editReceiptNo = new QLineEdit(this);
    editReceiptNo->setObjectName(QStringLiteral("editReceiptNo"));
    editReceiptNo->setMaxLength(10);
    btnOK = ui::okButton(this, &ReceiptsFindDialog::btnOKClick);
    btnCancel = ui::cancelButton(this, &QDialog::reject);
    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("编号:"), editReceiptNo);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(ui::buttonRow({ btnOK, btnCancel }));
}

void ReceiptsFindDialog::btnOKClick()
{
    const QString text = editReceiptNo->text();
    if (!list_ || text.isEmpty()) {
        accept();
        return;
    }
    if (!list_->findNumber(text)) {
        editReceiptNo->selectAll();
        throw ui::UserError(list_->words().documentWord + QStringLiteral(" '") + text
                + QStringLiteral("'") + QStringLiteral(" 未找到"),
            editReceiptNo);
    }
    accept();
}

void ReceiptsFindDialog::done(int result)
{
    ui::Dialog::done(result);
    editReceiptNo->clear();
}

TfrmInvReceiptsFind::TfrmInvReceiptsFind(ReceiptList *list, QWidget *parent)
    : ReceiptsFindDialog(QStringLiteral("frmInvReceiptsFind"), list, parent)
{ }

TfrmUnInvReceiptsFind::TfrmUnInvReceiptsFind(ReceiptList *list, QWidget *parent)
    : ReceiptsFindDialog(QStringLiteral("frmUnInvReceiptsFind"), list, parent)
{ }

} // namespace inventory

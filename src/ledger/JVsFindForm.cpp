#include "ledger/JVsFindForm.h"

#include "core/DateText.h"
#include "ledger/JVsForm.h"
#include "store/Table.h"
#include "ui/Buttons.h"
#include "ui/Errors.h"

#include <QFormLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
namespace ledger {

TfrmJVsFind::TfrmJVsFind(TfrmJVs *list, QWidget *parent)
    : ui::Dialog(QStringLiteral("frmJVsFind"), parent)
    , list_(list)
{
    setWindowTitle(QStringLiteral("记帐凭证 查询"));

    editPeriod = new QLineEdit(this);
    editPeriod->setObjectName(QStringLiteral("editPeriod"));
    editPeriod->setInputMask(
        QStringLiteral("99") + core::dateLocale().separator + QStringLiteral("9999;_"));
    editPeriod->setToolTip(QStringLiteral("Period/Year (optional)"));
    editJV = new QLineEdit(this);
    editJV->setObjectName(QStringLiteral("editJV"));
    editJV->setValidator(new QIntValidator(0, 99999999, editJV));

    btnOK = ui::okButton(this, &TfrmJVsFind::btnOKClick);
    btnCancel = ui::cancelButton(this, &QDialog::reject);

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("月份"), editPeriod);
    fields->addRow(QStringLiteral("编号"), editJV);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(ui::buttonRow({ btnOK, btnCancel }));
}

void TfrmJVsFind::btnOKClick()
{
    if (!list_)
        return;
    const QString periodText = editPeriod->text();
    bool periodOk = false;
    bool yearOk = false;
    int period = periodText.left(2).trimmed().toInt(&periodOk);
    int year = periodText.mid(3, 4).trimmed().toInt(&yearOk);
    if (!periodOk || !yearOk)
        period = year = 0;
    const QString numberText = editJV->text().trimmed();
    store::Table *jv = list_->tblJV;

    if (!numberText.isEmpty()) {
        const qint64 number = numberText.toLongLong();
        const bool found = period != 0
            ? jv->locate(QStringLiteral("GLYear;GLPeriod;JVNumber"), { year, period, number })
            : jv->locate(QStringLiteral("JVNumber"), { number });
        if (!found) {
            editJV->selectAll();
            throw ui::UserError(period != 0 ? QStringLiteral("凭证 '") + numberText
                        + QStringLiteral("'") + QStringLiteral(" 在该月份中未找到 ")
                        + QStringLiteral("'") + periodText + QStringLiteral("'")
                                            : QStringLiteral("凭证 '") + numberText
                        + QStringLiteral("'") + QStringLiteral(" 未找到"),
                editJV);
        }
    } else if (period != 0) {
        if (!jv->locate(QStringLiteral("GLYear;GLPeriod"), { year, period })) {
            editPeriod->selectAll();
            throw ui::UserError(
                QStringLiteral("该月份未找到凭证 '") + periodText + QStringLiteral("'"),
                editPeriod);
        }
    }
    accept();
}

void TfrmJVsFind::done(int result)
{
    ui::Dialog::done(result);
    editPeriod->clear();
    editJV->clear();
    editJV->setFocus();
}

} // namespace ledger

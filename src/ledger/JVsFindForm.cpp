/*
 * Looks for a voucher in the open list's own table and makes the match its current row. The
 * criteria give the base dialog a period box and a number box; findDocument reads both and locates
 * by number, by period or by the two together. A miss leaves by a ui::UserError that names the box
 * concerned.
 */
#include "ledger/JVsFindForm.h"

#include "core/DateText.h"
#include "store/Table.h"
#include "ui/Errors.h"

#include <QIntValidator>
#include <QLineEdit>

namespace ledger {

namespace {

    core::FindCriteria voucherFind()
    {
        core::FindCriteria c;
        c.formName = QStringLiteral("frmJVsFind");
        c.caption = QStringLiteral("记帐凭证 查询");
        c.fields = { { QStringLiteral("editPeriod"), QStringLiteral("月份") },
            { QStringLiteral("editJV"), QStringLiteral("编号") } };
        c.focusAfterClose = 1;
        return c;
    }

} // namespace

TfrmJVsFind::TfrmJVsFind(core::DocumentListWindow *list, QWidget *parent)
    : core::FindDialogBase(voucherFind(), list, parent)
    , editPeriod(box(0))
    , editJV(box(1))
{
    // Two digits, the separator and four digits: findDocument cuts the text at these positions, so
    // mask and parsing must change together.
    editPeriod->setInputMask(
        QStringLiteral("99") + core::dateLocale().separator + QStringLiteral("9999;_"));
    editPeriod->setToolTip(QStringLiteral("Period/Year (optional)"));
    editJV->setValidator(new QIntValidator(0, 99999999, editJV));
}

void TfrmJVsFind::findDocument()
{
    const QString periodText = editPeriod->text();
    bool periodOk = false;
    bool yearOk = false;
    // From 03/2024 the first two characters give period 3 and the four from position 3 give year
    // 2024. If either part does not read as a number both become 0, which from here on means that
    // no period was given.
    int period = periodText.left(2).trimmed().toInt(&periodOk);
    int year = periodText.mid(3, 4).trimmed().toInt(&yearOk);
    if (!periodOk || !yearOk)
        period = year = 0;
    const QString numberText = editJV->text().trimmed();
    store::Table *jv = list()->table();

    // With neither a number nor a period no search is made, and the list stays on its row.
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
}

} // namespace ledger

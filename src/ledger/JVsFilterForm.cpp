#include "ledger/JVsFilterForm.h"

#include "ledger/JVsForm.h"
#include "ui/Buttons.h"
#include "ui/Errors.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
namespace ledger {

TfrmJVsFilter::TfrmJVsFilter(TfrmJVs *list, QWidget *parent)
    : ui::Dialog(QStringLiteral("frmJVsFilter"), parent)
    , list_(list)
{
    setWindowTitle(QStringLiteral("记帐凭证 筛选"));

    cboSource = new QComboBox(this);
    cboSource->setObjectName(QStringLiteral("cboSource"));
    cboSource->addItems({ QStringLiteral("应付"), QStringLiteral("应收"), QStringLiteral("总账") });
    cboSource->setCurrentIndex(-1);
    cboSource->installEventFilter(this);

    grpPosted = new QGroupBox(QStringLiteral("过帐"), this);
    grpPosted->setObjectName(QStringLiteral("grpPosted"));
    optPostedYes = new QRadioButton(QStringLiteral("是"), grpPosted);
    optPostedYes->setObjectName(QStringLiteral("optPostedYes"));
    optPostedNo = new QRadioButton(QStringLiteral("否"), grpPosted);
    optPostedNo->setObjectName(QStringLiteral("optPostedNo"));
    optPostedAll = new QRadioButton(QStringLiteral("全部"), grpPosted);
    optPostedAll->setObjectName(QStringLiteral("optPostedAll"));
    optPostedAll->setChecked(true);
    auto *posted = new QHBoxLayout(grpPosted);
    posted->addWidget(optPostedYes);
    posted->addWidget(optPostedNo);
    posted->addWidget(optPostedAll);

    btnReset = ui::resetButton(this, &TfrmJVsFilter::btnResetClick);
    btnOK = ui::okButton(this, &TfrmJVsFilter::btnOKClick);
    btnCancel = ui::cancelButton(this, &TfrmJVsFilter::btnCancelClick);

    auto *source = new QHBoxLayout;
    source->addWidget(new QLabel(QStringLiteral("来源:"), this));
    source->addWidget(cboSource, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(source);
    layout->addWidget(grpPosted);
    layout->addLayout(ui::buttonRow({ btnReset }, { btnOK, btnCancel }));
}

void TfrmJVsFilter::showEvent(QShowEvent *event)
{
    ui::Dialog::showEvent(event);
    shownSource_ = cboSource->currentIndex();
    shownPosted_ = optPostedYes->isChecked() ? optPostedYes
        : optPostedNo->isChecked()           ? optPostedNo
                                             : optPostedAll;
}

bool TfrmJVsFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == cboSource && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        cboSource->setCurrentIndex(-1);
        return true;
    }
    return ui::Dialog::eventFilter(watched, event);
}

void TfrmJVsFilter::btnResetClick()
{
    cboSource->setCurrentIndex(-1);
    optPostedAll->setChecked(true);
    if (isVisible())
        cboSource->setFocus();
}

QString TfrmJVsFilter::filterText() const
{
    QString text;
    if (cboSource->currentIndex() >= 0)
        text = QStringLiteral("(Source = '%1')").arg(cboSource->currentText());
    if (optPostedYes->isChecked() || optPostedNo->isChecked()) {
        if (!text.isEmpty())
            text += QStringLiteral(" AND ");
        text += optPostedYes->isChecked() ? QStringLiteral("(Posted = true)")
                                          : QStringLiteral("(Posted = false)");
    }
    return text;
}

void TfrmJVsFilter::btnOKClick()
{
    if (list_)
        list_->applyFilter(filterText());
    accept();
}

void TfrmJVsFilter::btnCancelClick()
{
    cboSource->setCurrentIndex(shownSource_);
    if (shownPosted_)
        shownPosted_->setChecked(true);
    reject();
}

} // namespace ledger

#include "core/FilterDialogBase.h"

#include "ui/Buttons.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace core {

namespace {

    // A value as the filter text writes it: numbers as they are, texts quoted with the quote
    // doubled, so that whatever a name holds stays one value.
    QString filterValue(const QVariant &value)
    {
        if (value.typeId() == QMetaType::QString) {
            QString text = value.toString();
            text.replace(QLatin1Char('\''), QStringLiteral("''"));
            return QLatin1Char('\'') + text + QLatin1Char('\'');
        }
        return QString::number(value.toLongLong());
    }

} // namespace

FilterDialogBase::FilterDialogBase(
    FilterCriteria criteria, store::DatabasePtr db, DocumentListWindow *list, QWidget *parent)
    : ui::Dialog(criteria.formName, parent)
    , criteria_(std::move(criteria))
    , db_(std::move(db))
    , list_(list)
{
    setWindowTitle(criteria_.caption);
    auto *layout = new QVBoxLayout(this);
    for (size_t i = 0; i < criteria_.choices.size(); ++i) {
        const FilterChoice &c = criteria_.choices[i];
        auto *box = new QComboBox(this);
        box->setObjectName(c.name);
        box->installEventFilter(this);
        boxes_.push_back(box);
        fill(int(i));
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(c.label, this));
        row->addWidget(box, 1);
        layout->addLayout(row);
    }
    shownIndex_.assign(boxes_.size(), -1);

    if (criteria_.posted) {
        grpPosted = new QGroupBox(criteria_.postedTitle, this);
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
        layout->addWidget(grpPosted);
    }

    btnReset = ui::resetButton(this, &FilterDialogBase::btnResetClick);
    btnOK = ui::okButton(this, &FilterDialogBase::btnOKClick);
    btnCancel = ui::cancelButton(this, &FilterDialogBase::btnCancelClick);
    layout->addLayout(ui::buttonRow({ btnReset }, { btnOK, btnCancel }));
}

void FilterDialogBase::fill(int index)
{
    const FilterChoice &c = criteria_.choices[size_t(index)];
    QComboBox *box = boxes_[size_t(index)];
    box->clear();
    if (c.query.isEmpty()) {
        for (const QString &item : c.items)
            box->addItem(item, item);
    } else {
        store::Statement st = db_->prepare(c.query);
        while (st.step())
            box->addItem(st.column(1).toString(), st.column(0).toLongLong());
    }
    box->setCurrentIndex(-1);
}

QVariant FilterDialogBase::chosenKey(int index) const
{
    const QComboBox *box = boxes_.at(size_t(index));
    return box->currentIndex() >= 0 ? box->currentData() : QVariant();
}

void FilterDialogBase::choose(int index, const QVariant &key)
{
    QComboBox *box = boxes_.at(size_t(index));
    box->setCurrentIndex(key.isValid() ? box->findData(key) : -1);
}

QRadioButton *FilterDialogBase::postedChoice() const
{
    if (!criteria_.posted)
        return nullptr;
    return optPostedYes->isChecked() ? optPostedYes
        : optPostedNo->isChecked()   ? optPostedNo
                                     : optPostedAll;
}

void FilterDialogBase::showEvent(QShowEvent *event)
{
    ui::Dialog::showEvent(event);
    for (size_t i = 0; i < boxes_.size(); ++i) {
        if (criteria_.choices[i].clearOnShow)
            fill(int(i));
        shownIndex_[i] = boxes_[i]->currentIndex();
    }
    shownPosted_ = postedChoice();
}

bool FilterDialogBase::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        for (QComboBox *box : boxes_) {
            if (watched == box) {
                box->setCurrentIndex(-1);
                return true;
            }
        }
    }
    return ui::Dialog::eventFilter(watched, event);
}

void FilterDialogBase::btnResetClick()
{
    for (QComboBox *box : boxes_)
        box->setCurrentIndex(-1);
    if (optPostedAll)
        optPostedAll->setChecked(true);
    if (isVisible() && !boxes_.empty())
        boxes_.front()->setFocus();
}

QString FilterDialogBase::filterText() const
{
    QStringList clauses;
    for (size_t i = 0; i < boxes_.size(); ++i) {
        const QString &field = criteria_.choices[i].field;
        const QVariant key = chosenKey(int(i));
        if (field.isEmpty() || !key.isValid())
            continue;
        const bool zero = criteria_.choices[i].zeroIsAKey && key.typeId() != QMetaType::QString
            && key.toLongLong() == 0;
        clauses << QStringLiteral("(")
                + (zero ? field + QStringLiteral(" <> null AND ") : QString()) + field
                + QStringLiteral(" = ") + filterValue(key) + QStringLiteral(")");
    }
    if (optPostedYes && optPostedYes->isChecked())
        clauses << criteria_.postedYesClause;
    else if (optPostedNo && optPostedNo->isChecked())
        clauses << criteria_.postedNoClause;
    return clauses.join(QStringLiteral(" AND "));
}

store::FilterSql FilterDialogBase::filterCondition() const
{
    store::FilterSql all;
    for (size_t i = 0; i < boxes_.size(); ++i) {
        const FilterChoice &c = criteria_.choices[i];
        const QVariant key = chosenKey(int(i));
        if (!c.field.isEmpty() || !c.condition || !key.isValid())
            continue;
        const store::FilterSql one = c.condition(key);
        if (one.isEmpty())
            continue;
        const QString bracketed = QStringLiteral("(") + one.where + QStringLiteral(")");
        all.where = all.isEmpty() ? bracketed : all.where + QStringLiteral(" AND ") + bracketed;
        all.values += one.values;
    }
    return all;
}

void FilterDialogBase::btnOKClick()
{
    for (QComboBox *box : boxes_)
        box->hidePopup();
    if (list_)
        list_->applyFilter(filterText(), filterCondition());
    if (!boxes_.empty())
        boxes_.front()->setFocus();
    accept();
}

void FilterDialogBase::btnCancelClick()
{
    for (size_t i = 0; i < boxes_.size(); ++i)
        boxes_[i]->setCurrentIndex(shownIndex_[i]);
    if (shownPosted_)
        shownPosted_->setChecked(true);
    reject();
}

} // namespace core

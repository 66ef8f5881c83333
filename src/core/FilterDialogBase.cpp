/*
 * Builds a dialog of combo boxes, date boxes and a posted group from FilterCriteria and turns what
 * is chosen into a filter for a document list. boxes_, shownIndex_ and criteria_.choices run in
 * parallel, so one index serves all three. On OK, choices with a field become text in
 * filterText(), those without one become SQL with values in filterCondition(), and both reach the
 * list in one applyFilter() call. showEvent() takes a snapshot of the widgets, which
 * btnCancelClick() puts back.
 */
#include "core/FilterDialogBase.h"

#include "core/DateText.h"
#include "ui/Buttons.h"
#include "ui/DateButton.h"
#include "ui/Errors.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace core {

namespace {

    // A value as the filter text writes it: numbers as they are, texts quoted with the quote
    // doubled, so that whatever a name holds stays one value.
    QString filterValue(const QVariant &value)
    {
        // The variant's type decides the form: the text O'Neil becomes 'O''Neil', while the number
        // 42 stays 42. Whatever is not a QString is read as a whole number.
        if (value.typeId() == QMetaType::QString) {
            QString text = value.toString();
            text.replace(QLatin1Char('\''), QStringLiteral("''"));
            return QLatin1Char('\'') + text + QLatin1Char('\'');
        }
        return QString::number(value.toLongLong());
    }

    // The clause of one chosen key. A filter reads an empty key as 0: key 0 also asks for a key.
    QString keyClause(const QString &field, const QVariant &key)
    {
        // Key 0 is a real key (the first customer, a type 0), and the filter reads a row without
        // a value as 0: its clause also asks for a value.
        const bool zero = key.typeId() != QMetaType::QString && key.toLongLong() == 0;
        // For a field WarehouseID, key 7 gives (WarehouseID = 7) and key 0 gives (WarehouseID <>
        // null AND WarehouseID = 0).
        return QStringLiteral("(") + (zero ? field + QStringLiteral(" <> null AND ") : QString())
            + field + QStringLiteral(" = ") + filterValue(key) + QStringLiteral(")");
    }

    // ISO form puts the year first and pads with zeros, as in '2024-03-05', so these values sort
    // as text in date order.
    QString dateValue(const QDate &date)
    {
        return QLatin1Char('\'') + date.toString(Qt::ISODate) + QLatin1Char('\'');
    }

    // Blanks alone count as empty. The conversion error is rethrown with the box attached, so
    // filterText() stops at the first date box it cannot read.
    std::optional<QDate> readDate(QLineEdit *box)
    {
        const QString text = box->text().trimmed();
        if (text.isEmpty())
            return std::nullopt;
        try {
            return TextToDate(text);
        } catch (const DateConversionError &e) {
            throw ui::UserError(e.message(), box);
        }
    }

} // namespace

// The base class is initialised first and reads formName before the criteria are moved into
// criteria_; after that the parameter is spent and the body must use criteria_.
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
        // The box must be in boxes_ before fill() runs, because fill() looks it up there by index.
        boxes_.push_back(box);
        fill(int(i));
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(c.label, this));
        row->addWidget(box, 1);
        layout->addLayout(row);
    }
    shownIndex_.assign(boxes_.size(), -1);
    // The two date boxes are made together or not at all, which is why setDateRange(), showEvent()
    // and btnCancelClick() test editDateFrom alone.
    if (criteria_.dates) {
        editDateFrom = addDateRow(layout, QStringLiteral("editDateFrom"),
            criteria_.dates->fromLabel, QStringLiteral("btnDateFrom"), btnDateFrom);
        editDateTo = addDateRow(layout, QStringLiteral("editDateTo"), criteria_.dates->toLabel,
            QStringLiteral("btnDateTo"), btnDateTo);
    }

    if (criteria_.posted) {
        // The radio buttons share this group box as parent, which makes them exclusive: checking
        // one unchecks the others. Reset and Cancel rely on that.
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

QLineEdit *FilterDialogBase::addDateRow(QVBoxLayout *layout, const QString &name,
    const QString &label, const QString &buttonName, ui::DateButton *&button)
{
    auto *box = new QLineEdit(this);
    box->setObjectName(name);
    button = new ui::DateButton(box, this);
    button->setObjectName(buttonName);
    // Text that is no date is tolerated here, unlike in readDate(), so the calendar can still be
    // used to replace it.
    button->setDateSource([box] {
        // The date shown, else today's: the calendar opens where the user is likely to look.
        try {
            const QString text = box->text().trimmed();
            return text.isEmpty() ? today() : TextToDate(text);
        } catch (const DateConversionError &) {
            return today();
        }
    });
    connect(button, &ui::DateButton::dateChosen, box,
        [box](QDate date) { box->setText(DateToText(date)); });
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(label, this));
    row->addWidget(box, 1);
    row->addWidget(button);
    layout->addLayout(row);
    return box;
}

std::optional<QDate> FilterDialogBase::dateFrom() const
{
    return editDateFrom ? readDate(editDateFrom) : std::nullopt;
}

std::optional<QDate> FilterDialogBase::dateTo() const
{
    return editDateTo ? readDate(editDateTo) : std::nullopt;
}

void FilterDialogBase::setDateRange(std::optional<QDate> from, std::optional<QDate> to)
{
    if (!editDateFrom)
        return;
    editDateFrom->setText(from ? DateToText(*from) : QString());
    editDateTo->setText(to ? DateToText(*to) : QString());
}

// Entries come from the query if there is one, else from the fixed items, else from the type tree.
// An entry carries its key as item data, a qint64 from the query or tree and a QString from the
// items, and filterValue() later quotes by that type. Refilling drops the current choice.
void FilterDialogBase::fill(int index)
{
    const FilterChoice &c = criteria_.choices[size_t(index)];
    QComboBox *box = boxes_[size_t(index)];
    box->clear();
    if (c.query.isEmpty() && c.items.isEmpty() && c.typeKind) {
        std::vector<std::pair<QString, qint64>> types;
        const TypeTree tree = TypeTree::load(*db_, *c.typeKind);
        for (const TypeTree::Node &node : tree.nodes())
            types.emplace_back(node.name, node.key);
        // Names that differ only in case compare equal here, so the key breaks the tie and keeps
        // the order stable between fills.
        std::sort(types.begin(), types.end(), [](const auto &a, const auto &b) {
            const int byName = a.first.compare(b.first, Qt::CaseInsensitive);
            return byName != 0 ? byName < 0 : a.second < b.second;
        });
        for (const auto &[name, key] : types)
            box->addItem(name, key);
    } else if (c.query.isEmpty()) {
        for (const QString &item : c.items)
            box->addItem(item, item);
    } else {
        store::Statement st = db_->prepare(c.query);
        while (st.step())
            box->addItem(st.column(1).toString(), st.column(0).toLongLong());
    }
    // QComboBox selects the first entry added to an empty box by itself; without this line that
    // entry would count as chosen and filter the list.
    box->setCurrentIndex(-1);
}

QVariant FilterDialogBase::chosenKey(int index) const
{
    const QComboBox *box = boxes_.at(size_t(index));
    return box->currentIndex() >= 0 ? box->currentData() : QVariant();
}

// An invalid key clears the box, and so does a key that no entry carries, since findData() then
// gives -1.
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
    // Refilling comes before the snapshot: fill() resets the index to -1, and an index saved
    // earlier could stand for another entry of the new list.
    for (size_t i = 0; i < boxes_.size(); ++i) {
        if (criteria_.choices[i].clearOnShow)
            fill(int(i));
        shownIndex_[i] = boxes_[i]->currentIndex();
    }
    shownPosted_ = postedChoice();
    if (editDateFrom) {
        shownFrom_ = editDateFrom->text();
        shownTo_ = editDateTo->text();
    }
}

bool FilterDialogBase::eventFilter(QObject *watched, QEvent *event)
{
    // The type test comes first because the cast is valid for key events only.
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
    setDateRange(std::nullopt, std::nullopt);
    if (isVisible() && !boxes_.empty())
        boxes_.front()->setFocus();
}

QString FilterDialogBase::filterText() const
{
    QStringList clauses;
    for (size_t i = 0; i < boxes_.size(); ++i) {
        const FilterChoice &c = criteria_.choices[i];
        const QVariant key = chosenKey(int(i));
        if (c.field.isEmpty() || !key.isValid())
            continue;
        // The tree is loaded anew, so types added below the chosen one since the combo was filled
        // are included.
        if (c.typeKind && c.typeBranch) {
            const TypeTree tree = TypeTree::load(*db_, *c.typeKind);
            clauses << QStringLiteral("(")
                    + BuildTypeIDFilter(tree.subtreeKeys(key.toLongLong()), c.field)
                    + QStringLiteral(")");
        } else {
            clauses << keyClause(c.field, key);
        }
    }
    // With only an end of 2024-03-31 on InvoiceDate this adds (InvoiceDate <> null) and
    // (InvoiceDate <= '2024-03-31'). With a start as well, the >= clause already rules out empty
    // dates, so the null test is left out.
    if (criteria_.dates) {
        const QString &field = criteria_.dates->field;
        const std::optional<QDate> from = dateFrom();
        const std::optional<QDate> to = dateTo();
        if (from)
            clauses << QStringLiteral("(") + field + QStringLiteral(" >= ") + dateValue(*from)
                    + QStringLiteral(")");
        if (to) {
            // An empty date reads as the empty text, below every date: it is no date of the range.
            if (!from)
                clauses << QStringLiteral("(") + field + QStringLiteral(" <> null)");
            clauses << QStringLiteral("(") + field + QStringLiteral(" <= ") + dateValue(*to)
                    + QStringLiteral(")");
        }
    }
    if (!criteria_.postedCondition) {
        if (optPostedYes && optPostedYes->isChecked())
            clauses << criteria_.postedYesClause;
        else if (optPostedNo && optPostedNo->isChecked())
            clauses << criteria_.postedNoClause;
    }
    return clauses.join(QStringLiteral(" AND "));
}

store::FilterSql FilterDialogBase::filterCondition() const
{
    store::FilterSql all;
    // The brackets keep an OR inside one condition from reaching across the joining AND: "a OR b"
    // and "c" become (a OR b) AND (c). Values are appended in the order of their conditions, so
    // the two stay matched.
    const auto add = [&all](const store::FilterSql &one) {
        if (one.isEmpty())
            return;
        const QString bracketed = QStringLiteral("(") + one.where + QStringLiteral(")");
        all.where = all.isEmpty() ? bracketed : all.where + QStringLiteral(" AND ") + bracketed;
        all.values += one.values;
    };
    for (size_t i = 0; i < boxes_.size(); ++i) {
        const FilterChoice &c = criteria_.choices[i];
        const QVariant key = chosenKey(int(i));
        if (!c.field.isEmpty() || !c.condition || !key.isValid())
            continue;
        add(c.condition(key));
    }
    if (criteria_.postedCondition && optPostedYes) {
        if (optPostedYes->isChecked())
            add(criteria_.postedCondition(true));
        else if (optPostedNo->isChecked())
            add(criteria_.postedCondition(false));
    }
    return all;
}

void FilterDialogBase::btnOKClick()
{
    for (QComboBox *box : boxes_)
        box->hidePopup();
    // The text is built before the list is touched: a date error thrown here leaves the list's
    // filter as it was and accept() unreached.
    const QString text = filterText();
    if (list_)
        list_->applyFilter(text, filterCondition());
    if (!boxes_.empty())
        boxes_.front()->setFocus();
    accept();
}

void FilterDialogBase::btnCancelClick()
{
    // The saved indexes still fit, because the combos are refilled only at construction and on
    // showing.
    for (size_t i = 0; i < boxes_.size(); ++i)
        boxes_[i]->setCurrentIndex(shownIndex_[i]);
    if (shownPosted_)
        shownPosted_->setChecked(true);
    if (editDateFrom) {
        editDateFrom->setText(shownFrom_);
        editDateTo->setText(shownTo_);
    }
    reject();
}

} // namespace core

/*
 * Shows a field as a set of radio buttons and writes the value of the clicked one. A button's id,
 * its place in buttons_ and its value's place in values_ are the same index, which links clicks to
 * values. Both choose() and setItems() end in showField(), so the checked button comes from the
 * field and not from the click.
 */
#include "ui/DbRadioGroup.h"

#include "ui/Errors.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

namespace ui {

DbRadioGroup::DbRadioGroup(QWidget *parent)
    : QGroupBox(parent)
    , link_(this)
    , group_(new QButtonGroup(this))
{
    new QVBoxLayout(this);
    link_.display = [this] { showField(); };
    // Stays enabled over a field that cannot be edited; choose() then sets the buttons back.
    link_.stateUpdate = [this] { setEnabled(link_.field() != nullptr); };
    connect(group_, &QButtonGroup::idClicked, this, &DbRadioGroup::choose);
    setEnabled(false);
}

DbRadioGroup::DbRadioGroup(DataSource *source, const QString &fieldName, const QString &title,
    const QStringList &items, const QVariantList &values, QWidget *parent)
    : DbRadioGroup(parent)
{
    setTitle(title);
    setItems(items, values);
    link_.setFieldName(fieldName);
    link_.setDataSource(source);
}

void DbRadioGroup::setItems(const QStringList &items, const QVariantList &values)
{
    qDeleteAll(buttons_);
    buttons_.clear();
    values_.clear();
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items[i], this);
        layout()->addWidget(button);
        group_->addButton(button, i);
        buttons_.append(button);
        // Items A, B and C with the values 1 and 2 store 1, 2 and the text "C".
        values_.append(i < values.size() ? values[i] : QVariant(items[i]));
    }
    // The group takes the focus on its first button (an error about its field points here).
    setFocusProxy(buttons_.value(0));
    showField();
}

int DbRadioGroup::itemIndex() const
{
    return group_->checkedId();
}

void DbRadioGroup::setItemIndex(int index)
{
    choose(index);
}

void DbRadioGroup::showField()
{
    const store::Field *f = field();
    int index = -1;
    if (f && !f->isNull()) {
        const QString shown = f->asString();
        // The first match wins when two items have the same value text.
        for (int i = 0; i < values_.size() && index < 0; ++i) {
            if (values_[i].toString() == shown)
                index = i;
        }
    }
    // An exclusive group cannot uncheck its last button.
    group_->setExclusive(false);
    for (int i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setChecked(i == index);
    group_->setExclusive(true);
}

void DbRadioGroup::choose(int index)
{
    guarded([&] {
        if (!link_.edit())
            return;
        store::Field *f = field();
        if (index < 0 || index >= values_.size())
            f->clear();
        else
            f->setValue(values_[index]);
    });
    // Whatever happened, the buttons show the field.
    showField();
}

} // namespace ui

/*
 * Maps between a field's value and a list position in both directions. The link's display callback
 * leads to showField(), a user's choice to choose(), which writes the field and then shows it
 * again.
 */
#include "ui/DbCombo.h"

#include "ui/Errors.h"

namespace ui {

DbCombo::DbCombo(QWidget *parent)
    : QComboBox(parent)
    , link_(this)
{
    link_.display = [this] { showField(); };
    link_.stateUpdate = [this] { setEnabled(link_.canModify()); };
    // Only a user's choice emits activated, so setCurrentIndex() in showField() never writes back
    // to the field.
    connect(this, &QComboBox::activated, this, &DbCombo::choose);
    setEnabled(false);
}

DbCombo::DbCombo(DataSource *source, const QString &fieldName, const QStringList &items,
    Stores stores, QWidget *parent)
    : DbCombo(parent)
{
    addItems(items);
    stores_ = stores;
    link_.setFieldName(fieldName);
    link_.setDataSource(source);
}

void DbCombo::setStores(Stores stores, int indexBase)
{
    stores_ = stores;
    indexBase_ = indexBase;
    showField();
}

void DbCombo::showField()
{
    const store::Field *f = field();
    int index = -1;
    if (f && !f->isNull()) {
        // With base 1 and three items, a stored 3 selects index 2, while 0 or 4 selects nothing.
        if (stores_ == Stores::Text)
            index = findText(f->asString(), Qt::MatchExactly);
        else if (const int i = f->asInteger() - indexBase_; i >= 0 && i < count())
            index = i;
    }
    setCurrentIndex(index);
}

void DbCombo::choose(int index)
{
    guarded([&] {
        if (!link_.edit())
            return;
        store::Field *f = field();
        if (index < 0)
            f->clear();
        else if (stores_ == Stores::Text)
            f->setAsString(itemText(index));
        else
            f->setAsInteger(index + indexBase_);
    });
    // After a refused edit this puts the field's value back in place of the choice.
    showField();
}

} // namespace ui

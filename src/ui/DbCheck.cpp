/*
 * Keeps a check box in step with a Boolean field through a FieldLink, whose callbacks redraw and
 * enable the box. A click writes the field, then reads it back.
 */
#include "ui/DbCheck.h"

#include "ui/Errors.h"

namespace ui {

DbCheck::DbCheck(QWidget *parent)
    : QCheckBox(parent)
    , link_(this)
{
    link_.display = [this] { showField(); };
    link_.stateUpdate = [this] { setEnabled(link_.field() != nullptr); };
    setEnabled(false);
}

DbCheck::DbCheck(DataSource *source, const QString &fieldName, const QString &text, QWidget *parent)
    : DbCheck(parent)
{
    setText(text);
    link_.setFieldName(fieldName);
    link_.setDataSource(source);
}

void DbCheck::showField()
{
    const store::Field *f = field();
    setChecked(f && !f->isNull() && f->asBool());
}

void DbCheck::nextCheckState()
{
    // Taken before edit(), which may redisplay the box and so change isChecked().
    const bool checked = !isChecked();
    guarded([&] {
        if (!link_.edit())
            return;
        store::Field *f = field();
        f->setAsBool(checked);
    });
    // Whatever happened, the box shows the field.
    showField();
}

} // namespace ui

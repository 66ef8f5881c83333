#include "ui/DbText.h"

namespace ui {

DbText::DbText(QWidget *parent)
    : QLabel(parent)
    , link_(this)
{
    link_.display = [this] {
        const store::Field *f = field();
        setText(f ? f->displayText() : QString());
    };
}

DbText::DbText(DataSource *source, const QString &fieldName, QWidget *parent)
    : DbText(parent)
{
    link_.setFieldName(fieldName);
    link_.setDataSource(source);
}

} // namespace ui

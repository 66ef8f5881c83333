/*
 * Shows a field's text in a label, renewed through the link's display callback and when the format
 * changes; without a field the label is empty.
 */
#include "ui/DbText.h"

namespace ui {

DbText::DbText(QWidget *parent)
    : QLabel(parent)
    , link_(this)
{
    link_.display = [this] { showField(); };
}

void DbText::setDisplayFormat(const QString &format)
{
    displayFormat_ = format;
    showField();
}

void DbText::showField()
{
    const store::Field *f = field();
    setText(f ? ui::displayText(*f, displayFormat_) : QString());
}

DbText::DbText(DataSource *source, const QString &fieldName, QWidget *parent)
    : DbText(parent)
{
    link_.setFieldName(fieldName);
    link_.setDataSource(source);
}

} // namespace ui

#pragma once
#include "ui/DataSource.h"

#include <QLabel>

namespace ui {

// A label showing a field's display text (numbers in a display format when given); it never
// changes the field.
class DbText : public QLabel
{
    Q_OBJECT
public:
    explicit DbText(QWidget *parent = nullptr);
    DbText(DataSource *source, const QString &fieldName, QWidget *parent = nullptr);

    void setDataSource(DataSource *source) { link_.setDataSource(source); }
    DataSource *dataSource() const { return link_.dataSource(); }
    void setDataField(const QString &name) { link_.setFieldName(name); }
    QString dataField() const { return link_.fieldName(); }
    store::Field *field() const { return link_.field(); }
    // Numbers shown in this base::formatNumber picture.
    void setDisplayFormat(const QString &format);

private:
    void showField();

    FieldLink link_;
    QString displayFormat_;
};

} // namespace ui

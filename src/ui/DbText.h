#pragma once
#include "ui/DataSource.h"

#include <QLabel>

namespace ui {

// A label showing a field's display text; it never changes the field.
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

private:
    FieldLink link_;
};

} // namespace ui

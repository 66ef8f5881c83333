#pragma once
#include "ui/DataSource.h"

#include <QCheckBox>

namespace ui {

// A check box bound to a Boolean field: checked for true, unchecked for false and for null.
// Clicking it puts the dataset into edit and writes the field at once.
class DbCheck : public QCheckBox
{
    Q_OBJECT
public:
    explicit DbCheck(QWidget *parent = nullptr);
    DbCheck(DataSource *source, const QString &fieldName, const QString &text = {},
        QWidget *parent = nullptr);

    void setDataSource(DataSource *source) { link_.setDataSource(source); }
    DataSource *dataSource() const { return link_.dataSource(); }
    void setDataField(const QString &name) { link_.setFieldName(name); }
    QString dataField() const { return link_.fieldName(); }
    store::Field *field() const { return link_.field(); }
    void setDataReadOnly(bool readOnly) { link_.setReadOnly(readOnly); }

protected:
    // Clicks and the space bar reach the box only when its field can take the change.
    void nextCheckState() override;

private:
    void showField();

    FieldLink link_;
};

} // namespace ui

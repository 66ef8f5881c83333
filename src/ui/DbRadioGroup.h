#pragma once
#include "ui/DataSource.h"

#include <QGroupBox>
#include <QList>
#include <QStringList>
#include <QVariant>

class QButtonGroup;
class QRadioButton;

namespace ui {

// A titled group of radio buttons bound to a field: item i stores value i, by default the item's
// text. A value that matches no item checks none (a new record's empty type, say). Clicking an
// item puts the dataset into edit and writes the field at once.
class DbRadioGroup : public QGroupBox
{
    Q_OBJECT
public:
    explicit DbRadioGroup(QWidget *parent = nullptr);
    DbRadioGroup(DataSource *source, const QString &fieldName, const QString &title,
        const QStringList &items, const QVariantList &values = {}, QWidget *parent = nullptr);

    void setDataSource(DataSource *source) { link_.setDataSource(source); }
    DataSource *dataSource() const { return link_.dataSource(); }
    void setDataField(const QString &name) { link_.setFieldName(name); }
    QString dataField() const { return link_.fieldName(); }
    store::Field *field() const { return link_.field(); }
    void setDataReadOnly(bool readOnly) { link_.setReadOnly(readOnly); }

    // The buttons, one per item, stacked top to bottom; `values` (logical form) default to the
    // texts.
    void setItems(const QStringList &items, const QVariantList &values = {});
    int count() const { return int(buttons_.size()); }
    QRadioButton *button(int index) const { return buttons_.value(index); }
    // The item checked, -1 for none.
    int itemIndex() const;
    // Checks item `index` as a click would (the field takes its value); -1 clears the field.
    void setItemIndex(int index);

private:
    void showField();
    void choose(int index);

    FieldLink link_;
    QButtonGroup *group_;
    QList<QRadioButton *> buttons_;
    QVariantList values_;
};

} // namespace ui

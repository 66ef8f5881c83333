#pragma once
#include "ui/DataSource.h"

#include <QComboBox>

namespace ui {

// A drop-down list of fixed items bound to a field. Choosing an item puts the dataset into edit
// and stores the item's text, or its position plus a base (Stores::Index: the first item stores
// `indexBase`). A value that matches no item shows no choice.
class DbCombo : public QComboBox
{
    Q_OBJECT
public:
    enum class Stores { Text, Index };

    explicit DbCombo(QWidget *parent = nullptr);
    DbCombo(DataSource *source, const QString &fieldName, const QStringList &items,
        Stores stores = Stores::Text, QWidget *parent = nullptr);

    void setDataSource(DataSource *source) { link_.setDataSource(source); }
    DataSource *dataSource() const { return link_.dataSource(); }
    void setDataField(const QString &name) { link_.setFieldName(name); }
    QString dataField() const { return link_.fieldName(); }
    store::Field *field() const { return link_.field(); }
    void setDataReadOnly(bool readOnly) { link_.setReadOnly(readOnly); }

    void setStores(Stores stores, int indexBase = 0);
    Stores stores() const { return stores_; }
    int indexBase() const { return indexBase_; }

    // Shows the field's value again (after the items changed).
    void showField();

private:
    void choose(int index);

    FieldLink link_;
    Stores stores_ = Stores::Text;
    int indexBase_ = 0;
};

} // namespace ui

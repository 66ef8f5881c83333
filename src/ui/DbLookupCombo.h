#pragma once
#include "ui/DataSource.h"

#include <QComboBox>
#include <QHash>
#include <QStringList>

class QStandardItemModel;

namespace ui {

// A drop-down list of the rows of another dataset (the list source) bound to a key field: the
// list shows the list fields of each row (the first in the box, all of them side by side when
// dropped down) and choosing a row stores its key field into the bound field. The bound field's
// value shows as the row with that key, or as no choice. Delete puts the dataset into edit and
// clears the field.
//
// The list is read when first needed and again after the list dataset was reset (reopened,
// filtered, written); reading it never moves the list dataset's current row.
class DbLookupCombo : public QComboBox
{
    Q_OBJECT
public:
    explicit DbLookupCombo(QWidget *parent = nullptr);

    void setDataSource(DataSource *source) { link_.setDataSource(source); }
    DataSource *dataSource() const { return link_.dataSource(); }
    void setDataField(const QString &name) { link_.setFieldName(name); }
    QString dataField() const { return link_.fieldName(); }
    store::Field *field() const { return link_.field(); }
    void setDataReadOnly(bool readOnly) { link_.setReadOnly(readOnly); }

    // The list: `keyField` of `source`'s rows is what is stored, `listFields` (separated by ';')
    // what is shown.
    void setListSource(DataSource *source);
    DataSource *listSource() const { return listSource_; }
    void setKeyField(const QString &name);
    QString keyField() const { return keyField_; }
    void setListFields(const QString &names);
    QStringList listFields() const { return listFields_; }

    // The least width of the dropped-down list in pixels (0: as wide as its contents).
    void setDropDownWidth(int width);
    int dropDownWidth() const { return dropDownWidth_; }

    // Reads the list again now.
    void reload();

    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showField();
    void choose(int row);
    void ensureList();
    void clearField();

    FieldLink link_;
    QPointer<DataSource> listSource_;
    QMetaObject::Connection listReset_;
    QString keyField_;
    QStringList listFields_;
    QStandardItemModel *items_;
    QHash<QString, int> rowOfKey_;
    bool listDirty_ = true;
    int dropDownWidth_ = 0;
};

} // namespace ui

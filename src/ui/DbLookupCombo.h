#pragma once
#include "ui/DataSource.h"

#include <QComboBox>
#include <QHash>
#include <QStringList>

namespace ui {

class LookupListModel;

// A drop-down list of the rows of another dataset (the list source) bound to a key field: the
// list shows the list fields of each row (the first in the box, all of them side by side when
// dropped down) and choosing a row stores its key field into the bound field. The bound field's
// value shows as the row with that key, or as no choice. Delete puts the dataset into edit and
// clears the field.
//
// The list is read only when it is needed: the box itself shows the bound key's row, read alone by
// its key, until the list is dropped down, stepped through or typed into, or the box is asked for
// its rows (count(), findText(), itemText() and the like read the whole list first). The list is
// read again when next needed after the list dataset was reset (reopened, filtered, written);
// reading it never moves the list dataset's current row.
//
// Each row answers Qt::UserRole with its key as the list stores it, so findData() finds a key's
// row. A box without a data source keeps its choice itself (setCurrentKey(), currentKey()), shown
// and read the same way; such a box is enabled once it has its list.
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

    // The box without a data source: shows the list's row of `key` (null: no choice).
    void setCurrentKey(const QVariant &key);
    // The key of the row chosen (null: none); without a data source only.
    QVariant currentKey() const { return ownKey_; }

    // Reads the list again now.
    void reload();
    // Whether the whole list has been read since it last changed.
    bool listRead() const { return listRead_; }

    void showPopup() override;
    // Sized as a box of a dozen characters, never by reading the list.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    friend class LookupListModel;

    void showField();
    void choose(int row);
    void ensureList();
    void forgetList();
    void fitDropDown();
    void clearField();
    bool unbound() const { return !link_.dataSource(); }
    void updateEnabled();
    store::Dataset *activeList() const;
    QList<const store::Field *> shownFields(const store::Dataset &list) const;

    FieldLink link_;
    QPointer<DataSource> listSource_;
    QMetaObject::Connection listReset_;
    QString keyField_;
    QStringList listFields_;
    LookupListModel *items_;
    QHash<QString, int> rowOfKey_;
    bool listRead_ = false;
    // Set while the box changes its own rows or sizes itself: the model's rows are not to be read
    // for it then.
    mutable bool quiet_ = false;
    int dropDownWidth_ = 0;
    // The choice of a box without a data source, and whether the box is setting its current row
    // from it (which must not change it back).
    QVariant ownKey_;
    bool showingKey_ = false;
};

} // namespace ui

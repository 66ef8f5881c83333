#pragma once
#include "base/Money.h"
#include "store/Schema.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace store {

class Dataset;

// One column of a dataset, read and written through the dataset's current
// row (or its edit buffer while editing). Data fields map to the table's or
// query's columns; calculated fields are filled by the dataset's calcFields
// hook; lookup fields take a value from another dataset by key.
//
// Getters convert between types the way the forms expect: a null reads as
// "", 0, false, a zero amount or an invalid date. Setters take the value in
// any sensible form and store it in the field's stored form (Values.h); they
// throw store::Error(code::invalidUse) unless the dataset is editing or
// inserting (calculated fields may be set at any time), and
// code::invalidValue for a value the type cannot take (also a text holding a
// NUL or half a surrogate pair). A text longer than a Text field holds is kept
// up to the field's width and the dataset's textCut signal says so.
class Field : public QObject
{
    Q_OBJECT
public:
    enum class Kind { Data, Calculated, Lookup };

    const QString &name() const { return def_.name; }
    const FieldDef &definition() const { return def_; }
    FieldType type() const { return def_.type; }
    int size() const { return def_.size; }
    bool required() const { return def_.required; }
    Kind kind() const { return kind_; }
    // Position among the dataset's fields.
    int index() const { return index_; }
    Dataset *dataset() const;

    bool isNull() const;
    // Logical value: QString, int, bool, double, Money, QDate; null QVariant
    // for null.
    QVariant value() const;
    // The value as stored (null, qint64, double or QString).
    QVariant storedValue() const;

    QString asString() const;
    int asInteger() const;
    qint64 asLargeInt() const;
    double asFloat() const;
    bool asBool() const;
    Money asMoney() const;
    QDate asDate() const;

    void setValue(const QVariant &value);
    void setAsString(const QString &value);
    void setAsInteger(qint64 value);
    void setAsFloat(double value);
    void setAsBool(bool value);
    void setAsMoney(Money value);
    void setAsDate(const QDate &value);
    void clear();

    // Text for display and for editing: the getText hook when set, else
    // asString(). setEditText goes through the setText hook when set, else
    // setAsString().
    QString displayText() const;
    QString editText() const;
    void setEditText(const QString &text);

    // Hooks, plain functions run inside the operation; a hook that throws
    // aborts it.
    struct Hooks
    {
        // Text of the field for display (displayText true) or for editing.
        std::function<QString(const Field &, bool displayText)> getText;
        // Stores typed text; replaces setAsString in setEditText.
        std::function<void(Field &, const QString &)> setText;
        // Before a new value is stored: throw to refuse it.
        std::function<void(Field &, const QVariant &newValue)> validate;
        // After a new value is stored.
        std::function<void(Field &)> change;
    } hooks;

    // Presentation hints for grids and reports; the store itself ignores them.
    QString displayLabel;
    int displayWidth = 0;
    bool visible = true;
    bool readOnly = false;

    // Lookup fields: key fields of this dataset, the dataset looked in, its
    // key fields and the field whose value is taken.
    QStringList lookupKeyFields;
    QPointer<Dataset> lookupDataset;
    QStringList lookupSourceFields;
    QString lookupResultField;

private:
    friend class Dataset;
    Field(Dataset *owner, const FieldDef &def, Kind kind, int index);
    void store(const QVariant &stored);

    FieldDef def_;
    Kind kind_;
    int index_;
};

} // namespace store

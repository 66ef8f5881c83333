#pragma once
#include "store/Dataset.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

namespace ui {

class FieldLink;

// Ends every connection in `connections` and empties it: what a binder does before it follows
// a new source.
void disconnectAll(QList<QMetaObject::Connection> &connections);

// What binds data-aware controls and grids to one dataset: it relays the dataset's signals (held
// back while the source is disabled), puts the dataset into edit when a bound control is changed
// (autoEdit) and collects the text still pending in bound controls (updateRecord).
//
// A source with no dataset, a closed dataset or a disabled source is inactive: its controls show
// nothing and accept no typing.
class DataSource : public QObject
{
    Q_OBJECT
public:
    explicit DataSource(QObject *parent = nullptr);
    explicit DataSource(store::Dataset *dataset, QObject *parent = nullptr);
    ~DataSource() override;

    void setDataset(store::Dataset *dataset);
    store::Dataset *dataset() const { return dataset_; }

    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }

    // Typing into a bound control puts a dataset in browse state into edit (on by default). Off,
    // controls accept changes only while the dataset is already editing or inserting.
    void setAutoEdit(bool on) { autoEdit_ = on; }
    bool autoEdit() const { return autoEdit_; }

    bool isActive() const;
    // The dataset's state; Inactive while the source is inactive.
    store::DatasetState state() const;
    bool isEditing() const;

    // Makes the dataset ready for a change by a control: true when it is editing or inserting
    // afterwards. What the dataset's hooks throw (a refused edit) reaches the caller.
    bool edit();

    // Writes the text still pending in every bound control into its field, as the dataset would
    // before a post; forms call it before posting from a command that leaves the focus in place.
    // Throws what a field throws for its text.
    void updateRecord();

signals:
    void stateChanged(store::DatasetState state);
    void fieldChanged(store::Field *field);
    void currentChanged();
    // Everything may be different: also sent when the dataset is replaced or the source enabled
    // or disabled.
    void dataReset();

private:
    friend class FieldLink;
    void attach(FieldLink *link);
    void detach(FieldLink *link);
    void connectDataset();

    QPointer<store::Dataset> dataset_;
    QList<QMetaObject::Connection> connections_;
    QList<FieldLink *> links_;
    bool enabled_ = true;
    bool autoEdit_ = true;
};

// One control's binding to one field of a data source; the data-aware controls are built on it.
// The control hands in what to do when its field must be shown again (`display`), when its
// editability may have changed (`stateUpdate`) and how to write its pending text (`commit`).
class FieldLink : public QObject
{
    Q_OBJECT
public:
    explicit FieldLink(QWidget *control);
    ~FieldLink() override;

    void setDataSource(DataSource *source);
    DataSource *dataSource() const { return source_; }
    void setFieldName(const QString &name);
    const QString &fieldName() const { return fieldName_; }
    // The control refuses changes whatever the dataset allows.
    void setReadOnly(bool readOnly);
    bool readOnly() const { return readOnly_; }

    QWidget *control() const { return control_; }
    store::Dataset *dataset() const;
    // The bound field; null while the source is inactive or the dataset has no such field.
    store::Field *field() const;
    // True when a change through the control could be written: an active source, a field that
    // is neither read-only nor derived, a writable dataset and no read-only control.
    bool canModify() const;
    bool isEditing() const;
    // DataSource::edit() for a control that may change its field; false when it may not.
    bool edit();

    // Shows the field afresh (or blank), dropping anything the control had pending.
    std::function<void()> display;
    std::function<void()> stateUpdate;
    std::function<void()> commit;

    // While alive, a change the control itself makes to its field does not make it show the
    // field again (it shows what was typed already).
    class Writing
    {
    public:
        explicit Writing(FieldLink &link)
            : link_(link)
            , was_(link.writing_)
        {
            link_.writing_ = true;
        }
        ~Writing() { link_.writing_ = was_; }
        Writing(const Writing &) = delete;
        Writing &operator=(const Writing &) = delete;

    private:
        FieldLink &link_;
        bool was_;
    };

private:
    void connectSource();
    void redisplay();
    void updateState();

    QWidget *control_;
    QPointer<DataSource> source_;
    QList<QMetaObject::Connection> connections_;
    QString fieldName_;
    bool readOnly_ = false;
    bool writing_ = false;
};

// True when the dataset can take writes (a table not opened read-only).
bool isWritable(const store::Dataset *dataset);

// The field's display text; a number without a getText hook is written in `displayFormat`
// (a base::formatNumber picture) when one is given.
QString displayText(const store::Field &field, const QString &displayFormat);

} // namespace ui

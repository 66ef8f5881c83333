/*
 * Relays a dataset's signals to the controls bound to it and carries their edits back. A
 * DataSource forwards what its dataset emits while enabled, and counts as inactive when disabled,
 * closed or without a dataset. Each FieldLink listens to its source, runs the control's
 * stateUpdate before display on a reset, and looks its field up by name on demand instead of
 * keeping a pointer. A change travels the other way: FieldLink::edit checks the field,
 * DataSource::edit puts the dataset into edit, and updateRecord runs the commit callbacks.
 */
#include "ui/DataSource.h"

#include "base/NumberFormat.h"
#include "store/Table.h"

#include <QWidget>

namespace ui {

// The cast gives null for a null dataset and for one that is not a store::Table, so both count as
// not writable.
bool isWritable(const store::Dataset *dataset)
{
    const auto *table = qobject_cast<const store::Table *>(dataset);
    return table && !table->readOnly();
}

QString displayText(const store::Field &field, const QString &displayFormat)
{
    // A getText hook outranks the given format, and a null field skips formatting so that it is
    // not written as a number. These cases, and the types not listed below, end at the field's own
    // text.
    if (!displayFormat.isEmpty() && !field.hooks.getText && !field.isNull()) {
        switch (field.type()) {
        case store::FieldType::Currency:
            return base::formatNumber(displayFormat, field.asMoney());
        case store::FieldType::Float:
            return base::formatNumber(displayFormat, static_cast<long double>(field.asFloat()));
        case store::FieldType::SmallInt:
        case store::FieldType::Integer:
        case store::FieldType::AutoInc:
            return base::formatNumber(displayFormat, static_cast<long double>(field.asLargeInt()));
        default:
            break;
        }
    }
    return field.displayText();
}

void disconnectAll(QList<QMetaObject::Connection> &connections)
{
    for (const QMetaObject::Connection &c : std::as_const(connections))
        QObject::disconnect(c);
    connections.clear();
}

// DataSource ---------------------------------------------------------------------------------

DataSource::DataSource(QObject *parent)
    : QObject(parent)
{ }

DataSource::DataSource(store::Dataset *dataset, QObject *parent)
    : QObject(parent)
{
    setDataset(dataset);
}

DataSource::~DataSource() = default;

void DataSource::setDataset(store::Dataset *dataset)
{
    if (dataset == dataset_)
        return;
    // Stored before connecting and signalling, since connectDataset reads it and receivers of the
    // signals ask the source for its new state.
    dataset_ = dataset;
    connectDataset();
    emit dataReset();
    emit stateChanged(state());
}

void DataSource::connectDataset()
{
    disconnectAll(connections_);
    if (!dataset_)
        return;
    store::Dataset *ds = dataset_;
    connections_ << connect(ds, &store::Dataset::stateChanged, this, [this](store::DatasetState s) {
        if (enabled_)
            emit stateChanged(s);
    });
    connections_ << connect(ds, &store::Dataset::fieldChanged, this, [this](store::Field *f) {
        if (enabled_)
            emit fieldChanged(f);
    });
    connections_ << connect(ds, &store::Dataset::currentChanged, this, [this] {
        if (enabled_)
            emit currentChanged();
    });
    connections_ << connect(ds, &store::Dataset::dataReset, this, [this] {
        if (enabled_)
            emit dataReset();
    });
    // Qt clears QPointers before it emits destroyed, so dataset_ is already null here and a link
    // that reacts by calling field() gets null instead of a field of a dying dataset.
    connections_ << connect(ds, &QObject::destroyed, this, [this] {
        emit dataReset();
        emit stateChanged(store::DatasetState::Inactive);
    });
}

void DataSource::setEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    // Signals held back while disabled are not replayed, so a full reset is what lets the links
    // catch up with the dataset.
    emit dataReset();
    emit stateChanged(state());
}

bool DataSource::isActive() const
{
    return enabled_ && dataset_ && dataset_->isOpen();
}

store::DatasetState DataSource::state() const
{
    return isActive() ? dataset_->state() : store::DatasetState::Inactive;
}

bool DataSource::isEditing() const
{
    const store::DatasetState s = state();
    return s == store::DatasetState::Edit || s == store::DatasetState::Insert;
}

bool DataSource::edit()
{
    if (!isActive())
        return false;
    if (isEditing())
        return true;
    if (!autoEdit_)
        return false;
    dataset_->edit();
    // The state is read again rather than assumed, so a call that leaves the dataset browsing
    // yields false.
    return isEditing();
}

void DataSource::updateRecord()
{
    // Loops over a copy, because a commit that attaches or detaches a link would otherwise change
    // the list being walked. An exception from one commit ends the loop, and the links after it
    // are not written.
    const QList<FieldLink *> links = links_;
    for (FieldLink *link : links) {
        if (link->commit)
            link->commit();
    }
}

void DataSource::attach(FieldLink *link)
{
    if (!links_.contains(link))
        links_.append(link);
}

void DataSource::detach(FieldLink *link)
{
    links_.removeAll(link);
}

// FieldLink ----------------------------------------------------------------------------------

FieldLink::FieldLink(QWidget *control)
    : QObject(control)
    , control_(control)
{ }

FieldLink::~FieldLink()
{
    // The source keeps raw pointers to its links, so a link has to take itself out before it dies.
    // If the source went first, source_ is already null.
    if (source_)
        source_->detach(this);
}

void FieldLink::setDataSource(DataSource *source)
{
    if (source == source_)
        return;
    if (source_)
        source_->detach(this);
    source_ = source;
    if (source_)
        source_->attach(this);
    connectSource();
    updateState();
    redisplay();
}

void FieldLink::setFieldName(const QString &name)
{
    fieldName_ = name;
    updateState();
    redisplay();
}

void FieldLink::setReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    updateState();
}

void FieldLink::connectSource()
{
    disconnectAll(connections_);
    if (!source_)
        return;
    DataSource *s = source_;
    connections_ << connect(s, &DataSource::fieldChanged, this, [this](store::Field *f) {
        // field() is looked up anew for each signal, so a change to another field of the row
        // leaves this control alone.
        if (!writing_ && f == field())
            redisplay();
    });
    connections_ << connect(s, &DataSource::currentChanged, this, &FieldLink::redisplay);
    connections_ << connect(s, &DataSource::dataReset, this, [this] {
        updateState();
        redisplay();
    });
    connections_ << connect(s, &DataSource::stateChanged, this, [this](store::DatasetState st) {
        updateState();
        // Editing begins with the control's own change, which must stay; every other state
        // change (post, cancel, open, close) shows the row as it now is.
        if (st != store::DatasetState::Edit)
            redisplay();
    });
}

void FieldLink::redisplay()
{
    if (display)
        display();
}

void FieldLink::updateState()
{
    if (stateUpdate)
        stateUpdate();
}

store::Dataset *FieldLink::dataset() const
{
    return source_ ? source_->dataset() : nullptr;
}

store::Field *FieldLink::field() const
{
    // An active source also guarantees a dataset, which the lookup below dereferences without a
    // check.
    if (!source_ || !source_->isActive() || fieldName_.isEmpty())
        return nullptr;
    return source_->dataset()->findField(fieldName_);
}

bool FieldLink::canModify() const
{
    const store::Field *f = field();
    return f && !readOnly_ && !f->readOnly && f->kind() == store::Field::Kind::Data
        && isWritable(f->dataset());
}

bool FieldLink::isEditing() const
{
    return source_ && source_->isEditing();
}

bool FieldLink::edit()
{
    // canModify comes first, so a read-only control or field never puts the dataset into edit.
    return canModify() && source_->edit();
}

} // namespace ui

#include "report/DatasetSource.h"

#include "store/Dataset.h"
#include "store/Field.h"

namespace report {

void DatasetSource::first()
{
    dataset_.first();
    eof_ = dataset_.isEmpty();
}

void DatasetSource::next()
{
    if (eof_)
        return;
    dataset_.next();
    // The store's next() on the last row sets eof and stays on that row,
    // which is what footers and the summary read.
    eof_ = dataset_.eof();
}

void DatasetSource::prior()
{
    if (dataset_.isEmpty())
        return;
    if (!eof_)
        dataset_.prior();
    eof_ = false;
}

bool DatasetSource::eof() const
{
    return eof_;
}

QVariant DatasetSource::value(const QString &field) const
{
    const store::Field *f = dataset_.findField(field);
    return f ? f->value() : QVariant();
}

int DatasetSource::fieldIndex(const QString &field) const
{
    store::Field *f = dataset_.findField(field);
    return f ? int(dataset_.fields().indexOf(f)) : -1;
}

QVariant DatasetSource::valueAt(int index) const
{
    const QList<store::Field *> &fields = dataset_.fields();
    return index >= 0 && index < fields.size() ? fields.at(index)->value() : QVariant();
}

} // namespace report

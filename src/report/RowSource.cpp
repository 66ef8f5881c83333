#include "report/RowSource.h"

namespace report {

namespace {
    const std::vector<int> kNoRows;
}

VectorSource::VectorSource(const QStringList &fields, std::vector<QVariantList> rows)
    : rows_(std::move(rows))
{
    setFields(fields);
}

void VectorSource::setFields(const QStringList &fields)
{
    fields_ = fields;
    index_.clear();
    for (int i = 0; i < fields.size(); ++i)
        index_.insert(fields.at(i), i);
}

void VectorSource::linkTo(
    const RowSource *master, const QString &masterField, const QString &detailField)
{
    master_ = master;
    masterField_ = masterField;
    detailColumn_ = index_.value(detailField, -1);
    byKey_.clear();
}

int VectorSource::visibleCount() const
{
    return visible_ ? static_cast<int>(visible_->size()) : rowCount();
}

int VectorSource::rowAt(int position) const
{
    return visible_ ? visible_->at(position) : position;
}

void VectorSource::first()
{
    if (master_) {
        // Grouping the rows once keeps a sub-detail over many master rows linear.
        if (byKey_.isEmpty() && detailColumn_ >= 0) {
            for (int i = 0; i < rowCount(); ++i)
                byKey_[rows_[i].value(detailColumn_).toString()].push_back(i);
        }
        const auto it = byKey_.constFind(master_->value(masterField_).toString());
        visible_ = it == byKey_.cend() ? &kNoRows : &it.value();
    }
    pos_ = 0;
    eof_ = visibleCount() == 0;
}

void VectorSource::next()
{
    if (pos_ + 1 < visibleCount())
        ++pos_;
    else
        eof_ = true;
}

void VectorSource::prior()
{
    if (pos_ > 0)
        --pos_;
    eof_ = visibleCount() == 0;
}

QVariant VectorSource::value(const QString &field) const
{
    if (visibleCount() == 0)
        return {};
    const auto column = index_.constFind(field);
    if (column == index_.cend())
        return {};
    return rows_[rowAt(pos_)].value(*column);
}

QVariant VectorSource::valueAt(int index) const
{
    if (visibleCount() == 0 || index < 0)
        return {};
    return rows_[rowAt(pos_)].value(index);
}

} // namespace report

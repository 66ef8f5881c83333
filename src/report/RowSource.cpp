/*
 * Walks rows held in memory with a cursor, optionally narrowed to the rows that match a master
 * source's current key. first() picks the visible rows, and the other cursor moves and the readers
 * then work on positions in that choice, which rowAt() turns into row numbers. The fields have to
 * be set before linkTo(), which resolves the detail column at once.
 */
#include "report/RowSource.h"

#include "base/Money.h"

namespace report {

namespace {
    // visible_ points here when a key has no rows; null would mean that all rows are visible.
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
    // An unknown detail field gives -1: first() then groups nothing, and every master row sees no
    // rows.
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
            // Rows are grouped in ascending order, so a detail keeps the order of rows_. Append
            // the rows before the first linked first(): a filled byKey_ is not built again.
            for (int i = 0; i < rowCount(); ++i)
                byKey_[rows_[i].value(detailColumn_).toString()].push_back(i);
        }
        // Both keys go through toString(), so an integer 7 in the master finds a detail row
        // holding the text "7".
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

CellView VectorSource::cellAt(int index) const
{
    if (visibleCount() == 0 || index < 0)
        return {};
    // Taken by reference because the Text cell returns a pointer into this row's variant; a copy
    // would leave it dangling.
    const QVariantList &row = rows_[rowAt(pos_)];
    if (index >= row.size())
        return {};
    const QVariant &v = row.at(index);
    const QMetaType type = v.metaType();
    if (type == QMetaType::fromType<QString>())
        return { CellView::Kind::Text, static_cast<const QString *>(v.constData()), 0, {} };
    if (type == QMetaType::fromType<Money>())
        return { CellView::Kind::Amount, nullptr, static_cast<const Money *>(v.constData())->raw(),
            {} };
    if (type == QMetaType::fromType<QDate>())
        return { CellView::Kind::Date, nullptr, 0, *static_cast<const QDate *>(v.constData()) };
    return {};
}

} // namespace report

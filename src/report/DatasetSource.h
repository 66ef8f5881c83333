#pragma once
#include "report/RowSource.h"

namespace store {
class Dataset;
}

namespace report {

// A report's rows read from a store dataset (a table or query of the
// company). The report moves the dataset itself, so a list printed from a
// window should be given a dataset of its own, or the caller restores the
// window's current row afterwards. A detail dataset linked to its master by
// the store follows the master on its own, which is what a sub-detail band
// expects.
class DatasetSource : public RowSource
{
public:
    explicit DatasetSource(store::Dataset &dataset)
        : dataset_(dataset)
    { }

    void first() override;
    void next() override;
    void prior() override;
    bool eof() const override;
    // The field's logical value (Money for Currency fields); invalid for a
    // field the dataset does not have.
    QVariant value(const QString &field) const override;
    // The field's place in the dataset's field list.
    int fieldIndex(const QString &field) const override;
    QVariant valueAt(int index) const override;

private:
    store::Dataset &dataset_;
    bool eof_ = true;
};

} // namespace report

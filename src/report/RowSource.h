#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace report {

// The rows a report walks. The cursor behaves like a store dataset: first()
// on an empty source leaves eof() true; next() on the last row sets eof()
// and stays on that row, so footers and the summary still read it; prior()
// steps back and clears eof(). value() of an unknown field is an invalid
// QVariant, a null field a null one.
//
// A sub-detail band walks a second source that follows its master itself
// (a store detail dataset is linked by the store; VectorSource::linkTo does
// the same for rows in memory): the engine only calls first() on it for
// every master row.
class RowSource
{
public:
    virtual ~RowSource() = default;
    virtual void first() = 0;
    virtual void next() = 0;
    virtual void prior() = 0;
    virtual bool eof() const = 0;
    virtual QVariant value(const QString &field) const = 0;
};

// Rows held in memory: a list of field names and one QVariantList per row,
// in the order of the names.
class VectorSource : public RowSource
{
public:
    VectorSource() = default;
    VectorSource(const QStringList &fields, std::vector<QVariantList> rows);

    void setFields(const QStringList &fields);
    void append(QVariantList row) { rows_.push_back(std::move(row)); }
    int rowCount() const { return static_cast<int>(rows_.size()); }

    // From now on first() keeps only the rows whose detailField equals the
    // master's current masterField (compared as text).
    void linkTo(const RowSource *master, const QString &masterField, const QString &detailField);

    void first() override;
    void next() override;
    void prior() override;
    bool eof() const override { return eof_; }
    QVariant value(const QString &field) const override;

private:
    int rowAt(int position) const;
    int visibleCount() const;

    QStringList fields_;
    QHash<QString, int> index_;
    std::vector<QVariantList> rows_;
    const RowSource *master_ = nullptr;
    QString masterField_;
    int detailColumn_ = -1;
    QHash<QString, std::vector<int>> byKey_; // built on the first linked first()
    const std::vector<int> *visible_ = nullptr;
    int pos_ = 0;
    bool eof_ = true;
};

} // namespace report

#pragma once
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <initializer_list>
#include <vector>

namespace report {

// A field as it stands in its source, for a reader that prints it without a variant in between:
// a text field's text, a money field's amount (ten-thousandths, as Money::raw), a date field's
// date, or Other for anything else and for a source that does not say (then read it through
// valueAt).
struct CellView
{
    enum class Kind { Other, Text, Amount, Date };
    Kind kind = Kind::Other;
    const QString *text = nullptr; // Text: valid while the cursor stays on the row
    qint64 amount = 0; // Amount
    QDate date; // Date
};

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
    // Fields by number, for a reader that takes the same field from row after row: the number
    // of the field (-1 when the source has no such field or does not number its fields, as by
    // default), then valueAt(number) on each row, the same as value(field). A number holds as
    // long as the source's fields stay as they are.
    virtual int fieldIndex(const QString &field) const
    {
        Q_UNUSED(field);
        return -1;
    }
    virtual QVariant valueAt(int index) const
    {
        Q_UNUSED(index);
        return {};
    }
    // The field of that number on the current row as it stands, when the source can say without
    // making a variant: the same text or amount valueAt(index) holds. Other by default.
    virtual CellView cellAt(int index) const
    {
        Q_UNUSED(index);
        return {};
    }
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
    int fieldIndex(const QString &field) const override { return index_.value(field, -1); }
    QVariant valueAt(int index) const override;
    // Texts and amounts where the row holds them.
    CellView cellAt(int index) const override;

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

// Rows computed into a vector of structures, read where they are: each field is a function of
// the row, so nothing is copied into variants before the report walks them. The vector must
// outlive the source (or be replaced by setRows before the next first()).
template <class Row> class RowsOf : public RowSource
{
public:
    using Reader = QVariant (*)(const Row &);
    using TextReader = const QString &(*)(const Row &);
    using AmountReader = qint64 (*)(const Row &);
    // A field read as a variant; one declared with a text or an amount reader as well prints
    // from that (cellAt), which must give what `read` does.
    struct Field
    {
        const char *name; // Latin-1
        Reader read;
        TextReader text = nullptr;
        AmountReader amount = nullptr;
    };

    explicit RowsOf(std::initializer_list<Field> fields, const std::vector<Row> *rows = nullptr)
        : rows_(rows)
    {
        for (const Field &f : fields) {
            index_.insert(QString::fromLatin1(f.name), int(readers_.size()));
            readers_.push_back(f);
        }
    }

    void setRows(const std::vector<Row> *rows)
    {
        rows_ = rows;
        pos_ = 0;
        eof_ = true;
    }
    // The row under the cursor; nullptr when there are none.
    const Row *current() const { return size() ? &(*rows_)[pos_] : nullptr; }

    void first() override
    {
        pos_ = 0;
        eof_ = size() == 0;
    }
    void next() override
    {
        if (eof_)
            return;
        if (pos_ + 1 < size())
            ++pos_;
        else
            eof_ = true;
    }
    void prior() override
    {
        if (size() == 0)
            return;
        if (!eof_ && pos_ > 0)
            --pos_;
        eof_ = false;
    }
    bool eof() const override { return eof_; }
    QVariant value(const QString &field) const override { return valueAt(fieldIndex(field)); }
    int fieldIndex(const QString &field) const override { return index_.value(field, -1); }
    QVariant valueAt(int index) const override
    {
        const Row *row = current();
        if (!row || index < 0 || index >= int(readers_.size()))
            return {};
        return readers_[std::size_t(index)].read(*row);
    }
    CellView cellAt(int index) const override
    {
        const Row *row = current();
        if (!row || index < 0 || index >= int(readers_.size()))
            return {};
        const Field &f = readers_[std::size_t(index)];
        if (f.text)
            return { CellView::Kind::Text, &f.text(*row), 0, {} };
        if (f.amount)
            return { CellView::Kind::Amount, nullptr, f.amount(*row), {} };
        return {};
    }

private:
    std::size_t size() const { return rows_ ? rows_->size() : 0; }

    const std::vector<Row> *rows_;
    std::vector<Field> readers_;
    QHash<QString, int> index_;
    std::size_t pos_ = 0;
    bool eof_ = true;
};

} // namespace report

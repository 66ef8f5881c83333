#pragma once
#include "store/Database.h"
#include "store/Error.h"
#include "store/Field.h"

#include <QBitArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <deque>
#include <functional>

namespace store {

enum class DatasetState { Inactive, Browse, Edit, Insert };

struct LocateOptions
{
    bool caseInsensitive = false;
    bool partialKey = false; // text fields: the row's value begins with the value given
};

// A cursor over rows of a company: a current row, the states browse, edit and
// insert, moves, searches, field objects and events. Table and Query are the
// two kinds.
//
// Rows are read in blocks through the dataset's order (keyset paging: each
// block continues from the sort key of a row already read), so a dataset
// costs what is looked at, never the whole table. Every dataset of a company
// shares the company's connection: a write through any of them, or through
// SQL on the same Database, is seen by the others at their next read (their
// cached blocks are dropped). refresh() also sees what other connections
// wrote. A Query is a snapshot of its SQL's result taken when it opens.
//
// Events are the std::function members of `hooks`, run synchronously inside
// the operation; one that throws aborts the operation, leaves the dataset as
// it was before it (as far as the hook's point allows) and the exception
// reaches the caller. User-interface notice is given by Qt signals, which
// disableControls() holds back.
class Dataset : public QObject
{
    Q_OBJECT
public:
    using State = DatasetState;
    using Hook = std::function<void(Dataset &)>;

    struct Hooks
    {
        Hook afterOpen;
        Hook beforeClose;
        Hook beforeInsert; // append() or insert(), before the new row exists
        Hook newRecord; // the new row's defaults; what it sets is no modification
        Hook afterInsert;
        Hook beforeEdit;
        Hook afterEdit;
        Hook beforePost; // checks before the row is written
        Hook afterPost;
        Hook beforeCancel;
        Hook afterCancel;
        Hook beforeDelete;
        Hook afterDelete;
        Hook afterScroll; // the current row changed by a move or search
        Hook calcFields; // set the calculated fields of the row being read
    } hooks;

    explicit Dataset(QObject *parent = nullptr);
    ~Dataset() override;

    void setDatabase(const DatabasePtr &db);
    const DatabasePtr &database() const { return db_; }

    // Opening and closing. open() moves to the first row.
    void open();
    void close();
    void setActive(bool active);
    bool isOpen() const { return state_ != State::Inactive; }
    State state() const { return state_; }

    // Moves. In edit or insert state a move first posts the row when a field
    // was changed, else cancels it (as a form expects when the user scrolls).
    // first() asks for other copies' commits (Database::strictChangeDetection)
    // except straight after its master moved: then it shows the rows that move
    // read and asks as scrolling does.
    void first();
    void last();
    void next();
    void prior();
    // Moves up to `distance` rows (negative: back); returns the rows moved.
    int moveBy(int distance);
    // Moves to row number `recNo` (1-based) in the dataset's order, numbered
    // as position() numbers the current row; beyond the end it stops at the
    // last row. Rows within a few blocks of those read are reached by keyset
    // reads; a farther jump reads from the nearer end of the dataset.
    void moveTo(int recNo);
    // True after a move ran past the last row (and after last()), or when empty.
    bool eof() const { return eof_; }
    // True after a move ran before the first row (and after first()), or when empty.
    bool bof() const { return bof_; }
    // True when there is no row (and when closed).
    bool isEmpty();
    // Rows in the dataset as it stands (range, master link and filter applied).
    int recordCount();
    // Row number of the current row (1-based), 0 when there is none. Exact:
    // after a search it counts the rows before the current one.
    int recNo();
    // The current row's number as a grid shows it, in the numbering withRow()
    // and moveTo() use. Exact after open, first(), moves and moveTo(); after
    // last() it costs one count of the rows; after a search it is an estimate
    // from the key (nothing is counted), which the dataset corrects when its
    // rows meet either end of the dataset or recNo() is asked, and then
    // signals dataReset.
    int position();

    // Finds the first row, in the dataset's order, whose `fields` (separated by
    // ';') equal `values`; makes it current and returns true, or leaves the
    // current row and returns false.
    bool locate(const QString &fields, const QVariantList &values, LocateOptions options = {});
    bool locate(const QStringList &fields, const QVariantList &values, LocateOptions options = {});
    // The value of `resultField` in the first row matching like locate(),
    // without moving; null when none matches.
    QVariant lookup(const QString &fields, const QVariantList &values, const QString &resultField);

    // Editing. append() and insert() start a new row (its place follows from
    // the dataset's order once posted); edit() the current one. post() writes
    // the row: code::requiredField for a null required field, code::keyViolation
    // for a duplicate primary key; the row stays in edit or insert on failure.
    void append();
    void insert();
    void edit();
    void post();
    void cancel();
    // Deletes the current row and moves to the next one (or the prior at the
    // end). In insert state it cancels.
    void deleteRecord();
    // True when a field was set since edit(), append() or insert(). The values the newRecord
    // hook sets (and whatever their change hooks set in turn) are the new row's defaults, not a
    // modification: right after append() or insert() this is false, so a new row nobody changed
    // is cancelled, not posted, by a move, and an editor can tell it from one the user began.
    // Fields set from afterInsert on count.
    bool modified() const { return modified_; }

    // Fields. fieldByName throws store::Error(code::unknownName).
    const QList<Field *> &fields() const { return fields_; }
    Field *findField(const QString &name) const;
    Field *fieldByName(const QString &name) const;
    // A calculated field, filled by hooks.calcFields for each row read.
    Field *addCalcField(const QString &name, FieldType type, int size = 0);
    // A lookup field: the value of `resultField` in the row of `lookup` whose
    // `lookupFields` equal this dataset's `keyFields` (fields separated by ';').
    // `lookup` must be open when rows are read; the field is read-only.
    Field *addLookupField(const QString &name, FieldType type, int size, const QString &keyFields,
        Dataset *lookup, const QString &lookupFields, const QString &resultField);

    // Filter text over the dataset's data fields, as the forms build it:
    // "(CustomerID = 12) AND (Posted <> true)", "InvoiceNo = null" (the
    // grammar is FilterParser's); applies while filtered is on, together with
    // the range and the master link. An empty text filters nothing. A text
    // that cannot be read (or names a field the dataset lacks, or a
    // calculated or lookup field) throws store::Error(code::invalidFilter)
    // with the parser's message and leaves the previous filter in force. A
    // Query that is closed keeps the text and reads it when it opens (its
    // fields are known only then); open() then throws for a bad text.
    void setFilter(const QString &text);
    QString filter() const { return filterText_; }
    // The filter as a WHERE condition over the dataset's columns with '?'
    // markers and their values (what setFilter makes of a text; setting it
    // directly drops the text). Values are bound in stored form (storageOf):
    // a Currency column compares with a Money value, a Date column with a
    // QDate, a Boolean with a bool.
    void setFilterWhere(const QString &whereSql, const QVariantList &boundValues);
    QString filterWhere() const { return filterWhere_; }
    void setFiltered(bool on);
    bool filtered() const { return filtered_; }

    // Master-detail: this dataset shows only the rows whose `detailFields` equal
    // the master's `masterFields` in its current row (or edit buffer), and
    // follows the master as it moves or its link fields change; a new row
    // starts with the master's link values. An empty or closed master, or a
    // null link value, shows no row.
    void setMasterSource(Dataset *master, const QString &masterFields, const QString &detailFields);
    void setMasterSource(
        Dataset *master, const QStringList &masterFields, const QStringList &detailFields);
    void clearMasterSource();
    Dataset *masterSource() const { return master_; }

    // Re-reads the rows, seeing what other connections wrote; keeps the
    // current row when it still exists.
    virtual void refresh();

    // While disabled (calls nest), no user-interface signal is emitted; the
    // last enableControls() emits one dataReset.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return disabled_ > 0; }

    // Row number `recNo` (numbered as by position()) made readable through the fields while `fn`
    // runs, without moving the current row or firing events (grids paint rows this way). False when
    // there is no such row.
    bool withRow(int recNo, const std::function<void()> &fn);
    // The first row matching like locate() made readable through the fields while `fn` runs, the
    // same way: one read of that row, the current row left where it is. False when none matches.
    bool withMatch(
        const QString &fields, const QVariantList &values, const std::function<void()> &fn);

    // Rows read per block.
    void setBlockSize(int rows);
    int blockSize() const { return blockSize_; }

signals:
    void stateChanged(store::DatasetState state);
    void fieldChanged(store::Field *field);
    // The current row is another one.
    void currentChanged();
    // The rows may all be different: after open, close, refresh, range, index,
    // filter or master changes, posts, deletes and writes by other datasets.
    void dataReset();
    // A text longer than `field` holds was set: the field keeps what it can
    // hold (cut to its width in GBK bytes, never inside a character) and
    // `given` is the whole text. Sent whether or not controls are disabled.
    void textCut(store::Field *field, const QString &given);

protected:
    struct Row
    {
        qint64 rowid = 0;
        QList<QVariant> values; // stored form, one per field
    };
    // One term of the dataset's order; the last term is always the rowid, which
    // makes every row's sort key unique.
    struct OrderTerm
    {
        QString expr; // quoted column, or "rowid"
        int column = -1; // field position, -1 for the rowid
        bool descending = false;
        bool caseInsensitive = false;
    };
    struct Source
    {
        QString from; // what to select from
        QStringList columns; // quoted data columns, in field order
        QList<OrderTerm> order;
    };

    // What subclasses provide.
    virtual void openSource() = 0; // makes data fields and the source; may throw
    virtual void closeSource() { }
    virtual const Source &source() const = 0;
    // Conditions of the subclass (range); the base adds master link and filter.
    virtual void addConditions(QStringList &where, QVariantList &binds) const;
    // Called before each read, to recreate a source that went away.
    virtual void checkSource() { }
    // What the count of the dataset's rows (recordCount) reads: by default the source's own
    // `from`. A source whose joins neither add nor drop rows may name its main table instead
    // while the conditions in force read only that table's columns, so a count costs a scan of
    // one index instead of the joins. Counts with a search or paging condition read `from`.
    virtual QString countFrom() const { return source().from; }
    virtual bool isReadOnly() const { return true; }
    // Whether the data fields and their columns are known (a filter text can
    // be read now).
    virtual bool columnsKnown() const { return dataFieldCount() > 0; }
    // The table read, named in the message of a damaged-table error.
    virtual QString sourceName() const { return {}; }
    virtual void writeInsert(Row &row);
    virtual void writeUpdate(Row &row, const QBitArray &changed);
    virtual void writeDelete(const Row &row);
    // Version slot of the table whose writes make cached rows stale; null for
    // a snapshot.
    virtual const quint64 *versionSlot() const { return nullptr; }

    // For subclasses.
    void setDataFields(const QList<FieldDef> &defs);
    void checkActive() const;
    void checkBrowseMode();
    // Drops cached rows; the current row stays (it is re-read at next use).
    void invalidate();
    // Re-reads and repositions after the order or conditions changed: the
    // current row when `keepCurrent` and it still qualifies, else the first.
    void reposition(bool keepCurrent);
    // Sets the current row found by a search and fires the scroll events.
    void positionAt(const Row &row);
    // First row matching extra conditions, in the dataset's order.
    bool selectOne(const QString &where, const QVariantList &binds, Row *row);
    int dataFieldCount() const { return dataFields_; }
    QVariant storageOfField(const Field *field, const QVariant &value) const;
    QString termSql(const OrderTerm &t) const;
    void emitDataReset();

private:
    friend class Field;

    Row *activeRow();
    const Row *activeRowConst() const;
    void setFieldValue(Field *field, const QVariant &stored);
    // Drops cached rows that are stale. `fresh`: ask for other copies'
    // commits now rather than at most every few milliseconds (searches,
    // counts, first and last, edits and deletes ask; scrolling and field
    // reads, which come by the thousand, go by the time).
    void syncVersion(bool fresh = false);
    bool reloadCurrent();
    void computeDerived(Row &row);
    QList<Row> select(const QString &extraWhere, const QVariantList &extraBinds, bool reverse,
        int limit, int offset = 0);
    const QString &selectSql(const QString &where, bool reverse, bool withOffset);
    int count(const QString &extraWhere, const QVariantList &extraBinds);
    void conditions(QStringList &where, QVariantList &binds) const;
    QList<Row> fetchAfter(const Row &anchor, int limit);
    QList<Row> fetchBefore(const Row &anchor, int limit);
    QList<Row> fetchBeside(const Row &anchor, int limit, bool forward);
    int countBefore(const Row &anchor);
    int totalRows();
    bool extendForward();
    bool extendBackward();
    void numberWindow();
    int estimateFirst();
    double keyFraction(const Row &lo, const Row &anchor, const Row &hi) const;
    void renumber(int first);
    bool stepForward();
    bool stepBackward();
    void ensureCurrentInWindow();
    int windowIndexOf(qint64 rowid) const;
    void trimWindow(bool keepBack);
    bool loadWindowAt(int recNo);
    void setState(State state);
    void applyFilterWhere(const QString &whereSql, const QVariantList &boundValues);
    bool parseFilterText(const QString &text, QString *where, QVariantList *binds) const;
    [[noreturn]] void rethrowRead(const Error &e) const;
    void afterMove();
    void notifyDetails();
    void masterChanged();
    bool masterValues(QVariantList &values) const;
    void onTablesChanged();
    Row newRow() const;
    void runHook(const Hook &hook);
    Field *addDerived(const QString &name, FieldType type, int size, Field::Kind kind);
    QStringList splitFields(const QString &fields) const;
    void locateConditions(const QStringList &fields, const QVariantList &values,
        LocateOptions options, QStringList &where, QVariantList &binds) const;

    DatabasePtr db_;
    State state_ = State::Inactive;
    QList<Field *> fields_;
    int dataFields_ = 0;

    Row cur_;
    bool hasCur_ = false;
    Row edit_;
    QBitArray changed_;
    bool modified_ = false;
    bool bof_ = true;
    bool eof_ = true;
    int curRecNo_ = 0;

    std::deque<Row> win_;
    int winFirstRecNo_ = 0;
    bool winAtBof_ = false;
    bool winAtEof_ = false;
    bool winExact_ = true; // winFirstRecNo_ counted, not estimated
    bool renumberQueued_ = false;
    int curIdx_ = -1;
    int count_ = -1;
    quint64 seenVersion_ = 0;
    bool changeUnannounced_ = false;
    // The window holds the rows read when the master last moved, and this
    // dataset has not moved since: first() takes them as the read of that move.
    bool followedMaster_ = false;

    const Row *peek_ = nullptr;
    Row *calcRow_ = nullptr;

    QString filterText_;
    QString filterWhere_;
    QVariantList filterBinds_;
    bool filtered_ = false;

    QPointer<Dataset> master_;
    QStringList masterFields_;
    QStringList detailFields_;
    QList<QPointer<Dataset>> details_;

    int disabled_ = 0;
    int blockSize_ = 64;

    // The SELECT texts of select(), made again only when the source, its order or the
    // conditions change: a detail following its master reads with the same text at every move.
    struct SelectTexts
    {
        QStringList columns; // the source's, held so that a new list is told by its address
        QString from;
        QList<OrderTerm> order;
        Dialect dialect = Dialect::sqlite;
        QString head; // SELECT ... FROM ...
        QString ascending; // ORDER BY ..., as the order runs
        QString descending; // and reversed
        QString where; // the conditions of the last text made
        int shape = -1; // reverse and offset of the last text made
        QString last;
    } selectTexts_;
};

} // namespace store

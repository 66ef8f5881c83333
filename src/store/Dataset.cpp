/*
 * Presents the rows of an SQL source as a cursor with one current row, editing, filters, searches
 * and master-detail links. Every read of rows goes through select() or reloadCurrent(), which fill
 * stored columns and then let computeDerived() add lookup and calculated values. Moves first
 * settle a pending edit, then compare change counters in syncVersion(), then step through a window
 * of consecutive rows that grows by key. Edits live in a separate row until post() writes them and
 * drops the window. Details are told of each change last and read their own rows again.
 */
#include "store/Dataset.h"

#include "store/SqlDialect.h"

#include "store/Error.h"
#include "store/Filter.h"
#include "store/SchemaLookup.h"
#include "store/Values.h"

#include <algorithm>

namespace store {

namespace {

    // Each condition gets its own parentheses so that an OR inside one cannot take in its
    // neighbours: "a = 1 OR b = 2" and "c = 3" become "(a = 1 OR b = 2) AND (c = 3)".
    QString joinWhere(const QStringList &where)
    {
        QStringList parts;
        parts.reserve(where.size());
        for (const QString &w : where)
            parts.append(QLatin1Char('(') + w + QLatin1Char(')'));
        return parts.join(QLatin1String(" AND "));
    }

    // A column as the source names it ("Name" quoted) back to the bare name the
    // filter parser quotes itself.
    QString unquoted(const QString &column)
    {
        // A name without quotes at both ends comes back unchanged. Otherwise the outer quotes go
        // first and doubled quotes inside become single ones, so "a""b" in the SQL text yields
        // a"b.
        if (column.size() < 2 || !column.startsWith(QLatin1Char('"'))
            || !column.endsWith(QLatin1Char('"')))
            return column;
        QString c = column.mid(1, column.size() - 2);
        c.replace(QLatin1String("\"\""), QLatin1String("\""));
        return c;
    }

    // Puts a backslash before the LIKE wildcards and before the backslash itself, so that the text
    // matches literally: 50%_ becomes 50\%\_. The pattern works only in a LIKE that declares
    // ESCAPE '\', as locateConditions() does.
    QString likeEscaped(const QString &s)
    {
        QString out;
        out.reserve(s.size() + 1);
        for (const QChar c : s) {
            if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
                out.append(QLatin1Char('\\'));
            out.append(c);
        }
        return out;
    }

    // Restores a pointer member when a scope ends, exceptions included.
    template <class T> class Restore
    {
    public:
        Restore(T &slot, T value)
            : slot_(slot)
            , old_(slot)
        {
            // The old value was saved in the initializer list, before this assignment. Guards may
            // therefore nest: a hook that peeks at another row gets the outer row back when the
            // inner scope ends.
            slot_ = value;
        }
        ~Restore() { slot_ = old_; }
        Restore(const Restore &) = delete;
        Restore &operator=(const Restore &) = delete;

    private:
        T &slot_;
        T old_;
    };

} // namespace

Dataset::Dataset(QObject *parent)
    : QObject(parent)
{ }

// The master keeps a list of its details, so the entry has to go before this object does.
Dataset::~Dataset()
{
    if (master_)
        master_->details_.removeAll(QPointer<Dataset>(this));
}

// Closing comes before the switch because closing hooks and closeSource() still belong to the old
// database. The old connections are cut so that its signals no longer reach this dataset.
void Dataset::setDatabase(const DatabasePtr &db)
{
    if (db_ == db)
        return;
    close();
    if (db_)
        db_->disconnect(this);
    db_ = db;
    if (db_) {
        connect(db_.get(), &Database::tablesChanged, this, &Dataset::onTablesChanged);
        connect(db_.get(), &Database::closing, this, &Dataset::close);
    }
}

// Opening and closing ----------------------------------------------------------

void Dataset::open()
{
    if (isOpen())
        return;
    if (!db_)
        throw Error(code::invalidUse, QStringLiteral("数据集 '%1' 没有指定帐套").arg(objectName()));
    // The source is opened before a pending filter text is parsed, since setFilter() keeps the
    // text unparsed while the columns are unknown. If parsing fails, the source is closed again
    // and the dataset stays inactive.
    openSource();
    if (!filterText_.isEmpty()) {
        try {
            if (!parseFilterText(filterText_, &filterWhere_, &filterBinds_))
                throw Error(
                    code::invalidFilter, QStringLiteral("%1 没有可过滤的字段").arg(objectName()));
        } catch (...) {
            closeSource();
            throw;
        }
    }
    modified_ = false;
    invalidate();
    // The counters are noted before the first read. A change that lands between the two then shows
    // up as a difference in the next syncVersion() instead of being missed.
    if (const quint64 *slot = versionSlot())
        seenVersion_ = *slot + db_->epoch();
    // Set directly and not through setState(), so that listeners hear of the new state only once
    // the first block has been read. A failed read puts Inactive back without any signal.
    state_ = State::Browse;
    try {
        QList<Row> rows = select({}, {}, false, blockSize_);
        win_.assign(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
        winFirstRecNo_ = 1;
        winAtBof_ = true;
        // Fewer rows than asked for means the end was reached. With exactly blockSize_ rows the
        // end is still unknown, and the next extendForward() finds it out.
        winAtEof_ = rows.size() < blockSize_;
        hasCur_ = !rows.isEmpty();
        cur_ = hasCur_ ? win_.front() : Row {};
        curIdx_ = hasCur_ ? 0 : -1;
        curRecNo_ = hasCur_ ? 1 : 0;
        bof_ = true;
        eof_ = !hasCur_;
    } catch (...) {
        state_ = State::Inactive;
        closeSource();
        throw;
    }
    if (disabled_ == 0)
        emit stateChanged(state_);
    runHook(hooks.afterOpen);
    runHook(hooks.afterScroll);
    emitDataReset();
    notifyDetails();
}

void Dataset::close()
{
    if (!isOpen())
        return;
    // Runs while the rows and the source are still there, so the hook can read the last current
    // record. A pending edit is not posted here; it is dropped with edit_ below.
    runHook(hooks.beforeClose);
    setState(State::Inactive);
    closeSource();
    hasCur_ = false;
    cur_ = {};
    edit_ = {};
    modified_ = false;
    invalidate();
    bof_ = eof_ = true;
    emitDataReset();
    notifyDetails();
}

void Dataset::setActive(bool active)
{
    if (active)
        open();
    else
        close();
}

void Dataset::checkActive() const
{
    if (!isOpen())
        throw Error(code::invalidUse, QStringLiteral("数据集 '%1' 未打开").arg(objectName()));
}

// Brings the dataset out of Edit or Insert before a move or a requery. A changed row is posted,
// and an untouched one is cancelled, so an insert nobody filled in leaves no row behind. An error
// from post() passes to the caller, which then does not move.
void Dataset::checkBrowseMode()
{
    checkActive();
    if (state_ == State::Edit || state_ == State::Insert) {
        if (modified_)
            post();
        else
            cancel();
    }
}

void Dataset::setState(State state)
{
    if (state_ == state)
        return;
    state_ = state;
    if (disabled_ == 0)
        emit stateChanged(state);
}

void Dataset::runHook(const Hook &hook)
{
    if (hook)
        hook(*this);
}

// While controls are disabled nothing is sent and changeUnannounced_ keeps its value;
// enableControls() later sends one reset that covers whatever happened in between.
void Dataset::emitDataReset()
{
    if (disabled_ == 0) {
        changeUnannounced_ = false;
        emit dataReset();
    }
}

void Dataset::disableControls()
{
    ++disabled_;
}

// Calls nest, and only the one that brings the counter to zero sends the reset. A surplus call
// does nothing, so the counter never goes below zero.
void Dataset::enableControls()
{
    if (disabled_ > 0 && --disabled_ == 0) {
        changeUnannounced_ = false;
        emit dataReset();
    }
}

// At least two rows per block. The window is dropped because its end flags and its size limit in
// trimWindow() were worked out with the old block size.
void Dataset::setBlockSize(int rows)
{
    blockSize_ = std::max(2, rows);
    invalidate();
}

// Fields -----------------------------------------------------------------------

Field *Dataset::findField(const QString &name) const
{
    // Code names fields as they are spelt nearly always, and an exact match costs a length check
    // where a case-blind one folds every character; reports and calculated fields look fields up
    // for every row.
    for (Field *f : fields_) {
        // The exact pass covers the whole list before the case-blind one starts, so an exact
        // spelling wins even over an earlier field that differs only in case.
        if (f->name() == name)
            return f;
    }
    for (Field *f : fields_) {
        if (f->name().compare(name, Qt::CaseInsensitive) == 0)
            return f;
    }
    return nullptr;
}

Field *Dataset::fieldByName(const QString &name) const
{
    if (Field *f = findField(name))
        return f;
    const QString text = QStringLiteral("字段 '%1' 不存在").arg(name);
    throw Error(code::unknownName, objectName().isEmpty() ? text : objectName() + ": " + text);
}

// Keeps the order that row values rely on: data fields first, at the index of their source column,
// then derived fields. Derived fields survive a change of columns; data fields are replaced when
// names or types differ, which makes pointers to the old ones invalid.
void Dataset::setDataFields(const QList<FieldDef> &defs)
{
    bool same = defs.size() == dataFields_;
    for (int i = 0; same && i < defs.size(); ++i) {
        const FieldDef &old = fields_[i]->definition();
        same = old.name == defs[i].name && old.type == defs[i].type;
    }
    // Same names and types in the same order: the Field objects stay, with their hooks and any
    // pointers callers hold, and just take the new definitions.
    if (same) {
        for (int i = 0; i < defs.size(); ++i)
            fields_[i]->def_ = defs[i];
        return;
    }
    QList<Field *> derived = fields_.mid(dataFields_);
    for (int i = 0; i < dataFields_; ++i)
        delete fields_[i];
    fields_.clear();
    for (const FieldDef &d : defs)
        fields_.append(new Field(this, d, Field::Kind::Data, int(fields_.size())));
    dataFields_ = int(fields_.size());
    for (Field *f : derived) {
        // Derived fields move behind the new columns. With three columns a calculated field has
        // index 3; after a change to five columns it has index 5.
        f->index_ = int(fields_.size());
        fields_.append(f);
    }
}

// Allowed only while closed, because rows already read have one value for each field known at that
// time and would be too short for a new index.
Field *Dataset::addDerived(const QString &name, FieldType type, int size, Field::Kind kind)
{
    if (isOpen())
        throw Error(code::invalidUse, QStringLiteral("数据集打开时不能增加字段 '%1'").arg(name));
    if (findField(name))
        throw Error(code::invalidUse, QStringLiteral("字段 '%1' 重复").arg(name));
    Field *f = new Field(this, FieldDef { name, type, size, false }, kind, int(fields_.size()));
    fields_.append(f);
    return f;
}

Field *Dataset::addCalcField(const QString &name, FieldType type, int size)
{
    return addDerived(name, type, size, Field::Kind::Calculated);
}

Field *Dataset::addLookupField(const QString &name, FieldType type, int size,
    const QString &keyFields, Dataset *lookup, const QString &lookupFields,
    const QString &resultField)
{
    const QStringList keys = splitFields(keyFields);
    const QStringList sourceKeys = splitFields(lookupFields);
    // Checked before addDerived(), so a bad definition leaves no half-made field in the list. Key
    // and source fields are matched by position, hence the equal counts.
    if (!lookup || keys.isEmpty() || keys.size() != sourceKeys.size())
        throw Error(code::invalidUse, QStringLiteral("查找字段 '%1' 的定义不完整").arg(name));
    Field *f = addDerived(name, type, size, Field::Kind::Lookup);
    f->lookupKeyFields = keys;
    f->lookupDataset = lookup;
    f->lookupSourceFields = sourceKeys;
    f->lookupResultField = resultField;
    return f;
}

// Splits a list such as "A; B" into "A" and "B". Empty parts between semicolons are skipped and
// blanks around names are cut off.
QStringList Dataset::splitFields(const QString &fields) const
{
    QStringList out;
    for (const QString &f : fields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        out.append(f.trimmed());
    return out;
}

QVariant Dataset::storageOfField(const Field *field, const QVariant &value) const
{
    // Query columns of unknown type keep whatever kind of value they hold.
    if (field->type() == FieldType::Text && field->size() <= 0)
        return storageOf(value);
    return toStorage(field->definition(), value);
}

// Decides which row the fields read and write at this moment. A row being calculated comes first,
// then one lent out by withRow() or withMatch(), and only then the edited or current row. Null
// means there is no row.
Dataset::Row *Dataset::activeRow()
{
    if (calcRow_)
        return calcRow_;
    // peek_ points to a local, non-const copy in withRow() or withMatch(), so casting the const
    // away is valid. Data fields are still refused by setFieldValue() while it is set.
    if (peek_)
        return const_cast<Row *>(peek_);
    switch (state_) {
    case State::Edit:
    case State::Insert:
        return &edit_;
    case State::Browse:
        // Even a plain field read in Browse can notice a foreign change here, and can reload the
        // current row or move to its neighbour.
        syncVersion();
        return hasCur_ ? &cur_ : nullptr;
    default:
        return nullptr;
    }
}

const Dataset::Row *Dataset::activeRowConst() const
{
    return const_cast<Dataset *>(this)->activeRow();
}

// Takes a value already in storage form. A data field may be set only in Edit or Insert and passes
// through validation, storing, derived values, the change hook, the signal and the details, in
// that order.
void Dataset::setFieldValue(Field *field, const QVariant &stored)
{
    // A calculated value goes straight into the active row. It is no change to the record, so the
    // modified flag, the changed bits and the signals are left alone, and this works from
    // calcFields in any open state.
    if (field->kind() == Field::Kind::Calculated) {
        Row *row = activeRow();
        if (!row)
            throw Error(code::invalidUse, QStringLiteral("没有当前记录"));
        row->values[field->index()] = stored;
        return;
    }
    if (field->kind() == Field::Kind::Lookup || calcRow_ || peek_)
        throw Error(code::invalidUse, QStringLiteral("字段 '%1' 此时不能赋值").arg(field->name()));
    if (state_ != State::Edit && state_ != State::Insert)
        throw Error(code::invalidUse, QStringLiteral("%1 不在编辑或插入状态").arg(objectName()));
    if (field->readOnly)
        throw Error(code::invalidUse, QStringLiteral("字段 '%1' 只读").arg(field->name()));
    // Validation sees the new value before it is stored, so a hook that throws leaves the edited
    // row as it was.
    if (field->hooks.validate)
        field->hooks.validate(*field, fromStorage(field->type(), stored));
    edit_.values[field->index()] = stored;
    // The bit tells writeUpdate() that this column was assigned. It is set even when the new value
    // equals the old one.
    changed_.setBit(field->index());
    modified_ = true;
    // Done before the change hook, so that hook already sees lookups and calculated fields that
    // fit the new value.
    computeDerived(edit_);
    if (field->hooks.change)
        field->hooks.change(*field);
    if (disabled_ == 0)
        emit fieldChanged(field);
    for (const QPointer<Dataset> &d : std::as_const(details_)) {
        // Only details linked through this field have to read again; the others would get the same
        // rows.
        if (d && d->masterFields_.contains(field->name(), Qt::CaseInsensitive))
            d->masterChanged();
    }
}

// Fills the values behind the data columns. Lookups come first, in list order, so one lookup may
// use an earlier one as its key; the calcFields hook runs last and can read them all.
void Dataset::computeDerived(Row &row)
{
    if (dataFields_ == fields_.size())
        return;
    for (int i = dataFields_; i < fields_.size(); ++i) {
        Field *f = fields_[i];
        // Cleared first, so a value from an earlier calculation does not remain when a key is null
        // or the hook leaves the field unset.
        row.values[i] = QVariant();
        if (f->kind() != Field::Kind::Lookup || !f->lookupDataset)
            continue;
        QVariantList keys;
        bool complete = true;
        for (const QString &k : std::as_const(f->lookupKeyFields)) {
            const Field *kf = fieldByName(k);
            const QVariant v = row.values[kf->index()];
            if (v.isNull()) {
                // One null key part is enough to leave the result null, without a query.
                complete = false;
                break;
            }
            keys.append(fromStorage(kf->type(), v));
        }
        if (complete) {
            row.values[i] = storageOf(f->lookupDataset->lookup(
                f->lookupSourceFields.join(QLatin1Char(';')), keys, f->lookupResultField));
        }
    }
    if (hooks.calcFields) {
        // Points activeRow() at this row while the hook runs. The guard puts the earlier row back
        // even if the hook throws, and allows for a calculation started inside another one.
        Restore<Row *> guard(calcRow_, &row);
        hooks.calcFields(*this);
    }
}

Dataset::Row Dataset::newRow() const
{
    Row r;
    r.values.resize(fields_.size());
    return r;
}

// Reading ----------------------------------------------------------------------

QString Dataset::termSql(const OrderTerm &t) const
{
    // The same text serves ORDER BY and the key comparisons of fetchBeside() and countBefore(). If
    // the two compared differently, paging would skip or repeat rows.
    return t.caseInsensitive ? t.expr + QLatin1String(" COLLATE NOCASE") : t.expr;
}

void Dataset::addConditions(QStringList &, QVariantList &) const { }

// Collects the master's link values in the storage form of the detail's own fields. On false the
// list may already hold some of them, so callers use it only after true.
bool Dataset::masterValues(QVariantList &values) const
{
    if (!master_ || !master_->isOpen())
        return false;
    for (int i = 0; i < masterFields_.size(); ++i) {
        const Field *mf = master_->fieldByName(masterFields_[i]);
        const QVariant stored = mf->storedValue();
        if (stored.isNull())
            return false;
        const Field *df = fieldByName(detailFields_[i]);
        values.append(storageOfField(df, fromStorage(mf->type(), stored)));
    }
    return true;
}

// Each condition adds its bound values in the order of its question marks. The sequence is the
// source's own conditions, the master link, then the filter; select() and count() append theirs
// after that, and a change of order would bind values to the wrong places.
void Dataset::conditions(QStringList &where, QVariantList &binds) const
{
    addConditions(where, binds);
    if (!masterFields_.isEmpty()) {
        QVariantList values;
        if (!masterValues(values)) {
            where.append(QStringLiteral("1 = 0")); // no master row: no detail rows
        } else {
            const Source &src = source();
            for (int i = 0; i < detailFields_.size(); ++i) {
                const Field *df = fieldByName(detailFields_[i]);
                where.append(src.columns[df->index()] + QLatin1String(" = ?"));
                binds.append(values[i]);
            }
        }
    }
    if (filtered_ && !filterWhere_.trimmed().isEmpty()) {
        where.append(filterWhere_);
        for (const QVariant &v : filterBinds_)
            binds.append(storageOf(v));
    }
}

// Reads up to limit rows in order, or from the far end when reverse is set, in which case the last
// row comes first and callers turn the list round. Derived values are filled in before the rows
// are returned.
QList<Dataset::Row> Dataset::select(
    const QString &extraWhere, const QVariantList &extraBinds, bool reverse, int limit, int offset)
{
    checkSource();
    const Source &src = source();
    QStringList where;
    QVariantList binds;
    conditions(where, binds);
    if (!extraWhere.isEmpty()) {
        where.append(extraWhere);
        binds += extraBinds;
    }
    // A reference to text kept in selectTexts_, which a later selectSql() call rewrites. It is
    // used up in prepare(), before computeDerived() can start another read of this dataset.
    const QString &sql
        = selectSql(where.isEmpty() ? QString() : joinWhere(where), reverse, offset > 0);
    // Limit and offset are the last question marks in the text, in this order. The offset has a
    // place only when it is above zero, matching the flag given to selectSql().
    binds.append(limit);
    if (offset > 0)
        binds.append(offset);

    QList<Row> rows;
    try {
        Statement st = db_->prepare(sql);
        st.shareRecentSnapshot();
        st.bindAll(binds);
        const int columns = int(src.columns.size());
        rows.reserve(std::min(limit, blockSize_));
        while (st.step()) {
            Row r;
            r.rowid = st.columnInt64(0);
            // Filled in place: a detail that follows its master reads every row of it this way.
            r.values.resize(fields_.size());
            QVariant *values = r.values.data();
            for (int c = 0; c < columns; ++c)
                values[c] = st.column(c + 1);
            rows.append(std::move(r));
        }
    } catch (const Error &e) {
        rethrowRead(e);
    }
    // Runs after the statement has gone out of scope, since lookups and hooks may run queries of
    // their own.
    for (Row &r : rows)
        computeDerived(r);
    return rows;
}

// Builds the SELECT text and keeps it. The head and both ORDER BY parts are rebuilt only for
// another source or dialect, and the full text only when the condition or the shape differs from
// the last call. Scrolling and details thus mostly get the same text again.
const QString &Dataset::selectSql(const QString &where, bool reverse, bool withOffset)
{
    const Source &src = source();
    SelectTexts &t = selectTexts_;
    const Dialect dialect = db_->dialect();
    // Comparing addresses is enough for the lists: the cache holds a shared copy, so that memory
    // cannot be reused for another list, and a write to the source's list detaches it to a new
    // address. At worst an equal list at another address causes a rebuild.
    const bool sameSource = t.columns.constData() == src.columns.constData()
        && t.columns.size() == src.columns.size() && t.order.constData() == src.order.constData()
        && t.order.size() == src.order.size() && t.dialect == dialect && t.from == src.from;
    if (!sameSource) {
        t.columns = src.columns;
        t.from = src.from;
        t.order = src.order;
        t.dialect = dialect;
        t.head = QLatin1String("SELECT rowid, ") + src.columns.join(QLatin1String(", "))
            + QLatin1String(" FROM ") + src.from;
        QStringList up;
        QStringList down;
        // The reverse text flips the direction of each term, not just the first. "a ASC, rowid
        // ASC" has to be read as "a DESC, rowid DESC" to give exactly the opposite order.
        for (const OrderTerm &o : src.order) {
            up.append(termSql(o) + sql::orderDirection(dialect, o.descending));
            down.append(termSql(o) + sql::orderDirection(dialect, !o.descending));
        }
        t.ascending = QLatin1String(" ORDER BY ") + up.join(QLatin1String(", "));
        t.descending = QLatin1String(" ORDER BY ") + down.join(QLatin1String(", "));
        // No real shape is -1, so the test below fails and the full text is built anew from the
        // new head.
        t.shape = -1;
    }
    // Bit 0 stands for reverse and bit 1 for an offset: a reverse read with an offset has shape 3,
    // a plain forward one shape 0.
    const int shape = (reverse ? 1 : 0) | (withOffset ? 2 : 0);
    if (shape == t.shape && where == t.where)
        return t.last;
    t.last = t.head;
    if (!where.isEmpty())
        t.last += QLatin1String(" WHERE ") + where;
    t.last += reverse ? t.descending : t.ascending;
    t.last += withOffset ? QLatin1String(" LIMIT ? OFFSET ?") : QLatin1String(" LIMIT ?");
    t.where = where;
    t.shape = shape;
    return t.last;
}

// Counts under the same conditions as select(). An extra condition is counted over the full source
// text, while the plain count uses countFrom().
int Dataset::count(const QString &extraWhere, const QVariantList &extraBinds)
{
    checkSource();
    QStringList where;
    QVariantList binds;
    conditions(where, binds);
    if (!extraWhere.isEmpty()) {
        where.append(extraWhere);
        binds += extraBinds;
    }
    QString sql = QLatin1String("SELECT count(*) FROM ")
        + (extraWhere.isEmpty() ? countFrom() : source().from);
    if (!where.isEmpty())
        sql += QLatin1String(" WHERE ") + joinWhere(where);
    try {
        Statement st = db_->prepare(sql);
        st.shareRecentSnapshot();
        st.bindAll(binds);
        // An aggregate without GROUP BY gives exactly one row, even when nothing matches, so the
        // result of step() needs no test.
        st.step();
        return int(st.columnInt64(0));
    } catch (const Error &e) {
        rethrowRead(e);
    }
}

// The usual conditions apply as well, so a row outside the filter or the master link is not found.
// On false the caller's row is left untouched.
bool Dataset::selectOne(const QString &where, const QVariantList &binds, Row *row)
{
    QList<Row> rows = select(where, binds, false, 1);
    if (rows.isEmpty())
        return false;
    *row = rows.first();
    return true;
}

// Keyset paging. A row's sort key is its values of the order terms, the last
// of which is the rowid. The rows after a key are those equal to it in the
// first L terms and after it in term L, for L from the last term down to the
// first; each of those is one query that runs along the index. NULL sorts
// first, ascending, as SQLite sorts it.
namespace {

    // A column below zero marks the rowid, which is kept beside the values and not among them.
    QVariant keyOf(const QList<QVariant> &values, qint64 rowid, int column)
    {
        return column < 0 ? QVariant(rowid) : values[column];
    }

} // namespace

QList<Dataset::Row> Dataset::fetchAfter(const Row &anchor, int limit)
{
    return fetchBeside(anchor, limit, true);
}

QList<Dataset::Row> Dataset::fetchBefore(const Row &anchor, int limit)
{
    // Fetching backwards yields the nearest row first; the list is turned round so both fetch
    // methods return rows in dataset order.
    QList<Row> out = fetchBeside(anchor, limit, false); // nearest first
    std::reverse(out.begin(), out.end());
    return out;
}

// Keyset paging: the rows that follow (or precede) `anchor` in the order,
// nearest first. For each order level from the last, the levels before it
// equal the anchor's and this level moves on; nulls sort first.
QList<Dataset::Row> Dataset::fetchBeside(const Row &anchor, int limit, bool forward)
{
    const QList<OrderTerm> &order = source().order;
    QList<Row> out;
    // Starts at the last term because rows that share the most terms with the anchor are nearest.
    // Ordered by A and rowid, going forward from A = 5, rowid = 9, it reads "A = 5 AND rowid > 9"
    // first and "A > 5" next.
    for (int level = int(order.size()) - 1; level >= 0 && out.size() < limit; --level) {
        QStringList eq;
        QVariantList eqBinds;
        for (int i = 0; i < level; ++i) {
            const QVariant x = keyOf(anchor.values, anchor.rowid, order[i].column);
            // "= ?" with a null bound is never true in SQL, so an equal null has to be written as
            // IS NULL.
            if (x.isNull()) {
                eq.append(termSql(order[i]) + QLatin1String(" IS NULL"));
            } else {
                eq.append(termSql(order[i]) + QLatin1String(" = ?"));
                eqBinds.append(x);
            }
        }
        const OrderTerm &t = order[level];
        const QVariant x = keyOf(anchor.values, anchor.rowid, t.column);
        const QString e = termSql(t);
        QList<QPair<QString, bool>> preds; // condition, binds x
        // A descending term turns the direction round: forward along it means towards smaller
        // values. When that leads down from a null, no condition is added, since nothing sorts
        // below null.
        if (forward != t.descending) {
            // Towards larger values: past a null every value is larger.
            if (x.isNull())
                preds.append({ e + QLatin1String(" IS NOT NULL"), false });
            else
                preds.append({ e + QLatin1String(" > ?"), true });
        } else if (!x.isNull()) {
            // Towards smaller values, the nulls last.
            preds.append({ e + QLatin1String(" < ?"), true });
            preds.append({ e + QLatin1String(" IS NULL"), false });
        }
        for (const auto &p : preds) {
            if (out.size() >= limit)
                break;
            QStringList where = eq;
            where.append(p.first);
            QVariantList binds = eqBinds;
            if (p.second)
                binds.append(x);
            // Each query asks only for what is still lacking: if the first returns 3 of 10 rows,
            // the next has a limit of 7. The reverse flag makes each list run away from the
            // anchor.
            out += select(joinWhere(where), binds, !forward, limit - int(out.size()));
        }
    }
    return out;
}

// Takes the conditions fetchBeside() uses for going backwards, but counts the rows. The ranges do
// not overlap, so their sum is exact, and the anchor's own row number is the result plus one. The
// cost grows with the number of rows before it.
int Dataset::countBefore(const Row &anchor)
{
    const QList<OrderTerm> &order = source().order;
    int total = 0;
    for (int level = int(order.size()) - 1; level >= 0; --level) {
        QStringList eq;
        QVariantList eqBinds;
        for (int i = 0; i < level; ++i) {
            const QVariant x = keyOf(anchor.values, anchor.rowid, order[i].column);
            if (x.isNull()) {
                eq.append(termSql(order[i]) + QLatin1String(" IS NULL"));
            } else {
                eq.append(termSql(order[i]) + QLatin1String(" = ?"));
                eqBinds.append(x);
            }
        }
        const OrderTerm &t = order[level];
        const QVariant x = keyOf(anchor.values, anchor.rowid, t.column);
        const QString e = termSql(t);
        // Rows before the anchor on this level; nulls sort first ascending. Two plain
        // conditions each run along the index, where one OR of them scans.
        QList<QPair<QString, bool>> preds; // condition, binds x
        if (!t.descending) {
            if (!x.isNull()) {
                preds.append({ e + QLatin1String(" < ?"), true });
                preds.append({ e + QLatin1String(" IS NULL"), false });
            }
        } else if (x.isNull()) {
            preds.append({ e + QLatin1String(" IS NOT NULL"), false });
        } else {
            preds.append({ e + QLatin1String(" > ?"), true });
        }
        for (const auto &p : preds) {
            QStringList where = eq;
            where.append(p.first);
            QVariantList binds = eqBinds;
            if (p.second)
                binds.append(x);
            total += count(joinWhere(where), binds);
        }
    }
    return total;
}

// The window: a run of consecutive rows in order around the current row.

void Dataset::rethrowRead(const Error &e) const
{
    // Adds the table's name to a damage report and passes other errors on unchanged. It always
    // throws, which is why its callers return nothing after it.
    const QString name = sourceName();
    if (e.code() == code::damagedTable && !name.isEmpty())
        throw Error(code::damagedTable, QStringLiteral("表 '%1' 已损坏: %2").arg(name, e.text()));
    throw e;
}

// Forgets the window, its numbering and the row count, but keeps cur_ and hasCur_. The current
// row's key is all that is needed to read its surroundings again.
void Dataset::invalidate()
{
    followedMaster_ = false;
    win_.clear();
    // With no number given, exact is the neutral state: only numberWindow() turns it off, when it
    // has to estimate.
    winExact_ = true;
    curIdx_ = -1;
    winFirstRecNo_ = 0;
    winAtBof_ = winAtEof_ = false;
    count_ = -1;
    curRecNo_ = 0;
}

// Compares the change counters with those last seen and, if they differ, drops everything read so
// far. In Browse the current row is read again too; in Edit and Insert it is left alone so that
// the user's work is not disturbed.
void Dataset::syncVersion(bool fresh)
{
    const quint64 *slot = versionSlot();
    if (!slot || !db_)
        return;
    db_->checkExternalChanges(fresh);
    // Read after checkExternalChanges(), so that a change this call registers is already included.
    // The sum differs as soon as either counter has moved on.
    const quint64 v = *slot + db_->epoch();
    if (v == seenVersion_)
        return;
    // Stored before the reads below, so that a nested call from a lookup or hook does not start
    // the same reload again.
    seenVersion_ = v;
    // Rows written elsewhere: the next change notice tells the controls, even when this read
    // has caught up with them first.
    changeUnannounced_ = true;
    invalidate();
    // A row that is gone can still serve as anchor, because fetchAfter() needs only the key values
    // held in cur_, not the stored row.
    if (hasCur_ && state_ == State::Browse && !reloadCurrent()) {
        // Deleted meanwhile: stand on its neighbour, as after a delete.
        QList<Row> rows = fetchAfter(cur_, 1);
        if (rows.isEmpty())
            rows = fetchBefore(cur_, 1);
        hasCur_ = !rows.isEmpty();
        cur_ = hasCur_ ? rows.first() : Row {};
        bof_ = eof_ = !hasCur_;
    }
}

bool Dataset::reloadCurrent()
{
    // A row another dataset changed shows its new values; one it deleted
    // stays as it was until the next move, which goes on from its key.
    const Source &src = source();
    Row r;
    bool found = false;
    {
        // Looks the row up by rowid alone, without filter or master link. A current row whose new
        // values no longer fit the filter therefore stays current until something moves or
        // requeries. The block ends the statement before computeDerived() runs queries of its own.
        Statement st
            = db_->prepare(QLatin1String("SELECT rowid, ") + src.columns.join(QLatin1String(", "))
                + QLatin1String(" FROM ") + src.from + QLatin1String(" WHERE rowid = ?"));
        st.bind(1, cur_.rowid);
        if (st.step()) {
            found = true;
            r.rowid = st.columnInt64(0);
            for (int c = 0; c < src.columns.size(); ++c)
                r.values.append(st.column(c + 1));
            r.values.resize(fields_.size());
        }
    }
    if (found) {
        computeDerived(r);
        cur_ = r;
    }
    return found;
}

int Dataset::windowIndexOf(qint64 rowid) const
{
    for (size_t i = 0; i < win_.size(); ++i) {
        if (win_[i].rowid == rowid)
            return int(i);
    }
    return -1;
}

// Starts a new window of one row around the current record; the caller must have made sure there
// is one. Both ends are marked unknown, so the next step in either direction reads a block.
void Dataset::ensureCurrentInWindow()
{
    if (curIdx_ >= 0)
        return;
    win_.assign(1, cur_);
    curIdx_ = 0;
    winFirstRecNo_ = curRecNo_;
    winAtBof_ = winAtEof_ = false;
}

// Limits the window to four blocks, cutting at the end away from the one just extended. With a
// block size of 100 and 450 rows, 50 are dropped.
void Dataset::trimWindow(bool keepBack)
{
    const size_t max = size_t(blockSize_) * 4;
    if (win_.size() <= max)
        return;
    const int n = int(win_.size() - max);
    if (keepBack) {
        win_.erase(win_.begin(), win_.begin() + n);
        // Dropping 50 rows at the front moves index 60 to 10. Index 30 was among the dropped rows
        // and becomes -1, which means the current row lies outside the window; cur_ itself keeps
        // its values.
        if (curIdx_ >= 0)
            curIdx_ = curIdx_ >= n ? curIdx_ - n : -1;
        if (winFirstRecNo_ > 0)
            winFirstRecNo_ += n;
        winAtBof_ = false;
    } else {
        win_.erase(win_.end() - n, win_.end());
        if (curIdx_ >= int(win_.size()))
            curIdx_ = -1;
        // The last rows are no longer held, so the end must be read again when it is needed.
        winAtEof_ = false;
    }
}

// Grows the window by one block after its last row (keyset read); false when
// no row follows. Reaching the end fixes an estimated numbering: the last row
// is number totalRows().
bool Dataset::extendForward()
{
    if (winAtEof_ || win_.empty())
        return false;
    QList<Row> more = fetchAfter(win_.back(), blockSize_);
    if (more.size() < blockSize_)
        winAtEof_ = true;
    for (Row &r : more)
        win_.push_back(std::move(r));
    trimWindow(true);
    if (winFirstRecNo_ > 0 && !winExact_) {
        const int total = totalRows();
        const int lastNo = winFirstRecNo_ + int(win_.size()) - 1;
        // An estimate is refuted when the window ends at the last row with another number than the
        // total, or when rows still follow a number that already reaches it. At the end the first
        // number follows from the total: 1050 rows and a window of 100 give 951. Otherwise the
        // rows before it are counted.
        if (winAtEof_ ? lastNo != total : lastNo >= total)
            renumber(winAtEof_ ? total - int(win_.size()) + 1 : countBefore(win_.front()) + 1);
    }
    return !more.isEmpty();
}

// The same before the window's first row; reaching the start fixes an
// estimated numbering (the first row is number 1).
bool Dataset::extendBackward()
{
    if (winAtBof_ || win_.empty())
        return false;
    QList<Row> more = fetchBefore(win_.front(), blockSize_);
    if (more.size() < blockSize_)
        winAtBof_ = true;
    // The list is in dataset order, so pushing it to the front from its last row to its first
    // keeps that order.
    for (auto it = more.rbegin(); it != more.rend(); ++it)
        win_.push_front(std::move(*it));
    if (curIdx_ >= 0)
        curIdx_ += int(more.size());
    if (winFirstRecNo_ > 0) {
        // Reading 100 rows before number 150 makes the first number 50. If that is the real start,
        // the estimate was wrong and it becomes 1; if rows still come before a number of 1 or
        // less, they are counted.
        winFirstRecNo_ -= int(more.size());
        if (winAtBof_ && winFirstRecNo_ != 1)
            renumber(1);
        else if (!winAtBof_ && winFirstRecNo_ <= 1)
            renumber(countBefore(win_.front()) + 1);
    }
    trimWindow(false);
    return !more.isEmpty();
}

bool Dataset::stepForward()
{
    ensureCurrentInWindow();
    // Extending may trim the front and shift curIdx_, so the index is used only afterwards. On
    // false the current row and its number stay as they were.
    if (curIdx_ + 1 >= int(win_.size()) && !extendForward())
        return false;
    ++curIdx_;
    cur_ = win_[curIdx_];
    curRecNo_ = winFirstRecNo_ > 0 ? winFirstRecNo_ + curIdx_ : 0;
    return true;
}

bool Dataset::stepBackward()
{
    ensureCurrentInWindow();
    // At index 0 a block is read in front first, which moves curIdx_ up by the rows added and so
    // makes room for the step down.
    if (curIdx_ == 0 && !extendBackward())
        return false;
    --curIdx_;
    cur_ = win_[curIdx_];
    curRecNo_ = winFirstRecNo_ > 0 ? winFirstRecNo_ + curIdx_ : 0;
    return true;
}

int Dataset::totalRows()
{
    if (count_ < 0)
        count_ = count({}, {});
    // Kept until invalidate() resets it to -1, so repeated calls cost one query for each state of
    // the data.
    return count_;
}

// Gives the window numbers when it has none: exact when it reaches the first
// or the last row (the latter costs one count of the rows, which grids ask
// for anyway), else estimated from the current row's key.
void Dataset::numberWindow()
{
    if (winFirstRecNo_ > 0 || win_.empty())
        return;
    // A block either way (keyset reads) finds the ends of a short dataset, which
    // is then numbered exactly.
    if (!winAtBof_)
        extendBackward();
    if (!winAtBof_ && !winAtEof_)
        extendForward();
    const int size = int(win_.size());
    winExact_ = true;
    if (winAtBof_) {
        winFirstRecNo_ = 1;
    } else if (winAtEof_) {
        // A window of 100 rows that ends at the last of 1000 starts at 901. The lower bound keeps
        // the number valid if the count comes out smaller than the window.
        winFirstRecNo_ = std::max(1, totalRows() - size + 1);
    } else {
        winExact_ = false;
        winFirstRecNo_ = estimateFirst();
    }
    if (curIdx_ >= 0)
        curRecNo_ = winFirstRecNo_ + curIdx_;
}

namespace {

    // A key value as a number for interpolation; text after the part `lo` and
    // `hi` share, its first characters as digits of base 65536.
    double keyNumber(const QVariant &v, const QString &common, bool caseInsensitive)
    {
        if (v.metaType().id() != QMetaType::QString)
            return v.toDouble();
        QString s = caseInsensitive ? v.toString().toLower() : v.toString();
        // Text that does not begin with the shared part lies outside the range and goes to one of
        // its ends. Otherwise the first four characters after it count as fractions: "ABa" with
        // "AB" shared gives 97 / 65536, as the code of "a" is 97.
        if (!s.startsWith(common))
            return s < common ? 0.0 : 1.0;
        s = s.mid(common.size());
        double n = 0.0;
        double scale = 1.0;
        for (int i = 0; i < 4 && i < s.size(); ++i) {
            scale /= 65536.0;
            n += s[i].unicode() * scale;
        }
        return n;
    }

} // namespace

// Where `anchor` lies between the first row `lo` and the last row `hi`, from
// 0 to 1, by the first order term in which they differ.
double Dataset::keyFraction(const Row &lo, const Row &anchor, const Row &hi) const
{
    for (const OrderTerm &t : source().order) {
        const QVariant a = keyOf(lo.values, lo.rowid, t.column);
        const QVariant b = keyOf(anchor.values, anchor.rowid, t.column);
        const QVariant c = keyOf(hi.values, hi.rowid, t.column);
        // A term on which both ends agree says nothing about the position, so the next term
        // decides. If none can, the result is the middle, 0.5.
        if (a == c)
            continue;
        if (a.isNull() || b.isNull() || c.isNull())
            return b.isNull() ? 0.0 : 0.5;
        QString common;
        if (a.metaType().id() == QMetaType::QString && c.metaType().id() == QMetaType::QString) {
            const QString sa = t.caseInsensitive ? a.toString().toLower() : a.toString();
            const QString sc = t.caseInsensitive ? c.toString().toLower() : c.toString();
            int n = 0;
            while (n < sa.size() && n < sc.size() && sa[n] == sc[n])
                ++n;
            common = sa.left(n);
        }
        const double x = keyNumber(a, common, t.caseInsensitive);
        const double z = keyNumber(c, common, t.caseInsensitive);
        if (x == z)
            continue;
        // Works for descending terms too, as both differences are then negative: from 100 down to
        // 20, a value of 40 gives (40 - 100) / (20 - 100) = 0.75.
        return std::clamp((keyNumber(b, common, t.caseInsensitive) - x) / (z - x), 0.0, 1.0);
    }
    return 0.5;
}

// An estimate of the window's first row number after a search, which never
// counts the rows before the current one: the share of the key range below
// its key, leaving room on both sides since the window holds neither end.
int Dataset::estimateFirst()
{
    const int total = totalRows();
    const int idx = std::max(0, curIdx_);
    const Row &anchor = win_[size_t(idx)];
    double f = 0.5;
    const QList<Row> lo = select({}, {}, false, 1);
    const QList<Row> hi = select({}, {}, true, 1);
    if (!lo.isEmpty() && !hi.isEmpty())
        f = keyFraction(lo.first(), anchor, hi.first());
    // The share places the current row, and its index in the window is taken off to get the first
    // one. With 1001 rows, a share of 0.25 and index 3 this is 1 + 250 - 3 = 248.
    const int guess = 1 + int(std::lround(f * (total - 1))) - idx;
    // Keeps at least one number free before and after the window: 1001 rows and a window of 100
    // allow 901 at most, so its last row is number 1000.
    const int highest = std::max(2, total - int(win_.size()));
    return std::clamp(guess, 2, highest);
}

// Moves the window's numbering (an estimate met the truth); the controls read
// their rows again once the operation asking for them is over.
void Dataset::renumber(int first)
{
    winExact_ = true;
    if (first == winFirstRecNo_)
        return;
    if (curIdx_ >= 0)
        curRecNo_ = first + curIdx_;
    else if (curRecNo_ > 0)
        curRecNo_ += first - winFirstRecNo_;
    winFirstRecNo_ = first;
    if (renumberQueued_)
        return;
    // Several corrections in one operation lead to a single reset. The call is queued because a
    // control may be in the middle of reading rows, and it is dropped by Qt if the dataset is
    // destroyed first.
    renumberQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            renumberQueued_ = false;
            // The dataset may have been closed before the event loop got to this call.
            if (isOpen())
                emitDataReset();
        },
        Qt::QueuedConnection);
}

// Makes row number `recNo` part of the window. Rows within a few blocks of it
// are reached by keyset reads from its ends; a jump further away reads from
// the nearer end of the rows with an offset (cost grows with the distance).
bool Dataset::loadWindowAt(int recNo)
{
    numberWindow();
    const int reach = blockSize_ * 4;
    if (winFirstRecNo_ > 0 && !win_.empty()) {
        // The bounds are worked out afresh on each turn, since extending can trim the window and
        // correct its numbering.
        while (recNo >= winFirstRecNo_ + int(win_.size())
            && recNo < winFirstRecNo_ + int(win_.size()) + reach && extendForward()) { }
        while (recNo < winFirstRecNo_ && recNo >= winFirstRecNo_ - reach && extendBackward()) { }
        const int size = int(win_.size());
        if (recNo >= winFirstRecNo_ && recNo < winFirstRecNo_ + size)
            return true;
        // With an exact numbering and the end in the window, a higher number cannot exist, so no
        // count is needed.
        if (winAtEof_ && winExact_ && recNo >= winFirstRecNo_ + size)
            return false;
    }
    const int total = totalRows();
    if (recNo > total)
        return false;
    // Noted before winExact_ is set below. Only a number from an exact window still holds in the
    // new one.
    const bool keepCurrentNo = winExact_ && curRecNo_ > 0;
    // Places the wanted row about a quarter of a block down, so a little upward scrolling needs no
    // new read. For row 5000 and a block of 100, 4974 rows are skipped and the window starts at
    // 4975.
    const int before = std::max(0, recNo - 1 - blockSize_ / 4);
    const int after = std::max(0, total - before - blockSize_);
    QList<Row> rows;
    // Fewer rows lie behind the block than before it, so it is read from the end. With 6000 rows
    // in the example, after is 926, and the first number comes out as 6000 - 926 - 100 + 1 = 4975,
    // the same as from the front.
    if (after < before) {
        rows = select({}, {}, true, blockSize_, after);
        std::reverse(rows.begin(), rows.end());
        winFirstRecNo_ = total - after - int(rows.size()) + 1;
        winAtEof_ = after == 0;
        winAtBof_ = winFirstRecNo_ <= 1;
    } else {
        rows = select({}, {}, false, blockSize_, before);
        winFirstRecNo_ = before + 1;
        winAtBof_ = before == 0;
        winAtEof_ = rows.size() < blockSize_;
    }
    win_.assign(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    winExact_ = true;
    // The current record does not move with the window. If it is not among the new rows, it simply
    // has no index in them.
    curIdx_ = hasCur_ ? windowIndexOf(cur_.rowid) : -1;
    if (curIdx_ >= 0)
        curRecNo_ = winFirstRecNo_ + curIdx_;
    else if (!keepCurrentNo)
        curRecNo_ = 0; // an estimated number does not belong to this numbering
    return recNo >= winFirstRecNo_ && recNo < winFirstRecNo_ + int(win_.size());
}

// Moves ------------------------------------------------------------------------

void Dataset::afterMove()
{
    // The flag set by masterChanged() stands only until the next move. Then the hook runs, the
    // signal goes out, and the details read their rows last.
    followedMaster_ = false;
    runHook(hooks.afterScroll);
    if (disabled_ == 0)
        emit currentChanged();
    notifyDetails();
}

void Dataset::first()
{
    checkBrowseMode();
    // A detail that has just followed its master read its first rows with that
    // move: other copies' commits count from then, as for scrolling, so a
    // master-detail walk does not ask the engine twice per master row.
    syncVersion(!followedMaster_);
    // Rows from the start still at hand are not read again.
    if (winFirstRecNo_ == 1 && winAtBof_) {
        hasCur_ = !win_.empty();
        cur_ = hasCur_ ? win_.front() : Row {};
        curIdx_ = hasCur_ ? 0 : -1;
        curRecNo_ = hasCur_ ? 1 : 0;
        // Both ends are in the window, so its size is the row count and no count query is needed.
        if (winAtEof_)
            count_ = int(win_.size());
        bof_ = true;
        eof_ = !hasCur_;
        afterMove();
        return;
    }
    QList<Row> rows = select({}, {}, false, blockSize_);
    win_.assign(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    winFirstRecNo_ = 1;
    winExact_ = true;
    winAtBof_ = true;
    winAtEof_ = rows.size() < blockSize_;
    hasCur_ = !rows.isEmpty();
    cur_ = hasCur_ ? win_.front() : Row {};
    curIdx_ = hasCur_ ? 0 : -1;
    curRecNo_ = hasCur_ ? 1 : 0;
    if (winAtEof_)
        count_ = int(rows.size());
    bof_ = true;
    eof_ = !hasCur_;
    afterMove();
}

void Dataset::last()
{
    checkBrowseMode();
    syncVersion(true);
    // Reads one block backwards from the end instead of counting. Unless the block holds all rows,
    // the window stays without numbers (0) until numberWindow() is asked for them.
    QList<Row> rows = select({}, {}, true, blockSize_);
    std::reverse(rows.begin(), rows.end());
    win_.assign(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    winAtEof_ = true;
    winAtBof_ = rows.size() < blockSize_;
    winFirstRecNo_ = winAtBof_ ? 1 : 0;
    winExact_ = true;
    hasCur_ = !rows.isEmpty();
    cur_ = hasCur_ ? win_.back() : Row {};
    curIdx_ = hasCur_ ? int(rows.size()) - 1 : -1;
    curRecNo_ = winAtBof_ ? int(rows.size()) : 0;
    if (winAtBof_)
        count_ = int(rows.size());
    eof_ = true;
    bof_ = !hasCur_;
    afterMove();
}

void Dataset::next()
{
    moveBy(1);
}

void Dataset::prior()
{
    moveBy(-1);
}

// Moves by up to distance rows and returns how far it got, with the sign of the direction. With
// four rows left, moveBy(10) returns 4, stays on the last row and sets eof_. Reaching the last row
// exactly does not set it; the next attempt does.
int Dataset::moveBy(int distance)
{
    checkBrowseMode();
    syncVersion();
    if (!hasCur_) {
        bof_ = eof_ = true;
        return 0;
    }
    int moved = 0;
    if (distance > 0) {
        while (moved < distance && stepForward())
            ++moved;
        eof_ = moved < distance;
        if (moved)
            bof_ = false;
    } else if (distance < 0) {
        while (moved > distance && stepBackward())
            --moved;
        bof_ = moved > distance;
        if (moved)
            eof_ = false;
    }
    if (moved)
        afterMove();
    return moved;
}

// Numbers below 1 go to the first row, and numbers past the end go to the last one.
void Dataset::moveTo(int recNo)
{
    checkBrowseMode();
    syncVersion(true);
    if (!loadWindowAt(std::max(1, recNo))) {
        last();
        return;
    }
    recNo = std::max(1, recNo);
    curIdx_ = recNo - winFirstRecNo_;
    cur_ = win_[curIdx_];
    hasCur_ = true;
    curRecNo_ = recNo;
    bof_ = eof_ = false;
    afterMove();
}

bool Dataset::isEmpty()
{
    if (!isOpen())
        return true;
    syncVersion();
    return !hasCur_;
}

int Dataset::recordCount()
{
    checkActive();
    syncVersion(true);
    if (count_ < 0)
        count_ = count({}, {});
    return count_;
}

// Gives the number to show for the current row, which may be an estimate deep inside a long
// dataset; 0 means there is no row. recNo() is the exact but costlier form.
int Dataset::position()
{
    if (!isOpen() || !hasCur_)
        return 0;
    syncVersion();
    if (!hasCur_)
        return 0;
    // Away from a window numbered exactly (a jump of the grid), the current row's number is
    // counted: an estimate would not fit the rows shown around it.
    if (curIdx_ < 0 && curRecNo_ == 0 && winFirstRecNo_ > 0 && winExact_)
        curRecNo_ = countBefore(cur_) + 1;
    ensureCurrentInWindow();
    numberWindow();
    curRecNo_ = winFirstRecNo_ + curIdx_;
    return curRecNo_;
}

int Dataset::recNo()
{
    const int shown = position();
    if (shown == 0 || winExact_)
        return shown;
    // Turns the exact number of the current row into that of the window's first row: 250 rows
    // before it and index 10 give 241, and renumber() then sets the current number to 251.
    renumber(countBefore(cur_) + 1 - curIdx_);
    return curRecNo_;
}

// Makes a row just read the current one. If it is in the window, the window and its numbers stay.
// Otherwise a window of that single row is started without numbers, and neighbours are read only
// when someone asks for them.
void Dataset::positionAt(const Row &row)
{
    cur_ = row;
    hasCur_ = true;
    const int idx = windowIndexOf(row.rowid);
    if (idx >= 0) {
        curIdx_ = idx;
        curRecNo_ = winFirstRecNo_ > 0 ? winFirstRecNo_ + idx : 0;
    } else {
        win_.assign(1, row);
        curIdx_ = 0;
        winFirstRecNo_ = 0;
        winExact_ = true;
        winAtBof_ = winAtEof_ = false;
        curRecNo_ = 0;
    }
    bof_ = eof_ = false;
    afterMove();
}

// Reads anew after the conditions have changed. The old row is kept only if asked for and still
// found under the new conditions; otherwise the dataset stands on its first row.
void Dataset::reposition(bool keepCurrent)
{
    invalidate();
    // The rows are about to be read afresh, so the present counters count as seen and the next
    // syncVersion() does not read them again.
    if (const quint64 *slot = versionSlot())
        seenVersion_ = *slot + db_->epoch();
    Row r;
    if (keepCurrent && hasCur_ && selectOne(QStringLiteral("rowid = ?"), { cur_.rowid }, &r)) {
        positionAt(r);
    } else {
        QList<Row> rows = select({}, {}, false, blockSize_);
        win_.assign(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
        winFirstRecNo_ = 1;
        winAtBof_ = true;
        winAtEof_ = rows.size() < blockSize_;
        hasCur_ = !rows.isEmpty();
        cur_ = hasCur_ ? win_.front() : Row {};
        curIdx_ = hasCur_ ? 0 : -1;
        curRecNo_ = hasCur_ ? 1 : 0;
        bof_ = true;
        eof_ = !hasCur_;
        afterMove();
    }
    emitDataReset();
}

// Lets fn read another row through the ordinary fields without moving the current record:
// activeRow() returns the lent row as long as peek_ is set. Returns false, without calling fn,
// when there is no such row.
bool Dataset::withRow(int recNo, const std::function<void()> &fn)
{
    if (!isOpen() || recNo < 1)
        return false;
    syncVersion();
    if (!loadWindowAt(recNo))
        return false;
    // A copy, since fn may cause reads that rebuild the window and would leave a reference
    // dangling.
    Row copy = win_[recNo - winFirstRecNo_];
    // The row being edited shows its pending values, not the stored ones.
    if (state_ == State::Edit && copy.rowid == cur_.rowid)
        copy = edit_;
    Restore<const Row *> guard(peek_, &copy);
    fn();
    return true;
}

// Like withRow(), but finds the row by field values. The window and the current record take no
// part in the search.
bool Dataset::withMatch(
    const QString &fields, const QVariantList &values, const std::function<void()> &fn)
{
    checkActive();
    QStringList where;
    QVariantList binds;
    locateConditions(splitFields(fields), values, {}, where, binds);
    Row found;
    if (!selectOne(joinWhere(where), binds, &found))
        return false;
    if (state_ == State::Edit && found.rowid == cur_.rowid)
        found = edit_;
    Restore<const Row *> guard(peek_, &found);
    fn();
    return true;
}

// Searches ---------------------------------------------------------------------

void Dataset::locateConditions(const QStringList &fields, const QVariantList &values,
    LocateOptions options, QStringList &where, QVariantList &binds) const
{
    // Fields and values are paired by position. Only data fields can be searched, as derived ones
    // have no column in the source.
    if (fields.isEmpty() || fields.size() != values.size())
        throw Error(code::invalidUse, QStringLiteral("查找的字段与值的个数不一致"));
    const Source &src = source();
    for (int i = 0; i < fields.size(); ++i) {
        const Field *f = fieldByName(fields[i]);
        if (f->kind() != Field::Kind::Data)
            throw Error(
                code::invalidUse, QStringLiteral("不能按计算字段 '%1' 查找").arg(f->name()));
        const QString col = src.columns[f->index()];
        const QVariant &v = values[i];
        const bool text = f->type() == FieldType::Text || f->type() == FieldType::Memo;
        // An empty text is searched as null, because "= ?" with a null would find nothing.
        if (v.isNull() || (text && v.toString().isEmpty())) {
            where.append(col + QLatin1String(" IS NULL"));
        } else if (text && f->size() > 0) {
            const QString s = v.toString();
            if (options.partialKey && options.caseInsensitive) {
                where.append(col + QLatin1String(" LIKE ? ESCAPE '\\'"));
                binds.append(likeEscaped(s) + QLatin1Char('%'));
            } else if (options.partialKey) {
                where.append(QStringLiteral("substr(%1, 1, ?) = ?").arg(col));
                // SQLite's substr counts whole characters, while QString counts UTF-16 units. A
                // character outside the basic plane is 2 units but 1 character, so the length is
                // taken from the UCS-4 form.
                binds.append(int(s.toUcs4().size()));
                binds.append(s);
            } else {
                where.append(col
                    + (options.caseInsensitive ? QLatin1String(" = ? COLLATE NOCASE")
                                               : QLatin1String(" = ?")));
                binds.append(s);
            }
        } else {
            where.append(col + QLatin1String(" = ?"));
            // Numbers, dates and texts without a size are compared exactly; the locate options
            // have no effect on them.
            binds.append(storageOfField(f, v));
        }
    }
}

bool Dataset::locate(const QString &fields, const QVariantList &values, LocateOptions options)
{
    return locate(splitFields(fields), values, options);
}

bool Dataset::locate(const QStringList &fields, const QVariantList &values, LocateOptions options)
{
    // A pending edit is settled even if the search then finds nothing. In that case the current
    // row stays where it is and no move is announced.
    checkBrowseMode();
    syncVersion(true);
    QStringList where;
    QVariantList binds;
    locateConditions(fields, values, options, where, binds);
    Row r;
    if (!selectOne(joinWhere(where), binds, &r))
        return false;
    positionAt(r);
    return true;
}

// Reads one value from the first matching row without moving the cursor. Nothing found gives an
// invalid QVariant. The result may be a derived field, as select() fills those in too;
// computeDerived() of other datasets calls this for their lookup fields.
QVariant Dataset::lookup(
    const QString &fields, const QVariantList &values, const QString &resultField)
{
    checkActive();
    const Field *result = fieldByName(resultField);
    QStringList where;
    QVariantList binds;
    locateConditions(splitFields(fields), values, {}, where, binds);
    Row r;
    if (!selectOne(joinWhere(where), binds, &r))
        return {};
    const QVariant stored = r.values[result->index()];
    if (result->type() == FieldType::Text && result->size() <= 0)
        return stored;
    return fromStorage(result->type(), stored);
}

// Editing ----------------------------------------------------------------------

void Dataset::append()
{
    // No position is kept for a new row: its place follows from the sort order once it is posted,
    // so both calls do the same.
    insert();
}

void Dataset::insert()
{
    checkBrowseMode();
    if (isReadOnly())
        throw Error(code::invalidUse, QStringLiteral("%1 只读").arg(objectName()));
    // Runs before anything changes, so a hook that throws here leaves the dataset browsing as
    // before.
    runHook(hooks.beforeInsert);
    edit_ = newRow();
    changed_ = QBitArray(dataFields_);
    modified_ = false;
    // A detail's new row belongs to the master's current row.
    QVariantList link;
    if (master_ && masterValues(link)) {
        for (int i = 0; i < detailFields_.size(); ++i)
            edit_.values[fieldByName(detailFields_[i])->index()] = link[i];
    }
    // The state must be Insert before the newRecord hook runs, or setFieldValue() would refuse the
    // defaults the hook assigns.
    setState(State::Insert);
    try {
        runHook(hooks.newRecord);
        computeDerived(edit_);
        // The defaults are the row as it starts, not a change to it (see modified()).
        modified_ = false;
    } catch (...) {
        // cur_ was not touched, so going back to Browse returns to the row that was current
        // before.
        edit_ = {};
        modified_ = false;
        setState(State::Browse);
        throw;
    }
    runHook(hooks.afterInsert);
    if (disabled_ == 0)
        emit currentChanged();
    notifyDetails();
}

// Starts editing the current row, or a new one if there is none. Fails if another user has deleted
// the row in the meantime. Calling it again during an edit does nothing.
void Dataset::edit()
{
    checkActive();
    if (state_ == State::Edit || state_ == State::Insert)
        return;
    // The row on screen may have gone since it was read; the dataset then
    // stands on its neighbour, which is not the row the user asked to edit.
    const qint64 shown = hasCur_ ? cur_.rowid : 0;
    syncVersion(true);
    if (shown != 0 && (!hasCur_ || cur_.rowid != shown))
        throw Error(code::recordChanged, QStringLiteral("记录已被另一用户删除"));
    if (!hasCur_) {
        insert();
        return;
    }
    if (isReadOnly())
        throw Error(code::invalidUse, QStringLiteral("%1 只读").arg(objectName()));
    runHook(hooks.beforeEdit);
    // Edit what is stored now, not what was read some time ago.
    if (!reloadCurrent())
        throw Error(code::recordChanged, QStringLiteral("记录已被另一用户删除"));
    // Work goes on in a copy, so cancel() only has to discard it and cur_ still holds the stored
    // values.
    edit_ = cur_;
    changed_ = QBitArray(dataFields_);
    modified_ = false;
    setState(State::Edit);
    runHook(hooks.afterEdit);
}

// Writes the edited row and makes it the current one. If the hook, the check or the write throws,
// the state and edit_ are kept, so the user can correct the values and post again.
void Dataset::post()
{
    checkActive();
    if (state_ != State::Edit && state_ != State::Insert)
        return;
    runHook(hooks.beforePost);
    for (int i = 0; i < dataFields_; ++i) {
        const FieldDef &d = fields_[i]->definition();
        // A new row may lack its AutoInc value, since that is given out when the row is stored.
        // All other required fields must be filled.
        if (d.required && edit_.values[i].isNull()
            && !(state_ == State::Insert && d.type == FieldType::AutoInc)) {
            throw Error(code::requiredField, QStringLiteral("字段 '%1' 必须有值").arg(d.name));
        }
    }
    if (state_ == State::Insert)
        writeInsert(edit_);
    else
        writeUpdate(edit_, changed_);
    // The write gets the row by reference and may fill in values, so derived fields are worked out
    // again before the row becomes current.
    computeDerived(edit_);
    cur_ = edit_;
    hasCur_ = true;
    edit_ = {};
    modified_ = false;
    // The new values may have moved the row within the order, so old neighbours and numbers no
    // longer hold.
    invalidate();
    // Taken after the write, so that this dataset does not mistake its own change for a foreign
    // one.
    if (const quint64 *slot = versionSlot())
        seenVersion_ = *slot + db_->epoch();
    bof_ = eof_ = false;
    setState(State::Browse);
    runHook(hooks.afterPost);
    emitDataReset();
    notifyDetails();
}

void Dataset::cancel()
{
    checkActive();
    if (state_ != State::Edit && state_ != State::Insert)
        return;
    runHook(hooks.beforeCancel);
    const bool inserting = state_ == State::Insert;
    edit_ = {};
    modified_ = false;
    setState(State::Browse);
    runHook(hooks.afterCancel);
    // A cancelled insert takes a whole row off the screen, so everything is reset; a cancelled
    // edit changes the display of the current row only.
    if (inserting)
        emitDataReset();
    else if (disabled_ == 0)
        emit currentChanged();
    notifyDetails();
}

// Deletes the current row and moves to the next one, or to the one before if it was the last. In
// Insert it only cancels the new row; in Edit the pending values are discarded without the cancel
// hooks.
void Dataset::deleteRecord()
{
    checkActive();
    if (state_ == State::Insert) {
        cancel();
        return;
    }
    if (state_ == State::Edit) {
        edit_ = {};
        modified_ = false;
        setState(State::Browse);
    }
    // As in edit(): never delete the neighbour of a row that went meanwhile.
    const qint64 shown = hasCur_ ? cur_.rowid : 0;
    syncVersion(true);
    if (shown != 0 && (!hasCur_ || cur_.rowid != shown))
        throw Error(code::recordChanged, QStringLiteral("记录已被另一用户删除"));
    if (!hasCur_)
        throw Error(code::invalidUse, QStringLiteral("%1 没有记录可删除").arg(objectName()));
    if (isReadOnly())
        throw Error(code::invalidUse, QStringLiteral("%1 只读").arg(objectName()));
    runHook(hooks.beforeDelete);
    writeDelete(cur_);
    // The key of the deleted row is still needed to find its neighbours.
    const Row gone = cur_;
    invalidate();
    if (const quint64 *slot = versionSlot())
        seenVersion_ = *slot + db_->epoch();
    QList<Row> rows = fetchAfter(gone, 1);
    if (rows.isEmpty())
        rows = fetchBefore(gone, 1);
    hasCur_ = !rows.isEmpty();
    cur_ = hasCur_ ? rows.first() : Row {};
    bof_ = eof_ = !hasCur_;
    runHook(hooks.afterDelete);
    runHook(hooks.afterScroll);
    emitDataReset();
    notifyDetails();
}

void Dataset::writeInsert(Row &)
{
    // Refuses by default, as do the two methods below, so a dataset can store changes only if it
    // supplies its own writing.
    throw Error(code::invalidUse, QStringLiteral("%1 只读").arg(objectName()));
}

void Dataset::writeUpdate(Row &, const QBitArray &)
{
    throw Error(code::invalidUse, QStringLiteral("%1 只读").arg(objectName()));
}

void Dataset::writeDelete(const Row &)
{
    throw Error(code::invalidUse, QStringLiteral("%1 只读").arg(objectName()));
}

// Reads again while holding the place as well as possible: the same row if it still meets the
// conditions, else its nearest neighbour, else the first row. The afterScroll hook is not run.
void Dataset::refresh()
{
    checkBrowseMode();
    // What other copies committed up to now, not what an earlier read's snapshot saw.
    db_->endSharedReads();
    invalidate();
    if (const quint64 *slot = versionSlot())
        seenVersion_ = *slot + db_->epoch();
    Row r;
    if (hasCur_ && selectOne(QStringLiteral("rowid = ?"), { cur_.rowid }, &r)) {
        cur_ = r;
    } else if (hasCur_) {
        QList<Row> rows = fetchAfter(cur_, 1);
        if (rows.isEmpty())
            rows = fetchBefore(cur_, 1);
        hasCur_ = !rows.isEmpty();
        cur_ = hasCur_ ? rows.first() : Row {};
        bof_ = eof_ = !hasCur_;
    } else {
        QList<Row> rows = select({}, {}, false, 1);
        hasCur_ = !rows.isEmpty();
        cur_ = hasCur_ ? rows.first() : Row {};
        bof_ = true;
        eof_ = !hasCur_;
    }
    emitDataReset();
    notifyDetails();
}

// Filter and master-detail -----------------------------------------------------

void Dataset::setFilterWhere(const QString &whereSql, const QVariantList &boundValues)
{
    // Clears the text form, or open() would parse it later and overwrite the condition given here.
    filterText_.clear();
    applyFilterWhere(whereSql, boundValues);
}

// The condition is stored even while filtering is off. The rows are read again only if it takes
// effect at once.
void Dataset::applyFilterWhere(const QString &whereSql, const QVariantList &boundValues)
{
    filterWhere_ = whereSql;
    filterBinds_ = boundValues;
    if (filtered_ && isOpen()) {
        checkBrowseMode();
        reposition(false);
    }
}

void Dataset::setFilter(const QString &text)
{
    QString where;
    QVariantList binds;
    if (!parseFilterText(text, &where, &binds)) {
        // A closed query: its columns are known when it opens.
        filterText_ = text;
        filterWhere_.clear();
        filterBinds_.clear();
        return;
    }
    // Parsing has succeeded by now; a faulty text throws earlier and leaves the former filter in
    // force. The text is kept so that open() can parse it again against the columns it finds.
    applyFilterWhere(where, binds);
    filterText_ = text;
}

// False means only that the columns are not known yet. A blank text succeeds with an empty
// condition, and a faulty one throws. Only data fields can be named in a filter.
bool Dataset::parseFilterText(const QString &text, QString *where, QVariantList *binds) const
{
    if (text.trimmed().isEmpty()) {
        where->clear();
        binds->clear();
        return true;
    }
    if (!columnsKnown())
        return false;
    QList<QPair<QString, FilterField>> columns;
    const Source &src = source();
    for (int i = 0; i < dataFields_ && i < src.columns.size(); ++i)
        columns.append({ fields_[i]->name(),
            FilterField { unquoted(src.columns[i]), fieldKind(fields_[i]->type()) } });
    try {
        FilterSql sql = parseFilter(text, makeFilterResolver(columns));
        *where = sql.where;
        *binds = sql.values;
        return true;
    } catch (const FilterError &e) {
        throw Error(code::invalidFilter, e.message());
    }
}

void Dataset::setFiltered(bool on)
{
    if (filtered_ == on)
        return;
    filtered_ = on;
    if (isOpen()) {
        checkBrowseMode();
        reposition(false);
    }
}

void Dataset::setMasterSource(
    Dataset *master, const QString &masterFields, const QString &detailFields)
{
    setMasterSource(master, splitFields(masterFields), splitFields(detailFields));
}

void Dataset::setMasterSource(
    Dataset *master, const QStringList &masterFields, const QStringList &detailFields)
{
    // Checked before the old link is undone, so a refused call changes nothing. A dataset cannot
    // be its own master, since each move would notify itself.
    if (!master || master == this || masterFields.isEmpty()
        || masterFields.size() != detailFields.size()) {
        throw Error(code::invalidUse, QStringLiteral("%1: 主从关联的字段不一致").arg(objectName()));
    }
    // Also runs when the same master is given again, so this dataset is never listed twice and not
    // told twice of each move.
    if (master_)
        master_->details_.removeAll(QPointer<Dataset>(this));
    master_ = master;
    masterFields_ = masterFields;
    detailFields_ = detailFields;
    master->details_.append(this);
    if (isOpen()) {
        checkBrowseMode();
        reposition(false);
    }
}

void Dataset::clearMasterSource()
{
    if (!master_)
        return;
    master_->details_.removeAll(QPointer<Dataset>(this));
    master_ = nullptr;
    // The field lists must go along with the master: with names left in them, conditions() would
    // find no master row and return no rows.
    masterFields_.clear();
    detailFields_.clear();
    if (isOpen()) {
        checkBrowseMode();
        reposition(false);
    }
}

void Dataset::notifyDetails()
{
    // Works on a copy of the list, as a detail's hooks may link or unlink datasets while the loop
    // runs.
    const QList<QPointer<Dataset>> details = details_;
    for (const QPointer<Dataset> &d : details) {
        if (d)
            d->masterChanged();
    }
}

// The master stands on another row or has new link values. A pending edit in this detail is posted
// or cancelled first, then the rows are read from the start. Its own details are notified in turn,
// so the change passes down the chain.
void Dataset::masterChanged()
{
    if (!isOpen())
        return;
    checkBrowseMode();
    reposition(false);
    // Set last, because both invalidate() and afterMove() inside reposition() clear it.
    followedMaster_ = true;
}

void Dataset::onTablesChanged()
{
    if (!isOpen() || !db_)
        return;
    if (!versionSlot())
        return;
    // If a read has already caught up with the change, this finds nothing new, but
    // changeUnannounced_ is still set and the controls get their reset. Changes that were
    // announced before cause none.
    syncVersion();
    if (changeUnannounced_)
        emitDataReset();
}

} // namespace store

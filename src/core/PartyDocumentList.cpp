/*
 * Prepares the document table of a list and the SQL conditions its rows are chosen by.
 * addPartyDocumentFields() adds the party's columns and a hook that works out period and age for a
 * row. The filter functions return SQL text with its bound values beside it, so the values must
 * stand in the order of their question marks.
 */
#include "core/PartyDocumentList.h"

#include "store/Dataset.h"
#include "store/SchemaLookup.h"
#include "store/Table.h"

namespace core {

QString documentPeriodText(const store::Dataset &document)
{
    const store::Field *year = document.fieldByName(QStringLiteral("GLYear"));
    const store::Field *period = document.fieldByName(QStringLiteral("GLPeriod"));
    if (year->isNull() || period->isNull())
        return {};
    return QStringLiteral("%1/%2").arg(period->asInteger()).arg(year->asInteger());
}

void addPartyDocumentFields(
    store::Table &documents, store::Table *parties, const PartyListWords &words, QDate today)
{
    const struct
    {
        QString name;
        store::FieldType type;
        int size;
    } lookups[] = {
        { words.partyNo, store::FieldType::Text, 10 },
        { words.partyName, store::FieldType::Text, 40 },
        { QStringLiteral("CurrencyID"), store::FieldType::Integer, 0 },
        { QStringLiteral("Phone"), store::FieldType::Text, 20 },
        { QStringLiteral("EMail"), store::FieldType::Text, 30 },
    };
    for (const auto &l : lookups)
        documents.addLookupField(
            l.name, l.type, l.size, words.partyKey, parties, words.partyKey, l.name);
    documents.addCalcField(QStringLiteral("Periodppyyyy"), store::FieldType::Text, 7);
    documents.addCalcField(QStringLiteral("Age"), store::FieldType::Integer);
    // The hook outlives this call, so it holds copies of the field name and of `today`. Age is
    // therefore counted from a fixed day: a document dated five days earlier gets 5, one dated the
    // day after gets -1.
    const QString dateField = words.dateField;
    documents.hooks.calcFields = [today, dateField](store::Dataset &ds) {
        ds.fieldByName(QStringLiteral("Periodppyyyy"))->setAsString(documentPeriodText(ds));
        const store::Field *date = ds.fieldByName(dateField);
        store::Field *age = ds.fieldByName(QStringLiteral("Age"));
        if (date->isNull() || !date->asDate().isValid())
            age->clear();
        else
            age->setValue(date->asDate().daysTo(today));
    };
}

std::function<store::FilterSql(const QVariant &)> partyCurrencyCondition(
    const QString &partyTable, const QString &partyKey)
{
    // For "Vendor" and "VendorID" this reads "VendorID" IN (SELECT "VendorID" FROM "Vendor" WHERE
    // "CurrencyID" = ?).
    const QString inCurrency
        = QStringLiteral("\"%1\" IN (SELECT \"%1\" FROM \"%2\" WHERE \"CurrencyID\" = ?)")
              .arg(partyKey, partyTable);
    return [inCurrency](const QVariant &key) {
        return store::FilterSql { inCurrency, { key.toLongLong() } };
    };
}

store::FilterSql listFilterSql(
    const store::TableDef *table, const QString &text, const store::FilterSql &condition)
{
    store::FilterSql where;
    if (!text.trimmed().isEmpty())
        where = store::parseFilter(
            text, table ? store::tableFilterResolver(*table) : store::FilterResolver {});
    if (!condition.isEmpty()) {
        // AND binds tighter than OR: a text "a OR b" joined bare to condition c would mean a OR (b
        // AND c). The brackets make it (a OR b) AND (c), and the condition's values are appended
        // last because its question marks come last.
        const QString bracketed = QStringLiteral("(") + condition.where + QStringLiteral(")");
        where.where = where.isEmpty()
            ? bracketed
            : QStringLiteral("(") + where.where + QStringLiteral(") AND ") + bracketed;
        where.values += condition.values;
    }
    return where;
}

} // namespace core

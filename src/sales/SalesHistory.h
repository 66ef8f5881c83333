#pragma once
#include "base/Money.h"
#include "store/Database.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace store {
class Dataset;
class Query;
} // namespace store

// The sales history's rows without windows: the query over posted invoice lines, the lines the
// filter writes into it, and the calculated fields the browser and the report share.
namespace sales {

// What the filter chose; keys count only above 0.
struct SalesHistoryFilter
{
    qint64 itemId = 0;
    qint64 customerId = 0;
    qint64 itemTypeId = 0;
    bool time = false;
    std::optional<int> year; // nothing: all years
    std::optional<int> period; // nothing: all months
    QString invoiceNo;
};

// The query's FROM line (line 2) and selection line (line 5), and whether anything filters.
struct SalesHistoryLines
{
    QString from;
    QString where;
    bool filtered = false;
};
SalesHistoryLines salesHistoryLines(const SalesHistoryFilter &filter);

// The stored text of qryARInvDet, six lines.
QStringList salesHistoryStoredSql();

// qryARInvDet with its calculated fields: Periodppyyyy, ExtAmount, Domestic, Description (the
// item's description, or for a line billed from a time sheet its job, " - " and task), JobName
// and TaskName. The job and task names are read again at each open.
class SalesHistoryRows
{
public:
    explicit SalesHistoryRows(const store::DatabasePtr &db, store::Query &query);

    // Puts the filter's lines into the query (which must be closed).
    void apply(const SalesHistoryLines &lines);
    void open();
    void refresh();

private:
    void loadNames();
    void calcFields(store::Dataset &ds);

    store::DatabasePtr db_;
    store::Query &query_;
    QHash<qint64, QString> jobs_;
    QHash<qint64, QString> tasks_;
};

} // namespace sales

#pragma once
#include "base/Money.h"
#include "store/Database.h"
#include "store/Schema.h"

#include <QList>
#include <QRandomGenerator>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// Generators of company data for benchmarks and manual checks. Each family of
// tables has one generator in its own file that registers itself; they run
// in `order`, so later ones can read what earlier ones wrote (accounts before
// items, items before invoices). A new family adds a file, nothing else.
namespace generate {

struct Context
{
    store::DatabasePtr db;
    int size = 0; // the N of --generate: how many accounts, customers, items
    int invoiceLines = 0; // lines of each sales invoice; 0: one to five at random
    QRandomGenerator random { 20240101 };
};

struct Generator
{
    QString name;
    int order = 0;
    // Writes its rows and returns how many it wrote.
    std::function<int(Context &)> run;
};

// All generators, in running order.
QList<Generator> generators();

// Adds a generator; used through a file-level static object:
//     static generate::Registration reg("customers", 30, &generateCustomers);
struct Registration
{
    Registration(const QString &name, int order, std::function<int(Context &)> run);
};

// One statement run again and again with new values: on SQLite it is prepared once and kept
// for the writer's life (a borrowed statement per row costs a cache look-up, a clearing of its
// bindings and its return); on a server it is borrowed for each run.
class RepeatedStatement
{
public:
    RepeatedStatement(store::Database &db, QString sql);
    // Runs it with `values` (stored form) bound to its parameters 1, 2, ... and returns the rows
    // it changed.
    int run(const QVariantList &values);

private:
    store::Database &db_;
    QString sql_;
    std::optional<store::Statement> kept_;
};

// Appends rows to one table through one INSERT of the named fields, each value
// turned into its stored form as a Table field stores it (store::toStorage);
// the fields not named stay null, as a Table's append leaves them. The
// generators write hundreds of thousands of rows: a Table's dataset and its
// look-ups of fields by name cost as much as the inserts themselves.
class RowWriter
{
public:
    RowWriter(store::Database &db, const QString &table, const QStringList &fields);
    // One row, `values` in the order of the fields.
    void add(const QVariantList &values);

private:
    std::vector<const store::FieldDef *> fields_;
    std::optional<RepeatedStatement> insert_;
    QVariantList stored_;
};

// The first value of `sql` (plain SQL over the company), null when none.
QVariant firstValue(store::Database &db, const QString &sql);
QList<int> integers(store::Database &db, const QString &sql);

} // namespace generate

#pragma once
#include "store/Database.h"

#include <QList>
#include <QRandomGenerator>
#include <QString>

#include <functional>

// Generators of company data for benchmarks and manual checks. Each family of
// tables has one generator in its own file that registers itself; they run
// in `order`, so later ones can read what earlier ones wrote (accounts before
// items, items before invoices). A new family adds a file, nothing else.
namespace generate {

struct Context
{
    store::DatabasePtr db;
    int size = 0; // the N of --generate: how many accounts, customers, items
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

// The first value of `sql` (plain SQL over the company), null when none.
QVariant firstValue(store::Database &db, const QString &sql);
QList<int> integers(store::Database &db, const QString &sql);

} // namespace generate

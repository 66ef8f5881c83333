#pragma once
// A company for the inventory tests, and what they share: rows written with plain SQL, typing,
// and the windows a test opened closed again after it.
#include "support/CompanyFixture.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <map>

namespace inventorytest {

class InventoryFixture : public testsupport::CompanyFixture
{
protected:
    void TearDown() override;

    // A row of `table` with `values`; every other required field gets a filler.
    void addRow(const QString &table, const std::map<QString, QVariant> &values);
    // An item type; `parent` null: its own key (the top level).
    void addType(qint64 id, const QString &name, QVariant parent = {});
    void addItem(qint64 id, const QString &number, const QString &name, QVariant type = {});

    // Lets queued notices reach the windows and frees the windows that closed.
    static void settle();
};

// Every column of the schema (but `except`'s own) named one of `fields`, as "Table.Field".
QStringList columnsNamed(const QStringList &fields, const QString &except);

// One key event per character (QTest::keyClicks aborts on Chinese text).
void type(QWidget *widget, const QString &text);

} // namespace inventorytest

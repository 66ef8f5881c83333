/*
 * Writes test rows straight into the company database and clears away the windows a test has
 * opened, so that tests needing only data can do without the forms. addType and addItem pass a few
 * named values to addRow, which fills up the required columns from the schema. TearDown deletes
 * the registered windows first and calls settle() after that, because deletions can leave further
 * events in the queue. The two free functions need no company: one searches the schema, the other
 * sends keys.
 */
#include "InventoryFixture.h"

#include "store/Schema.h"
#include "store/Sql.h"
#include "ui/FormRegistry.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTest>

namespace inventorytest {

void InventoryFixture::TearDown()
{
    // The windows a test opened belong to its company, which goes with the test.
    QList<QPointer<QWidget>> windows;
    // Copied into guarded pointers first: deleting one window can change the registry or take
    // another window with it. Such a pointer is then null, and deleting null does nothing.
    for (QWidget *window : ui::formRegistry().windows())
        windows.append(window);
    for (const QPointer<QWidget> &window : windows)
        delete window.data();
    settle();
}

void InventoryFixture::addRow(const QString &table, const std::map<QString, QVariant> &values)
{
    const store::TableDef &def = store::Schema::company().tableOrThrow(table);
    QStringList columns;
    QStringList marks;
    QVariantList binds;
    // Follows the schema and not the given values, so a name the table does not have is silently
    // left out. MasterUseTest relies on this when it passes QtyOnHand for every table.
    for (const store::FieldDef &f : def.fields) {
        QVariant value;
        if (auto it = values.find(f.name); it != values.end())
            value = it->second;
        else if (!f.required)
            continue;
        else if (f.type == store::FieldType::Text || f.type == store::FieldType::Memo)
            value = QStringLiteral("X");
        else if (f.type == store::FieldType::Date)
            value = QStringLiteral("2024-01-01");
        else
            value = 1;
        columns << store::sql::quote(f.name);
        marks << QStringLiteral("?");
        binds << value;
    }
    db()->exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                   .arg(store::sql::quote(def.name), columns.join(QLatin1Char(',')),
                       marks.join(QLatin1Char(','))),
        binds);
}

void InventoryFixture::addType(qint64 id, const QString &name, QVariant parent)
{
    addRow(QStringLiteral("ItemType"),
        { { "ItemTypeID", id }, { "TypeName", name },
            { "ItemTypeUpNO", parent.isNull() ? QVariant(id) : parent } });
}

void InventoryFixture::addItem(qint64 id, const QString &number, const QString &name, QVariant type)
{
    // An omitted type is still present in the map as a null value, so it is bound as NULL and gets
    // no filler.
    addRow(QStringLiteral("Item"),
        { { "ItemID", id }, { "ItemNo", number }, { "ItemDescription", name },
            { "ItemTypeID", type }, { "SalesGLAccountID", 1 } });
}

void InventoryFixture::settle()
{
    // Several rounds, as handling one event can post the next. Deferred deletions are sent
    // explicitly because processEvents() does not carry them out.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

QStringList columnsNamed(const QStringList &fields, const QString &except)
{
    QStringList found;
    for (const store::TableDef &table : store::Schema::company().tables()) {
        if (table.name.compare(except, Qt::CaseInsensitive) == 0)
            continue;
        for (const store::FieldDef &field : table.fields) {
            if (fields.contains(field.name, Qt::CaseInsensitive))
                found << table.name + QLatin1Char('.') + field.name;
        }
    }
    return found;
}

void type(QWidget *widget, const QString &text)
{
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

} // namespace inventorytest

/*
 * Puts accounts, and rows that refer to them, into the test company's tables with plain SQL and
 * reads them back the same way, so a test can check the database apart from the windows. After a
 * test the windows go first, then their queued events are drained, and last the lookups drop the
 * company.
 */
#include "GLAccountFixture.h"

#include "core/LookUpsData.h"
#include "store/Schema.h"
#include "store/Sql.h"
#include "ui/FormRegistry.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTest>

namespace accounttest {

void GLAccountFixture::TearDown()
{
    // The windows a test opened belong to its company, which goes with the test.
    QList<QPointer<QWidget>> windows;
    // The windows are gathered before the first delete, so the registry is not walked while they
    // are destroyed. Deleting one may take another with it; its QPointer then reads null, and
    // deleting null does nothing.
    for (QWidget *window : ui::formRegistry().windows())
        windows.append(window);
    for (const QPointer<QWidget> &window : windows)
        delete window.data();
    settle();
    // The lookups let go of the company, which goes with the test.
    core::dmLookUps().setCompanyDir(QString());
}

void GLAccountFixture::addAccount(const AccountSpec &a)
{
    // A parent left at its default is an invalid QVariant and is bound as NULL, as empty notes
    // are.
    db()->exec(
        QStringLiteral("INSERT INTO GLAccnt (GLAccountID, GLAccount, AccountName, AccountType,"
                       " Suspended, GLA_parent, Notes) VALUES (?, ?, ?, ?, ?, ?, ?)"),
        { a.id, a.number, a.name, a.type, int(a.suspended), a.parent,
            a.notes.isEmpty() ? QVariant() : QVariant(a.notes) });
}

void GLAccountFixture::addAccounts(const std::vector<AccountSpec> &accounts)
{
    for (const AccountSpec &a : accounts)
        addAccount(a);
}

QVariant GLAccountFixture::stored(qint64 id, const QString &field) const
{
    return scalar(QStringLiteral("SELECT %1 FROM GLAccnt WHERE GLAccountID = ?")
                      .arg(store::sql::quote(field)),
        { id });
}

bool GLAccountFixture::exists(qint64 id) const
{
    return scalar(QStringLiteral("SELECT count(*) FROM GLAccnt WHERE GLAccountID = ?"), { id })
               .toInt()
        == 1;
}

void GLAccountFixture::addReference(const QString &table, const QString &field, qint64 accountId)
{
    const store::TableDef &def = store::Schema::company().tableOrThrow(table);
    QStringList columns;
    QStringList marks;
    QVariantList values;
    for (const store::FieldDef &f : def.fields) {
        QVariant value;
        // The named column is tested first, so it gets the account even when it is optional; other
        // optional columns stay out of the INSERT.
        if (f.name.compare(field, Qt::CaseInsensitive) == 0)
            value = accountId;
        else if (!f.required)
            continue;
        else if (f.type == store::FieldType::Text || f.type == store::FieldType::Memo)
            value = QStringLiteral("X");
        else if (f.type == store::FieldType::Date)
            value = QStringLiteral("2024-01-01");
        else if (f.type == store::FieldType::Float)
            value = 1.0;
        else
            value = 9999;
        columns << store::sql::quote(f.name);
        marks << QStringLiteral("?");
        values << value;
    }
    db()->exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                   .arg(store::sql::quote(def.name), columns.join(QLatin1Char(',')),
                       marks.join(QLatin1Char(','))),
        values);
}

void GLAccountFixture::settle()
{
    // processEvents() leaves deferred deletes alone here, so they are sent separately. Further
    // rounds pick up events that the earlier ones posted.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void type(QWidget *widget, const QString &text)
{
    // The text travels in the event itself, so the character needs no key code of its own.
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

} // namespace accounttest

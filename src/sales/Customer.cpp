/*
 * Supplies the numbering, contact and validation rules that customer windows share, working on a
 * dataset row and the database without any window. checkCustomer is checkParty with the customer's
 * own words, so another party family gets the same tests in the same order under its own field
 * names and messages. The lookups go through two small query helpers and only read;
 * setCustomerDefaults alone changes something, the row handed to it.
 */
#include "sales/Customer.h"

#include "core/ContactForm.h"
#include "core/PartyNumbers.h"
#include "core/TypeTree.h"
#include "sales/PartyWindows.h"
#include "store/Database.h"
#include "store/Dataset.h"

namespace sales {

namespace {

    // Gives the first column of the first row, or an invalid QVariant when the query finds
    // nothing.
    QVariant customerValue(store::Database &db, const QString &sql, const QVariantList &binds = {})
    {
        store::Statement st = db.prepare(sql);
        st.bindAll(binds);
        return st.step() ? st.column(0) : QVariant();
    }

    // Selects the constant 1 instead of a column, so a valid result means that the row exists even
    // if its fields are empty. Table and field names cannot be bound and go into the text; the key
    // is bound.
    bool customerRowExists(store::Database &db, const char *table, const char *keyField, qint64 key)
    {
        return customerValue(db,
            QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1")
                .arg(QLatin1String(table), QLatin1String(keyField)),
            { key })
            .isValid();
    }

    // A lookup key that names something: not empty and not 0.
    std::optional<qint64> chosenKey(const store::Dataset &row, const char *field)
    {
        const store::Field *f = row.fieldByName(QLatin1String(field));
        if (f->isNull() || f->asLargeInt() == 0)
            return std::nullopt;
        return f->asLargeInt();
    }

    // Without a usable company currency the field is left alone, and checkParty then asks the user
    // for one before the row can be stored.
    void setCustomerDefaults(store::Database &db, store::Dataset &row)
    {
        const QVariant currency
            = customerValue(db, QStringLiteral("SELECT DefaultCurrencyID FROM Company LIMIT 1"));
        if (!currency.isNull() && currency.toLongLong() > 0)
            row.fieldByName(QStringLiteral("CurrencyID"))->setAsInteger(currency.toLongLong());
        row.fieldByName(QStringLiteral("COD"))->setAsBool(false);
        row.fieldByName(QStringLiteral("Suspended"))->setAsBool(false);
        row.fieldByName(QStringLiteral("PrintStatement"))->setAsBool(true);
        row.fieldByName(QStringLiteral("AllowBackorders"))->setAsBool(true);
    }

} // namespace

// The family holds setCustomerDefaults as a function pointer, so the numbering code can fill a new
// row without knowing about customers.
const core::PartyFamily &customerFamily()
{
    static const core::PartyFamily family { QStringLiteral("CustCtl"),
        QStringLiteral("NextCustomerNo"), QStringLiteral("NextCustomerID"),
        QStringLiteral("Customer"), QStringLiteral("CustomerNo"), QStringLiteral("CustomerID"),
        &setCustomerDefaults };
    return family;
}

const core::ContactFamily &customerContactFamily()
{
    static const core::ContactFamily family { QStringLiteral("frmCContact"),
        QStringLiteral("客户联系人"), QStringLiteral("CContact"), QStringLiteral("CustomerID"),
        QStringLiteral("frmCustomer") };
    return family;
}

std::optional<CustomerRefusal> checkCustomer(store::Database &db, const store::Dataset &customer)
{
    return checkParty(db, customerWindows(), customer);
}

std::optional<CustomerRefusal> checkParty(
    store::Database &db, const PartyWindows &family, const store::Dataset &party)
{
    // Trimming makes a number or name of blanks alone count as missing.
    const auto text
        = [&](const QString &field) { return party.fieldByName(field)->asString().trimmed(); };
    if (text(family.numberField).isEmpty())
        return CustomerRefusal { family.numberRequired, family.numberField };
    if (text(family.nameField).isEmpty())
        return CustomerRefusal { family.nameRequired, family.nameField };
    // Whether a currency was given is tested here, before any query; whether it exists is tested
    // last. A 0 counts as not given.
    const std::optional<qint64> currency = chosenKey(party, "CurrencyID");
    if (!currency)
        return CustomerRefusal { QStringLiteral("字段 '货币' 必须输入数值"),
            QStringLiteral("CurrencyID") };
    // The query runs only when a salesman was chosen, so an empty field or 0 passes.
    if (const auto salesman = chosenKey(party, "SalesmanID");
        salesman && !customerRowExists(db, "Salesman", "SalesmanID", *salesman))
        return CustomerRefusal { family.salesmanMissing, QStringLiteral("SalesmanID") };
    // chosenKey takes a plain character pointer, so the family's field name is converted and held
    // in a named array while that pointer is in use.
    const QByteArray typeField = family.typeField.toLatin1();
    if (const auto type = chosenKey(party, typeField.constData());
        type && !customerRowExists(db, family.types->table, family.types->keyField, *type))
        return CustomerRefusal { family.typeMissing, family.typeField };
    if (!customerRowExists(db, "Currency", "CurrencyID", *currency))
        return CustomerRefusal { QStringLiteral("货币不存在"), QStringLiteral("CurrencyID") };
    return std::nullopt;
}

// Adds up the rows of six tables: two invoices and one receipt give 3, and a customer without
// documents gives 0.
qint64 customerDocumentCount(store::Database &db, qint64 customerId)
{
    qint64 count = 0;
    for (const char *table : { "ARInv", "ARInvPAY", "ARPmt", "CARInv", "UnARInv", "UnARExInv" }) {
        count += customerValue(db,
            QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CustomerID = ?")
                .arg(QLatin1String(table)),
            { customerId })
                     .toLongLong();
    }
    return count;
}

QString currencyLockedText()
{
    return QStringLiteral("货币不能更改... \r单据已经存在");
}

} // namespace sales

/*
 * Builds the program's shared lookup tables from one static list and opens them as they are asked
 * for. The constructor walks the list, makes a table and, where one is named, a data source per
 * entry, stores them in the module's public members, and then adds calculated text fields for
 * names, addresses and terms. Callers reach the module through dmLookUps() or lookUpsOf() and call
 * openTable(), which connects a closed table to the one database held in db_. A change of company
 * goes through setCompanyDir(), which closes the tables first, because an open table is handed
 * back without a check of its company.
 */
#include "core/LookUpsData.h"

#include "base/Gbk.h"
#include "store/Error.h"
#include "store/Field.h"

#include <QCoreApplication>
#include <QLatin1StringView>
#include <QPointer>
namespace core {

namespace {

    using TablePtr = store::Table *TdmLookUps::*;
    using SourcePtr = ui::DataSource *TdmLookUps::*;

    // One table component: the company table, its index order (empty: primary), whether it opens
    // read-only, its data source (none for two tables that serve code and lookup fields only) and
    // the fields the forms use; the table's other fields stay readable but hidden from grids.
    struct TableSpec
    {
        TablePtr table;
        const char *name;
        const char *tableName;
        const char *index;
        bool readOnly;
        SourcePtr source;
        const char *sourceName;
        // Names separated by blanks. The constructor uses the field found for a name without
        // testing it, so a name must exist in the table.
        const char *fields;
    };

    const char *const customerLikeFields
        = "AddressLine1 AddressLine2 City StateProv ZipCode Country Suspended DiscPC DiscDays "
          "NetDays COD Tax1ID Tax2ID Tax1ExemptionNo Tax2ExemptionNo SalesmanID CurrencyID "
          "Contact Phone EMail ShipToName ShipToAddressLine1 ShipToAddressLine2 ShipToCity "
          "ShipToStateProv ShipToZipCode ShipToCountry";

    // The blank between the two lists keeps the last own name apart from the first shared one:
    // "BuyerTypeID" and "AddressLine1" would otherwise run together as one name.
    QString customerFields(const char *own)
    {
        return QLatin1StringView(own) + QLatin1Char(' ') + QLatin1StringView(customerLikeFields);
    }

    // The entry order is the order of tables() and dataSources(). The table and source pointers in
    // the class have no initialisers, so a member added there needs its entry here before anything
    // may read it.
    const TableSpec specs[] = {
        { &TdmLookUps::tblTax, "tblTax", "Tax", "TaxName1", true, &TdmLookUps::dsTax, "dsTax",
            "TaxID TaxName Rate TaxCode TaxDescription TaxGLAccountID" },
        { &TdmLookUps::tblSalesman, "tblSalesman", "Salesman", "FullName", true,
            &TdmLookUps::dsSalesman, "dsSalesman", "SalesmanID LastName FirstName" },
        { &TdmLookUps::tblCusType, "tblCusType", "CusType", "TypeName1", true,
            &TdmLookUps::dsCusType, "dsCusType", "CustomerTypeID TypeName CT_parent" },
        { &TdmLookUps::tblCurrency, "tblCurrency", "Currency", "CurrencyName1", true,
            &TdmLookUps::dsCurrency, "dsCurrency",
            "CurrencyID CurrencyName ExchangeRate GainLossExchangeGLAccntID APGLAccountID "
            "APDiscGLAccountID ARGLAccountID ARDiscGLAccountID DfltWriteOffGLAccountID" },
        { &TdmLookUps::tblItem, "tblItem", "Item", "ItemDescription1", true, &TdmLookUps::dsItem,
            "dsItem",
            "ItemID ItemNo ItemDescription TaxCodes UnitPrice Suspended ItemTypeID "
            "SalesGLAccountID "
            "COGSGLAccountID InventoryGLAccountID WgtAvgCost StandardCost ItemDescriptionPinYin "
            "ItemXingHao ItemGuiGe ItemDanWei ItemHuoHao" },
        { &TdmLookUps::tblCustomer, "tblCustomer", "Customer", "CustomerName1", true,
            &TdmLookUps::dsCustomer, "dsCustomer",
            "CustomerID CustomerNo CustomerName CustomerTypeID" },
        { &TdmLookUps::tblGLAccnt, "tblGLAccnt", "GLAccnt", "AccountName1", true,
            &TdmLookUps::dsGLAccnt, "dsGLAccnt",
            "GLAccountID GLAccount AccountName Suspended AccountType" },
        { &TdmLookUps::tblVendor, "tblVendor", "Vendor", "VendorName1", true, &TdmLookUps::dsVendor,
            "dsVendor",
            "VendorID VendorNo VendorName AddressLine1 AddressLine2 City StateProv ZipCode Country "
            "NetDays DiscDays DelayDays DiscPC DefaultInvDescription Suspended CurrencyID Phone "
            "EMail" },
        { &TdmLookUps::tblBank, "tblBank", "Bank", "BankName1", true, &TdmLookUps::dsBank, "dsBank",
            "BankID BankName CurrencyID BankGLAccountID" },
        { &TdmLookUps::tblEmployee, "tblEmployee", "Employee", "EmployeeName1", true,
            &TdmLookUps::dsEmployee, "dsEmployee", "EmployeeID EmployeeName" },
        { &TdmLookUps::tblTaskType, "tblTaskType", "TaskType", "TypeName1", true, nullptr, nullptr,
            "TaskTypeID TypeName Rate TaxCodes SalesGLAccountID" },
        { &TdmLookUps::tblJob, "tblJob", "Job", "JobName1", true, &TdmLookUps::dsJob, "dsJob",
            "JobID JobName CustomerID ProjectLeaderID" },
        { &TdmLookUps::tblTimeSht, "tblTimeSht", "TimeSht", "", true, nullptr, nullptr,
            "JobID TaskID" },
        { &TdmLookUps::tblTask, "tblTask", "Task", "", true, &TdmLookUps::dsTask, "dsTask",
            "TaskID TaskName TaskTypeID" },
        { &TdmLookUps::tblItemType, "tblItemType", "ItemType", "TypeName1", true,
            &TdmLookUps::dsItemType, "dsItemType",
            "ItemTypeID TypeName Inventory CostingMethod ItemTypeUpNO" },
        { &TdmLookUps::tblWarehse, "tblWarehse", "Warehse", "WarehouseName1", true,
            &TdmLookUps::dsWarehse, "dsWarehse", "WarehouseID WarehouseName" },
        { &TdmLookUps::tblIAdjustType, "tblIAdjustType", "IAdjustType", "AdjTypeDescription", true,
            &TdmLookUps::dsIAdjustType, "dsIAdjustType", "AdjustmentTypeID AdjTypeDescription" },
        { &TdmLookUps::tblBuyerType, "tblBuyerType", "BuyerType", "TypeName1", true,
            &TdmLookUps::dsBuyerType, "dsBuyerType", "BuyerTypeID TypeName BT_parent" },
        { &TdmLookUps::tblBuyer, "tblBuyer", "Buyer", "BuyerName1", true, &TdmLookUps::dsBuyer,
            "dsBuyer", "BuyerID BuyerNo BuyerName BuyerTypeID" },
        // Not marked read-only, though nothing writes through them either.
        { &TdmLookUps::tblVendorType, "tblVendorType", "VendorType", "", false,
            &TdmLookUps::dsVendorType, "dsVendorType", "VendorTypeID TypeName VT_parent" },
        { &TdmLookUps::tblDepartment, "tblDepartment", "Department", "", false,
            &TdmLookUps::dsDepartment, "dsDepartment", "DepartmentID DepartmentName D_parent" },
    };

    // Compares the text, not the pointers. The constructor names the same two tables again when it
    // adds the address fields, so a third such table has to be added in both places.
    bool hasCustomerLikeFields(const TableSpec &spec)
    {
        const QLatin1StringView name(spec.name);
        return name == QLatin1StringView("tblCustomer") || name == QLatin1StringView("tblBuyer");
    }

    // The size is the limit that setCut() later applies. The table's object name must already be
    // set, since the field's is built from it: "tblVendor" and "Terms" give "tblVendorTerms".
    store::Field *addCalc(store::Table *table, const QString &name, int size)
    {
        store::Field *field = table->addCalcField(name, store::FieldType::Text, size);
        field->setObjectName(table->objectName() + name);
        return field;
    }

    void setCut(store::Dataset &ds, const char *field, const QString &text)
    {
        store::Field *f = ds.fieldByName(QLatin1StringView(field));
        f->setAsString(gbk::cut(text, f->size()));
    }

    QString text(const store::Dataset &ds, const char *field)
    {
        return ds.fieldByName(QLatin1StringView(field))->asString();
    }

    QString address(const store::Dataset &ds, const char *const (&fields)[6])
    {
        QStringList parts;
        for (const char *f : fields)
            parts.append(text(ds, f));
        return TdmLookUps::joinAddress(parts);
    }

    void calcSalesman(store::Dataset &ds)
    {
        setCut(ds, "FullName", TdmLookUps::fullName(text(ds, "FirstName"), text(ds, "LastName")));
    }

    // Serves customers, buyers and vendors. shipTo is false for vendors, whose table gets no
    // ShipToAddress field in the constructor.
    void calcParty(store::Dataset &ds, bool shipTo)
    {
        static const char *const mailing[6]
            = { "AddressLine1", "AddressLine2", "City", "StateProv", "ZipCode", "Country" };
        static const char *const shipping[6] = { "ShipToAddressLine1", "ShipToAddressLine2",
            "ShipToCity", "ShipToStateProv", "ShipToZipCode", "ShipToCountry" };
        setCut(ds, "Address", address(ds, mailing));
        if (shipTo)
            setCut(ds, "ShipToAddress", address(ds, shipping));
    }

    void calcVendor(store::Dataset &ds)
    {
        calcParty(ds, false);
        // A null reads as 0, which is what the terms show for a missing number.
        setCut(ds, "Terms",
            TdmLookUps::vendorTerms(ds.fieldByName(QStringLiteral("DiscPC"))->asFloat(),
                ds.fieldByName(QStringLiteral("DiscDays"))->asInteger(),
                ds.fieldByName(QStringLiteral("NetDays"))->asInteger(),
                ds.fieldByName(QStringLiteral("DelayDays"))->asInteger()));
    }

    // The 30 in the name is the display width set in the constructor; the text itself is cut at
    // the field size, accountName30Size, which is 50 bytes.
    void calcGLAccnt(store::Dataset &ds)
    {
        setCut(ds, "AccountName30", text(ds, "AccountName"));
    }

    // A QPointer turns null when the module it points to is deleted, so dmLookUps() notices that
    // and makes a new one instead of using a dead object.
    QPointer<TdmLookUps> &installed()
    {
        static QPointer<TdmLookUps> module;
        return module;
    }

} // namespace

TdmLookUps::TdmLookUps(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("dmLookUps"));
    for (const TableSpec &spec : specs) {
        auto *table = new store::Table(this);
        table->setObjectName(QLatin1StringView(spec.name));
        table->setTableName(QLatin1StringView(spec.tableName));
        table->setIndexName(QLatin1StringView(spec.index));
        table->setReadOnly(spec.readOnly);
        const QString listed = hasCustomerLikeFields(spec) ? customerFields(spec.fields)
                                                           : QLatin1StringView(spec.fields);
        const QStringList names = listed.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Hides everything first, then shows the listed names. The calculated fields are added
        // after this loop, so the hiding does not reach them.
        for (store::Field *f : table->fields())
            f->visible = false;
        for (const QString &name : names) {
            store::Field *f = table->fieldByName(name);
            f->visible = true;
            f->setObjectName(table->objectName() + f->name());
        }
        this->*spec.table = table;
        if (spec.source) {
            auto *source = new ui::DataSource(table, this);
            source->setObjectName(QLatin1StringView(spec.sourceName));
            this->*spec.source = source;
        }
    }

    addCalc(tblSalesman, QStringLiteral("FullName"), fullNameSize);
    tblSalesman->hooks.calcFields = calcSalesman;

    for (store::Table *party : { tblCustomer, tblBuyer }) {
        addCalc(party, QStringLiteral("Address"), addressSize);
        addCalc(party, QStringLiteral("ShipToAddress"), addressSize);
        party->hooks.calcFields = [](store::Dataset &ds) { calcParty(ds, true); };
    }

    addCalc(tblVendor, QStringLiteral("Address"), addressSize);
    addCalc(tblVendor, QStringLiteral("Terms"), termsSize);
    tblVendor->hooks.calcFields = calcVendor;

    addCalc(tblGLAccnt, QStringLiteral("AccountName30"), accountName30Size)->displayWidth = 30;
    tblGLAccnt->hooks.calcFields = calcGLAccnt;
}

TdmLookUps::~TdmLookUps() = default;

void TdmLookUps::setCompanyDir(const QString &dir)
{
    // The directories are compared as text, so another spelling of the same path counts as a
    // change and closes the tables.
    if (dir == companyDir_)
        return;
    // This also empties db_. Otherwise openTable() would find it set and go on using the old
    // company's connection.
    closeAll();
    companyDir_ = dir;
}

store::Table *TdmLookUps::openTable(store::Table *table)
{
    if (table->isOpen())
        return table;
    if (companyDir_.isEmpty()) {
        throw store::Error(store::code::invalidUse,
            QStringLiteral("数据集 '%1' 没有指定帐套").arg(table->objectName()));
    }
    // The first table opened sets db_ and later ones share it. If opening the database throws, db_
    // stays empty and the next call tries again; if only table->open() throws, the connection is
    // kept for that next call.
    if (!db_)
        db_ = store::Database::open(companyDir_);
    table->setDatabase(db_);
    table->open();
    return table;
}

void TdmLookUps::openTables(std::initializer_list<store::Table *> list)
{
    for (store::Table *table : list)
        openTable(table);
}

// companyDir_ is kept, so the next openTable() opens the same company again unless setCompanyDir()
// has named another.
void TdmLookUps::closeAll()
{
    // Dropping the database from each table lets the old company's connection go.
    for (store::Table *table : tables())
        table->setDatabase(nullptr);
    db_.reset();
}

// The key is bound to the placeholder rather than written into the text. The condition is set
// before filtering is switched on, so the filter does not start with an older one. As tblJob is
// shared, the caller has to end with clearJobFilter(), or other users go on seeing one customer's
// jobs.
void TdmLookUps::filterJobsByCustomer(qint64 customerId)
{
    tblJob->setFilterWhere(QStringLiteral("\"CustomerID\" = ?"), { customerId });
    tblJob->setFiltered(true);
}

void TdmLookUps::clearJobFilter()
{
    tblJob->setFiltered(false);
    tblJob->setFilterWhere({}, {});
}

QString TdmLookUps::fullName(const QString &firstName, const QString &lastName)
{
    if (!firstName.isEmpty() && !lastName.isEmpty())
        return firstName + QLatin1Char(' ') + lastName;
    return firstName + lastName;
}

QString TdmLookUps::joinAddress(const QStringList &parts)
{
    // value(0) gives an empty text for an empty list, where parts[0] would be out of range.
    // Example: "1 High St", "", "Leeds" becomes "1 High St, Leeds".
    QString joined = parts.value(0);
    for (qsizetype i = 1; i < parts.size(); ++i) {
        if (!parts[i].isEmpty())
            joined += QStringLiteral(", ") + parts[i];
    }
    return joined;
}

// For 2.5, 10, 30 and 5 the result is "Terms: 2.5% 10   Net 30   Delay 5"; with a discount of 0 it
// is "Terms: Net 30   Delay 5", and discDays is ignored.
QString TdmLookUps::vendorTerms(double discPC, int discDays, int netDays, int delayDays)
{
    QString terms = QStringLiteral("Terms: ");
    if (discPC > 0) {
        // Up to 15 significant digits and no trailing zeros: 2, 2.5, 0.125.
        terms += QString::number(discPC, 'g', 15) + QStringLiteral("% ") + QString::number(discDays)
            + QStringLiteral("   ");
    }
    terms += QStringLiteral("Net ") + QString::number(netDays) + QStringLiteral("   Delay ")
        + QString::number(delayDays);
    return terms;
}

QList<store::Table *> TdmLookUps::tables() const
{
    QList<store::Table *> list;
    for (const TableSpec &spec : specs)
        list.append(this->*spec.table);
    return list;
}

QList<ui::DataSource *> TdmLookUps::dataSources() const
{
    QList<ui::DataSource *> list;
    for (const TableSpec &spec : specs) {
        if (spec.source)
            list.append(this->*spec.source);
    }
    return list;
}

// The application object is the parent and deletes the module at its end, so it must exist before
// the first call.
TdmLookUps &dmLookUps()
{
    QPointer<TdmLookUps> &module = installed();
    if (!module)
        module = new TdmLookUps(QCoreApplication::instance());
    return *module;
}

// Takes no ownership and does not delete the module installed before. With null, the next
// dmLookUps() makes a new module.
void setDmLookUps(TdmLookUps *module)
{
    installed() = module;
}

TdmLookUps &lookUpsOf(const store::DatabasePtr &company)
{
    TdmLookUps &module = dmLookUps();
    // Compares database objects, not directory texts. A null company leaves the module on whatever
    // company it has. No table is opened here; the caller still has to call openTable().
    if (company && store::Database::find(module.companyDir()) != company)
        module.setCompanyDir(company->directory());
    return module;
}

void refreshLookUps(const QString &tableName)
{
    // Closed tables are skipped because they read the current data when they are opened.
    // dmLookUps() may make the module here; its tables are then all closed, and nothing is
    // refreshed.
    for (store::Table *table : dmLookUps().tables()) {
        if (table->isOpen() && table->tableName().compare(tableName, Qt::CaseInsensitive) == 0)
            table->refresh();
    }
}

} // namespace core

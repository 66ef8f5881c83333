#pragma once
#include "store/Database.h"
#include "store/Table.h"
#include "ui/DataSource.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <initializer_list>
namespace core {

// The master tables every form reads to show a name for a stored key, fill lookup combos and
// check a typed number: one open copy of each per program, shared by all windows.
//
// Nothing opens when the module is made. A user opens a table on first use with openTable(),
// which points it at the current company (setCompanyDir) and leaves an open table alone. A
// company switch closes every table (setCompanyDir with another directory, closeAll(), or the
// company database's closeDatasets()), so the first user afterwards reads the new company.
//
// Only the filter on tblJob (filterJobsByCustomer) is ever set on these tables; nobody writes
// through them, ranges them or re-sorts them.
class TdmLookUps : public QObject
{
    Q_OBJECT
public:
    // Byte sizes of the composed texts; longer texts are cut on a character boundary.
    static constexpr int fullNameSize = 60;
    static constexpr int addressSize = 100;
    static constexpr int termsSize = 60;
    static constexpr int accountName30Size = 50;

    explicit TdmLookUps(QObject *parent = nullptr);
    ~TdmLookUps() override;

    // The company the tables open on. Another directory closes every table first.
    void setCompanyDir(const QString &dir);
    QString companyDir() const { return companyDir_; }

    // Opens `table` on the current company when it is closed and returns it. Throws
    // store::Error when the company or the table cannot be opened, and
    // store::Error(code::invalidUse) when no company is set.
    store::Table *openTable(store::Table *table);
    void openTables(std::initializer_list<store::Table *> tables);
    // Closes every table and lets go of the company's connection.
    void closeAll();

    // The job lookup narrowed to the jobs of one customer ("CustomerID = " + key), for the job
    // combos of filter dialogs; clearJobFilter() switches it off and empties it again.
    void filterJobsByCustomer(qint64 customerId);
    void clearJobFilter();

    // The composed texts, uncut.
    // FirstName, a blank and LastName; without the blank when either is empty.
    static QString fullName(const QString &firstName, const QString &lastName);
    // The first part, then ", " and each later part that is not empty.
    static QString joinAddress(const QStringList &parts);
    // "Terms: " [DiscPC "% " DiscDays "   "] "Net " NetDays "   Delay " DelayDays; the discount
    // part only when DiscPC is above 0.
    static QString vendorTerms(double discPC, int discDays, int netDays, int delayDays);

    QList<store::Table *> tables() const;
    QList<ui::DataSource *> dataSources() const;

    store::Table *tblTax;
    store::Table *tblSalesman;
    store::Table *tblCusType;
    store::Table *tblCurrency;
    store::Table *tblItem;
    store::Table *tblCustomer;
    store::Table *tblGLAccnt;
    store::Table *tblVendor;
    store::Table *tblBank;
    store::Table *tblEmployee;
    store::Table *tblTaskType;
    store::Table *tblJob;
    store::Table *tblTimeSht;
    store::Table *tblTask;
    store::Table *tblItemType;
    store::Table *tblWarehse;
    store::Table *tblIAdjustType;
    store::Table *tblBuyerType;
    store::Table *tblBuyer;
    store::Table *tblVendorType;
    store::Table *tblDepartment;

    ui::DataSource *dsTax;
    ui::DataSource *dsSalesman;
    ui::DataSource *dsCusType;
    ui::DataSource *dsCurrency;
    ui::DataSource *dsItem;
    ui::DataSource *dsCustomer;
    ui::DataSource *dsGLAccnt;
    ui::DataSource *dsVendor;
    ui::DataSource *dsBank;
    ui::DataSource *dsEmployee;
    ui::DataSource *dsJob;
    ui::DataSource *dsTask;
    ui::DataSource *dsItemType;
    ui::DataSource *dsWarehse;
    ui::DataSource *dsIAdjustType;
    ui::DataSource *dsBuyerType;
    ui::DataSource *dsBuyer;
    ui::DataSource *dsVendorType;
    ui::DataSource *dsDepartment;

private:
    QString companyDir_;
    store::DatabasePtr db_;
};

// The program's one lookups module: the one installed at start-up (setDmLookUps), else one made
// on first use that lives as long as the application object.
TdmLookUps &dmLookUps();
void setDmLookUps(TdmLookUps *module);
// The lookups module on the company of a form: pointed at `company` first when its tables are
// on another company (or on none), which closes them. Throws store::Error as openTable().
TdmLookUps &lookUpsOf(const store::DatabasePtr &company);
// Re-reads every open lookup table on `tableName` (a company table), after a form wrote it.
void refreshLookUps(const QString &tableName);

} // namespace core

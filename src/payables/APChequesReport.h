#pragma once
#include "report/DatasetSource.h"
#include "report/Report.h"
#include "store/Database.h"
#include "store/Filter.h"

#include <QString>

#include <memory>

namespace store {
class Dataset;
class Table;
} // namespace store

namespace payables {

// A cheque's period as the list shows it: the period, "/" and the year ("3/2009"); empty when
// the period is missing.
QString chequePeriodText(const store::Dataset &cheque);

// The fields the cheque list and its report add to APCheq before it opens: the vendor's
// VendorNo, VendorName, CurrencyID, Phone and EMail looked up in `vendors`, and Periodppyyyy.
void addChequeListFields(store::Table &cheques, store::Table *vendors);

// What the printed list shows: the list's order and filter and whether the outstanding view is on.
struct ChequeListView
{
    QString index = QStringLiteral("ChequeDateChequeNoDESC");
    QString filterText;
    store::FilterSql condition;
    bool filtered = false;
    bool outstanding = false;
};

// The printed cheque list (付款单): A4, one line per cheque in the list's order and filter, a
// cheque without a number with an empty number, Reconciled as "Yes"/"No", Posted as "是"/"否",
// and the total of the amounts under "报告合计:" unless the list is empty.
class TrptAPCheques : public report::Report
{
public:
    // Throws store::Error when a table cannot be opened or the filter text cannot be read.
    TrptAPCheques(const store::DatabasePtr &db, const ChequeListView &view);
    ~TrptAPCheques() override;

    store::Table *tblAPCheq;

private:
    std::unique_ptr<store::Table> vendors_;
    std::unique_ptr<store::Table> table_;
    std::unique_ptr<report::DatasetSource> rows_;
};

} // namespace payables

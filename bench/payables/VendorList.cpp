// The vendor list over 100,000 vendors (goals: opening under 100 ms with the process's peak under
// 100 MB; the suspended and currency filter under 200 ms; a branch click in a 1,000-type tree under
// 100 ms):
//   VendorListOpen: the list window made and shown at its first row: the vendor table by name
//     with the balance lookup, the type tree read, the grid's first screen of 40 rows.
//   VendorListFilter: the filter dialog's OK with "否" and currency 2 (conditions of the list's
//     query), the rows counted for the scroll bar and a screen read.
//   VendorListTypeClick/N: a click on type N of the list's tree.
// The company: a 1,000-type tree (10 at the top, 90 below them, 900 leaves), 100,000 vendors
// (type i % 1000, every fifth in currency 2, every twentieth suspended), a balance for every other
// vendor.
#include "payables/VendorsFilterForm.h"
#include "payables/VendorsForm.h"
#include "store/Company.h"
#include "store/Database.h"
#include "store/Table.h"
#include "ui/DbGrid.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <memory>

namespace {

constexpr int listVendors = 100000;
constexpr int vendorScreenRows = 40;

double vendorPeakMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // ru_maxrss is in kilobytes on Linux
}

const store::DatabasePtr &vendorCompany()
{
    static QTemporaryDir dir;
    static const store::DatabasePtr db = [] {
        store::createCompanyTables(dir.path());
        store::DatabasePtr opened = store::Database::open(dir.path());
        opened->exec(QStringLiteral(
            "INSERT INTO Currency (CurrencyID, CurrencyName, APGLAccountID, APDiscGLAccountID, "
            "ARGLAccountID, ARDiscGLAccountID) VALUES (1, '人民币', 1, 1, 1, 1), "
            "(2, '美元', 1, 1, 1, 1)"));
        opened->exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 999) "
            "INSERT INTO VendorType (VendorTypeID, TypeName, VT_parent) "
            "SELECT i, printf('类%d', i), CASE WHEN i < 10 THEN NULL WHEN i < 100 THEN "
            "(i - 10) / 9 ELSE 10 + (i - 100) / 10 END FROM n"));
        opened->exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO Vendor (VendorID, VendorNo, VendorName, Contact, Phone, CurrencyID, "
            "VendorTypeID, Suspended) "
            "SELECT 10000 + i, 1001 + i, printf('供应商%06d有限公司', i), '联系人', '021-5000', "
            "CASE WHEN i % 5 = 4 THEN 2 ELSE 1 END, i % 1000, CASE WHEN i % 20 = 19 THEN 1 "
            "ELSE 0 END FROM n")
                         .arg(listVendors - 1));
        opened->exec(QStringLiteral("INSERT INTO VBalance (VendorID, Balance) "
                                    "SELECT VendorID, 1000000 FROM Vendor "
                                    "WHERE VendorID % 2 = 0"));
        return opened;
    }();
    return db;
}

int readVendorScreen(store::Table &vendors)
{
    int read = 0;
    for (vendors.first(); !vendors.eof() && read < vendorScreenRows; vendors.next()) {
        benchmark::DoNotOptimize(vendors.fieldByName(QStringLiteral("VendorName"))->asString());
        benchmark::DoNotOptimize(vendors.fieldByName(QStringLiteral("Balance"))->asString());
        ++read;
    }
    return read;
}

void BM_VendorListOpen(benchmark::State &state)
{
    const store::DatabasePtr &db = vendorCompany();
    int read = 0;
    for (auto _ : state) {
        auto list = std::make_unique<payables::TfrmVendors>(db);
        list->FormShow();
        read = readVendorScreen(*list->tblVendor);
        benchmark::DoNotOptimize(list->DBGrid1->model()->rowCount());
    }
    state.counters["rowsRead"] = read;
    state.counters["peakMB"] = vendorPeakMegabytes();
}
BENCHMARK(BM_VendorListOpen)->Unit(benchmark::kMillisecond);

void BM_VendorListFilter(benchmark::State &state)
{
    const store::DatabasePtr &db = vendorCompany();
    payables::TfrmVendors list(db);
    list.FormShow();
    auto *dialog = dynamic_cast<payables::TfrmVendorsFilter *>(list.filterDialog());
    int shown = 0;
    for (auto _ : state) {
        dialog->choose(0, qint64(2));
        dialog->optSuspendedNo->setChecked(true);
        dialog->btnOKClick();
        shown = list.tblVendor->recordCount();
        readVendorScreen(*list.tblVendor);
    }
    state.counters["vendorsShown"] = shown;
}
BENCHMARK(BM_VendorListFilter)->Unit(benchmark::kMillisecond);

void BM_VendorListTypeClick(benchmark::State &state)
{
    const store::DatabasePtr &db = vendorCompany();
    payables::TfrmVendors list(db);
    list.FormShow();
    int shown = 0;
    for (auto _ : state) {
        list.showTypeBranch(state.range(0));
        shown = list.tblVendor->recordCount();
        readVendorScreen(*list.tblVendor);
    }
    state.counters["vendorsShown"] = shown;
}
BENCHMARK(BM_VendorListTypeClick)->Arg(0)->Arg(15)->Arg(500)->Unit(benchmark::kMillisecond);

} // namespace

#pragma once
#include "base/Money.h"
#include "core/PartyHistory.h"
#include "report/Report.h"
#include "store/Database.h"

#include <QString>

#include <memory>

namespace report {
class DatasetSource;
}
namespace store {
class Dataset;
class Query;
} // namespace store

namespace payables {

// What the payables wizard chose: a currency and a vendor, each when chosen (the month and year
// only matter to the history).
using APReportChoice = core::PartyHistoryChoice;

// An open amount in the home currency: RoundOff(rate × owing × 100) / 100 when the rate is above
// 0, else the amount as it stands.
Money OwingDomestic(Money owing, double exchangeRate);

// The clauses the choices add to the open payables query's first line: " AND (CurrencyID = n)"
// for a chosen currency, then " AND (VendorID = n)" for a chosen vendor; only the integer keys
// enter the text. The query's select list shows the vendor's CurrencyID and the invoice's columns
// (I.*), so the store binds the shared names to the vendor's currency and the invoice's vendor.
QString openPayablesClauses(const APReportChoice &choice);

// The open payables report (rptOpenPayables, "应付账报表", A4): every invoice with something owing,
// posted or not, by vendor in name order, with the vendor's totals in its own and in the home
// currency and the report's home total. Made for one preview.
class TrptOpenPayables : public report::Report
{
public:
    explicit TrptOpenPayables(const store::DatabasePtr &db);
    ~TrptOpenPayables() override;

    store::Query *qryAPInv = nullptr;
    report::Label *lblSelection = nullptr;
    report::Label *lblSummary = nullptr;
    // The vendor footer's home-currency caption and total.
    report::Label *lblVendorHome = nullptr;
    report::AggregateText *VendorOwingDomestic = nullptr;

    // Appends the choices' clauses to the query and describes them in the selection label.
    void setChoice(const APReportChoice &choice);
    // Runs the query. Throws store::Error.
    void open();
    bool isEmpty() const;
    // Whether a vendor footer of the last preparation showed a home-currency total.
    bool homeTotalShown() const { return homeShown_; }

private:
    void calcFields(store::Dataset &ds);

    std::unique_ptr<store::Query> query_;
    std::unique_ptr<report::DatasetSource> rows_;
    bool homeShown_ = false;
};

} // namespace payables

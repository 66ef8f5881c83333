/*
 * Turns the shared customer list, filter, find dialog and printed list into their buyer versions
 * by passing each base constructor buyerWindows(). The constructors add no behaviour here;
 * whatever differs for buyers comes from that descriptor.
 */
#include "retail/BuyersForm.h"

#include "retail/Buyer.h"

namespace retail {

TfrmBuyers::TfrmBuyers(const store::DatabasePtr &db, QWidget *parent)
    : sales::TfrmCustomers(buyerWindows(), db, parent)
{ }

TfrmBuyersFilter::TfrmBuyersFilter(
    const store::DatabasePtr &db, core::DocumentListWindow *list, QWidget *parent)
    : sales::TfrmCustomersFilter(buyerWindows(), db, list, parent)
{ }

TfrmBuyersFind::TfrmBuyersFind(
    const store::DatabasePtr &db, core::DocumentListWindow *list, QWidget *parent)
    : sales::TfrmCustomersFind(buyerWindows(), db, list, parent)
{ }

TrptBuyers::TrptBuyers(const store::DatabasePtr &db, const sales::CustomerReportCriteria &criteria)
    : sales::TrptCustomers(buyerWindows(), db, criteria)
{ }

} // namespace retail

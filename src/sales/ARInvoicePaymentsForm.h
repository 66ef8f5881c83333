#pragma once
#include "core/AppliedPaymentsWindow.h"
#include "store/Database.h"

namespace store {
class Table;
}
namespace ui {
class DataSource;
class DbGrid;
} // namespace ui

namespace sales {

struct InvoiceListWindows;

// The receipts applied to the invoice the sales invoice list shows: each receipt's number, date,
// the amount applied to this invoice and the receipt's whole amount. It follows the list as the
// list's row moves, its caption "收款结帐" followed by the invoice's number. Shown modeless at the
// top right of the screen, leaving the focus with the list; freed when closed.
class TfrmARInvoicePayments : public core::AppliedPaymentsWindow
{
    Q_OBJECT
public:
    // `invoices`: the list's invoice table, which outlives this window or closes it first.
    TfrmARInvoicePayments(store::DatabasePtr db, store::Table *invoices, QWidget *parent = nullptr);
    // The receipts window of another invoice family (its applied-receipts and receipts tables,
    // its name and caption).
    TfrmARInvoicePayments(const InvoiceListWindows &family, store::DatabasePtr db,
        store::Table *invoices, QWidget *parent = nullptr);

    store::Table *tblARInvPmt;
    store::Table *tblARPmt;
    ui::DataSource *dsARInvPmt;
    ui::DbGrid *DBGrid1;

    // Finds the open window or makes one over `invoices`, and shows it at the top right of the
    // screen without taking the focus.
    static TfrmARInvoicePayments *showFor(const store::DatabasePtr &db, store::Table *invoices);
    static TfrmARInvoicePayments *showFor(
        const InvoiceListWindows &family, const store::DatabasePtr &db, store::Table *invoices);
};

} // namespace sales

#pragma once
#include "core/PostingRun.h"

namespace sales {
struct ReceiptFamily;
struct ReceiptTables;
} // namespace sales
namespace store {
class Database;
}

// Retail receipts: money from a buyer into a bank account, allocated to the buyer's posted retail
// invoices. They are the customer receipts' editor, list, filter, find, printed list and posting
// on their own tables (ARPmtPOS, ARInvPmtPOS, counted in ARPmtCtlPOS from 0 apart from the
// customer receipts), the buyer (BBalance) and the retail invoices (ARInvPOS). Their vouchers
// carry the customer receipts' words ("销售"/"收款", "收款单 " + number) and are told apart by
// BuyerID set and CustomerID empty.
namespace retail {

// ARPmtPOS, ARInvPmtPOS, ARPmtCtlPOS, Buyer, BuyerID, BBalance, ARInvPOS, ARInvoicePOSID.
const sales::ReceiptTables &retailReceipts();
// The windows' words and classes (TfrmARPaymentPOS, TfrmARPaymentsPOS, ...).
const sales::ReceiptFamily &retailReceiptFamily();

// Every unposted retail receipt of a buyer that exists, in key order, without the dialog (the
// generator and the benchmarks; the table locks are the caller's).
core::PostingResult postUnpostedRetailReceipts(
    store::Database &db, const core::PostingProgress &progress = {});

} // namespace retail

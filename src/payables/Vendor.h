#pragma once
#include "core/PartyReferences.h"

#include <QString>

#include <optional>

namespace core {
struct ContactFamily;
struct PartyFamily;
} // namespace core
namespace store {
class Database;
class Dataset;
} // namespace store

// The vendor record's rules that need no window: its numbering family, its contacts, the checks
// before it is stored, the lock on its currency and what keeps it from being deleted.
namespace payables {

// Vendors number from VendCtl (NextVendorNo, NextVendorID); a new one starts with the company's
// default currency when that is above 0 and Suspended off, nothing else.
const core::PartyFamily &vendorFamily();

// The vendor's contacts (VContact by VendorID), edited in frmVContact and shown by the vendor
// editors frmVendor, frmVendor_1, ...
const core::ContactFamily &vendorContactFamily();

// A refused vendor: the message and the field whose control takes the focus.
struct VendorRefusal
{
    QString message;
    QString field;
};

// The checks before a vendor row is stored, in this order: number, name, currency given (0 or
// empty is none); currency found. The first that fails is returned; nothing when the row may be
// stored.
std::optional<VendorRefusal> checkVendor(store::Database &db, const store::Dataset &vendor);

// How many payable invoices name the vendor (qryAPInv). Cheques do not count: a cheque pays
// invoices of its vendor, and a void one names no vendor.
qint64 vendorInvoiceCount(store::Database &db, qint64 vendorId);

// "货币不能改变... " + line break + "单据已经存在": a vendor with invoices keeps its currency.
QString vendorCurrencyLockedText();

// What keeps a vendor: every table naming its VendorID, payable invoices first, then cheques and
// the rest; the balance and the contacts go with it.
const core::PartyReferences &vendorReferences();

// "无法删除 '1001: 甲'..." + line break + "该供应商单据已经存在".
QString vendorRefusalText(const QString &number, const QString &name);

// Deletes the vendor `vendorId` with its balance row and contacts in one transaction, unless a
// payable invoice, a cheque or another document names it by then: the refusal text is returned
// and nothing is written. Purchase receipts and returns do not keep a vendor (their posting warns
// when the vendor is gone). Throws store::Error.
std::optional<QString> deleteVendor(store::Database &db, qint64 vendorId);

} // namespace payables

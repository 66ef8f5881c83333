#pragma once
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

// The customer record's rules that need no window: its numbering family, its contacts, the
// checks before it is stored and the lock on its currency.
namespace sales {

struct PartyWindows;

// Customers number from CustCtl (NextCustomerNo, NextCustomerID); a new one starts with the
// company's default currency when that is above 0, COD and Suspended off, PrintStatement and
// AllowBackorders on.
const core::PartyFamily &customerFamily();

// The customer's contacts (CContact by CustomerID), edited in frmCContact and shown by the
// customer editors frmCustomer, frmCustomer_1, ...
const core::ContactFamily &customerContactFamily();

// A refused customer: the message and the field whose control takes the focus.
struct CustomerRefusal
{
    QString message;
    QString field;
};

// The checks before a customer row is stored, in this order: number, name, currency given;
// salesman and customer type found when given (0 or empty is none); currency found. The first
// that fails is returned; nothing when the row may be stored.
std::optional<CustomerRefusal> checkCustomer(store::Database &db, const store::Dataset &customer);
// The same checks on a row of another party family sharing the customer windows, in its words.
std::optional<CustomerRefusal> checkParty(
    store::Database &db, const PartyWindows &family, const store::Dataset &party);

// How many documents name the customer: sales invoices, cash sales, receipts and the distributor
// documents (sales at distributors, returns, exchanges), all of which post at the customer's
// currency.
qint64 customerDocumentCount(store::Database &db, qint64 customerId);

// "货币不能更改... " + line break + "单据已经存在": a customer with documents keeps its currency.
QString currencyLockedText();

} // namespace sales

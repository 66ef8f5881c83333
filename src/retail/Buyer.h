#pragma once
#include <QString>

namespace core {
struct ContactFamily;
struct PartyFamily;
struct PartyReferences;
struct TypeTreeKind;
} // namespace core
namespace store {
class Database;
}
namespace sales {
struct PartyWindows;
}

// The buyer record of the retail side: a customer on its own tables (Buyer, BuyerCtl, BContact,
// BuyerType, BBalance), edited, listed and printed by the customer windows in its own words.
namespace retail {

// Buyers number from BuyerCtl (NextBuyerNo, NextBuyerID), apart from the customer and vendor
// counters; a new one starts with the customer's defaults.
const core::PartyFamily &buyerFamily();

// The buyer's contacts (BContact by BuyerID), edited in frmBContact and shown by the buyer
// editors frmBuyer, frmBuyer_1, ...
const core::ContactFamily &buyerContactFamily();

// The buyer type tree (BuyerType, keyed BuyerTypeID, parent BT_parent, null at the top): a type
// is kept while a buyer has it or types hang below it.
const core::TypeTreeKind &buyerTypeKind();

// What keeps a buyer: every table naming its BuyerID, retail invoices first; the balance and the
// contacts go with it.
const core::PartyReferences &buyerReferences();

// How many documents post at the buyer's currency: retail invoices, cash tickets and retail
// receipts.
qint64 buyerDocumentCount(store::Database &db, qint64 buyerId);

// The buyer family of the customer windows.
const sales::PartyWindows &buyerWindows();

} // namespace retail

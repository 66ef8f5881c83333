#pragma once
#include <QString>

namespace store {

class ServerConnection;

// Creates the 93 company tables, empty, in the server database of
// `connection`, in the creation order of Schema::creationOrder(), each with
// its fields and indexes in order and the stored forms of Sql.h, plus the
// store's private AutoInc counters (each table's counter at 0, so AutoInc
// values come from the store's counter as on SQLite) and the NOCASE
// collation.
//
// One transaction: when one of the tables already exists it throws
// store::Error(code::tableExists) naming the first such table in creation
// order and creates nothing; any other failure leaves the database as it was.
void createServerCompanyTables(ServerConnection &connection);

// True when the server database of `connection` holds the company's
// "Company" table (what "company.DAT" is to a directory).
bool isServerCompany(ServerConnection &connection);

} // namespace store

#pragma once
#include <QString>

namespace store {

// True when `dir` holds a company: a file "company.DAT" in any letter case.
bool isCompanyDirectory(const QString &dir);

// Creates the 93 company tables, empty, in the creation order of
// Schema::creationOrder(), each with its fields and indexes in order, in
// "company.DAT" of `dir` (made when missing), plus the store's private tables.
//
// The file is built under the name "company.DAT.creating" in one transaction
// and renamed to "company.DAT" once complete, so any failure (a kill, a full
// disk) leaves the directory without a company file. When "company.DAT"
// already exists nothing is created: a company throws
// store::Error(code::tableExists) naming the first of its tables in creation
// order, a database of another program code::notFound (it is left as it is).
void createCompanyTables(const QString &dir);

} // namespace store

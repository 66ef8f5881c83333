#pragma once
#include <QString>

namespace store {

// True when `dir` holds a company: a file "company.DAT" in any letter case.
bool isCompanyDirectory(const QString &dir);

// Creates the 93 company tables, empty, in the creation order of
// Schema::creationOrder(), each with its fields and indexes in order, in
// "company.DAT" of `dir` (made when missing), plus the store's private tables.
//
// Runs as one transaction: any failure leaves the directory as it was (a
// company file this call made is removed again). When one of the tables
// already exists it throws store::Error(code::tableExists) naming the first
// such table in creation order, and creates nothing.
void createCompanyTables(const QString &dir);

} // namespace store

#pragma once
#include <QDate>
#include <QString>

namespace sample {

// What the sample company needs at the least until the full sample data is
// written: the settings row of `Company` (so the new-company wizard does not
// run for it) and the user "超级用户" with an empty password and every right
// (so the next login asks for a user). Writes both in one transaction into
// the company in `companyDir`, whose tables must exist and be empty; `today`
// gives the fiscal year. Throws store::Error (a key violation when a row is
// already there), leaving nothing written.
void writeSampleCompanyMinimal(const QString &companyDir, QDate today);

} // namespace sample

#pragma once
#include "core/ReportWizard.h"

#include <QString>

// How the ledger report wizard reads its period and year boxes, without windows: the shared
// wizard routines with the ledger's own texts.
namespace ledger {

using core::EntryReading;

// The ledger wizard's refusal texts.
const core::WizardTexts &ledgerWizardTexts();

// A period 1 to 12; anything else is refused with "月份必须在1和12之间!".
EntryReading readPeriodText(const QString &text);
// A two-digit year: 0 to 49 is 2000 to 2049, 50 to 99 is 1950 to 1999; anything else (a negative
// number, a four-digit year) is refused with "月份输入不合法...\r年份输入2位数!".
EntryReading readYearText(const QString &text);

} // namespace ledger

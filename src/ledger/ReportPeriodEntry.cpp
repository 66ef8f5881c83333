/*
 * Supplies the ledger's own refusal texts to the shared wizard routines that read a period or a
 * year.
 */
#include "ledger/ReportPeriodEntry.h"

namespace ledger {

const core::WizardTexts &ledgerWizardTexts()
{
    // Built once, on the first call, so the returned reference stays valid.
    static const core::WizardTexts texts { QStringLiteral("月份必须在1和12之间!"),
        QStringLiteral("月份输入不合法...\r年份输入2位数!") };
    return texts;
}

EntryReading readPeriodText(const QString &text)
{
    return core::readPeriodText(text, ledgerWizardTexts().period);
}

EntryReading readYearText(const QString &text)
{
    return core::readYearText(text, ledgerWizardTexts().year);
}

} // namespace ledger

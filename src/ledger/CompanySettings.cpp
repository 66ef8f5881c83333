/*
 * Turns typed two-digit years into full ones and looks for rows that lock the fiscal year.
 */
#include "ledger/CompanySettings.h"

#include "store/Database.h"

namespace ledger {

// `ok` must not be null; it reports only the parse: "abc" gives -1 with false, "120" gives -1 with
// true.
int yearFromTwoDigits(const QString &text, bool *ok)
{
    const int value = text.trimmed().toInt(ok);
    if (!*ok)
        return -1;
    if (value < 0 || value > 99)
        return -1;
    return value >= 50 ? 1900 + value : 2000 + value;
}

QString fiscalYearLockReason(store::Database &db)
{
    struct Lock
    {
        const char *table;
        const char *message;
    };
    static const Lock locks[] = {
        { "JV", "会计年度不能更改...\r记帐凭证已存在.\r按 Esc 键取消操作" },
        { "APInv", "会计年度不能更改...\r应付单据已存在.\r按 Esc 键取消操作" },
        { "ARInv", "会计年度不能更改...\r销售单据已存在.\r按 Esc 键取消操作" },
        { "GLHist", "会计年度不能更改...\r历史记录已存在.\r按 Esc 键取消操作" },
    };
    // Table order decides the message: with rows in both JV and GLHist, the JV text is returned.
    for (const Lock &lock : locks) {
        store::Statement st
            = db.prepare(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(QLatin1String(lock.table)));
        if (st.step())
            return QString::fromUtf8(lock.message);
    }
    return {};
}

} // namespace ledger

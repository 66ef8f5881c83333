/*
 * Supplies the shared party history report with the payables tables, fields and captions.
 * TrptAPHistory hands them to its base class and adds nothing of its own.
 */
#include "payables/APHistory.h"

namespace payables {

const core::PartyHistoryTables &vendorHistoryTables()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const core::PartyHistoryTables tables = [] {
        // These strings are matched by position, so their order must follow the members of
        // PartyHistoryTables.
        core::PartyHistoryTables t { QStringLiteral("Vendor"), QStringLiteral("VendorID"),
            QStringLiteral("VendorNo"), QStringLiteral("VendorName"), QStringLiteral("APInv"),
            QStringLiteral("InvoiceNo"), QStringLiteral("InvoiceDate"),
            QStringLiteral("InvoiceAmount"), QStringLiteral("APCheq"), QStringLiteral("ChequeNo"),
            QStringLiteral("ChequeDate"), QStringLiteral("ChequeAmount"),
            QStringLiteral("供应商编号"), QStringLiteral("供应商: "), QStringLiteral("付款单号"),
            QStringLiteral(" 个单据"), QStringLiteral(" 个付款冲帐") };
        t.nameCaption = QStringLiteral("供应商名称");
        t.documentNoCaption = QStringLiteral("应付单据编号");
        t.amountCaption = QStringLiteral("应付单据金额");
        t.pageCaption = QStringLiteral("页数");
        t.paymentVoid = QStringLiteral("Void");
        return t;
    }();
    return tables;
}

TrptAPHistory::TrptAPHistory(const store::DatabasePtr &db, const core::PartyHistoryChoice &choice)
    : core::PartyHistoryReport(db, vendorHistoryTables(), choice)
{ }

} // namespace payables

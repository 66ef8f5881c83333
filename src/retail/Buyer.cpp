/*
 * Describes buyers to the shared customer, contact, numbering and type tree code, so that buyers
 * need hardly any logic of their own. Each descriptor accessor returns one constant object, and
 * buyerWindows() ties the others together by address and adds factories for the buyer forms. The
 * descriptors have static lifetime, which keeps those addresses valid for as long as windows use
 * them.
 */
#include "retail/Buyer.h"

#include "core/ContactForm.h"
#include "core/PartyNumbers.h"
#include "core/PartyReferences.h"
#include "core/TypeTree.h"
#include "retail/BContactForm.h"
#include "retail/BuyersForm.h"
#include "sales/Customer.h"
#include "sales/PartyWindows.h"
#include "store/Database.h"

namespace retail {

namespace {

    // Delegates at call time, so a change to the customer defaults reaches new buyers too; the row
    // must have the fields those defaults set.
    void setBuyerDefaults(store::Database &db, store::Dataset &row)
    {
        // A buyer starts as a customer does.
        sales::customerFamily().newRowDefaults(db, row);
    }

    // A buyer whose BuyerTypeID holds the type counts as a use, and the message tells the user to
    // delete those buyers first.
    constexpr core::TypeUse buyerTypeUses[] = {
        { "Buyer", "BuyerTypeID",
            "已经存在属于该顾客类别的顾客，要删除该类别请先删除该类别的顾客资料！" },
    };

    // Designated initialisers have to follow the member order of TypeTreeKind, so a new entry goes
    // at its declared place, not simply at the end.
    const core::TypeTreeKind buyerTypes {
        .table = "BuyerType",
        .keyField = "BuyerTypeID",
        .parentField = "BT_parent",
        .nameField = "TypeName",
        .nameIndex = "TypeName1",
        .topIsOwnKey = false,
        .formName = "frmBuyerTypesTree",
        .caption = "顾客类别",
        .helpContext = 760,
        .newName = "新建分类",
        .childSuffix = "->子类名称",
        .helpItem = "顾客类别 帮助(&H)",
        .helpText = "",
        .uses = buyerTypeUses,
        .copiedFields = {},
        .reportTitle = "",
        .reportSql = "",
        .memberField = "BuyerTypeID",
        // Deleting a type with its subtree would leave the buyers of the types below on keys
        // that no longer exist, for a later new type to take over.
        .childrenReason = "该类别下还有子类别，要删除该类别请先删除其子类别！",
        .deleteKeyRunsCommand = true,
    };

} // namespace

const core::PartyFamily &buyerFamily()
{
    // Filled by position: the first six values are all strings, so two swapped names would still
    // compile and send the numbering to the wrong table or field.
    static const core::PartyFamily family { QStringLiteral("BuyerCtl"),
        QStringLiteral("NextBuyerNo"), QStringLiteral("NextBuyerID"), QStringLiteral("Buyer"),
        QStringLiteral("BuyerNo"), QStringLiteral("BuyerID"), &setBuyerDefaults };
    return family;
}

const core::ContactFamily &buyerContactFamily()
{
    // The last name must match the one the buyer editor is registered under, since it says which
    // open editors show these contacts.
    static const core::ContactFamily family { QStringLiteral("frmBContact"),
        QStringLiteral("顾客联系人"), QStringLiteral("BContact"), QStringLiteral("BuyerID"),
        QStringLiteral("frmBuyer") };
    return family;
}

const core::TypeTreeKind &buyerTypeKind()
{
    return buyerTypes;
}

const core::PartyReferences &buyerReferences()
{
    // The first list names the tables whose rows go with a deleted buyer, the second the table
    // checked first for rows that keep the buyer.
    static const core::PartyReferences references { QStringLiteral("Buyer"),
        QStringLiteral("BuyerID"), { QStringLiteral("BBalance"), QStringLiteral("BContact") },
        { QStringLiteral("ARInvPOS") } };
    return references;
}

qint64 buyerDocumentCount(store::Database &db, qint64 buyerId)
{
    // Adds up rows over three tables: 2 retail invoices, 1 cash ticket and 3 receipts give 6. A
    // table name cannot be a bound parameter, so it comes from this fixed list, while the buyer
    // key is bound.
    qint64 count = 0;
    for (const char *table : { "ARInvPOS", "ARInvPOSPAY", "ARPmtPOS" }) {
        store::Statement st = db.prepare(
            QStringLiteral("SELECT COUNT(*) FROM %1 WHERE BuyerID = ?").arg(QLatin1String(table)));
        st.bind(1, buyerId);
        if (st.step())
            count += st.columnInt64(0);
    }
    return count;
}

const sales::PartyWindows &buyerWindows()
{
    // The lambda runs once, on the first call; later calls return the same filled descriptor.
    static const sales::PartyWindows windows = [] {
        sales::PartyWindows w;
        w.table = QStringLiteral("Buyer");
        w.keyField = QStringLiteral("BuyerID");
        w.numberField = QStringLiteral("BuyerNo");
        w.nameField = QStringLiteral("BuyerName");
        w.typeField = QStringLiteral("BuyerTypeID");
        w.messageField = QStringLiteral("BuyerMessage");
        w.contactTable = QStringLiteral("BContact");
        w.contactIndex = QStringLiteral("BuyerIDFullName");
        w.balanceTable = QStringLiteral("BBalance");
        w.typeTable = QStringLiteral("BuyerType");
        w.numbering = &buyerFamily();
        w.contacts = &buyerContactFamily();
        w.types = &buyerTypeKind();
        w.references = &buyerReferences();
        w.documentCount = &buyerDocumentCount;
        // This and the dialog factories return a bare new object, so the caller takes ownership;
        // makeReport hands over a unique_ptr instead.
        w.makeContactForm = [](const store::DatabasePtr &db) -> core::ContactForm * {
            return new TfrmBContact(db);
        };
        w.numberRequired = QStringLiteral("字段 '顾客编号' 必须输入数值");
        w.nameRequired = QStringLiteral("字段 '顾客姓名' 必须输入数值");
        w.salesmanMissing = QStringLiteral("员工不存在");
        w.typeMissing = QStringLiteral("顾客类型不存在");
        // registerBuyerWindows() spells this name and listName again as literals, so they have to
        // change together.
        w.editorName = QStringLiteral("frmBuyer");
        w.caption = QStringLiteral("顾客");
        w.newCaption = QStringLiteral("新顾客");
        w.numberExists = QStringLiteral("顾客编号已经存在");
        w.typeOnAddressTab = true;
        w.typeLabel = QStringLiteral("顾客类型:");
        w.typeRight = QStringLiteral("BuyerTypes");
        w.typeDescription = QStringLiteral("顾客类型");
        w.typeTreeForm = QStringLiteral("frmBuyerTypesTree");
        w.salesmanDescription = QStringLiteral("员工");
        w.salesmanOnFirstShow = true;
        w.contactLastNameCaption = QStringLiteral("姓名");
        w.contactDeleteMark = QStringLiteral("？");
        w.notFoundText = QStringLiteral("顾客未找到...\r可能已经被删除.");
        w.listName = QStringLiteral("frmBuyers");
        w.listCaption = QStringLiteral("顾客");
        w.balanceFormat = QStringLiteral("#,###,##0.00#;(#,###,##0.00#)");
        w.returnsColumn = false;
        w.refusalReason = QStringLiteral("该顾客的单据已经存在!");
        // The help entry is there and does nothing.
        w.helpMenuText = QStringLiteral("顾客 帮助(&H)");
        w.invoicesRight = QStringLiteral("ARInvoicesPOS");
        w.invoicesDescription = QStringLiteral("零售单据");
        w.invoicesList = QStringLiteral("frmARInvoicesPOS");
        w.paymentsRight = QStringLiteral("ARPaymentsPOS");
        w.paymentsDescription = QStringLiteral("零售收款单");
        w.paymentsList = QStringLiteral("frmARPaymentsPOS");
        w.filterName = QStringLiteral("frmBuyersFilter");
        w.filterCaption = QStringLiteral("顾客 筛选");
        w.findName = QStringLiteral("frmBuyersFind");
        w.findCaption = QStringLiteral("查询顾客");
        w.findEditName = QStringLiteral("editBuyer");
        w.findComboName = QStringLiteral("cboBuyer");
        w.findNumberLabel = QStringLiteral("顾客编号");
        w.makeFilterDialog = [](core::DocumentListWindow &list) -> ui::Dialog * {
            return new TfrmBuyersFilter(list.database(), &list);
        };
        w.makeFindDialog = [](core::DocumentListWindow &list) -> ui::Dialog * {
            return new TfrmBuyersFind(list.database(), &list);
        };
        w.makeReport = [](const store::DatabasePtr &db, const sales::CustomerReportCriteria &c)
            -> std::unique_ptr<report::Report> { return std::make_unique<TrptBuyers>(db, c); };
        return w;
    }();
    return windows;
}

} // namespace retail

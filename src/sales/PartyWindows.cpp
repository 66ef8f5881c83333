/*
 * Fills in, on the first call, the one record that gives the shared customer windows their tables,
 * fields, words and window names for the customer family. Later calls hand back the same constant
 * object, so references to it stay good until the program's statics are destroyed. Besides text it
 * holds pointers to the family's other descriptions and two functions, which are stored here and
 * not run.
 */
#include "sales/PartyWindows.h"

#include "sales/CContactForm.h"
#include "sales/Customer.h"
#include "sales/CustomerTypes.h"
#include "sales/CustomersForm.h"

namespace sales {

const PartyWindows &customerWindows()
{
    // No function called in this initialiser may call customerWindows() in turn: re-entering a
    // static that is still being set up is undefined behaviour.
    static const PartyWindows windows = [] {
        PartyWindows w;
        w.table = QStringLiteral("Customer");
        w.keyField = QStringLiteral("CustomerID");
        w.numberField = QStringLiteral("CustomerNo");
        w.nameField = QStringLiteral("CustomerName");
        // typeKeyStem() cuts the last two characters, CustomerTypeID to CustomerType, so the type
        // field has to end in ID.
        w.typeField = QStringLiteral("CustomerTypeID");
        w.messageField = QStringLiteral("CustomerMessage");
        w.contactTable = QStringLiteral("CContact");
        w.contactIndex = QStringLiteral("CustomerIDFullName");
        w.balanceTable = QStringLiteral("CBalance");
        w.typeTable = QStringLiteral("CusType");
        // Only the addresses of these four descriptions are kept, so the objects behind them must
        // live as long as this record.
        w.numbering = &customerFamily();
        w.contacts = &customerContactFamily();
        w.types = &customerTypeKind();
        w.references = &customerReferences();
        w.documentCount = &customerDocumentCount;
        // Each call makes a new form and passes it no parent.
        w.makeContactForm = [](const store::DatabasePtr &db) -> core::ContactForm * {
            return new TfrmCContact(db);
        };
        w.numberRequired = QStringLiteral("字段 '客户编号' 必须输入数值");
        w.nameRequired = QStringLiteral("字段 '客户姓名' 必须输入数值");
        w.salesmanMissing = QStringLiteral("销售员不存在");
        w.typeMissing = QStringLiteral("客户类型不存在");
        w.editorName = QStringLiteral("frmCustomer");
        w.caption = QStringLiteral("客户");
        w.newCaption = QStringLiteral("新客户");
        w.numberExists = QStringLiteral("客户编号已经存在");
        w.typeLabel = QStringLiteral("客户类型:");
        w.typeRight = QStringLiteral("CustomerTypes");
        w.typeDescription = QStringLiteral("客户类型");
        w.typeTreeForm = QStringLiteral("frmCusTypesTree");
        w.salesmanDescription = QStringLiteral("销售员");
        w.contactLastNameCaption = QStringLiteral("名字");
        w.contactDeleteMark = QStringLiteral("?");
        w.notFoundText = QStringLiteral("客户未找到...\r可能已经被删除.");
        // customerReceiptFamily() repeats this name, the key field and the filter's name as
        // literals of its own; a rename has to reach both.
        w.listName = QStringLiteral("frmCustomers");
        w.listCaption = QStringLiteral("客户");
        w.balanceFormat = QStringLiteral("#,##0.00");
        w.returnsColumn = true;
        w.refusalReason = QStringLiteral("该客户的单据已经存在!");
        w.helpMenuText = QStringLiteral("客户 帮助(&H)");
        w.helpCaption = QStringLiteral("客户 帮助");
        w.helpText = QStringLiteral(
            "客户：客户是用户的销售出库的单位，就是购买您的商品或者服务的对象，所谓的应收款也就是"
            "您卖给客户的商品金额或者服务费。本软件中主要指公司的经销商、大的采购客户，对于一般的零"
            "售顾客定义在“顾客”数据库中");
        w.invoicesRight = QStringLiteral("ARInvoices");
        w.invoicesDescription = QStringLiteral("销售单据");
        w.invoicesList = QStringLiteral("frmARInvoices");
        w.paymentsRight = QStringLiteral("ARPayments");
        w.paymentsDescription = QStringLiteral("收款单");
        w.paymentsList = QStringLiteral("frmARPayments");
        w.filterName = QStringLiteral("frmCustomersFilter");
        w.filterCaption = QStringLiteral("客户 筛选");
        w.findName = QStringLiteral("frmCustomersFind");
        w.findCaption = QStringLiteral("查询客户");
        w.findEditName = QStringLiteral("editCustomer");
        w.findComboName = QStringLiteral("cboCustomer");
        w.findNumberLabel = QStringLiteral("客户编号");
        // makeFilterDialog, makeFindDialog and makeReport stay empty, which selects the customer
        // classes.
        return w;
    }();
    return windows;
}

} // namespace sales

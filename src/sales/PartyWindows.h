#pragma once
#include "store/Database.h"

#include <QString>

#include <functional>
#include <memory>

namespace core {
class ContactForm;
class DocumentListWindow;
struct ContactFamily;
struct PartyFamily;
struct PartyReferences;
struct TypeTreeKind;
} // namespace core
namespace report {
class Report;
}
namespace ui {
class Dialog;
}

namespace sales {

struct CustomerReportCriteria;

// What the customer windows (editor, list, filter, find, printed list, contacts) vary between the
// party families that share them: the customers of the distribution side and the buyers of the
// retail side. Component names follow the fields ("edit" + number field, "tbl" + table, "cbo" +
// type field without "ID"), so each family's windows carry its own names.
struct PartyWindows
{
    // Tables and fields.
    QString table; // "Customer"
    QString keyField; // "CustomerID"
    QString numberField; // "CustomerNo"
    QString nameField; // "CustomerName"
    QString typeField; // "CustomerTypeID"
    QString messageField; // "CustomerMessage"
    QString contactTable; // "CContact"
    QString contactIndex; // "CustomerIDFullName"
    QString balanceTable; // "CBalance"
    QString typeTable; // "CusType"
    const core::PartyFamily *numbering = nullptr;
    const core::ContactFamily *contacts = nullptr;
    const core::TypeTreeKind *types = nullptr;
    const core::PartyReferences *references = nullptr;
    // How many documents post at the party's currency; any locks the currency.
    std::function<qint64(store::Database &db, qint64 partyId)> documentCount;
    // The contact form of the family, not yet shown.
    std::function<core::ContactForm *(const store::DatabasePtr &db)> makeContactForm;

    // The checks before a row is stored.
    QString numberRequired; // "字段 '客户编号' 必须输入数值"
    QString nameRequired; // "字段 '客户姓名' 必须输入数值"
    QString salesmanMissing; // "销售员不存在"
    QString typeMissing; // "客户类型不存在"

    // The editor.
    QString editorName; // "frmCustomer"
    QString caption; // "客户"
    QString newCaption; // "新客户"
    QString numberExists; // "客户编号已经存在"
    bool typeOnAddressTab = false; // else on "销售"
    QString typeLabel; // "客户类型:"
    QString typeRight; // "CustomerTypes"
    QString typeDescription; // "客户类型"
    QString typeTreeForm; // "frmCusTypesTree"
    QString salesmanDescription; // "销售员"
    // The salesman list is opened when the tab "销售" is first shown, not with the editor.
    bool salesmanOnFirstShow = false;
    QString contactLastNameCaption; // "名字"
    QString contactDeleteMark; // "?" closes the contact delete question
    QString notFoundText; // the opener's text for a key that names no row

    // The list.
    QString listName; // "frmCustomers"
    QString listCaption; // "客户"
    QString balanceFormat; // "#,##0.00"
    bool returnsColumn = false; // "应付款": the Owing of the newest customer return
    QString refusalReason; // "该客户的单据已经存在!"
    QString helpMenuText, helpCaption, helpText; // no text: the help entry does nothing
    QString invoicesRight, invoicesDescription, invoicesList; // "ARInvoices", "销售单据", ...
    QString paymentsRight, paymentsDescription, paymentsList;

    // The filter, find and printed list.
    QString filterName; // "frmCustomersFilter"
    QString filterCaption; // "客户 筛选"
    QString findName; // "frmCustomersFind"
    QString findCaption; // "查询客户"
    QString findEditName; // "editCustomer"
    QString findComboName; // "cboCustomer"
    QString findNumberLabel; // "客户编号"
    // The family's own filter and find dialog classes and printed list; none: the customer ones
    // in the family's words.
    std::function<ui::Dialog *(core::DocumentListWindow &list)> makeFilterDialog, makeFindDialog;
    std::function<std::unique_ptr<report::Report>(
        const store::DatabasePtr &db, const CustomerReportCriteria &criteria)>
        makeReport;

    // "tbl" + table and the like.
    QString tableName() const { return QStringLiteral("tbl") + table; }
    QString typeKeyStem() const { return typeField.chopped(2); } // "CustomerType"
};

// The customer family's words and tables.
const PartyWindows &customerWindows();

} // namespace sales

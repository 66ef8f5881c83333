#pragma once
#include "core/DocumentListWindow.h"
#include "core/FilterDialogBase.h"
#include "core/FindDialogBase.h"
#include "report/DatasetSource.h"
#include "report/Report.h"
#include "sales/ARInvoicesPAYPostForm.h"
#include "sales/ARInvoicesReport.h"
#include "sales/CashSalePosting.h"

#include <QDate>

#include <memory>

class QComboBox;

namespace store {
class Table;
}

namespace sales {

// What one family of sales paid on the spot (cash sales, point-of-sale tickets) tells the list,
// its filter, find and report.
struct CashSaleListWords
{
    const CashSaleTables *tables = nullptr;
    QString partyNoField; // "CustomerNo"
    QString partyNameField; // "CustomerName"
    QString formName; // "frmARInvoicesPAY"
    // The list's table component; empty: "tbl" and the header table ("tblARInvPAY"). The main
    // menu's command reaches the list's filter through it.
    QString tableName;
    QString caption; // "现款销售单据"
    QString editorFormName; // "frmARInvoicePAY"
    QString postFormName; // "frmARInvoicesPAYPost"
    QString partyNoColumn; // "客户编号"
    QString partyNameColumn; // "客户名称"
    QString partyCommandName; // "mnuCustomer"
    QString partyCommand; // "客户(&C)"
    QString partyPopup; // "客户"
    QString partyRight; // "Customers"
    QString partyRightText; // "客户"
    QString partyEditorName; // "frmCustomer": the party's editor, opened by key
    QString helpMenuText; // the help entry, hidden
    QString filterName; // "frmARInvoicesPAYFilter"
    QString filterCaption; // "现款销售单据 筛选"
    QString findName;
    QString findCaption;
    QString partyLabel; // "客户:"
    QString partyNumberWord; // "客户编号": "客户编号 '<typed>' 未找到"
    QString reportTitle; // "销售单据"
    QString outstandingTitle; // "现款销售单据〖未收〗"
    QString reportPartyHead; // "客户"
};

// The cash sales' words.
const CashSaleListWords &cashSaleListWords();

// The list's description: columns "日期", "票龄", the party's number and name, "单据编号",
// "单据金额", "折扣", "实收金额", "打印" (Yes/No), "会计期间", "登帐" (是/否); the sorts by date
// and number; the outstanding view ("Owing <> 0": an empty Owing is not outstanding, so a sale paid
// on the spot never shows there); the party, telephone and e-mail commands; the printing items
// of the invoice list kept hidden; delete with its question and refusals under the posting's
// locks, lines and header in one transaction.
core::DocumentListFamily cashSaleListFamily(const CashSaleListWords &words);

// The filter: a party, a currency (a condition in the list's query) and posted yes/no/all.
core::FilterCriteria cashSaleFilterCriteria(const CashSaleListWords &words);

// The find dialog: a party typed by number or chosen by name, and a number; the invoice list's
// four refusals.
class CashSaleFind : public core::FindDialogBase
{
    Q_OBJECT
public:
    CashSaleFind(const CashSaleListWords &words, store::DatabasePtr db,
        core::DocumentListWindow *list, QWidget *parent = nullptr);

    QLineEdit *editParty; // editCustomer
    QLineEdit *editInvoice;
    QComboBox *cboParty; // cboCustomer

    void editPartyChange();
    void editPartyExit();
    void cboPartyClick();
    void done(int result) override;

protected:
    void findDocument() override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillParties();
    std::optional<qint64> chosenParty();

    const CashSaleListWords &words_;
    store::DatabasePtr db_;
};

// The printed list: A4 portrait, the title (the outstanding title in the outstanding view), the
// heads "日期", "票龄", the party, "名称", "单据编号", "金额", "应收款", "打印", "月份", "登帐",
// one line per sale in the list's order and filter, and "合计报表:" with the sums unless there is
// no sale. "应收款" prints empty: a sale paid on the spot never owes.
class CashSaleListReport : public report::Report
{
public:
    CashSaleListReport(const CashSaleListWords &words, const store::DatabasePtr &db,
        const InvoiceListView &view, QDate today = QDate::currentDate());
    ~CashSaleListReport() override;

    store::Table *table() const { return table_.get(); }

private:
    std::unique_ptr<store::Table> parties_;
    std::unique_ptr<store::Table> table_;
    std::unique_ptr<report::DatasetSource> rows_;
};

} // namespace sales

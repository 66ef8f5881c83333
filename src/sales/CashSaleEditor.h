#pragma once
#include "core/DocumentEditor.h"
#include "core/OpenAndLocate.h"
#include "store/Database.h"

#include <QString>

#include <memory>

class QLineEdit;
class QPushButton;
class QTabWidget;

namespace report {
class PanelPrinter;
}
namespace store {
class Table;
}
namespace ui {
class DbCheck;
class DbDateEdit;
class DbEdit;
class DbGrid;
class DbLookupCombo;
} // namespace ui

namespace core {
class LookupColumn;
}

namespace sales {

// What one family of sales paid on the spot (cash sales, point-of-sale tickets) tells the
// cash-sale editor: the document frame's family, the counter, the party and its words.
struct CashSaleFamily
{
    core::DocumentFamily document;
    QString counterTable; // "ARInvCtlPAY"
    core::PartyWords party;
    QString partyLabel; // "客户："
    QString partyCurrencyText; // "对同一客户必须用统一货币银行！"
    QString partyMissingText; // "客户不存在"
    core::ListAtRecord partyList; // the party button's list
};

// The editor of a sale paid on the spot: one sale to a party from one warehouse into one bank,
// with its item lines, on the document editor frame.
//  - A new sale takes its key and number from the family's counter (core::AllocateInvoiceNo).
//  - The line amount is round2(Quantity x UnitPrice) and the total their sum; the discount in
//    tenths, the amount due and the change follow core::bindCashAmounts.
//  - An item set while the "货号" or "商品名称" column is current is checked there (not found,
//    suspended); a stored line must name an existing item.
//  - OK checks the party, the bank and its currency, the posting period, the lines, the party
//    and the warehouse, in that order, then the required fields.
//  - "打印" prints the window's panel and marks the sale printed (putting it into editing
//    first); "打印预览" and "打印设置" show the preview and the printer setup.
class CashSaleEditor : public core::DocumentEditor
{
    Q_OBJECT
public:
    CashSaleEditor(CashSaleFamily family, store::DatabasePtr db, QWidget *parent = nullptr);
    ~CashSaleEditor() override;

    const CashSaleFamily &cashFamily() const { return cash_; }

    store::Table *tblItem; // read-only lookups
    store::Table *tblParty;
    store::Table *tblWarehse;
    store::Table *tblSalesman;
    store::Table *tblBank;

    QWidget *Panel1; // what the print buttons print: the header and the lines
    QLineEdit *editPartyNo; // editCustomerNo, editBuyerNo
    ui::DbLookupCombo *cboParty;
    QPushButton *btnParty;
    ui::DbEdit *editInvoiceNo;
    ui::DbDateEdit *editInvoiceDate;
    ui::DbEdit *editGLPeriod;
    ui::DbEdit *editGLYear;
    ui::DbEdit *editDescription;
    ui::DbLookupCombo *cboWarehouse;
    ui::DbLookupCombo *cboSalesman;
    QPushButton *btnSalesman;
    ui::DbLookupCombo *cboBank;
    QPushButton *btnBank;
    ui::DbEdit *editInvoiceAmount;
    ui::DbEdit *editDiscPCDaZhe;
    ui::DbEdit *editDiscAmountDaZhe;
    ui::DbEdit *editShouKuan;
    ui::DbEdit *editZhaoLing;
    ui::DbCheck *chkPrinted;
    QTabWidget *PageControl1;
    ui::DbGrid *DBGrid1;
    QPushButton *BitBtn1; // 打印
    QPushButton *BitBtn2; // 打印预览
    QPushButton *BitBtn3; // 打印设置

    static constexpr int colItemNo = 0;
    static constexpr int colHuoHao = 1;
    static constexpr int colDescription = 2;
    static constexpr int colUnitPrice = 6;
    static constexpr int colQuantity = 7;
    static constexpr int colExtAmount = 8;

    void pickLineItem();
    void btnPartyClick();
    void btnSalesmanClick();
    void btnBankClick();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();

    report::PanelPrinter &panelPrinter() { return *printer_; }

    bool keyPreview(QWidget *target, QKeyEvent *event) override;

protected:
    void assignNewDocument() override;
    void checkHeaderFields() override;
    void checkDocument() override;
    void checkLine() override;

private:
    void buildWindow();
    void connectEvents();
    void itemChanged();
    void checkLineItem(const QVariant &value);
    void gridColumnEntered(int column);
    bool rowExists(const QString &table, const QString &key, const QVariant &value) const;
    QVariant lookup(const QString &sql, const QVariant &key) const;

    CashSaleFamily cash_;
    core::LookupColumn *itemColumn_ = nullptr;
    std::unique_ptr<report::PanelPrinter> printer_;
};

} // namespace sales

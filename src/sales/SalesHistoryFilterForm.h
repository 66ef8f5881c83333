#pragma once
#include "core/ListWindow.h"
#include "sales/SalesHistory.h"
#include "store/Database.h"
#include "ui/DbLookupCombo.h"
#include "ui/Dialog.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace core {
class ModuleContext;
}

namespace sales {

class TfrmSalesHistory;

// The sales history's filter (frmSalesHistoryFilter, "销售历史记录 筛选"): customer, item type,
// item (by number or by name), time-sheet lines, year and month ("<全部>" for all) and invoice
// number. Made once and kept; OK makes the browser when there is none and selects its lines.
// Each showing forgets the customer, item type and item, keeps the rest and remembers what it
// shows for Cancel. The customer, item type and item boxes read their lists when dropped down or
// typed into; until then each shows its chosen row alone.
class TfrmSalesHistoryFilter : public ui::Dialog, public core::FilterDialog
{
    Q_OBJECT
public:
    explicit TfrmSalesHistoryFilter(store::DatabasePtr db, QWidget *parent = nullptr);
    ~TfrmSalesHistoryFilter() override;

    ui::DbLookupCombo *cboCustomer;
    ui::DbLookupCombo *cboItemType;
    QLineEdit *editItem;
    ui::DbLookupCombo *cboItem;
    QCheckBox *chkTime;
    QLineEdit *editYear;
    QSpinBox *UpDownYear;
    QCheckBox *chkYearAll;
    QLineEdit *editPeriod;
    QSpinBox *UpDownPeriod;
    QCheckBox *chkPeriodAll;
    QLineEdit *editInvoiceNo;
    QPushButton *btnReset, *btnOK, *btnCancel;

    // What the boxes say. Throws ui::UserError for a year or month that is no whole number.
    SalesHistoryFilter currentFilter() const;

    void btnOKClick();
    void btnCancelClick();
    void btnResetClick() override;
    void reject() override;
    // Each key in the item number box: the item of exactly that number becomes the choice.
    void editItemChange();
    // Leaving the item number box with a number that is no item's. Throws ui::UserError.
    void editItemExit();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Copy
    {
        QVariant item, customer, itemType;
        bool time = false;
        bool yearAll = false;
        QString yearText;
        bool periodAll = true;
        QString periodText;
        QString invoiceNo;
    };
    void buildWindow();
    void FormShow();
    QString fiscalYearText() const;
    void setYearAll(bool all);
    void setPeriodAll(bool all);
    void chooseItem(const QVariant &key);
    QVariant itemOfNumber(const QString &number) const;
    QString numberOfItem(const QVariant &key) const;

    store::DatabasePtr db_;
    Copy copy_;
    bool shownBefore_ = false;
};

// The filter dialog of the company, made on first use.
TfrmSalesHistoryFilter &salesHistoryFilter(const store::DatabasePtr &db);

// Registers the filter dialog under its form name (the main window's sales history command).
void registerSalesHistoryWindows(core::ModuleContext &context);

} // namespace sales

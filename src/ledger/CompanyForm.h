#pragma once
#include "core/ContextWindow.h"
#include "store/Database.h"
#include "ui/EditForm.h"

#include <QHash>

class QLabel;
class QPushButton;
class QTabWidget;

namespace core {
class ModuleContext;
}
namespace store {
class Table;
}
namespace ui {
class AccountEntryRow;
class DataSource;
class DbEdit;
class DbLookupCombo;
class DbMemo;
} // namespace ui

namespace ledger {

// The company settings (frmCompany, "帐套信息"): the one row of Company on four tabs, years
// entered as two digits, periods 1 to 12, the fiscal year locked once documents exist, the home
// currency and the three default accounts (account entry rows), and the year end. OK stores the
// row and has the main window's company row read again.
class TfrmCompany : public ui::EditForm, public core::ContextWindow
{
    Q_OBJECT
public:
    explicit TfrmCompany(const store::DatabasePtr &db, QWidget *parent = nullptr);
    ~TfrmCompany() override;

    store::Table *tblCompany;
    ui::DataSource *dsCompany;
    QTabWidget *PageControl1;
    ui::DbEdit *editCompanyName, *editFiscalYear;
    ui::DbEdit *editDefaultPeriodPP, *editDefaultPeriodYYYY;
    ui::DbEdit *editWPeriodFromPP, *editWPeriodFromYYYY, *editEPeriodFromPP, *editEPeriodFromYYYY;
    ui::DbEdit *editWPeriodToPP, *editWPeriodToYYYY, *editEPeriodToPP, *editEPeriodToYYYY;
    ui::DbLookupCombo *cboCurrency;
    QPushButton *btnCurrency;
    ui::DbEdit *editTaxNo, *editPhone;
    ui::AccountEntryRow *rowDfltSalesGLAccount, *rowDfltCOGSGLAccount, *rowDfltInventoryGLAccount;
    ui::DbMemo *memoNotes;
    QWidget *pnlButtons;
    QPushButton *btnOK, *btnCancel, *btnHelp, *btnYearEnd;

    // True while the year end moves the row to the next year: the fiscal-year lock is off.
    bool YearEndInProgress = false;

    // First tab, focus on the name; an empty table gets its row (CompanyNo 1, this year).
    void FormShow();
    void dsCompanyDataChange();
    void btnOKClick();
    void btnCancelClick();
    void btnHelpClick();
    void btnCurrencyClick();
    // The year end of the stored fiscal year, then the closing question; Yes moves the row (in
    // edit, not stored) to the next year.
    void btnYearEndClick();
    // Stores the row when it is edited or inserted: the save checks, the post, the flush and
    // the main window's company row read again. Throws ui::UserError.
    void SaveRecord();

    void saveChanges() override { SaveRecord(); }
    void discardChanges() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    ui::DbEdit *addEdit(QWidget *page, const char *field, const char *name);
    void showOn(QWidget *control);

    store::DatabasePtr db_;
};

// Registers frmCompany.
void registerCompanyWindows(core::ModuleContext &context);

} // namespace ledger

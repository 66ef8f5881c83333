#pragma once
#include "store/Database.h"
#include "ui/Dialog.h"

#include <QString>

#include <functional>

class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QWidget;

namespace store {
class Dataset;
class Table;
} // namespace store
namespace shell {

// The new-company wizard: gives a company whose `Company` table is empty its
// settings row, home currency, main bank, optional sales tax, the default
// chart of 44 accounts, one warehouse and the first user with every right.
// It writes nothing until the last page is confirmed, and then writes all of
// it in one transaction: a failure leaves the company as empty as it was, so
// the wizard can simply run again.
class TfrmGettingStarted : public ui::Dialog
{
    Q_OBJECT
public:
    // Opens the seven tables on the company in `companyDir` (FormCreate).
    // Throws store::Error when the directory holds no company.
    explicit TfrmGettingStarted(const QString &companyDir, QWidget *parent = nullptr);

    // The company's display name, preset by every caller but the start-up;
    // cut to the width of `CompanyName`, so the box shows what is stored.
    void setCompanyName(const QString &name);

    // Run after a successful finish, before the wizard closes: the main
    // window re-reads its company table there.
    std::function<void()> onFinished;

    // One `GLAccnt` row, not suspended and without a parent, posted at once
    // (inside the finish's transaction).
    void AddAccount(const QString &number, const QString &name, int accountType, int id);

    void btnNextClick();
    void btnBackClick();

    // Pages.
    QStackedWidget *Pages;
    QWidget *PanelCompany;
    QWidget *PanelCurrency;
    QWidget *panelTax;
    QWidget *PanelFinish;
    // Entry fields.
    QLineEdit *editCompanyName;
    QLineEdit *editAddressLine1;
    QLineEdit *editAddressLine2;
    QLineEdit *editAddressLine3;
    QLineEdit *editFiscalYear;
    QLineEdit *editBankName;
    QLineEdit *editCurrencyName;
    QLineEdit *editTaxName;
    QLineEdit *editRate;
    QLineEdit *editPassword;
    // Buttons.
    QPushButton *btnBack;
    QPushButton *btnNext;
    QPushButton *btnCancel;
    // Tables.
    store::Table *tblCompany;
    store::Table *tblCurrency;
    store::Table *tblBank;
    store::Table *tblGLAccnt;
    store::Table *tblTax;
    store::Table *tblWarehse;
    store::Table *tblUsers;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QFormLayout *addPage(QWidget **page, const QString &name, const QString &heading);
    void FormShow();
    void showPage(QWidget *page, QWidget *focus);
    void finish();
    void writeRows();

    store::DatabasePtr db_;
};

// True when the company's `Company` table holds no row, which is when the
// wizard runs after the company was opened.
bool companySettingsMissing(const QString &companyDir);

// Shows the wizard modally over `parent` for the company open in
// `companyDir`, its company name preset to `companyName` (empty at start-up).
// `onFinished` runs after a successful finish (the main window re-reads its
// company table). Returns QDialog::Accepted when the company was written,
// Rejected when the wizard was cancelled (nothing written).
int runGettingStarted(QWidget *parent, const QString &companyDir, const QString &companyName,
    std::function<void()> onFinished = {});

} // namespace shell

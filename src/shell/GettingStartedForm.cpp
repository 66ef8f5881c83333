/*
 * Leads the user through four pages (company, bank and currency, tax, password) and then writes
 * the first rows of a new company. Next checks the current page before it moves on, so the writing
 * step relies on texts that have passed those checks. Nothing reaches the tables until the last
 * page is confirmed; then the rows go in within one transaction. The tables are opened while the
 * dialog is built, because the widths of the edit boxes come from their fields.
 * companySettingsMissing tells whether a company still lacks its settings row.
 */
#include "shell/GettingStartedForm.h"

#include "base/Gbk.h"
#include "core/PasswordHash.h"
#include "core/UserRights.h"
#include "shell/DefaultChart.h"
#include "store/Field.h"
#include "store/Table.h"
#include "store/Transaction.h"
#include "ui/Buttons.h"
#include "ui/DbEdit.h"
#include "ui/Errors.h"
#include "ui/Hourglass.h"

#include <QDate>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <memory>
namespace shell {

namespace {

    constexpr int firstFiscalYear = 1990;
    constexpr int lastFiscalYear = 2050;
    // Given to the one currency row and repeated in the company and bank rows, which refer to it;
    // the three must agree.
    constexpr int homeCurrencyID = 1;
    const QString nextCaption = QStringLiteral("下一步(&N) >");
    const QString finishCaption = QStringLiteral("完成(&F)");

    QLineEdit *addField(QFormLayout *form, const QString &name, const QString &label)
    {
        auto *edit = new QLineEdit;
        edit->setObjectName(name);
        form->addRow(label, edit);
        return edit;
    }

    store::Table *openTable(const store::DatabasePtr &db, const QString &table, QObject *owner)
    {
        auto *t = new store::Table(db, table, owner);
        t->setObjectName(QStringLiteral("tbl") + table);
        t->open();
        return t;
    }

    // An empty box reads as 0, as the wizard's checks count it.
    int fiscalYearOf(const QLineEdit *edit)
    {
        // Text that is no number also gives 0, which lies below firstFiscalYear and is refused by
        // the range check.
        return edit->text().trimmed().toInt();
    }

    // Reads the rate in the C locale, so "7.5" means the same under any regional setting. Empty or
    // unreadable text gives 0.0, which the tax page treats as no rate entered.
    double rateOf(const QLineEdit *edit)
    {
        bool ok = false;
        const double rate = QLocale::c().toDouble(edit->text().trimmed(), &ok);
        return ok ? rate : 0.0;
    }

    // Typing stops at the field's width in GBK bytes, as in the data-aware boxes, so what the box
    // shows is what is stored.
    void limitToField(QLineEdit *edit, const store::Dataset &t, const char *field)
    {
        new ui::ByteWidthValidator(t.fieldByName(QLatin1String(field))->size(), edit);
    }

    void setField(store::Dataset &t, const char *field, const QVariant &value)
    {
        t.fieldByName(QLatin1String(field))->setValue(value);
    }

} // namespace

// The database is opened in the initialiser list because the tables at the end of the constructor
// need it. An exception there leaves no dialog behind, so a wizard that exists has its seven
// tables open.
TfrmGettingStarted::TfrmGettingStarted(const QString &companyDir, QWidget *parent)
    : ui::Dialog(QStringLiteral("frmGettingStarted"), parent)
    , db_(store::Database::open(companyDir))
{
    setWindowTitle(QStringLiteral("新帐套向导"));

    Pages = new QStackedWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));

    QFormLayout *companyForm = addPage(
        &PanelCompany, QStringLiteral("PanelCompany"), QStringLiteral("请填写您的帐套信息..."));
    editCompanyName
        = addField(companyForm, QStringLiteral("editCompanyName"), QStringLiteral("公司名称:"));
    editAddressLine1
        = addField(companyForm, QStringLiteral("editAddressLine1"), QStringLiteral("地址:"));
    editAddressLine2 = addField(companyForm, QStringLiteral("editAddressLine2"), QString());
    editAddressLine3 = addField(companyForm, QStringLiteral("editAddressLine3"), QString());
    editFiscalYear
        = addField(companyForm, QStringLiteral("editFiscalYear"), QStringLiteral("会计年度:"));
    // This keeps the box to a number of at most four digits. The narrower range of 1990 to 2050 is
    // checked in btnNextClick, where a refusal can be explained.
    editFiscalYear->setValidator(new QIntValidator(0, 9999, editFiscalYear));

    QFormLayout *currencyForm = addPage(
        &PanelCurrency, QStringLiteral("PanelCurrency"), QStringLiteral("你的开户银行..."));
    editBankName
        = addField(currencyForm, QStringLiteral("editBankName"), QStringLiteral("银行名称:"));
    editCurrencyName
        = addField(currencyForm, QStringLiteral("editCurrencyName"), QStringLiteral("货币:"));

    QFormLayout *taxForm = addPage(&panelTax, QStringLiteral("panelTax"), QStringLiteral("税..."));
    editTaxName = addField(taxForm, QStringLiteral("editTaxName"), QStringLiteral("税名:"));
    editRate = addField(taxForm, QStringLiteral("editRate"), QStringLiteral("税率%:"));
    auto *rateValidator = new QDoubleValidator(0.0, 100.0, 4, editRate);
    // Must be the locale that rateOf reads with. Under a locale with a decimal comma the box would
    // otherwise accept "7,5", which rateOf would turn into 0.
    rateValidator->setLocale(QLocale::c());
    rateValidator->setNotation(QDoubleValidator::StandardNotation);
    editRate->setValidator(rateValidator);

    QFormLayout *finishForm = addPage(&PanelFinish, QStringLiteral("PanelFinish"), QString());
    for (const QString &text : { QStringLiteral("您已经输入了《Velmora》的基本信息."),
             QStringLiteral("一套常用会计科目现在已经添加到系统中."
                            "您可以增加、修改或者删除来满足您的具体需要. "),
             QStringLiteral("您也可以增加更多的银行帐号、货币.具体请查看联机帮助.") }) {
        auto *label = new QLabel(text);
        label->setWordWrap(true);
        finishForm->addRow(label);
    }
    editPassword
        = addField(finishForm, QStringLiteral("editPassword"), QStringLiteral("超级用户的密码:"));
    editPassword->setEchoMode(QLineEdit::Password);

    btnBack = ui::makeButton(this, QStringLiteral("btnBack"), QStringLiteral("< 上一步(&B)"),
        &TfrmGettingStarted::btnBackClick);
    // In a dialog, a focused button with auto-default set takes over the Enter key. Switching it
    // off here and on Cancel leaves Enter with Next.
    btnBack->setAutoDefault(false);
    btnNext = ui::makeButton(
        this, QStringLiteral("btnNext"), nextCaption, &TfrmGettingStarted::btnNextClick);
    btnNext->setDefault(true);
    btnCancel = ui::cancelButton(this, &QDialog::reject, QStringLiteral("取消"));
    btnCancel->setAutoDefault(false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Pages, 1);
    layout->addLayout(ui::buttonRow({ btnBack, btnNext, btnCancel }));

    // FormCreate: the tables, and the defaults of the rows the finish writes.
    tblCompany = openTable(db_, QStringLiteral("Company"), this);
    tblCurrency = openTable(db_, QStringLiteral("Currency"), this);
    tblBank = openTable(db_, QStringLiteral("Bank"), this);
    tblGLAccnt = openTable(db_, QStringLiteral("GLAccnt"), this);
    tblTax = openTable(db_, QStringLiteral("Tax"), this);
    tblWarehse = openTable(db_, QStringLiteral("Warehse"), this);
    tblUsers = openTable(db_, QStringLiteral("Users"), this);
    // The limits are taken from the fields, so these calls have to follow the opening of the
    // tables above.
    limitToField(editCompanyName, *tblCompany, "CompanyName");
    limitToField(editAddressLine1, *tblCompany, "AddressLine1");
    limitToField(editAddressLine2, *tblCompany, "AddressLine2");
    limitToField(editAddressLine3, *tblCompany, "AddressLine3");
    limitToField(editBankName, *tblBank, "BankName");
    limitToField(editCurrencyName, *tblCurrency, "CurrencyName");
    limitToField(editTaxName, *tblTax, "TaxName");
    editFiscalYear->setText(QString::number(QDate::currentDate().year()));
    editCurrencyName->setText(QStringLiteral("人民币"));
}

// Builds one page, stores it through `page` and returns its form layout for the caller to add rows
// to. The stretch below the form keeps the rows at the top. An empty heading adds no title label,
// as on the last page.
QFormLayout *TfrmGettingStarted::addPage(
    QWidget **page, const QString &name, const QString &heading)
{
    *page = new QWidget;
    (*page)->setObjectName(name);
    auto *box = new QVBoxLayout(*page);
    if (!heading.isEmpty()) {
        auto *title = new QLabel(heading, *page);
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        box->addWidget(title);
    }
    auto *form = new QFormLayout;
    box->addLayout(form);
    box->addStretch();
    Pages->addWidget(*page);
    return form;
}

// setText is not held back by the box's validator, which restrains typing, so a preset name has to
// be cut here to the same width.
void TfrmGettingStarted::setCompanyName(const QString &name)
{
    // A display name longer than the field shows as it will be stored.
    editCompanyName->setText(
        gbk::cut(name, tblCompany->fieldByName(QStringLiteral("CompanyName"))->size()));
}

void TfrmGettingStarted::showEvent(QShowEvent *event)
{
    ui::Dialog::showEvent(event);
    FormShow();
}

// Returns to the first page with Back disabled and the caption of Next reset, since the last page
// changes it to the finish caption. Texts already in the boxes are kept.
void TfrmGettingStarted::FormShow()
{
    showPage(PanelCompany, editCompanyName);
    btnBack->setEnabled(false);
    btnNext->setText(nextCaption);
}

void TfrmGettingStarted::showPage(QWidget *page, QWidget *focus)
{
    Pages->setCurrentWidget(page);
    focus->setFocus(Qt::OtherFocusReason);
}

// Each branch makes its checks before it changes a page, caption or button, so a refusal thrown as
// ui::UserError leaves the wizard where it was. Going back does not bypass the checks: the way
// forward leads through Next on the same pages again.
void TfrmGettingStarted::btnNextClick()
{
    // Enter can trigger this button while an edit box still has the focus; taking the focus first
    // ends that edit before its text is read.
    btnNext->setFocus(Qt::OtherFocusReason);
    QWidget *page = Pages->currentWidget();
    if (page == PanelCompany) {
        if (editCompanyName->text().isEmpty())
            throw ui::UserError(QStringLiteral("字段 '公司名称' 必须输入"), editCompanyName);
        const int year = fiscalYearOf(editFiscalYear);
        if (year < firstFiscalYear || year > lastFiscalYear)
            throw ui::UserError(QStringLiteral("会计年度必须在 1990 和 2050之间"), editFiscalYear);
        btnBack->setEnabled(true);
        showPage(PanelCurrency, editBankName);
    } else if (page == PanelCurrency) {
        if (editBankName->text().isEmpty())
            throw ui::UserError(QStringLiteral("字段 '银行名称'必须输入"), editBankName);
        if (editCurrencyName->text().isEmpty())
            throw ui::UserError(QStringLiteral("字段 '货币名称'必须输入"), editCurrencyName);
        showPage(panelTax, editTaxName);
    } else if (page == panelTax) {
        // Tax is optional, but name and rate go together. Both empty passes, and writeRows then
        // adds no tax row. A rate of 17 without a name is refused, and so is a name with the rate
        // 0, because 0 counts as not entered.
        const bool hasName = !editTaxName->text().isEmpty();
        const bool hasRate = rateOf(editRate) != 0.0;
        if (hasRate && !hasName)
            throw ui::UserError(
                QStringLiteral("字段 '税名' 必须输入 (如果已输入税率)"), editTaxName);
        if (hasName && !hasRate)
            throw ui::UserError(QStringLiteral("字段 '税率' 必须输入 (如果已输入税名)"), editRate);
        btnNext->setText(finishCaption);
        showPage(PanelFinish, editPassword);
    } else {
        finish();
    }
}

// Moves back without checking, so a half-filled page can be left. Coming off the last page
// restores the caption of Next, and reaching the first one disables Back.
void TfrmGettingStarted::btnBackClick()
{
    QWidget *page = Pages->currentWidget();
    if (page == PanelFinish) {
        btnNext->setText(nextCaption);
        showPage(panelTax, editTaxName);
    } else if (page == panelTax) {
        showPage(PanelCurrency, editBankName);
    } else if (page == PanelCurrency) {
        btnBack->setEnabled(false);
        showPage(PanelCompany, editCompanyName);
    }
}

// Writes the company and closes the wizard. With an empty password nothing is written: the focus
// goes to the password box and the dialog stays open.
void TfrmGettingStarted::finish()
{
    if (editPassword->text().isEmpty()) {
        editPassword->setFocus(Qt::OtherFocusReason);
        return;
    }
    {
        ui::Hourglass hourglass;
        const QList<store::Table *> tables
            = { tblCompany, tblCurrency, tblBank, tblGLAccnt, tblTax, tblWarehse, tblUsers };
        try {
            // All or nothing: a company left half written would make the
            // wizard fail on its own rows at every later opening.
            store::Transaction tx(db_);
            writeRows();
            tx.commit();
        } catch (...) {
            // The transaction object is already destroyed, uncommitted, when this handler runs. A
            // row that was appended but not yet posted still sits in its table object, so it is
            // cancelled here; the user can then press the finish button again and start from clean
            // tables.
            for (store::Table *t : tables) {
                if (t->state() == store::DatasetState::Insert)
                    t->cancel();
            }
            throw;
        }
    }
    // Runs after the commit and before the dialog closes, so the callback can read the new rows.
    // The hourglass has ended with the block above.
    if (onFinished)
        onFinished();
    accept();
}

void TfrmGettingStarted::AddAccount(
    const QString &number, const QString &name, int accountType, int id)
{
    tblGLAccnt->append();
    setField(*tblGLAccnt, "GLAccountID", id);
    setField(*tblGLAccnt, "GLAccount", number);
    setField(*tblGLAccnt, "AccountName", name);
    setField(*tblGLAccnt, "AccountType", accountType);
    setField(*tblGLAccnt, "Suspended", false);
    tblGLAccnt->post();
}

// Writes the rows without any checks of its own: it counts on the pages having been passed and on
// the transaction that finish() holds. The accounts come first because the currency, company, bank
// and tax rows refer to them by identifier.
void TfrmGettingStarted::writeRows()
{
    namespace id = shell::defaultAccount;
    for (const shell::DefaultAccount &a : shell::defaultChart(editBankName->text()))
        AddAccount(a.number, a.name, a.type, a.id);

    tblCurrency->append();
    setField(*tblCurrency, "CurrencyID", homeCurrencyID);
    setField(*tblCurrency, "CurrencyName", editCurrencyName->text());
    // These are identifiers, not account numbers: payables is 3, the third row of the chart, whose
    // account number is "2032". Discounts given (5, "4999") also serve as the write-off account.
    setField(*tblCurrency, "APGLAccountID", id::payables);
    setField(*tblCurrency, "APDiscGLAccountID", id::discountTaken);
    setField(*tblCurrency, "ARGLAccountID", id::receivables);
    setField(*tblCurrency, "ARDiscGLAccountID", id::discountGiven);
    setField(*tblCurrency, "DfltWriteOffGLAccountID", id::discountGiven);
    tblCurrency->post();

    // This row is what companySettingsMissing looks for. Once it is committed, the company no
    // longer counts as lacking its settings.
    tblCompany->append();
    setField(*tblCompany, "CompanyNo", 1);
    setField(*tblCompany, "CompanyName", editCompanyName->text());
    setField(*tblCompany, "AddressLine1", editAddressLine1->text());
    setField(*tblCompany, "AddressLine2", editAddressLine2->text());
    setField(*tblCompany, "AddressLine3", editAddressLine3->text());
    setField(*tblCompany, "FiscalYear", fiscalYearOf(editFiscalYear));
    setField(*tblCompany, "APInvPONumbers", false);
    setField(*tblCompany, "APInvDescriptions", false);
    setField(*tblCompany, "ARInvoiceStyle", 0);
    setField(*tblCompany, "ARInvoiceAustralia", false);
    // By position in the chart, sales is 4 (account "4000"), cost of sales 16 ("5000") and stock 8
    // ("1200").
    setField(*tblCompany, "DfltSalesGLAccountID", id::sales);
    setField(*tblCompany, "DfltCOGSGLAccountID", id::costOfSales);
    setField(*tblCompany, "DfltInventoryGLAccountID", id::stock);
    setField(*tblCompany, "DefaultCurrencyID", homeCurrencyID);
    tblCompany->post();

    tblBank->append();
    setField(*tblBank, "BankID", 1);
    setField(*tblBank, "BankName", editBankName->text());
    // Account 1 is "1006", to which defaultChart gave the same bank name that is stored in this
    // row.
    setField(*tblBank, "BankGLAccountID", id::bank);
    setField(*tblBank, "CurrencyID", homeCurrencyID);
    tblBank->post();

    // The name alone decides here, since the tax page let a name through only with a rate other
    // than 0. The rate is stored as the percentage typed: 17 stays 17, not 0.17.
    if (!editTaxName->text().isEmpty()) {
        tblTax->append();
        setField(*tblTax, "TaxID", 1);
        setField(*tblTax, "TaxName", editTaxName->text());
        setField(*tblTax, "Rate", rateOf(editRate));
        setField(*tblTax, "TaxCode", QStringLiteral("T"));
        setField(*tblTax, "TaxDescription", editTaxName->text());
        setField(*tblTax, "TaxGLAccountID", id::salesTax);
        tblTax->post();
    }

    tblWarehse->append();
    setField(*tblWarehse, "WarehouseID", 1);
    setField(*tblWarehse, "WarehouseName", QStringLiteral("主仓库门市"));
    tblWarehse->post();

    // The first user, with a fixed name. The password is stored as the result of
    // core::hashPassword, not as typed. The rights have to be granted between append and post,
    // while the new row is still being filled in.
    tblUsers->append();
    setField(*tblUsers, "UserName", QStringLiteral("超级用户"));
    setField(*tblUsers, "Password", core::hashPassword(editPassword->text()));
    core::grantEveryRight(*tblUsers);
    tblUsers->post();
}

// True while the Company table has no row, which is the state before the wizard has finished. The
// table object is local, so it does not outlive the check.
bool companySettingsMissing(const QString &companyDir)
{
    store::Table company(store::Database::open(companyDir), QStringLiteral("Company"));
    company.open();
    return company.isEmpty();
}

// Builds the wizard, shows it modally and returns the dialog's result. An empty `companyName`
// leaves the name box empty for the user to fill.
int runGettingStarted(QWidget *parent, const QString &companyDir, const QString &companyName,
    std::function<void()> onFinished)
{
    std::unique_ptr<TfrmGettingStarted> wizard;
    {
        // The hourglass covers the opening of the database and tables, and its block ends before
        // execute(), or it would stay on while the user types. The wizard pointer is declared
        // outside so that it survives the block.
        ui::Hourglass hourglass;
        wizard = std::make_unique<TfrmGettingStarted>(companyDir, parent);
        if (!companyName.isEmpty())
            wizard->setCompanyName(companyName);
        wizard->onFinished = std::move(onFinished);
    }
    return wizard->execute();
}

} // namespace shell

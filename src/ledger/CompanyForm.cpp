/*
 * Edits the company's settings record on four tabs and starts the year end. The constructor hangs
 * the checks on the table's fields and record hooks, opens the table and then binds the controls
 * through one data source, so values are checked field by field and the record again before
 * posting. OK posts, flushes and refreshes the main window's copy; Cancel drops the edit. The year
 * end works from the stored fiscal year and raises a flag that lets the fiscal year's own check
 * accept the change.
 */
#include "ledger/CompanyForm.h"

#include "core/CompanyTable.h"
#include "core/LookUpsData.h"
#include "core/ModuleContext.h"
#include "core/Registry.h"
#include "core/Session.h"
#include "ledger/AccountWindows.h"
#include "ledger/CompanySettings.h"
#include "ledger/MasterForms.h"
#include "ledger/YearEnd.h"
#include "ledger/YearEndForm.h"
#include "store/Key.h"
#include "store/Table.h"
#include "ui/AccountEntryRow.h"
#include "ui/Buttons.h"
#include "ui/DataSource.h"
#include "ui/DbCheck.h"
#include "ui/DbEdit.h"
#include "ui/DbLookupCombo.h"
#include "ui/DbMemo.h"
#include "ui/Errors.h"
#include "ui/HelpBox.h"
#include "ui/Hourglass.h"
#include "ui/Messages.h"

#include <QAction>
#include <QDate>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace ledger {

namespace {

    // The year fields, each with its refusal of a value outside 0 to 99.
    struct YearField
    {
        const char *field;
        const char *message;
    };
    constexpr YearField yearFields[] = {
        { "FiscalYear", "当前会计年度不合法...\r输入年度必须是2位数" },
        { "DefaultPeriodYYYY", "默认会计期间不合法...\r输入年度必须是2位数" },
        { "WPeriodFromYYYY", "警告 超前会计期间不合法...\r输入年度必须是2位数" },
        { "WPeriodToYYYY", "警告在会计期间后不合法...\r输入年度必须是2位数" },
        { "EPeriodFromYYYY", "错误超前会计期间不合法...\r输入年度必须是2位数" },
        { "EPeriodToYYYY", "错误 在会计期间后不合法...\r输入年度必须是2位数" },
    };

    // The period fields with the label their refusal names.
    struct PeriodField
    {
        const char *field;
        const char *label;
    };
    constexpr PeriodField periodFields[] = {
        { "DefaultPeriodPP", "Default Period" },
        { "WPeriodFromPP", "Warn Before Period" },
        { "WPeriodToPP", "Warn After Period" },
        { "EPeriodFromPP", "Error Before Period" },
        { "EPeriodToPP", "Error After Period" },
    };

    // The default accounts: key field, number (lookup) field, label, refusal of a key naming no
    // account, and the description its button asks the account list's right with.
    struct DefaultAccount
    {
        const char *field;
        const char *number;
        const char *label;
        const char *missing;
        const char *rightDescription;
    };
    constexpr DefaultAccount defaultAccounts[] = {
        { "DfltSalesGLAccountID", "DfltSalesGLAccount", "销售收入：", "科目未找到", "会计科目" },
        { "DfltCOGSGLAccountID", "DfltCOGSGLAccount", "销售费用：", "会计科目未找到！", "科目" },
        { "DfltInventoryGLAccountID", "DfltInventoryGLAccount", "库存商品：", "会计科目未找到！",
            "科目" },
    };

    // Saving and discarding do nothing outside these two states, and the year end asks here
    // whether it still has to start an edit.
    bool isEditing(const store::Dataset *dataset)
    {
        return dataset->state() == store::DatasetState::Edit
            || dataset->state() == store::DatasetState::Insert;
    }

    // Shows the full year and edits its last two digits.
    void enterTwoDigitYears(store::Field *field, const QString &message)
    {
        // display is true for showing and false for editing: 2026 shows as "2026" and is edited as
        // "26". The cut counts on a year of four digits.
        field->hooks.getText = [](const store::Field &f, bool display) -> QString {
            if (f.isNull())
                return {};
            const QString full = QString::number(f.asInteger());
            return display ? full : full.mid(2, 2);
        };
        // Blank text clears the field. There are two separate refusals: ok is false for text that
        // can't be read as a number, and a negative result means a number that is not accepted as
        // a year. The value is set last, so a refused text leaves the field as it was. The message
        // is captured by value because the hook outlives this call.
        field->hooks.setText = [message](store::Field &f, const QString &text) {
            if (text.trimmed().isEmpty()) {
                f.clear();
                return;
            }
            bool ok = false;
            const int year = yearFromTwoDigits(text, &ok);
            if (!ok)
                throw ui::UserError(QStringLiteral("'%1' is not a valid integer value").arg(text));
            if (year < 0)
                throw ui::UserError(message);
            f.setAsInteger(year);
        };
    }

} // namespace

TfrmCompany::TfrmCompany(const store::DatabasePtr &db, QWidget *parent)
    : ui::EditForm(QStringLiteral("frmCompany"), parent)
    , db_(db)
{
    setWindowTitle(QStringLiteral("帐套信息"));
    setSaveQuestion(QStringLiteral("你想保存改变吗?"));
    setHelpContext(410);

    // Opened first, since the number fields below look accounts up in this table and the currency
    // combo lists the other.
    core::TdmLookUps &lookUps = core::lookUpsOf(db);
    store::Table *accounts = lookUps.openTable(lookUps.tblGLAccnt);
    lookUps.openTable(lookUps.tblCurrency);

    tblCompany = new store::Table(db, QStringLiteral("Company"), this);
    tblCompany->setObjectName(QStringLiteral("tblCompany"));
    // Each pass adds a field for the account's number beside its key. The entry rows on the sales
    // tab are bound to it by name, so it has to exist before they are built.
    for (const DefaultAccount &a : defaultAccounts) {
        ui::AccountEntryRow::addNumberField(
            *tblCompany, QLatin1String(a.number), QLatin1String(a.field), *accounts);
    }
    for (const YearField &y : yearFields) {
        enterTwoDigitYears(
            tblCompany->fieldByName(QLatin1String(y.field)), QString::fromUtf8(y.message));
    }
    for (const PeriodField &p : periodFields) {
        const QString label = QLatin1String(p.label);
        tblCompany->fieldByName(QLatin1String(p.field))->hooks.validate
            = [label](store::Field &, const QVariant &value) {
                  // An empty period is allowed. Otherwise 1 and 12 pass and 0 or 13 is refused;
                  // text that is no number converts to 0 and is refused too.
                  if (value.isNull())
                      return;
                  const int period = value.toInt();
                  if (period < 1 || period > 12)
                      throw ui::UserError(QStringLiteral(
                          "%1 is not a valid value for field '%2'. The allowed range is 1 to 12")
                                              .arg(period)
                                              .arg(label));
              };
    }
    // The fiscal year is fixed once documents exist, except while the year end moves it.
    tblCompany->fieldByName(QStringLiteral("FiscalYear"))->hooks.validate
        = [this](store::Field &field, const QVariant &value) {
              // Setting the year the field already holds is no change and passes, even when the
              // year is locked.
              if (YearEndInProgress || field.value() == value)
                  return;
              // With no company record stored there is nothing to lock: the first record, still
              // being inserted, can take another year without the test for documents.
              store::Statement any = db_->prepare(QStringLiteral("SELECT 1 FROM Company LIMIT 1"));
              if (!any.step())
                  return;
              const QString reason = fiscalYearLockReason(*db_);
              // An empty reason means unlocked. The box is created after this hook is installed,
              // which works because the member is read only when the check runs.
              if (!reason.isEmpty())
                  throw ui::UserError(reason, editFiscalYear);
          };
    tblCompany->hooks.newRecord = [](store::Dataset &row) {
        row.fieldByName(QStringLiteral("CompanyNo"))->setAsInteger(1);
        row.fieldByName(QStringLiteral("FiscalYear"))->setAsInteger(QDate::currentDate().year());
        row.fieldByName(QStringLiteral("APInvPONumbers"))->setAsBool(false);
        row.fieldByName(QStringLiteral("APInvDescriptions"))->setAsBool(false);
        row.fieldByName(QStringLiteral("ARInvoiceStyle"))->setAsInteger(0);
        row.fieldByName(QStringLiteral("ARInvoiceAustralia"))->setAsBool(false);
    };
    // Checks the record as a whole. The page with the refused box is brought forward before the
    // throw, because the box may be on a hidden tab. Both ends of the year range are allowed: 1989
    // and 2050 pass, 1988 and 2051 don't.
    tblCompany->hooks.beforePost = [this](store::Dataset &row) {
        if (row.fieldByName(QStringLiteral("CompanyName"))->asString().isEmpty()) {
            showOn(editCompanyName);
            throw ui::UserError(QStringLiteral("字段 '公司名称' 必须输入"), editCompanyName);
        }
        const int year = row.fieldByName(QStringLiteral("FiscalYear"))->asInteger();
        if (year < 1989 || year > 2050) {
            showOn(editFiscalYear);
            throw ui::UserError(QStringLiteral("会计年度必须在 1989 和 2050之间"), editFiscalYear);
        }
    };
    // Opened once the number fields and hooks are in place, and before a control is bound.
    tblCompany->open();
    dsCompany = new ui::DataSource(tblCompany, this);
    dsCompany->setObjectName(QStringLiteral("dsCompany"));
    setRecordDataset(tblCompany);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    // 概要
    auto *general = new QWidget;
    general->setObjectName(QStringLiteral("tabGeneral"));
    PageControl1->addTab(general, QStringLiteral("概要"));
    auto *form = new QFormLayout(general);
    editCompanyName = addEdit(general, "CompanyName", "editCompanyName");
    form->addRow(QStringLiteral("公司名称："), editCompanyName);
    auto *address = new QVBoxLayout;
    for (const char *line : { "AddressLine1", "AddressLine2", "AddressLine3" })
        address->addWidget(addEdit(general, line, ""));
    form->addRow(QStringLiteral("地址："), address);
    editPhone = addEdit(general, "Phone", "editPhone");
    form->addRow(QStringLiteral("电话:"), editPhone);
    editTaxNo = addEdit(general, "TaxNo", "editTaxNo");
    form->addRow(QStringLiteral("税号："), editTaxNo);
    editFiscalYear = addEdit(general, "FiscalYear", "editFiscalYear");
    form->addRow(QStringLiteral("会计年度："), editFiscalYear);
    // Builds one row of period and year boxes and returns both, so that std::tie can store them in
    // the members. The name passed to addEdit is replaced at once by one with "edit" in front:
    // DefaultPeriodPP becomes editDefaultPeriodPP.
    const auto periodRow = [&](const char *label, const char *pp, const char *yyyy) {
        auto *row = new QHBoxLayout;
        ui::DbEdit *period = addEdit(general, pp, pp);
        period->setObjectName(QStringLiteral("edit") + QLatin1String(pp));
        ui::DbEdit *year = addEdit(general, yyyy, yyyy);
        year->setObjectName(QStringLiteral("edit") + QLatin1String(yyyy));
        row->addWidget(period);
        row->addWidget(year);
        row->addStretch();
        form->addRow(QString::fromUtf8(label), row);
        return std::pair { period, year };
    };
    std::tie(editDefaultPeriodPP, editDefaultPeriodYYYY)
        = periodRow("会计期间：", "DefaultPeriodPP", "DefaultPeriodYYYY");
    std::tie(editWPeriodFromPP, editWPeriodFromYYYY)
        = periodRow("超前报警：", "WPeriodFromPP", "WPeriodFromYYYY");
    std::tie(editEPeriodFromPP, editEPeriodFromYYYY)
        = periodRow("超前报错：", "EPeriodFromPP", "EPeriodFromYYYY");
    std::tie(editWPeriodToPP, editWPeriodToYYYY)
        = periodRow("超后报警：", "WPeriodToPP", "WPeriodToYYYY");
    std::tie(editEPeriodToPP, editEPeriodToYYYY)
        = periodRow("超后报错：", "EPeriodToPP", "EPeriodToYYYY");
    cboCurrency = new ui::DbLookupCombo(general);
    cboCurrency->setObjectName(QStringLiteral("cboCurrency"));
    cboCurrency->setDataSource(dsCompany);
    cboCurrency->setDataField(QStringLiteral("DefaultCurrencyID"));
    cboCurrency->setListSource(lookUps.dsCurrency);
    cboCurrency->setKeyField(QStringLiteral("CurrencyID"));
    cboCurrency->setListFields(QStringLiteral("CurrencyName"));
    btnCurrency = ui::lookupButton(general, QStringLiteral("btnCurrency"));
    ui::connectHandler(btnCurrency, &QPushButton::clicked, this, &TfrmCompany::btnCurrencyClick);
    auto *currencyRow = new QHBoxLayout;
    currencyRow->addWidget(cboCurrency, 1);
    currencyRow->addWidget(btnCurrency);
    form->addRow(QStringLiteral("记帐本位币："), currencyRow);

    // 进货选项
    auto *purchases = new QWidget;
    purchases->setObjectName(QStringLiteral("tabPurchases"));
    PageControl1->addTab(purchases, QStringLiteral("进货选项"));
    auto *entries = new QGroupBox(QStringLiteral("可选录入条目"), purchases);
    auto *entriesLayout = new QVBoxLayout(entries);
    auto *poNumbers = new ui::DbCheck(
        dsCompany, QStringLiteral("APInvPONumbers"), QStringLiteral("订单号"), entries);
    poNumbers->setObjectName(QStringLiteral("chkAPInvPONumbers"));
    auto *descriptions = new ui::DbCheck(
        dsCompany, QStringLiteral("APInvDescriptions"), QStringLiteral("单据摘要"), entries);
    descriptions->setObjectName(QStringLiteral("chkAPInvDescriptions"));
    entriesLayout->addWidget(poNumbers);
    entriesLayout->addWidget(descriptions);
    auto *purchasesLayout = new QVBoxLayout(purchases);
    purchasesLayout->addWidget(entries);
    purchasesLayout->addStretch();

    // 销售选项
    auto *sales = new QWidget;
    sales->setObjectName(QStringLiteral("tabSales"));
    PageControl1->addTab(sales, QStringLiteral("销售选项"));
    auto *accountsBox = new QGroupBox(QStringLiteral("默认总帐科目"), sales);
    auto *accountsLayout = new QFormLayout(accountsBox);
    // Addresses of the members to fill, matched to defaultAccounts by index: entry 1,
    // DfltCOGSGLAccountID, fills rowDfltCOGSGLAccount. A change to the order or length of one list
    // has to be made in the other.
    ui::AccountEntryRow **rows[]
        = { &rowDfltSalesGLAccount, &rowDfltCOGSGLAccount, &rowDfltInventoryGLAccount };
    for (size_t i = 0; i < std::size(defaultAccounts); ++i) {
        const DefaultAccount &a = defaultAccounts[i];
        auto *row = new ui::AccountEntryRow(dsCompany, QLatin1String(a.field),
            QLatin1String(a.number), lookUps.dsGLAccnt, accountsBox);
        row->setUnknownNumberText(QStringLiteral("科目 '%1' 没有找到"));
        row->setMissingAccountText(QString::fromUtf8(a.missing));
        // The description is copied into the picker, which outlives the loop pass, while context()
        // is asked for on each call. The account key may be nothing and is passed on as it is.
        row->setPicker([this, description = QString::fromUtf8(a.rightDescription)](
                           std::optional<qint64> accountId) {
            openGLAccountsAt(context(), accountId, description);
        });
        accountsLayout->addRow(QString::fromUtf8(a.label), row);
        *rows[i] = row;
    }
    auto *salesLayout = new QVBoxLayout(sales);
    salesLayout->addWidget(accountsBox);
    salesLayout->addStretch();

    // 备注
    auto *notes = new QWidget;
    notes->setObjectName(QStringLiteral("tabNotes"));
    PageControl1->addTab(notes, QStringLiteral("备注"));
    memoNotes = new ui::DbMemo(dsCompany, QStringLiteral("Notes"), notes);
    memoNotes->setObjectName(QStringLiteral("memoNotes"));
    // Replaces the editor's built-in context menu with the one holding the wrap switch.
    memoNotes->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *memoMenu = new QMenu(memoNotes);
    auto *wrap = memoMenu->addAction(QStringLiteral("自动换行"));
    wrap->setObjectName(QStringLiteral("mnuWordWrap"));
    wrap->setCheckable(true);
    wrap->setChecked(true);
    // With wrapping on, lines are broken at the widget's width, so the horizontal bar is hidden;
    // with it off, the bar is permanently there. The vertical bar stays in both cases.
    const auto applyWrap = [this](bool on) {
        memoNotes->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        memoNotes->setHorizontalScrollBarPolicy(
            on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
        memoNotes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    };
    // Needed because the action was checked before toggled was connected.
    applyWrap(true);
    connect(wrap, &QAction::toggled, this, applyWrap);
    connect(memoNotes, &QWidget::customContextMenuRequested, this,
        [this, memoMenu](const QPoint &at) { memoMenu->popup(memoNotes->mapToGlobal(at)); });
    auto *notesLayout = new QVBoxLayout(notes);
    notesLayout->addWidget(memoNotes);

    pnlButtons = new QWidget(this);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    btnYearEnd = new QPushButton(QStringLiteral("年度结帐"), pnlButtons);
    btnYearEnd->setObjectName(QStringLiteral("btnYearEnd"));
    btnYearEnd->setToolTip(QStringLiteral("年度结帐..."));
    btnOK = new QPushButton(QStringLiteral("确认(&O)"), pnlButtons);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), pnlButtons);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnHelp = new QPushButton(QStringLiteral("帮助(&H)"), pnlButtons);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    ui::connectHandler(btnYearEnd, &QPushButton::clicked, this, &TfrmCompany::btnYearEndClick);
    ui::connectHandler(btnOK, &QPushButton::clicked, this, &TfrmCompany::btnOKClick);
    ui::connectHandler(btnCancel, &QPushButton::clicked, this, &TfrmCompany::btnCancelClick);
    ui::connectHandler(btnHelp, &QPushButton::clicked, this, &TfrmCompany::btnHelpClick);
    auto *buttons = new QHBoxLayout(pnlButtons);
    buttons->addWidget(btnYearEnd);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnHelp);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addWidget(pnlButtons);
    resize(460, 420);
    scaleClientSize();
    setSizeRestorePanel(pnlButtons);

    // Connected last, as the handler uses btnYearEnd; the direct call afterwards sets the button
    // for the record already loaded.
    connect(dsCompany, &ui::DataSource::stateChanged, this, [this] { dsCompanyDataChange(); });
    connect(dsCompany, &ui::DataSource::currentChanged, this, [this] { dsCompanyDataChange(); });
    connect(dsCompany, &ui::DataSource::fieldChanged, this, [this] { dsCompanyDataChange(); });
    dsCompanyDataChange();
}

TfrmCompany::~TfrmCompany()
{
    // The data source is a child and outlives this destructor's body. Without this, a signal it
    // sends while the base class cleans up could call a handler on a form already half destroyed.
    disconnect(dsCompany, nullptr, this, nullptr);
}

ui::DbEdit *TfrmCompany::addEdit(QWidget *page, const char *field, const char *name)
{
    auto *edit = new ui::DbEdit(dsCompany, QLatin1String(field), page);
    if (*name)
        edit->setObjectName(QLatin1String(name));
    else
        edit->setObjectName(QStringLiteral("edit") + QLatin1String(field));
    return edit;
}

void TfrmCompany::showOn(QWidget *control)
{
    // Climbs from the control until a widget is a tab page: the fiscal year box isn't one (-1),
    // but its parent tabGeneral is page 0. A control outside the tabs leaves the page as it is.
    for (QWidget *w = control; w; w = w->parentWidget()) {
        const int index = PageControl1->indexOf(w);
        if (index >= 0) {
            PageControl1->setCurrentIndex(index);
            return;
        }
    }
}

void TfrmCompany::FormShow()
{
    PageControl1->setCurrentIndex(0);
    editCompanyName->setFocus();
    // An empty table gets a new record at once, so there is something to type into; the state test
    // keeps a second showing from appending again while that record is unsaved.
    if (tblCompany->isEmpty() && tblCompany->state() != store::DatasetState::Insert)
        tblCompany->append();
}

void TfrmCompany::showEvent(QShowEvent *event)
{
    ui::EditForm::showEvent(event);
    // Spontaneous events come from the window system, such as on restoring a minimised window;
    // skipping them keeps the user's page and focus.
    if (!event->spontaneous())
        FormShow();
}

void TfrmCompany::dsCompanyDataChange()
{
    if (!tblCompany->isOpen())
        return;
    btnYearEnd->setEnabled(tblCompany->fieldByName(QStringLiteral("FiscalYear"))->asInteger() > 0);
}

void TfrmCompany::SaveRecord()
{
    // Without a pending edit nothing is written, so OK just closes the window.
    if (!isEditing(tblCompany))
        return;
    // The order matters: the data source updates the record, the record is posted, and only then
    // is the database flushed. A refusal in beforePost throws out of here, so neither the flush
    // nor the refresh below runs.
    dsCompany->updateRecord();
    tblCompany->post();
    db_->flush();
    // Every module reads the settings from the main window's row.
    core::CompanyTable *company = core::session().companyTable();
    // The session may have no company table, a closed one or one on another database; those are
    // left alone.
    if (company && company->isOpen() && company->database() == db_)
        company->refresh();
}

void TfrmCompany::btnOKClick()
{
    // When saving throws, close() isn't reached and the window stays open.
    SaveRecord();
    close();
}

void TfrmCompany::btnCancelClick()
{
    // Dropped first, so that no pending edit is left when the window closes.
    discardChanges();
    close();
}

void TfrmCompany::discardChanges()
{
    if (isEditing(tblCompany))
        tblCompany->cancel();
}

void TfrmCompany::btnHelpClick()
{
    // One sentence and no buttons.
    ui::HelpBox::show(QStringLiteral("frmCompanyHelp"), QStringLiteral("帐套信息"),
        QStringLiteral("填写企业的帐套的基本资料."), 410, false);
}

void TfrmCompany::btnCurrencyClick()
{
    // The key comes from the record being edited, so a currency chosen but not yet saved is the
    // one passed to the list.
    openMasterListAt(context(), currencyKind(),
        store::keyOf(*tblCompany->fieldByName(QStringLiteral("DefaultCurrencyID"))));
}

void TfrmCompany::btnYearEndClick()
{
    // The year closed is the one stored, not an unsaved edit of the box.
    const int fiscalYear = storedFiscalYear(*db_);
    const auto dialog = ui::makeUnderHourglass<TfrmYearEnd>(db_, fiscalYear, this);
    if (dialog->execute() != QDialog::Accepted)
        return;
    editCompanyName->setFocus();
    const ui::Button answer = ui::Messages::ask(
        ui::MessageRequest(ui::MessageKind::Question, yearEndQuestion(fiscalYear))
            .withButtons(ui::Button::Yes | ui::Button::No));
    if (answer != ui::Button::Yes)
        return;
    // From here until the function ends, the fiscal year check lets the new year through.
    YearEndInProgress = true;
    // Lowers the flag on every way out, also when edit() or moveToNextYear throws; left up, it
    // would keep the fiscal year open to change by hand.
    struct Done
    {
        bool &flag;
        ~Done() { flag = false; }
    } done { YearEndInProgress };
    // An edit already under way is carried on rather than started again, so its other unsaved
    // changes stay in the record.
    if (!isEditing(tblCompany))
        tblCompany->edit();
    moveToNextYear(*tblCompany, fiscalYear);
}

void registerCompanyWindows(core::ModuleContext &context)
{
    // The factory keeps this pointer, so the context has to outlive the registration. company() is
    // called each time a window is made, not now, so the window gets the company the context holds
    // at that time.
    core::ModuleContext *ctx = &context;
    context.registerWindow(
        QStringLiteral("frmCompany"), [ctx] { return new TfrmCompany(ctx->company()); });
}

} // namespace ledger

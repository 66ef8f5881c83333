/*
 * Edits a customer receipt: a header with party, bank, date and amount, and lines that allocate
 * the money to posted invoices. The document frame drives opening, saving and the grid, and calls
 * the overrides here to check the header, the period, each line and the whole. Field hooks link
 * the values: a chosen invoice fills the line's amounts, a write-off amount brings in an account,
 * and a party brings in a bank of its currency. Table and field names and most party-specific
 * texts come from a receipt family. Checks refuse by throwing, mostly with the control to go to.
 */
#include "sales/ARPaymentForm.h"

#include "core/DateText.h"
#include "core/LookupColumn.h"
#include "core/ModuleContext.h"
#include "core/OpenAndLocate.h"
#include "core/WindowCommands.h"
#include "ledger/AccountWindows.h"
#include "ledger/GLAccountSearchForm.h"
#include "report/Format.h"
#include "sales/ReceiptInvoiceChoice.h"
#include "store/Counter.h"
#include "store/Key.h"
#include "store/Table.h"
#include "store/Values.h"
#include "ui/Buttons.h"
#include "ui/DataSource.h"
#include "ui/DateButton.h"
#include "ui/DbDateEdit.h"
#include "ui/DbEdit.h"
#include "ui/DbGrid.h"
#include "ui/DbLookupCombo.h"
#include "ui/Dialog.h"
#include "ui/Errors.h"
#include "ui/Hourglass.h"
#include "ui/Messages.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace sales {

namespace {

    // A line refused when it is stored says how to go on.
    QString receiptLineError(const QString &first)
    {
        return first + QStringLiteral("\r确认变化或者按 Esc 键取消操作");
    }

    QString fieldText(const QString &name)
    {
        return QStringLiteral("字段 '") + name + QStringLiteral("' 必须输入数值");
    }

    // Keeps an empty amount apart from a typed zero, so that checkAllocation receives the
    // difference.
    std::optional<Money> amountOf(const store::Field *f)
    {
        if (f->isNull())
            return std::nullopt;
        return f->asMoney();
    }

    // The counterpart of amountOf: no value empties the field instead of storing zero.
    void setAmount(store::Field *f, const std::optional<Money> &m)
    {
        if (m)
            f->setAsMoney(*m);
        else
            f->clear();
    }

    // Words for the invoice column of the grid. The not-found text is used again by
    // checkLineInvoice, so typing an unknown number and choosing an invoice of another party give
    // the same message.
    core::LookupWords receiptInvoiceWords(const ReceiptFamily &receipts)
    {
        core::LookupWords w;
        w.keyField = receipts.tables.invoiceKeyField;
        w.codeField = QStringLiteral("InvoiceNo");
        // No suspended field is named for invoices; receiptAccountWords keeps the default one and
        // adds a text for it.
        w.suspendedField.clear();
        w.notFoundText = QStringLiteral("单据未找到...\r按 Esc 键取消或者输入一个不同的单据编号");
        w.codeWidth = 10;
        w.widthInBytes = true;
        w.pickAction = QStringLiteral("actPickInvoice");
        w.pickTip = QStringLiteral("选择应收单据");
        w.pickOnEntering = false;
        return w;
    }

    core::LookupWords receiptAccountWords()
    {
        core::LookupWords w;
        w.keyField = QStringLiteral("GLAccountID");
        w.codeField = QStringLiteral("GLAccount");
        w.notFoundText = QStringLiteral("科目未找到...\r按 Esc 键取消或者输入一个不同的科目编号");
        w.suspendedText = QStringLiteral("科目已经暂停");
        w.codeWidth = 10;
        w.widthInBytes = true;
        w.pickAction = QStringLiteral("actPickAccount");
        w.pickTip = QStringLiteral("选择科目");
        // Entering the column does not open the picker by itself. gridColumnEntered decides that,
        // as it also has to look at the write-off amount.
        w.pickOnEntering = false;
        return w;
    }

} // namespace

core::DocumentFamily arPaymentFamily()
{
    return receiptDocumentFamily(customerReceiptFamily());
}

// Translates a receipt family into the description the document frame works from. The key and
// number fields are fixed here, so a family's receipt table has to have PaymentID and ChequeNo,
// and its allocation table the columns named below.
core::DocumentFamily receiptDocumentFamily(const ReceiptFamily &receipts)
{
    core::DocumentFamily f;
    f.formName = receipts.editorName;
    f.caption = receipts.caption;
    f.newCaption = receipts.newCaption;
    f.headerTable = receipts.tables.receiptTable;
    f.keyField = QStringLiteral("PaymentID");
    f.numberField = QStringLiteral("ChequeNo");
    // The caption waits for the number only; the lines keep no amount in the header.
    f.lines.table = receipts.tables.allocationTable;
    f.lines.keyField = QStringLiteral("PaymentID");
    // These are stored columns of the allocation table. InvoiceDate, Owing, GLAccount and
    // AccountName also appear on the lines but are looked up, so they do not belong in this list.
    f.lines.savedFields = QStringList { receipts.tables.invoiceKeyField, "PaymentID", "Seq",
        "PaymentAmount", "DiscTakenAmount", "WriteOffAmount", "WriteOffGLAccountID" };
    f.lineAmountField = QStringLiteral("PaymentAmount");
    f.periodTexts.fiscalYearUndefined = QStringLiteral("当前会计年度未定义...\r查看 \"帐套信息\"");
    f.periodTexts.beforeFiscalYear = QStringLiteral("月份超前于当前会计年度 \r定义于 \"帐套信息\"");
    f.periodTexts.outsideAllowed = QStringLiteral("月份不在允许范围 \r定义于 \"帐套信息\"");
    f.periodTexts.outsideExpected = QStringLiteral("月份不在期望范围 \r定义于 \"帐套信息\".");
    f.periodTexts.yearNotTwoDigits = receipts.yearNotTwoDigits;
    // A receipt has no unique number: the store's own error is shown.
    f.numberExistsText.clear();
    f.listFormName = receipts.listName;
    f.periodLabel = QStringLiteral("会计期间：");
    f.requiredFields = { { QStringLiteral("ChequeNo"), QStringLiteral("收款单号"),
        QStringLiteral("editChequeNo") } };
    return f;
}

TfrmARPayment::TfrmARPayment(store::DatabasePtr db, QWidget *parent)
    : TfrmARPayment(customerReceiptFamily(), std::move(db), parent)
{ }

// The order of the steps matters. The lookup fields need the lookup tables to exist, the window
// needs the fields, and the hooks need the window's lookup columns. The lookup tables are opened
// before openTables, so that the lines can find their looked-up values as soon as rows are read.
TfrmARPayment::TfrmARPayment(const ReceiptFamily &receipts, store::DatabasePtr db, QWidget *parent)
    : core::DocumentEditor(receiptDocumentFamily(receipts), std::move(db), parent)
    , receipts_(receipts)
{
    const ReceiptTables &t = receipts.tables;
    const auto lookupTable = [this](const QString &table, const QString &index) {
        auto *lookup = new store::Table(database(), table, this);
        lookup->setObjectName(QStringLiteral("tbl") + table);
        lookup->setReadOnly(true);
        if (!index.isEmpty())
            lookup->setIndexName(index);
        return lookup;
    };
    tblCustomer = lookupTable(t.partyTable, receipts.partyNameIndex);
    tblBank = lookupTable(QStringLiteral("Bank"), QStringLiteral("BankName1"));
    tblSalesman = lookupTable(QStringLiteral("Salesman"), {});
    tblGLAccnt = lookupTable(QStringLiteral("GLAccnt"), {});
    tblARInv = lookupTable(t.invoiceTable, {});
    tblSalesman->addCalcField(QStringLiteral("FullName"), store::FieldType::Text, 61);
    // Last name and first name are joined without a space: 王 and 小明 give 王小明.
    tblSalesman->hooks.calcFields = [](store::Dataset &ds) {
        ds.fieldByName(QStringLiteral("FullName"))
            ->setAsString(ds.fieldByName(QStringLiteral("LastName"))->asString()
                + ds.fieldByName(QStringLiteral("FirstName"))->asString());
    };
    const QString account = QStringLiteral("WriteOffGLAccountID");
    const QString accountKey = QStringLiteral("GLAccountID");
    // `key` and `tableKey` are references to the two strings above and to the family's tables, so
    // the array must stay within this scope and its entries must refer to named strings, not
    // temporaries.
    const struct
    {
        QString name;
        store::FieldType type;
        int size;
        const QString &key;
        store::Table *table;
        const QString &tableKey;
    } lookups[] = {
        { QStringLiteral("InvoiceDate"), store::FieldType::Date, 0, t.invoiceKeyField, tblARInv,
            t.invoiceKeyField },
        { QStringLiteral("Owing"), store::FieldType::Currency, 0, t.invoiceKeyField, tblARInv,
            t.invoiceKeyField },
        { QStringLiteral("GLAccount"), store::FieldType::Text, 10, account, tblGLAccnt,
            accountKey },
        { QStringLiteral("AccountName"), store::FieldType::Text, 50, account, tblGLAccnt,
            accountKey },
    };
    // The name is passed twice: as the new field on the lines and as the field to read in the
    // lookup table. Each looked-up column therefore has the same name on both sides.
    for (const auto &l : lookups)
        lines()->addLookupField(l.name, l.type, l.size, l.key, l.table, l.tableKey, l.name);

    buildWindow();
    connectEvents();
    for (store::Table *t : { tblCustomer, tblBank, tblSalesman, tblGLAccnt, tblARInv })
        t->open();
    openTables();
}

TfrmARPayment::~TfrmARPayment() = default;

// Creates the controls, binds them to the header and line sources and then hands them to the
// frame. Object names that mention the party are built from its table name, so a table called
// Customer gives editCustomerNo, cboCustomer and btnCustomer.
void TfrmARPayment::buildWindow()
{
    const auto named = [](auto *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    ui::DataSource *ds = headerSource();
    const ReceiptTables &t = receipts_.tables;
    const QString party = t.partyTable;

    editCustomerNo = new QLineEdit(this);
    editCustomerNo->setObjectName(QStringLiteral("edit") + party + QStringLiteral("No"));
    editCustomerNo->setMaxLength(10);
    editCustomerNo->setFixedWidth(90);
    // `field` names both the header column that is written and the key column of the list, so this
    // helper fits lists whose key has the same name in the header.
    const auto combo
        = [&](const QString &name, const QString &field, store::Table *list, const QString &shown) {
              auto *c = new ui::DbLookupCombo(this);
              c->setObjectName(name);
              c->setDataSource(ds);
              c->setDataField(field);
              c->setListSource(new ui::DataSource(list, this));
              c->setKeyField(field);
              c->setListFields(shown);
              return c;
          };
    // The list fields are one text with a semicolon between them: the party's name comes first,
    // then its number.
    cboCustomer = combo(QStringLiteral("cbo") + party, t.partyField, tblCustomer,
        receipts_.partyNameField + QStringLiteral(";") + receipts_.partyNumberField);
    cboCustomer->setDropDownWidth(300);
    cboBank = combo(
        QStringLiteral("cboBank"), QStringLiteral("BankID"), tblBank, QStringLiteral("BankName"));
    cboSalesman = combo(QStringLiteral("cboSalesman"), QStringLiteral("SalesmanID"), tblSalesman,
        QStringLiteral("FullName"));
    const auto button = [&](const QString &name) {
        QPushButton *b = ui::lookupButton(this, name, 32);
        b->setFocusPolicy(Qt::StrongFocus);
        return b;
    };
    btnCustomer = button(QStringLiteral("btn") + party);
    btnBank = button(QStringLiteral("btnBank"));
    btnSalesman = button(QStringLiteral("btnSalesman"));

    editChequeNo = named(new ui::DbEdit(ds, QStringLiteral("ChequeNo"), this), "editChequeNo");
    editChequeNo->setFixedWidth(90);
    editChequeAmount
        = named(new ui::DbEdit(ds, QStringLiteral("ChequeAmount"), this), "editChequeAmount");
    editChequeAmount->setFixedWidth(110);
    editChequeAmount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    editPaymentDate
        = named(new ui::DbDateEdit(ds, QStringLiteral("PaymentDate"), this), "editPaymentDate");
    // Typed text passes through the yyyyMMdd mask before it is read as a date, while the formatter
    // below shows yyyy mmm dd. The two patterns differ, so a change to the display does not alter
    // what can be typed.
    editPaymentDate->setParser([](const QString &text) {
        return core::TextToDate(core::MaskedDateText(text, QStringLiteral("yyyyMMdd")));
    });
    editPaymentDate->setFormatter([](const QDate &d) {
        return report::displayText(QVariant(d), QStringLiteral("yyyy mmm dd"));
    });
    editPaymentDate->setToday([] { return core::today(); });
    editPaymentDate->setCaption(receipts_.dateCaption);
    editPaymentDate->setFixedWidth(120);
    named(editPaymentDate->button(), "btnPaymentDate");

    txtAddress = named(new QLabel(this), "txtAddress");
    lblReconciled = named(new QLabel(QStringLiteral("调整"), this), "lblReconciled");
    lblReconciled->setStyleSheet(QStringLiteral("color: purple; font-weight: bold;"));
    lblReconciled->setVisible(false);

    DBGrid1 = named(new ui::DbGrid(lineSource(), this), "DBGrid1");
    // The order must match the col constants used for focus, Enter, Delete and the checks:
    // invoice, invoice date, owing, payment, discount, write-off, account, account name.
    DBGrid1->setColumns({
        ui::GridColumn(t.invoiceKeyField, QStringLiteral("应收单据编号"), 90)
            .withAlignment(Qt::AlignLeft | Qt::AlignVCenter),
        ui::GridColumn(QStringLiteral("InvoiceDate"), QStringLiteral("应收单据日期"), 80)
            .withReadOnly(),
        ui::GridColumn(QStringLiteral("Owing"), QStringLiteral("应收金额"), 90).withReadOnly(),
        ui::GridColumn(QStringLiteral("PaymentAmount"), receipts_.paymentColumn, 90),
        ui::GridColumn(QStringLiteral("DiscTakenAmount"), QStringLiteral("折扣金额"), 80),
        ui::GridColumn(QStringLiteral("WriteOffAmount"), QStringLiteral("销帐金额"), 80),
        ui::GridColumn(QStringLiteral("WriteOffGLAccountID"), QStringLiteral("销帐科目"), 80)
            .withAlignment(Qt::AlignLeft | Qt::AlignVCenter),
        ui::GridColumn(QStringLiteral("AccountName"), QStringLiteral("科目名称"), 150)
            .withReadOnly(),
    });
    // Hidden in the grid, yet still in use: fillLine writes the discount, checkLine tests it and
    // it is among the saved fields.
    DBGrid1->setColumnHidden(colDiscount, true);
    DBGrid1->horizontalHeader()->setSectionResizeMode(colAccountName, QHeaderView::Stretch);
    // The picker and the test for editing are passed as callbacks, so the column asks for the
    // form's current state each time. Both lookup columns get their field later, in connectEvents.
    invoiceColumn_ = new core::LookupColumn(
        DBGrid1, colInvoice, tblARInv, receiptInvoiceWords(receipts_),
        [this] { pickLineInvoice(); }, [this] { return isEditable(); });
    accountColumn_ = new core::LookupColumn(
        DBGrid1, colAccount, tblGLAccnt, receiptAccountWords(), [this] { pickWriteOffAccount(); },
        [this] { return isEditable(); });

    const auto label = [&](const char *text) { return new QLabel(QString::fromUtf8(text), this); };
    auto *header = new QGridLayout;
    header->addLayout(
        makePeriodLine({ { QStringLiteral("收款单号："), editChequeNo },
                           { QStringLiteral("日期："), editPaymentDate } },
            { { QStringLiteral("收款金额："), editChequeAmount } }, { lblReconciled }),
        0, 0, 1, 2);
    // The period and year edits belong to the frame. They are fetched after makePeriodLine and
    // before setDataControls and setLineGrid, which are given them.
    editGLPeriod = periodEdit();
    editGLYear = yearEdit();
    header->addWidget(new QLabel(receipts_.partyLabel, this), 1, 0);
    auto *customerLine = new QHBoxLayout;
    customerLine->addWidget(editCustomerNo);
    customerLine->addWidget(cboCustomer, 1);
    customerLine->addWidget(btnCustomer);
    header->addLayout(customerLine, 1, 1);
    header->addWidget(txtAddress, 2, 1);
    header->addWidget(label("银行："), 3, 0);
    auto *bankLine = new QHBoxLayout;
    bankLine->addWidget(cboBank, 1);
    bankLine->addWidget(btnBank);
    bankLine->addSpacing(12);
    bankLine->addWidget(label("经手人："));
    bankLine->addWidget(cboSalesman, 1);
    bankLine->addWidget(btnSalesman);
    header->addLayout(bankLine, 3, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(makeButtonPanel());
    resize(680, 420);

    // Runs once the layouts are filled, because the tab order is derived from them.
    setTabOrderFromLayout();
    setDataControls(editChequeNo, editPaymentDate, editGLPeriod, editGLYear, editChequeAmount,
        cboCustomer, cboBank, cboSalesman);
    setNumberEdit(editChequeNo);
    core::PartyWords words { party, t.partyField, receipts_.partyNumberField,
        receipts_.partyNameField, QStringLiteral("Suspended"), receipts_.partyNumberWord,
        receipts_.partyWord };
    // A suspended party is accepted on a receipt, so money can still be recorded for it.
    words.acceptSuspended = true;
    words.lockedByLinesText = receipts_.partyLockedText;
    words.lockedKeyText = receipts_.partyLockedKeyText;
    setPartyEntry(editCustomerNo, words);
    setLineGrid(DBGrid1, editGLYear);

    // The fill rules, present and hidden.
    const auto fill = [this](const char *name, const char *text, FillRule rule) {
        auto *a = new QAction(QString::fromUtf8(text), this);
        a->setObjectName(QLatin1String(name));
        a->setVisible(false);
        PopupMenu1->addAction(a);
        // The rule is captured by value, so each action keeps its own one after this helper has
        // returned. The actions stay invisible in the menu; choosing an invoice applies its rule
        // through lineInvoiceChanged instead.
        ui::connectHandler(a, &QAction::triggered, this, [this, rule] { fillLine(rule); });
        return a;
    };
    popPayDiscNo = fill("popPayDiscNo", "收款 + 无折扣", FillRule::PayNoDiscount);
    popPayDiscYes = fill("popPayDiscYes", "收款 + 有折扣", FillRule::PayWithDiscount);
    popPayDiscIf = fill("popPayDiscIf", "收款 + 符合条件则打折", FillRule::PayDiscountIfDue);
    popWriteOff = fill("popWriteOff", "销帐", FillRule::WriteOff);
}

// Attaches the rules to fields rather than to controls, so they also run when code sets a value,
// as the pickers and fillLine do. A validate hook judges the incoming value it is given, and a
// change hook reads the field after it has been set.
void TfrmARPayment::connectEvents()
{
    using store::Field;
    Field *invoice = lines()->fieldByName(receipts_.tables.invoiceKeyField);
    invoiceColumn_->bind(invoice);
    invoice->hooks.validate = [this](Field &, const QVariant &value) { checkLineInvoice(value); };
    invoice->hooks.change = [this](Field &) { lineInvoiceChanged(); };
    Field *account = lines()->fieldByName(QStringLiteral("WriteOffGLAccountID"));
    accountColumn_->bind(account);
    account->hooks.validate
        = [this](Field &, const QVariant &value) { checkWriteOffAccount(value); };
    // fillLine writes this field too, so filling a line with a write-off also brings in the
    // default account, and one without clears the account.
    lines()->fieldByName(QStringLiteral("WriteOffAmount"))->hooks.change
        = [this](Field &) { writeOffChanged(); };

    Field *customer = header()->fieldByName(receipts_.tables.partyField);
    customer->hooks.change = [this](Field &) { customerChanged(); };

    ui::connectHandler(btnCustomer, &QPushButton::clicked, this, &TfrmARPayment::btnCustomerClick);
    ui::connectHandler(btnBank, &QPushButton::clicked, this, &TfrmARPayment::btnBankClick);
    ui::connectHandler(btnSalesman, &QPushButton::clicked, this, &TfrmARPayment::btnSalesmanClick);
    // A customer typed by number goes on to the receipt number; Delete in a drop-down clears it.
    setPartyEnterTarget(editChequeNo);
    setClearingCombos({ cboCustomer, cboBank, cboSalesman });
    // A Qt view replaces its selection model when it gets a new model, so this connection has to
    // come after the grid has been built and lasts as long as that model does.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this](const QModelIndex &current) {
            if (current.isValid())
                gridColumnEntered(current.column());
        });
}

// Opening ----------------------------------------------------------------------------------------

void TfrmARPayment::assignNewDocument()
{
    // The identifier alone, with no floor: the first receipt of a company is 0.
    header()
        ->fieldByName(QStringLiteral("PaymentID"))
        ->setAsInteger(store::takeCounter(
            *database(), receipts_.tables.counterTable, QStringLiteral("NextPaymentID")));
    // A new receipt starts with today's date, which matters for the first line: fillLine passes
    // the date to fillAllocation along with the invoice's discount terms.
    header()->fieldByName(QStringLiteral("PaymentDate"))->setValue(core::today());
    header()->fieldByName(QStringLiteral("Reconciled"))->setAsBool(false);
}

// Header -----------------------------------------------------------------------------------------

bool TfrmARPayment::hasLines() const
{
    store::Statement st = database()->prepare(QStringLiteral("SELECT 1 FROM %1 WHERE PaymentID = ?")
                                                  .arg(receipts_.tables.allocationTable));
    // Looks at stored rows and not at the grid, so a line still being typed does not count.
    // Callers that need it counted must have it stored first.
    st.bind(1, documentKey());
    return st.step();
}

// The currency of the receipt's party, read from the party table. It is empty without a party,
// when the party is not found and when the party has no currency, and callers treat these cases
// alike.
std::optional<qint64> TfrmARPayment::customerCurrency() const
{
    const QString &partyField = receipts_.tables.partyField;
    const store::Field *customer = header()->fieldByName(partyField);
    if (customer->isNull())
        return std::nullopt;
    const QVariant currency
        = tblCustomer->lookup(partyField, { customer->value() }, QStringLiteral("CurrencyID"));
    if (currency.isNull())
        return std::nullopt;
    return currency.toLongLong();
}

// Refreshes the address and then fits the bank to the new party. A bank already in the party's
// currency is kept. Otherwise the first one by name takes its place: with a bank in currency 1 and
// a party in currency 2, the first bank with CurrencyID 2 is set.
void TfrmARPayment::customerChanged()
{
    updateDisplay();
    const std::optional<qint64> currency = customerCurrency();
    if (!currency)
        return;
    store::Field *bank = header()->fieldByName(QStringLiteral("BankID"));
    if (!bank->isNull()) {
        const QVariant bankCurrency = tblBank->lookup(
            QStringLiteral("BankID"), { bank->value() }, QStringLiteral("CurrencyID"));
        if (!bankCurrency.isNull() && bankCurrency.toLongLong() == *currency)
            return;
    }
    // The first bank by name in the customer's currency; none: the bank stays.
    store::Statement st = database()->prepare(QStringLiteral(
        "SELECT BankID FROM Bank WHERE CurrencyID = ? ORDER BY BankName, BankID LIMIT 1"));
    st.bind(1, *currency);
    if (!st.step())
        return;
    // The header must be in edit state before the bank is written; this comes after the early
    // returns, so a party that needs no new bank does not get this far.
    ensureHeaderEditing();
    bank->setAsInteger(st.columnInt64(0));
}

// Tests in a fixed order and stops at the first refusal: bank given, party valid, bank known,
// currencies equal, date given. The party has to be tested before the currencies, since its
// currency is part of that comparison.
void TfrmARPayment::checkHeaderFields()
{
    const store::Field *bank = header()->fieldByName(QStringLiteral("BankID"));
    if (bank->isNull())
        throw ui::UserError(fieldText(QStringLiteral("银行")), cboBank);
    requireParty();
    const QVariant bankCurrency = tblBank->lookup(
        QStringLiteral("BankID"), { bank->value() }, QStringLiteral("CurrencyID"));
    // Looks up the key itself, because an empty currency alone cannot tell an unknown bank from a
    // known one that has no currency.
    const bool bankFound
        = !tblBank->lookup(QStringLiteral("BankID"), { bank->value() }, QStringLiteral("BankID"))
               .isNull();
    if (!bankFound)
        throw ui::UserError(QStringLiteral("银行编号不存在"), cboBank);
    const std::optional<qint64> currency = customerCurrency();
    // A missing currency on either side counts as a mismatch, so two empty ones do not pass as
    // equal.
    if (bankCurrency.isNull() || !currency || bankCurrency.toLongLong() != *currency)
        throw ui::UserError(receipts_.bankCurrencyText, cboBank);
    if (header()->fieldByName(QStringLiteral("PaymentDate"))->isNull())
        throw ui::UserError(fieldText(QStringLiteral("收款单日期")), editPaymentDate);
}

// The order decides which message is shown. With fiscal year 2006, a year of 2005 and no period,
// the user hears that the year is too early, not that the period is missing. Both fields are known
// to be filled by the time they are turned into integers for the shared check.
void TfrmARPayment::checkPostingPeriod()
{
    // The frame's comparisons, with this editor's tests of the empty year and period among them.
    const core::PeriodSettings settings = core::PeriodSettings::read(*database());
    const core::PostingPeriodTexts &texts = family().periodTexts;
    const store::Field *year = header()->fieldByName(QStringLiteral("GLYear"));
    const store::Field *period = header()->fieldByName(QStringLiteral("GLPeriod"));
    // A fiscal year of 0 stands for one that has not been set up, and is tested first because the
    // later comparisons rest on it.
    if (settings.fiscalYear == 0)
        throw ui::UserError(texts.fiscalYearUndefined, editGLPeriod);
    if (year->isNull())
        throw ui::UserError(fieldText(QStringLiteral("月份年度")), editGLYear);
    if (year->asInteger() < settings.fiscalYear)
        throw ui::UserError(texts.beforeFiscalYear, editGLPeriod);
    if (period->isNull())
        throw ui::UserError(fieldText(QStringLiteral("月份")), editGLPeriod);
    core::CheckPostingPeriod(
        settings, int(year->asInteger()), int(period->asInteger()), texts, editGLPeriod);
}

// Adds up the payments stored for this receipt, leaving out discounts and write-offs. The sum is
// done in the raw integer units of Money, so no rounding comes in.
Money TfrmARPayment::allocatedTotal() const
{
    store::Statement st
        = database()->prepare(QStringLiteral("SELECT coalesce(sum(PaymentAmount), 0) FROM %1"
                                             " WHERE PaymentID = ?")
                                  .arg(receipts_.tables.allocationTable));
    st.bind(1, documentKey());
    // An aggregate without GROUP BY gives one row even when nothing matches, and coalesce turns
    // the empty sum into 0.
    st.step();
    return Money::fromRaw(st.columnInt64(0));
}

void TfrmARPayment::checkDocument()
{
    // OK has stored the line being entered by now, in the save's transaction.
    if (!hasLines())
        throw ui::UserError(QStringLiteral("应收单据未输入"), DBGrid1);
    const Money total = allocatedTotal();
    store::Field *amount = header()->fieldByName(QStringLiteral("ChequeAmount"));
    if (!amount->isNull()) {
        // The amount on the receipt must equal the sum of the payments exactly. With 100 on the
        // receipt and 80 on the lines the difference is 20 and the save is refused; 100 and 100
        // let it go on.
        const Money difference = amount->asMoney() - total;
        if (difference.isZero())
            return;
        throw ui::UserError(QStringLiteral("全部收款 ") + allocationAmountText(total)
                + QStringLiteral("\r") + allocationAmountText(difference)
                + QStringLiteral(" 已经分配"),
            DBGrid1);
    }
    // Reached when the receipt's amount is empty. The total of the lines is offered as the amount.
    const ui::Button answer = ui::Messages::question(receipts_.amountQuestion
            + allocationAmountText(total) + QStringLiteral("\r") + QStringLiteral("正确吗?"),
        ui::Button::Yes | ui::Button::No);
    if (answer == ui::Button::Yes) {
        // Yes fills in the amount but does not finish the save. The Abort below stops it for both
        // answers, so the user sees the figure first; the next OK then finds a difference of zero,
        // if the lines are unchanged.
        amount->setAsMoney(total);
    } else {
        editChequeAmount->setFocus();
    }
    throw ui::Abort();
}

// Lines ------------------------------------------------------------------------------------------

std::optional<AllocatedInvoice> TfrmARPayment::lineInvoice() const
{
    // Reads the invoice from the database and not through the lookup table, so the amount owing
    // used for filling and checking is the one stored now.
    const ReceiptTables &t = receipts_.tables;
    const store::Field *invoice = lines()->fieldByName(t.invoiceKeyField);
    if (invoice->isNull())
        return std::nullopt;
    store::Statement st = database()->prepare(
        QStringLiteral("SELECT InvoiceAmount, Owing, DiscPC, DiscDays, InvoiceDate FROM %1"
                       " WHERE %2 = ?")
            .arg(t.invoiceTable, t.invoiceKeyField));
    st.bind(1, invoice->value());
    if (!st.step())
        return std::nullopt;
    AllocatedInvoice a;
    a.invoiceAmount = Money::fromRaw(st.columnInt64(0));
    a.owing = Money::fromRaw(st.columnInt64(1));
    a.discPC = st.column(2).toDouble();
    a.discDays = st.column(3).toInt();
    // Without a stored date invoiceDate keeps its initial value, and fillAllocation has to cope
    // with that.
    if (!st.columnIsNull(4))
        a.invoiceDate = store::dateFromStorage(st.column(4).toString());
    return a;
}

// Decides whether an invoice may stand on this line. It must belong to the receipt's party, be
// posted and not be on another line of the same receipt. A receipt without a party accepts no
// invoice. Values put back by a restore and an emptied field are let through; checkLine later
// refuses a line without an invoice.
void TfrmARPayment::checkLineInvoice(const QVariant &value)
{
    if (isRestoring() || value.isNull())
        return;
    const ReceiptTables &t = receipts_.tables;
    store::Statement st
        = database()->prepare(QStringLiteral("SELECT InvoiceNo, Posted, %3 FROM %1 WHERE %2 = ?")
                                  .arg(t.invoiceTable, t.invoiceKeyField, t.partyField));
    st.bind(1, value);
    const QVariant customer = header()->fieldByName(t.partyField)->value();
    // Only the receipt's party's invoices are offered.
    if (!st.step() || customer.isNull() || st.column(2).toLongLong() != customer.toLongLong())
        throw ui::UserError(receiptInvoiceWords(receipts_).notFoundText, DBGrid1);
    const QString number = st.column(0).toString();
    const QString quoted = QStringLiteral("单据 '") + number + QStringLiteral("'");
    if (!st.column(1).toBool())
        throw ui::UserError(quoted + QStringLiteral(" 尚未登帐"), DBGrid1);
    store::Statement on
        = database()->prepare(QStringLiteral("SELECT Seq FROM %1 WHERE PaymentID = ? AND %2 = ?")
                                  .arg(t.allocationTable, t.invoiceKeyField));
    on.bind(1, documentKey());
    on.bind(2, value);
    const store::Field *seq = lines()->fieldByName(QStringLiteral("Seq"));
    if (on.step() && (seq->isNull() || on.columnInt64(0) != seq->asLargeInt()))
        throw ui::UserError(quoted + QStringLiteral(" 已经在该收款单上"), DBGrid1);
}

void TfrmARPayment::lineInvoiceChanged()
{
    if (isRestoring() || lines()->fieldByName(receipts_.tables.invoiceKeyField)->isNull())
        return;
    // Choosing an invoice overwrites the line's three amounts, including ones typed before. The
    // restoring test above keeps this from happening when old values are put back.
    fillLine(FillRule::PayDiscountIfDue);
}

// Computes the line's amounts from its invoice and a rule. It does nothing when the receipt cannot
// be edited, when no invoice is found, or when there are no lines and none is being added. A first
// line being inserted passes, as its state is not Browse.
void TfrmARPayment::fillLine(FillRule rule)
{
    if (!isEditable() || (lines()->isEmpty() && lines()->state() == store::DatasetState::Browse))
        return;
    const std::optional<AllocatedInvoice> invoice = lineInvoice();
    if (!invoice)
        return;
    lineSource()->edit();
    const QDate paymentDate = header()->fieldByName(QStringLiteral("PaymentDate"))->asDate();
    const AllocationAmounts a = fillAllocation(rule, *invoice, paymentDate);
    // All three fields are written, even where the rule gives no value, so nothing is left over
    // from an earlier rule. The write-off comes last and its change hook then adjusts the account.
    setAmount(lines()->fieldByName(QStringLiteral("PaymentAmount")), a.payment);
    setAmount(lines()->fieldByName(QStringLiteral("DiscTakenAmount")), a.discount);
    setAmount(lines()->fieldByName(QStringLiteral("WriteOffAmount")), a.writeOff);
}

// Keeps account and write-off together. An amount of zero removes the account; another amount
// keeps an account already chosen, or else takes the default one of the party's currency. If the
// party has no currency or the currency no default, the account stays empty and is left for
// checkLine to judge.
void TfrmARPayment::writeOffChanged()
{
    if (isRestoring())
        return;
    const store::Field *writeOff = lines()->fieldByName(QStringLiteral("WriteOffAmount"));
    store::Field *account = lines()->fieldByName(QStringLiteral("WriteOffGLAccountID"));
    if (writeOff->asMoney().isZero()) {
        if (!account->isNull())
            account->clear();
        return;
    }
    if (!account->isNull())
        return;
    const std::optional<qint64> currency = customerCurrency();
    if (!currency)
        return;
    store::Statement st = database()->prepare(
        QStringLiteral("SELECT DfltWriteOffGLAccountID FROM Currency WHERE CurrencyID = ?"));
    st.bind(1, *currency);
    if (st.step() && !st.columnIsNull(0))
        account->setAsInteger(st.columnInt64(0));
}

// How strict the test is depends on the grid column the cursor is in. In the account column an
// unknown or suspended account is refused; in the name column just a suspended one is, and the
// cursor goes back to the account. An empty or zero value passes.
void TfrmARPayment::checkWriteOffAccount(const QVariant &value)
{
    if (isRestoring() || value.isNull() || value.toLongLong() == 0)
        return;
    const int column = DBGrid1->currentIndex().column();
    if (column != colAccount && column != colAccountName)
        return; // the default account of the currency is not tested
    store::Statement st = database()->prepare(QStringLiteral(
        "SELECT Suspended, GLAccount, AccountName FROM GLAccnt WHERE GLAccountID = ?"));
    st.bind(1, value);
    // The result of step is kept because the row's columns may be read only when there is a row;
    // both branches look at it first.
    const bool found = st.step();
    if (column == colAccount) {
        if (!found)
            throw ui::UserError(receiptAccountWords().notFoundText, DBGrid1);
        if (st.column(0).toBool())
            throw ui::UserError(QStringLiteral("科目已经暂停"), DBGrid1);
        return;
    }
    if (found && st.column(0).toBool()) {
        focusGridColumn(colAccount);
        throw ui::UserError(QStringLiteral("科目 '") + st.column(1).toString()
                + QStringLiteral(": ") + st.column(2).toString() + QStringLiteral("'")
                + QStringLiteral(" 已经暂停"),
            DBGrid1);
    }
}

// The last test before a line is stored. It gathers the account, the amounts and the invoice's
// open balance, lets checkAllocation judge them and turns the verdict into a question or an error.
// The cursor is put in the column concerned before a refusal, so the user can correct it at once.
void TfrmARPayment::checkLine()
{
    const store::Field *account = lines()->fieldByName(QStringLiteral("WriteOffGLAccountID"));
    const std::optional<qint64> accountId = store::keyOf(*account);
    // Stays false for an empty account as well; checkAllocation is also given the key, so it can
    // tell a missing account from an unknown one.
    bool accountExists = false;
    if (accountId) {
        store::Statement st
            = database()->prepare(QStringLiteral("SELECT 1 FROM GLAccnt WHERE GLAccountID = ?"));
        st.bind(1, *accountId);
        accountExists = st.step();
    }
    store::Field *writeOffField = lines()->fieldByName(QStringLiteral("WriteOffAmount"));
    // The values go in by position: payment, discount, write-off.
    const AllocationAmounts line { amountOf(lines()->fieldByName(QStringLiteral("PaymentAmount"))),
        amountOf(lines()->fieldByName(QStringLiteral("DiscTakenAmount"))),
        amountOf(writeOffField) };
    const std::optional<AllocatedInvoice> invoice = lineInvoice();
    if (!invoice) {
        focusGridColumn(colInvoice);
        throw ui::UserError(
            receiptLineError(QStringLiteral("字段 '应收单据编号' 必须输入数值...")), DBGrid1);
    }
    // The balance is taken from the invoice row just read, not from the Owing column shown in the
    // grid.
    AllocationVerdict verdict = checkAllocation(line, invoice->owing, accountId, accountExists);
    if (verdict.check == AllocationCheck::AskWriteOffRest) {
        DBGrid1->setFocus();
        const ui::Button answer = ui::Messages::question(
            receipts_.writeOffQuestion + allocationAmountText(verdict.rest) + QStringLiteral("?"),
            ui::Button::Yes | ui::Button::No);
        if (answer == ui::Button::Yes) {
            // With a rest of 5, Yes writes 5 as the write-off, and the change hook looks for a
            // default account. Abort then keeps the line from being stored, so the user can look
            // at both before going on.
            writeOffField->setAsMoney(verdict.rest);
            focusGridColumn(colWriteOff);
            throw ui::Abort();
        }
        // The tests go on after it.
        AllocationAmounts asked = line;
        // After No the line is judged as if a write-off of zero had been typed, so the remaining
        // tests still apply. The field itself is not changed. Should the same request come back it
        // is dropped, so the question is put once per attempt.
        asked.writeOff = Money();
        verdict = checkAllocation(asked, invoice->owing, accountId, accountExists);
        if (verdict.check == AllocationCheck::AskWriteOffRest)
            verdict = {};
    }
    // The two cases that return let the line be stored. AskWriteOffRest is listed so that the
    // switch names the value, although it has been dealt with above.
    switch (verdict.check) {
    case AllocationCheck::Passes:
    case AllocationCheck::AskWriteOffRest:
        return;
    case AllocationCheck::WriteOffAccountMissing:
        // The account column is quiet just while the code moves the cursor into it. It has to be
        // switched back before the throw, or it would stay quiet afterwards.
        accountColumn_->setQuiet(true);
        focusGridColumn(colAccount);
        accountColumn_->setQuiet(false);
        throw ui::UserError(
            receiptLineError(QStringLiteral("字段 '销帐科目' 必须输入数值...")), DBGrid1);
    case AllocationCheck::WriteOffAccountUnknown:
        accountColumn_->setQuiet(true);
        focusGridColumn(colAccount);
        accountColumn_->setQuiet(false);
        throw ui::UserError(receiptLineError(receipts_.accountNotFound), DBGrid1);
    case AllocationCheck::DiscountNotSettling:
        focusGridColumn(colDiscount);
        throw ui::UserError(receiptLineError(receipts_.discountNotSettling), DBGrid1);
    case AllocationCheck::WriteOffNotSettling:
        focusGridColumn(colWriteOff);
        throw ui::UserError(QStringLiteral("注销必须和单据余额相等: ")
                + allocationAmountText(verdict.rest) + QStringLiteral("\r")
                + QStringLiteral("确认变化或者按 Esc 键取消操作"),
            DBGrid1);
    }
}

// Lets the user choose from a list of the party's invoices. Pending input is committed first, so
// that the party and the current invoice handed to the list are the values on screen.
void TfrmARPayment::pickLineInvoice()
{
    commitControls();
    if (!isEditable())
        return;
    store::Field *invoice = lines()->fieldByName(receipts_.tables.invoiceKeyField);
    // Declared outside the block so that the hourglass covers reading the invoices and is gone
    // before the list waits for the user.
    std::unique_ptr<TfrmReceiptInvoices> list;
    {
        ui::Hourglass hourglass;
        list = std::make_unique<TfrmReceiptInvoices>(
            offeredInvoices(*database(), receipts_.tables,
                store::keyOf(*header()->fieldByName(receipts_.tables.partyField)),
                store::keyOf(*invoice), receipts_.offerPostedOnly),
            store::keyOf(*invoice), this);
    }
    if (ui::exec(*list) != QDialog::Accepted)
        return;
    const std::optional<qint64> chosen = list->chosen();
    if (!chosen || !lineSource()->edit())
        return;
    // Setting the field runs the same hooks as typing: the invoice is checked first, and then the
    // amounts are filled in.
    invoice->setAsInteger(*chosen);
}

void TfrmARPayment::pickWriteOffAccount()
{
    commitControls();
    // The column is tested again because gridColumnEntered queues this call, and the cursor may
    // have moved on before it runs.
    if (!isEditable() || DBGrid1->currentIndex().column() != colAccount)
        return;
    store::Field *account = lines()->fieldByName(QStringLiteral("WriteOffGLAccountID"));
    const std::optional<qint64> chosen = pick(
        ledger::accountPickerKind(), store::keyOf(*account), [this](std::optional<qint64> current) {
            return ledger::chooseAccount(database(), current);
        });
    if (!chosen || !lineSource()->edit())
        return;
    // Goes through checkWriteOffAccount with the cursor in the account column, so a suspended
    // account chosen from the list is refused too.
    account->setAsInteger(*chosen);
}

void TfrmARPayment::gridColumnEntered(int column)
{
    // The account picker opens on entering its column while a write-off is typed.
    if (column != colAccount || !isEditable() || !DBGrid1->hasFocus())
        return;
    // Together with the next test this limits the picker to a line that has a write-off but still
    // lacks its account. Passing through the column otherwise opens nothing.
    if (lines()->fieldByName(QStringLiteral("WriteOffAmount"))->asMoney().isZero())
        return;
    if (!lines()->fieldByName(QStringLiteral("WriteOffGLAccountID"))->isNull())
        return;
    // Deferred to the event loop, so the change of cell is complete before a modal window opens.
    // With `this` as context Qt drops the call if the form is gone by then, and the guard handles
    // errors that would otherwise escape into the event loop.
    QTimer::singleShot(0, this, [this] { ui::guarded([this] { pickWriteOffAccount(); }); });
}

void TfrmARPayment::gridEnter()
{
    const int column = DBGrid1->currentIndex().column();
    // Enter in the invoice, date or owing column goes straight to the payment, passing over the
    // two read-only columns.
    if (column >= colInvoice && column <= colOwing) {
        focusGridColumn(colPayment);
        return;
    }
    if (column == colAccount
        && lines()->fieldByName(QStringLiteral("WriteOffAmount"))->asMoney().isZero()
        && lines()->fieldByName(QStringLiteral("WriteOffGLAccountID"))->isNull()) {
        // Nothing to write off: on to the next line.
        focusGridColumn(colAccountName);
    }
    // Also runs after the step to the account name above, so the frame moves on from there as from
    // the end of the line.
    core::DocumentEditor::gridEnter();
}

// Display ----------------------------------------------------------------------------------------

void TfrmARPayment::updateDisplay()
{
    // The frame refreshes its own part first. The fields below are read only when the header is
    // open, so a call before the tables are opened stops at the next test.
    core::DocumentEditor::updateDisplay();
    if (!header()->isOpen())
        return;
    // A receipt being inserted counts as a row even while the table is still empty, so the first
    // receipt shows its party's address as well.
    const bool hasRow = header()->state() == store::DatasetState::Insert || !header()->isEmpty();
    lblReconciled->setVisible(
        hasRow && header()->fieldByName(QStringLiteral("Reconciled"))->asBool());
    const store::Field *customer = header()->fieldByName(receipts_.tables.partyField);
    txtAddress->setVisible(hasRow && !customer->isNull());
    QString address;
    if (hasRow && !customer->isNull()) {
        // The lines of the customer's address as one text, as the customer lookup gives it.
        QStringList parts;
        for (const char *field : { "AddressLine1", "AddressLine2", "City", "StateProv" }) {
            const QString part = tblCustomer
                                     ->lookup(receipts_.tables.partyField, { customer->value() },
                                         QLatin1String(field))
                                     .toString()
                                     .trimmed();
            // Blank parts are left out, so no double spaces arise: "1 High St", "", "Leeds", ""
            // becomes "1 High St Leeds".
            if (!part.isEmpty())
                parts << part;
        }
        address = parts.join(QLatin1Char(' '));
    }
    // Set in every case, so the address of the receipt shown before does not remain when there is
    // no party now.
    txtAddress->setText(address);
}

// Buttons ----------------------------------------------------------------------------------------

void TfrmARPayment::btnCustomerClick()
{
    openListAtField(receipts_.partyList, receipts_.tables.partyField);
}

void TfrmARPayment::btnBankClick()
{
    openListAtField(core::banksList(), QStringLiteral("BankID"));
}

void TfrmARPayment::btnSalesmanClick()
{
    openListAtField(core::salesmenList(), QStringLiteral("SalesmanID"));
}

// Keys -------------------------------------------------------------------------------------------

bool TfrmARPayment::keyPreview(QWidget *target, QKeyEvent *event)
{
    // The keypad flag is taken off, so Delete on the numeric keypad counts as a plain Delete.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    // The lookup columns see a key before the form does, and true means that it has been used and
    // goes no further.
    if (invoiceColumn_->handleKey(target, event) || accountColumn_->handleKey(target, event))
        return true;
    // Delete in the account columns clears the account.
    if (event->key() == Qt::Key_Delete && mods == Qt::NoModifier && target == DBGrid1
        && isEditable()) {
        const int column = DBGrid1->currentIndex().column();
        if (column == colAccount || column == colAccountName) {
            // Clears the key behind both account columns, since the name is just looked up from
            // it. The key press is used up even if the line cannot be edited.
            ui::guarded([this] {
                if (lineSource()->edit())
                    lines()->fieldByName(QStringLiteral("WriteOffGLAccountID"))->clear();
            });
            return true;
        }
    }
    return core::DocumentEditor::keyPreview(target, event);
}

// Showing ----------------------------------------------------------------------------------------

TfrmARPayment *TfrmARPayment::showNew(
    const store::DatabasePtr &db, const core::ModuleContext *context)
{
    ui::Hourglass hourglass;
    // The context is set before the new document is started, so it is there for whatever that step
    // triggers.
    return core::showPrepared(new TfrmARPayment(db), [context](TfrmARPayment &f) {
        f.setContext(context);
        f.newDocument();
    });
}

TfrmARPayment *TfrmARPayment::showPayment(
    const store::DatabasePtr &db, qint64 id, const core::ModuleContext *context)
{
    // openDocument's result is passed on, and a receipt that cannot be found makes this method
    // return null; the opener registered below relies on that.
    return core::showPrepared(new TfrmARPayment(db), [&](TfrmARPayment &f) {
        f.setContext(context);
        return f.openDocument(id);
    });
}

// Registers two ways in: by window name, which gives a new receipt, and as opener for the source
// and type words of customer receipts, which shows an existing one by its key. Both keep a pointer
// to `context`, so it must outlive the registrations.
void registerReceiptEditor(core::ModuleContext &context)
{
    core::ModuleContext *ctx = &context;
    context.registerWindow(QStringLiteral("frmARPayment"), [ctx]() -> QWidget * {
        // The unique_ptr owns the editor until it is ready. If starting the new document throws,
        // the editor is destroyed; otherwise release hands it to the caller.
        auto editor = std::make_unique<TfrmARPayment>(ctx->company());
        editor->setContext(ctx);
        editor->newDocument();
        return editor.release();
    });
    context.registerDocumentOpener(customerReceipts().source, customerReceipts().transType,
        customerReceipts().partyField, [ctx](qint64 id) {
            ui::Hourglass hourglass;
            // The entry a user follows may refer to a receipt that no longer exists, so a null
            // result becomes a message instead of no reaction.
            if (!TfrmARPayment::showPayment(ctx->company(), id, ctx))
                throw ui::UserError(QStringLiteral("销售收款单未找到...\r可能已经被删除."));
        });
}

} // namespace sales

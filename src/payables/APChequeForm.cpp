/*
 * Runs the window for entering a payment to a vendor: one cheque header and a grid of lines, each
 * paying one invoice. The family description and the hooks set in connectEvents tie these methods
 * to the shared document editor. Choosing an invoice on a line runs checkInvoiceChoice, then
 * proposePayment, whose amount passes through checkPayment. The map storedLines_ pairs each stored
 * invoice with its line's Seq, so the same invoice can't be put on a second line; it has to be
 * refreshed whenever lines are loaded, stored or deleted. checkHeaderFields applies one set of
 * rules to void cheques and another to ordinary ones.
 */
#include "payables/APChequeForm.h"

#include "core/DateText.h"
#include "core/LookupColumn.h"
#include "core/ModuleContext.h"
#include "core/OpenAndLocate.h"
#include "core/PostingPeriod.h"
#include "core/WindowCommands.h"
#include "report/Format.h"
#include "store/Counter.h"
#include "store/Key.h"
#include "store/Table.h"
#include "store/Transaction.h"
#include "ui/Buttons.h"
#include "ui/DataSource.h"
#include "ui/DateButton.h"
#include "ui/DbCheck.h"
#include "ui/DbDateEdit.h"
#include "ui/DbEdit.h"
#include "ui/DbGrid.h"
#include "ui/DbLookupCombo.h"
#include "ui/Dialog.h"
#include "ui/Errors.h"
#include "ui/Hourglass.h"
#include "ui/Messages.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace payables {

namespace {

    // The section after the semicolon formats negative amounts, which appear in parentheses
    // instead of with a minus sign.
    const QString kAmountFormat = QStringLiteral("#,###,##0.00#;(#,###,##0.00#)");

    // Null and unreadable dates both come back as nullopt, so callers have one case to test and
    // never hold an invalid QDate.
    std::optional<QDate> dateOf(const QVariant &v)
    {
        if (v.isNull())
            return std::nullopt;
        const QDate d = v.toDate();
        return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
    }

    // Amounts are stored as whole raw units, so no floating point is involved. Null counts as
    // zero, which means a caller can't tell an amount that was never filled in from a real zero.
    Money moneyOf(const QVariant &stored)
    {
        return Money::fromRaw(stored.isNull() ? 0 : stored.toLongLong());
    }

    QString quoted(const QString &text)
    {
        return QStringLiteral("'") + text + QStringLiteral("'");
    }

} // namespace

// Lists what the pick dialog may offer. Without a vendor the list is empty, not the invoices of
// every vendor.
std::vector<OpenInvoiceRow> openInvoices(
    store::Database &db, std::optional<qint64> vendorId, std::optional<qint64> chequeId)
{
    std::vector<OpenInvoiceRow> rows;
    if (!vendorId)
        return rows;
    // The second condition keeps invoices this cheque already pays even when nothing is owing any
    // more. An invoice of 100 fully paid by this cheque has Owing 0 and would otherwise vanish
    // from the list while its own line is being edited. Because the test is <> 0, invoices with a
    // negative balance are listed too. APInvoiceID settles the order between equal invoice
    // numbers.
    store::Statement st = db.prepare(
        QStringLiteral("SELECT APInvoiceID, InvoiceNo, InvoiceDate, InvoiceAmount, Owing FROM APInv"
                       " WHERE VendorID = ? AND (Owing <> 0 OR APInvoiceID IN"
                       " (SELECT APInvoiceID FROM APInvChq WHERE ChequeID = ?))"
                       " ORDER BY InvoiceNo, APInvoiceID"));
    st.bind(1, *vendorId);
    // For a cheque without a key a null is bound. In SQL a comparison with null matches no row, so
    // the subquery is empty and only the Owing test decides.
    st.bind(2, chequeId ? QVariant(*chequeId) : QVariant());
    while (st.step()) {
        rows.push_back({ st.columnInt64(0), st.column(1).toString(), st.column(2).toDate(),
            moneyOf(st.column(3)), moneyOf(st.column(4)) });
    }
    return rows;
}

// Reads the invoice from the database at each call instead of using the lookup fields of the line,
// so the payment rules work on the stored balances. The result is nullopt when the invoice no
// longer exists; the column numbers below follow the order of the SELECT list.
std::optional<ChequeInvoice> readChequeInvoice(store::Database &db, qint64 id)
{
    store::Statement st = db.prepare(
        QStringLiteral("SELECT InvoiceAmount, PaidAmount, DiscountAmount, Owing, DiscountDate,"
                       " DiscountTaken FROM APInv WHERE APInvoiceID = ?"));
    st.bind(1, id);
    if (!st.step())
        return std::nullopt;
    ChequeInvoice invoice;
    invoice.invoiceAmount = moneyOf(st.column(0));
    invoice.paidAmount = moneyOf(st.column(1));
    invoice.discountAmount = moneyOf(st.column(2));
    invoice.owing = moneyOf(st.column(3));
    invoice.discountDate = dateOf(st.column(4));
    invoice.discountTaken = st.columnInt64(5) != 0;
    return invoice;
}

// Describes the cheque tables and texts to the shared editor. The header and its lines are joined
// by ChequeID, and the two amount fields name the header total and the line value.
core::DocumentFamily apChequeFamily()
{
    core::DocumentFamily f;
    f.formName = QStringLiteral("frmAPCheque");
    f.caption = QStringLiteral("付款单");
    f.newCaption = QStringLiteral("新付款单");
    f.headerTable = QStringLiteral("APCheq");
    f.keyField = QStringLiteral("ChequeID");
    f.numberField = QStringLiteral("ChequeNo");
    f.partyField = QStringLiteral("VendorID");
    f.amountField = QStringLiteral("ChequeAmount");
    f.lines.table = QStringLiteral("APInvChq");
    f.lines.keyField = QStringLiteral("ChequeID");
    // Just these four fields belong to the line table. The invoice number, dates and balances
    // shown in the grid are lookup fields on APInv, so they must stay out of this list.
    f.lines.savedFields = QStringList { "APInvoiceID", "ChequeID", "Seq", "PaymentAmount" };
    f.lineAmountField = QStringLiteral("PaymentAmount");
    f.periodTexts.yearNotTwoDigits = QStringLiteral("月份不合法...\r输入年份必须是 2 位数");
    // Cheque numbers are not unique: a store error is shown as it comes.
    f.numberExistsText.clear();
    f.listFormName = QStringLiteral("frmAPCheques");
    f.periodLabel = QStringLiteral("会计期间：");
    return f;
}

TfrmAPCheque::TfrmAPCheque(store::DatabasePtr db, QWidget *parent)
    : core::DocumentEditor(apChequeFamily(), std::move(db), parent)
{
    // Builds a read-only table owned by this window. A null index name leaves the table in its
    // default order.
    const auto lookupTable = [this](const char *table, const char *index) {
        auto *t = new store::Table(database(), QLatin1String(table), this);
        t->setObjectName(QStringLiteral("tbl") + QLatin1String(table));
        t->setReadOnly(true);
        if (index)
            t->setIndexName(QLatin1String(index));
        return t;
    };
    tblVendor = lookupTable("Vendor", nullptr);
    tblBank = lookupTable("Bank", "BankName1");
    tblSalesman = lookupTable("Salesman", nullptr);
    tblSalesman->addCalcField(QStringLiteral("FullName"), store::FieldType::Text, 61);
    // Joins the last name and the first name with nothing between them, last name first. FullName
    // exists just as this calculated field, and cboSalesman shows it.
    tblSalesman->hooks.calcFields = [](store::Dataset &ds) {
        ds.fieldByName(QStringLiteral("FullName"))
            ->setAsString(ds.fieldByName(QStringLiteral("LastName"))->asString()
                + ds.fieldByName(QStringLiteral("FirstName"))->asString());
    };
    tblAPInv = lookupTable("APInv", nullptr);

    // Invoice columns shown beside each line. Each name serves twice, as the field on the line and
    // as the source field in APInv, so the two have to match.
    const struct
    {
        const char *name;
        store::FieldType type;
        int size;
    } invoiceFields[] = {
        { "InvoiceNo", store::FieldType::Text, 10 },
        { "InvoiceDate", store::FieldType::Date, 0 },
        { "DueDate", store::FieldType::Date, 0 },
        { "InvoiceAmount", store::FieldType::Currency, 0 },
        { "Owing", store::FieldType::Currency, 0 },
        { "DiscountAmount", store::FieldType::Currency, 0 },
        { "DiscountDate", store::FieldType::Date, 0 },
        { "DiscountTaken", store::FieldType::Boolean, 0 },
    };
    // APInvoiceID on the line finds the invoice row, and the field then shows that row's value.
    // These fields are added before openTables opens the lines.
    for (const auto &f : invoiceFields) {
        lines()->addLookupField(QLatin1String(f.name), f.type, f.size,
            QStringLiteral("APInvoiceID"), tblAPInv, QStringLiteral("APInvoiceID"),
            QLatin1String(f.name));
    }

    // The lines in the order they were entered.
    lines()->setIndexName(QStringLiteral("ChequeIDSeq"));
    // The window comes before the events, because connectEvents uses invoiceColumn_, chkVoid and
    // the buttons created there.
    buildWindow();
    connectEvents();
    // The lookup tables are opened ahead of the document's own tables, so the lookup fields and
    // combo boxes have their sources ready when the document opens.
    for (store::Table *t : { tblVendor, tblBank, tblSalesman, tblAPInv })
        t->open();
    openTables();
}

TfrmAPCheque::~TfrmAPCheque()
{
    // The check box shows its field again when the tables go; among siblings already deleted
    // its button group search would read freed widgets.
    delete chkVoid;
}

// Creates the controls, lays them out and then hands them to the shared editor. The order matters:
// the setter calls at the end take pointers to controls that have to exist by then.
void TfrmAPCheque::buildWindow()
{
    const auto named = [](auto *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    ui::DataSource *ds = headerSource();

    editVendorNo = named(new QLineEdit(this), "editVendorNo");
    editVendorNo->setMaxLength(10);
    editVendorNo->setFixedWidth(90);
    // Makes a combo that stores the key of the chosen row in a header field but displays other
    // fields of the list. The vendor combo, for example, writes VendorID and shows VendorName and
    // VendorNo.
    const auto combo = [&](const char *name, const char *field, store::Table *list, const char *key,
                           const char *shown) {
        auto *c = named(new ui::DbLookupCombo(this), name);
        c->setDataSource(ds);
        c->setDataField(QLatin1String(field));
        c->setListSource(new ui::DataSource(list, this));
        c->setKeyField(QLatin1String(key));
        c->setListFields(QLatin1String(shown));
        return c;
    };
    cboVendor = combo("cboVendor", "VendorID", tblVendor, "VendorID", "VendorName;VendorNo");
    cboVendor->setDropDownWidth(300);
    cboBank = combo("cboBank", "BankID", tblBank, "BankID", "BankName");
    cboSalesman = combo("cboSalesman", "SalesmanID", tblSalesman, "SalesmanID", "FullName");
    const auto button = [&](const char *name) {
        QPushButton *b = ui::lookupButton(this, QLatin1String(name), 32);
        b->setFocusPolicy(Qt::StrongFocus);
        return b;
    };
    btnVendor = button("btnVendor");
    btnBank = button("btnBank");
    btnSalesman = button("btnSalesman");

    editChequeNo = named(new ui::DbEdit(ds, QStringLiteral("ChequeNo"), this), "editChequeNo");
    editChequeNo->setFixedWidth(90);
    editChequeAmount
        = named(new ui::DbEdit(ds, QStringLiteral("ChequeAmount"), this), "editChequeAmount");
    editChequeAmount->setFixedWidth(100);
    // The amount follows from the lines and is not typed. Both the data binding and the widget are
    // made read-only, and without a focus policy the control is also skipped by Tab and mouse
    // clicks.
    editChequeAmount->setDataReadOnly(true);
    editChequeAmount->setReadOnly(true);
    editChequeAmount->setFocusPolicy(Qt::NoFocus);
    editChequeAmount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    editChequeAmount->setStyleSheet(QStringLiteral("background: #e0e0e0;"));

    editChequeDate
        = named(new ui::DbDateEdit(ds, QStringLiteral("ChequeDate"), this), "editChequeDate");
    // Turns typed text into a date. The separators are removed merely to test for an empty mask;
    // the conversion itself works on the full text. A null QDate is the result that stands for no
    // date.
    editChequeDate->setParser([](const QString &text) {
        // The mask's blanks alone ("  -  -  ") clear the date.
        QString bare = text;
        bare.remove(QLatin1Char(' ')).remove(QLatin1Char('-')).remove(QLatin1Char('_'));
        if (bare.isEmpty())
            return QDate();
        return core::TextToDate(core::MaskedDateText(text, QStringLiteral("yyyyMMdd")));
    });
    editChequeDate->setFormatter([](const QDate &d) {
        return report::displayText(QVariant(d), QStringLiteral("yyyy mmm dd"));
    });
    editChequeDate->setToday([] { return core::today(); });
    editChequeDate->setCaption(QStringLiteral("付款单日期"));
    editChequeDate->setFixedWidth(120);
    named(editChequeDate->button(), "btnChequeDate");

    chkVoid = named(new ui::DbCheck(this), "chkVoid");
    chkVoid->setText(QStringLiteral("无效："));
    // Right-to-left layout puts the caption to the left of the box, in line with the other labels.
    chkVoid->setLayoutDirection(Qt::RightToLeft);
    chkVoid->setDataSource(ds);
    chkVoid->setDataField(QStringLiteral("Void"));

    txtAddress = named(new QLabel(this), "txtAddress");
    txtAddress->setWordWrap(true);
    lblReconciled = named(new QLabel(QStringLiteral("调整"), this), "lblReconciled");
    lblReconciled->setStyleSheet(QStringLiteral("color: purple;"));
    lblReconciled->setVisible(false);

    DBGrid1 = named(new ui::DbGrid(lineSource(), this), "DBGrid1");
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // The column order must agree with the col constants, which are used as indexes for hiding
    // columns, for focus and for the invoice lookup. The user can type in the first and last
    // columns alone; the rest mirror the invoice.
    DBGrid1->setColumns({
        ui::GridColumn(QStringLiteral("APInvoiceID"), QStringLiteral("应付单据编号"), 90)
            .withAlignment(Qt::AlignLeft | Qt::AlignVCenter),
        ui::GridColumn(QStringLiteral("InvoiceDate"), QStringLiteral("日期"), 80).withReadOnly(),
        ui::GridColumn(QStringLiteral("DueDate"), QStringLiteral("到期日"), 80).withReadOnly(),
        ui::GridColumn(
            QStringLiteral("InvoiceAmount"), QStringLiteral("应付金额"), 90, kAmountFormat)
            .withReadOnly()
            .withAlignment(right),
        ui::GridColumn(QStringLiteral("Owing"), QStringLiteral("未付金额"), 90, kAmountFormat)
            .withReadOnly()
            .withAlignment(right),
        ui::GridColumn(QStringLiteral("DiscountAmount"), QStringLiteral("折扣"), 80, kAmountFormat)
            .withReadOnly()
            .withAlignment(right),
        ui::GridColumn(
            QStringLiteral("PaymentAmount"), QStringLiteral("本次付款金额"), 100, kAmountFormat)
            .withAlignment(right),
    });
    // Hidden columns keep their place, so the indexes of the columns after them, such as the
    // payment column, don't shift.
    DBGrid1->setColumnHidden(colDueDate, true);
    DBGrid1->setColumnHidden(colDiscount, true);
    // The cell holds the APInvoiceID key, while the user types and sees InvoiceNo. The suspended
    // field is left empty because no such field is named for invoices.
    core::LookupWords words;
    words.keyField = QStringLiteral("APInvoiceID");
    words.codeField = QStringLiteral("InvoiceNo");
    words.suspendedField.clear();
    words.notFoundText = QStringLiteral("应付单据未找到");
    words.codeWidth = 10;
    words.pickAction = QStringLiteral("actPickInvoice");
    words.pickTip = QStringLiteral("选择应付单据");
    // The first callback opens the pick list for the current line; the second tells the column
    // whether the document may be changed at that moment.
    invoiceColumn_ = new core::LookupColumn(
        DBGrid1, colInvoiceNo, tblAPInv, words, [this] { pickLineInvoice(); },
        [this] { return isEditable(); });

    const auto label = [&](const char *text) { return new QLabel(QString::fromUtf8(text), this); };
    auto *header = new QGridLayout;
    header->addWidget(label("供应商："), 0, 0);
    auto *vendorLine = new QHBoxLayout;
    vendorLine->addWidget(editVendorNo);
    vendorLine->addWidget(cboVendor, 1);
    vendorLine->addWidget(btnVendor);
    header->addLayout(vendorLine, 0, 1);
    header->addWidget(label("付款单号："), 0, 2);
    header->addWidget(editChequeNo, 0, 3);
    header->addWidget(txtAddress, 1, 1, 2, 1);
    header->addWidget(label("银行："), 1, 2);
    auto *bankLine = new QHBoxLayout;
    bankLine->addWidget(cboBank, 1);
    bankLine->addWidget(btnBank);
    header->addLayout(bankLine, 1, 3);
    header->addWidget(label("金额："), 2, 2);
    header->addWidget(editChequeAmount, 2, 3);

    auto *salesmanLine = new QHBoxLayout;
    // The period line leaves the salesman what its longest name needs, not less.
    cboSalesman->setMinimumWidth(120);
    salesmanLine->addWidget(cboSalesman, 1);
    salesmanLine->addWidget(btnSalesman);
    auto *salesman = new QWidget(this);
    salesman->setLayout(salesmanLine);
    salesmanLine->setContentsMargins(0, 0, 0, 0);
    QHBoxLayout *periodLine = makePeriodLine({ { QStringLiteral("日期："), editChequeDate } },
        { { QString(), chkVoid }, { QStringLiteral("经手人："), salesman } }, { lblReconciled });
    // Both edits belong to the shared editor and are fetched after makePeriodLine. They are kept
    // here because the checks put the focus on them when a period is refused.
    editGLPeriod = periodEdit();
    editGLYear = yearEdit();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addLayout(periodLine);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(makeButtonPanel());
    resize(640, 400);

    // The tab order is derived from the layout, so this has to come after everything has been
    // placed.
    setTabOrderFromLayout();
    setDataControls(editChequeNo, editChequeDate, editGLPeriod, editGLYear, cboVendor, cboBank,
        cboSalesman, chkVoid);
    setNumberEdit(editChequeNo);
    core::PartyWords vendor { QStringLiteral("Vendor"), QStringLiteral("VendorID"),
        QStringLiteral("VendorNo"), QStringLiteral("VendorName"), QStringLiteral("Suspended"),
        QStringLiteral("供应商编号"), QStringLiteral("供应商") };
    // Suspended vendors are accepted here, so a cheque can still be written to one. The text set
    // next is for a vendor change while lines exist: the pick list offers invoices of the cheque's
    // vendor, so the lines would no longer belong to the new one.
    vendor.acceptSuspended = true;
    vendor.lockedByLinesText = QStringLiteral("供应商不能修改除非首先删除单据");
    setPartyEntry(editVendorNo, vendor);
    setPartyEnterTarget(editChequeNo);
    setClearingCombos({ cboVendor, cboBank, cboSalesman });
    setLineGrid(DBGrid1, chkVoid);
}

// Attaches the rules to the fields and not to the widgets, so they also run when code sets a
// value, as chooseInvoice and proposePayment do.
void TfrmAPCheque::connectEvents()
{
    using store::Field;
    Field *invoice = lines()->fieldByName(QStringLiteral("APInvoiceID"));
    invoiceColumn_->bind(invoice);
    // Validation runs with the proposed value and refuses it by throwing. The change hook below
    // then works from an accepted invoice.
    invoice->hooks.validate = [this](Field &, const QVariant &value) { checkInvoiceChoice(value); };
    invoice->hooks.change = [this](Field &) { proposePayment(); };
    lines()->fieldByName(QStringLiteral("PaymentAmount"))->hooks.validate
        = [this](Field &, const QVariant &value) { checkPayment(value); };
    header()->fieldByName(QStringLiteral("VendorID"))->hooks.change
        = [this](Field &) { vendorChanged(); };
    // Null is let through because a void cheque has no period, and clearing the field must be
    // possible. Otherwise 1 to 12 is accepted: 0 and 13 are both refused.
    header()->fieldByName(QStringLiteral("GLPeriod"))->hooks.validate
        = [this](Field &, const QVariant &value) {
              if (!value.isNull() && (value.toInt() < 1 || value.toInt() > 12))
                  throw ui::UserError(
                      QStringLiteral("%1 必须在 1 和 12 之间").arg(value.toInt()), editGLPeriod);
          };

    ui::connectHandler(chkVoid, &QCheckBox::clicked, this, &TfrmAPCheque::chkVoidClick);
    ui::connectHandler(btnVendor, &QPushButton::clicked, this, &TfrmAPCheque::btnVendorClick);
    ui::connectHandler(btnBank, &QPushButton::clicked, this, &TfrmAPCheque::btnBankClick);
    ui::connectHandler(btnSalesman, &QPushButton::clicked, this, &TfrmAPCheque::btnSalesmanClick);
}

// New cheque and editing ---------------------------------------------------------------------

void TfrmAPCheque::assignNewDocument()
{
    // Only an identifier: the number is typed or given by cheque printing.
    const qint64 id = store::takeCounter(
        *database(), QStringLiteral("APChqCtl"), QStringLiteral("NextChequeID"));
    // The identifier is taken from the counter when the document is started, so lines have a
    // ChequeID to refer to. Clearing storedLines_ at the end matters as well: pairs left from the
    // previous cheque would make its invoices look like duplicates here.
    header()->fieldByName(QStringLiteral("ChequeID"))->setAsInteger(id);
    header()->fieldByName(QStringLiteral("ChequeDate"))->setValue(core::today());
    header()->fieldByName(QStringLiteral("Reconciled"))->setAsBool(false);
    header()->fieldByName(QStringLiteral("Void"))->setAsBool(false);
    storedLines_.clear();
}

// Loads the invoice pairs when editing begins, so that checkInvoiceChoice compares with the lines
// this cheque has in the database.
void TfrmAPCheque::documentEditing()
{
    rebuildStoredLines();
}

void TfrmAPCheque::rebuildStoredLines()
{
    storedLines_.clear();
    store::Statement st = database()->prepare(
        QStringLiteral("SELECT APInvoiceID, Seq FROM APInvChq WHERE ChequeID = ? ORDER BY Seq"));
    st.bind(1, documentKey());
    while (st.step())
        storedLines_.insert(st.columnInt64(0), st.columnInt64(1));
}

// A line still being inserted counts as a line, even when the dataset holds no stored row yet.
bool TfrmAPCheque::hasLines() const
{
    return lines()->state() == store::DatasetState::Insert || !lines()->isEmpty();
}

std::optional<QDate> TfrmAPCheque::chequeDate() const
{
    return dateOf(header()->fieldByName(QStringLiteral("ChequeDate"))->value());
}

// Gives nullopt for a null key, a missing row and a row without a currency alike. Callers that
// must tell these apart need their own query, as checkHeaderFields has for the bank. The table and
// key names go into the SQL text because identifiers can't be bound; pass fixed names there, and
// let data go through the value.
std::optional<qint64> TfrmAPCheque::currencyOf(
    const QString &table, const QString &key, const QVariant &value) const
{
    if (value.isNull())
        return std::nullopt;
    store::Statement st = database()->prepare(
        QStringLiteral("SELECT CurrencyID FROM %1 WHERE %2 = ?").arg(table, key));
    st.bind(1, value);
    if (!st.step() || st.column(0).isNull())
        return std::nullopt;
    return st.columnInt64(0);
}

// Keeps the bank in step with the vendor's currency, which checkHeaderFields later demands. A bank
// that already has the same currency stays as chosen, including when neither has one. Otherwise
// the bank with the lowest BankID in that currency is taken, and if there is none the old choice
// stays and is left for the save check to refuse.
void TfrmAPCheque::vendorChanged()
{
    store::Field *vendor = header()->fieldByName(QStringLiteral("VendorID"));
    if (vendor->isNull())
        return;
    const std::optional<qint64> currency
        = currencyOf(QStringLiteral("Vendor"), QStringLiteral("VendorID"), vendor->value());
    store::Field *bank = header()->fieldByName(QStringLiteral("BankID"));
    if (!bank->isNull()
        && currencyOf(QStringLiteral("Bank"), QStringLiteral("BankID"), bank->value()) == currency)
        return;
    if (!currency)
        return;
    store::Statement st = database()->prepare(
        QStringLiteral("SELECT BankID FROM Bank WHERE CurrencyID = ? ORDER BY BankID LIMIT 1"));
    st.bind(1, *currency);
    if (!st.step())
        return;
    ensureHeaderEditing();
    bank->setAsInteger(st.columnInt64(0));
}

// Brings the date and period in line with the Void field, as checkHeaderFields wants them empty
// for a void cheque and filled for an ordinary one.
void TfrmAPCheque::chkVoidClick()
{
    if (!isEditable())
        return;
    ensureHeaderEditing();
    store::Field *date = header()->fieldByName(QStringLiteral("ChequeDate"));
    store::Field *period = header()->fieldByName(QStringLiteral("GLPeriod"));
    store::Field *year = header()->fieldByName(QStringLiteral("GLYear"));
    if (header()->fieldByName(QStringLiteral("Void"))->asBool()) {
        date->clear();
        period->clear();
        year->clear();
        return;
    }
    date->setValue(core::today());
    const core::PeriodSettings settings = core::PeriodSettings::read(*database());
    // A default of zero or less means there is nothing to propose, so the period or year is left
    // as it is and the user has to enter it.
    if (settings.defaultPeriod.period > 0)
        period->setAsInteger(settings.defaultPeriod.period);
    if (settings.defaultPeriod.year > 0)
        year->setAsInteger(settings.defaultPeriod.year);
}

// Saving ---------------------------------------------------------------------------------------

void TfrmAPCheque::checkHeaderFields()
{
    const auto field
        = [this](const char *name) { return header()->fieldByName(QLatin1String(name)); };
    // Moves the focus to the control at fault and leaves by exception, so the code after a call to
    // refuse can rely on the condition it tested.
    const auto refuse = [](const QString &text, QWidget *focus) {
        if (focus)
            focus->setFocus();
        throw ui::UserError(text, focus);
    };
    // The bank comes first because it is required of void cheques too.
    if (field("BankID")->isNull())
        refuse(QStringLiteral("字段 '银行' 必须输入数值"), cboBank);

    // A void cheque records just a bank and a non-zero number; lines, vendor, date and period all
    // have to be empty. The early return skips the currency, period and amount rules, which would
    // have nothing to work on.
    if (field("Void")->asBool()) {
        if (hasLines())
            refuse(QStringLiteral("单据必须输入如果 \"无效\" 被选择"), DBGrid1);
        if (!field("VendorID")->isNull())
            refuse(QStringLiteral("供应商必须输入 \"无效\" 被选择"), editVendorNo);
        if (field("ChequeNo")->isNull() || field("ChequeNo")->asLargeInt() == 0)
            refuse(QStringLiteral("付款单号必须输入 \"无效\" 被选择"), editChequeNo);
        if (!field("ChequeDate")->isNull())
            refuse(QStringLiteral("付款冲帐日期必须输入如果 \"无效\" 被选择"), editChequeDate);
        if (!field("GLYear")->isNull() || !field("GLPeriod")->isNull())
            refuse(QStringLiteral("月份必须输入数值如果选择 \"无效\""), editGLPeriod);
        return;
    }

    if (field("VendorID")->isNull())
        refuse(QStringLiteral("字段 '供应商' 必须输入数值"), editVendorNo);
    const QVariant bank = field("BankID")->value();
    // Queried directly instead of through currencyOf, because a bank that has been deleted must be
    // refused while a bank without a currency may still be valid.
    store::Statement bankRow
        = database()->prepare(QStringLiteral("SELECT CurrencyID FROM Bank WHERE BankID = ?"));
    bankRow.bind(1, bank);
    if (!bankRow.step())
        refuse(QStringLiteral("银行已经不存在"), cboBank);
    const QVariant bankCurrency = bankRow.column(0);
    const std::optional<qint64> vendorCurrency = currencyOf(
        QStringLiteral("Vendor"), QStringLiteral("VendorID"), field("VendorID")->value());
    // The first test refuses when just one side has a currency, the second when both have one and
    // they differ. Bank 2 with vendor 2 passes, and so does a pair with no currency at all; bank
    // null with vendor 2 is refused.
    if (bankCurrency.isNull() != !vendorCurrency
        || (vendorCurrency && bankCurrency.toLongLong() != *vendorCurrency))
        refuse(QStringLiteral("银行对供应商必须是同一货币"), cboBank);
    if (field("ChequeDate")->isNull())
        refuse(QStringLiteral("字段 '付款冲帐日期' 必须输入数值"), editChequeDate);

    // The settings are read afresh for each check, so a change of fiscal year made elsewhere in
    // the meantime takes effect. A fiscal year of 0 means it hasn't been set up, and no year could
    // be judged against it.
    const core::PeriodSettings settings = core::PeriodSettings::read(*database());
    if (settings.fiscalYear == 0)
        refuse(QStringLiteral("本会计年度还没有定义...\r具体查看 \"帐套信息\"信息"), editGLPeriod);
    if (field("GLYear")->isNull())
        refuse(QStringLiteral("字段 '月份年度' 必须输入数值"), editGLYear);
    const int year = field("GLYear")->asInteger();
    if (year < settings.fiscalYear)
        refuse(QStringLiteral("总账月份在当前财政年度前 \r在\"帐套信息\"信息中定义"), editGLPeriod);
    if (field("GLPeriod")->isNull())
        refuse(QStringLiteral("字段 '月份' 必须输入数值"), editGLPeriod);
    // Works on a copy of the family's texts and gives both out-of-range cases the same wording.
    // Whether the user is stopped or just asked depends on the verdict, not on the text.
    core::PostingPeriodTexts texts = family().periodTexts;
    texts.outsideAllowed = QStringLiteral("总账月份不再有效范围 \r在\"帐套信息\"信息中被定义");
    texts.outsideExpected = texts.outsideAllowed;
    const core::PeriodCheck period
        = core::checkPostingPeriod(settings, year, field("GLPeriod")->asInteger(), texts);
    if (period.verdict == core::PeriodVerdict::Refused)
        refuse(period.message, editGLPeriod);
    // An unusual period may be posted if the user confirms it. Cancel is the default button, so
    // pressing Enter by habit doesn't accept it. Declining throws Abort, which stops the save with
    // the focus already back on the period.
    if (period.verdict == core::PeriodVerdict::Warned) {
        const ui::Button answer
            = ui::Messages::ask(ui::MessageRequest(ui::MessageKind::Warning, period.message)
                                    .withCaption(QStringLiteral("Warning"))
                                    .withButtons(ui::Button::Ok | ui::Button::Cancel)
                                    .withDefault(ui::Button::Cancel)
                                    .withIcon(ui::Icon::Warning));
        if (answer != ui::Button::Ok) {
            editGLPeriod->setFocus();
            throw ui::Abort();
        }
    }
    if (!hasLines())
        refuse(QStringLiteral("单据必须输入"), DBGrid1);
    // A total of exactly zero is allowed, for instance when a credit cancels out an invoice; just
    // a negative total is refused.
    if (field("ChequeAmount")->asMoney().isNegative())
        refuse(QStringLiteral("付款金额不能小于0"), DBGrid1);
}

// Lines ------------------------------------------------------------------------------------------

void TfrmAPCheque::checkInvoiceChoice(const QVariant &value)
{
    // Values put back by a restore were accepted earlier and are not judged again. Null passes
    // here because checkLine requires the invoice when the line is complete.
    if (isRestoring() || value.isNull())
        return;
    const qint64 id = value.toLongLong();
    store::Statement st = database()->prepare(
        QStringLiteral("SELECT InvoiceNo, Posted FROM APInv WHERE APInvoiceID = ?"));
    st.bind(1, id);
    if (!st.step())
        throw ui::UserError(QStringLiteral("应付单据未找到"), DBGrid1);
    const QString number = st.column(0).toString();
    if (st.columnInt64(1) == 0)
        throw ui::UserError(
            QStringLiteral("单据 ") + quoted(number) + QStringLiteral(" 未登帐"), DBGrid1);
    // An invoice already in the map is accepted just on the line that holds it. With 501 stored
    // under Seq 1, choosing 501 again on that line passes, while on the line with Seq 2 it is
    // refused. A line without a Seq is new, so a match there is always a duplicate.
    const store::Field *seq = lines()->fieldByName(QStringLiteral("Seq"));
    const auto stored = storedLines_.constFind(id);
    if (stored != storedLines_.cend() && (seq->isNull() || seq->asLargeInt() != stored.value()))
        throw ui::UserError(
            QStringLiteral("单据 ") + quoted(number) + QStringLiteral(" 已经在该付款单"), DBGrid1);
}

// Fills in the payment once an invoice has been accepted, from its stored balances and the cheque
// date, which may be empty. Setting the field runs checkPayment on the proposed amount as well.
void TfrmAPCheque::proposePayment()
{
    if (isRestoring())
        return;
    const store::Field *invoice = lines()->fieldByName(QStringLiteral("APInvoiceID"));
    if (invoice->isNull())
        return;
    const std::optional<ChequeInvoice> row = readChequeInvoice(*database(), invoice->asLargeInt());
    if (!row)
        return;
    lines()
        ->fieldByName(QStringLiteral("PaymentAmount"))
        ->setAsMoney(proposedPayment(*row, chequeDate()));
}

// Judges an amount against the invoice's stored figures and the cheque date; an empty text from
// paymentRefusal means accepted. With no invoice on the line, or one that can't be found, there is
// nothing to compare with and the amount passes.
void TfrmAPCheque::checkPayment(const QVariant &value)
{
    if (isRestoring() || value.isNull())
        return;
    const store::Field *invoice = lines()->fieldByName(QStringLiteral("APInvoiceID"));
    if (invoice->isNull())
        return;
    const std::optional<ChequeInvoice> row = readChequeInvoice(*database(), invoice->asLargeInt());
    if (!row)
        return;
    const QString refusal = paymentRefusal(*row, chequeDate(), value.value<Money>());
    if (!refusal.isEmpty())
        throw ui::UserError(refusal, DBGrid1);
}

// Catches the empty fields that the field hooks let through. The invoice is tested first, since
// the payment depends on it, and the focus moves to the missing cell before the exception is
// thrown.
void TfrmAPCheque::checkLine()
{
    const auto require = [this](const char *field, int column) {
        if (lines()->fieldByName(QLatin1String(field))->isNull()) {
            focusGridColumn(column);
            throw ui::UserError(core::requiredFieldText(QLatin1String(field)), DBGrid1);
        }
    };
    require("APInvoiceID", colInvoiceNo);
    require("PaymentAmount", colPayment);
}

// Keeps the map true after a line is saved. If the line with Seq 1 changes from invoice 501 to
// 503, the pair for 501 is erased and 503 is entered with 1, so 501 can be chosen again on another
// line.
void TfrmAPCheque::lineStored(Money previous, Money current)
{
    core::DocumentEditor::lineStored(previous, current);
    const qint64 invoice = lines()->fieldByName(QStringLiteral("APInvoiceID"))->asLargeInt();
    const qint64 seq = lines()->fieldByName(QStringLiteral("Seq"))->asLargeInt();
    // The line may have changed its invoice: its old pair goes.
    for (auto it = storedLines_.begin(); it != storedLines_.end();) {
        // Erasing returns the next iterator, so the loop advances by itself just when nothing was
        // removed; stepping on after an erase would use an invalid iterator.
        if (it.value() == seq && it.key() != invoice)
            it = storedLines_.erase(it);
        else
            ++it;
    }
    storedLines_.insert(invoice, seq);
}

// Reads the pairs again from the database instead of removing one, so the result doesn't depend on
// which row is current after the deletion.
void TfrmAPCheque::lineDeleted(Money previous)
{
    core::DocumentEditor::lineDeleted(previous);
    rebuildStoredLines();
}

// Puts a picked invoice on the current line through the field, so it gets the same checks and
// payment proposal as a typed one and may be refused with an exception.
void TfrmAPCheque::chooseInvoice(qint64 invoiceId)
{
    if (!isEditable() || !lineSource()->edit())
        return;
    if (DBGrid1->currentIndex().column() != colInvoiceNo) {
        // The lookup column is silenced while the focus moves, so that entering its cell from code
        // is not handled like a move by the user.
        invoiceColumn_->setQuiet(true);
        focusGridColumn(colInvoiceNo);
        invoiceColumn_->setQuiet(false);
    }
    lines()->fieldByName(QStringLiteral("APInvoiceID"))->setAsInteger(invoiceId);
}

namespace {

    // The pick list: the vendor's open invoices in a small modal list; nothing when cancelled.
    std::optional<qint64> chooseOpenInvoice(
        const std::vector<OpenInvoiceRow> &rows, std::optional<qint64> current, QWidget *parent)
    {
        ui::Dialog dialog(QStringLiteral("frmAPChequeInvoices"), parent);
        dialog.setWindowTitle(QStringLiteral("应付单据"));
        auto *table = new QTableWidget(int(rows.size()), 4, &dialog);
        table->setObjectName(QStringLiteral("grdInvoices"));
        table->setHorizontalHeaderLabels({ QStringLiteral("应付单据编号"), QStringLiteral("日期"),
            QStringLiteral("应付金额"), QStringLiteral("未付金额") });
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        table->setSelectionMode(QAbstractItemView::SingleSelection);
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        for (int r = 0; r < int(rows.size()); ++r) {
            // Table row r shows rows[r]. The table isn't sorted, and the selection is turned back
            // into an invoice by this position, so sorting it would return the wrong one.
            const OpenInvoiceRow &row = rows[size_t(r)];
            table->setItem(r, 0, new QTableWidgetItem(row.number));
            table->setItem(r, 1,
                new QTableWidgetItem(
                    report::displayText(QVariant(row.invoiceDate), QStringLiteral("yyyy mmm dd"))));
            table->setItem(r, 2, new QTableWidgetItem(row.invoiceAmount.toString(2)));
            table->setItem(r, 3, new QTableWidgetItem(row.owing.toString(2)));
            // Starts on the invoice the line already has, so confirming straight away keeps it.
            if (current && row.id == *current)
                table->selectRow(r);
        }
        auto *buttons
            = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        QObject::connect(table, &QTableWidget::cellDoubleClicked, &dialog, &QDialog::accept);
        auto *layout = new QVBoxLayout(&dialog);
        layout->addWidget(table);
        layout->addWidget(buttons);
        dialog.resize(420, 300);
        // OK without a current row, as with an empty list, counts as cancelled. The test also
        // keeps -1 from being used as an index.
        if (dialog.execute() != QDialog::Accepted || table->currentRow() < 0)
            return std::nullopt;
        return rows[size_t(table->currentRow())].id;
    }

} // namespace

void TfrmAPCheque::pickLineInvoice()
{
    // Text still being typed is written to the fields first, so the invoice and vendor read below
    // are what the user sees.
    commitControls();
    if (!isEditable())
        return;
    store::Field *invoice = lines()->fieldByName(QStringLiteral("APInvoiceID"));
    const std::optional<qint64> current = store::keyOf(*invoice);
    const std::optional<qint64> vendor
        = store::keyOf(*header()->fieldByName(QStringLiteral("VendorID")));
    // The document key is passed on so that invoices this cheque has already paid in full remain
    // in the list. The vendor is captured by value, as read before the dialog opened.
    const std::optional<qint64> chosen
        = pick(u"APChequeInvoice", current, [this, vendor](std::optional<qint64> current) {
              return chooseOpenInvoice(
                  openInvoices(*database(), vendor, documentKey()), current, this);
          });
    if (chosen)
        chooseInvoice(*chosen);
}

// Display --------------------------------------------------------------------------------------

void TfrmAPCheque::updateDisplay()
{
    core::DocumentEditor::updateDisplay();
    // The display can be refreshed while no document is open; the fields read below need an open
    // header.
    if (!header()->isOpen())
        return;
    const bool inserting = header()->state() == store::DatasetState::Insert;
    const bool hasRow = inserting || !header()->isEmpty();
    const store::Field *number = header()->fieldByName(QStringLiteral("ChequeNo"));
    const store::Field *vendor = header()->fieldByName(QStringLiteral("VendorID"));
    // An untouched new cheque is titled as new. Once a vendor is entered but there is still no
    // number, it falls through to the last case and is shown as not printed, as is a stored cheque
    // without a number.
    if (hasRow && inserting && number->isNull() && vendor->isNull())
        setWindowTitle(QStringLiteral("新付款单"));
    else if (hasRow && !number->isNull())
        setWindowTitle(QStringLiteral("付款单 ") + number->asString());
    else
        setWindowTitle(QStringLiteral("付款单 (未打印)"));
    lblReconciled->setVisible(
        hasRow && header()->fieldByName(QStringLiteral("Reconciled"))->asBool());
    QString address;
    if (hasRow && !vendor->isNull()) {
        store::Statement st = database()->prepare(
            QStringLiteral("SELECT AddressLine1, AddressLine2, City, StateProv, ZipCode, Country"
                           " FROM Vendor WHERE VendorID = ?"));
        st.bind(1, vendor->value());
        if (st.step()) {
            QStringList parts;
            // The six columns follow the SELECT list. Empty and null parts are left out, so an
            // address without a second line shows no gap.
            for (int i = 0; i < 6; ++i) {
                const QString text = st.column(i).toString();
                if (!text.isEmpty())
                    parts << text;
            }
            address = parts.join(QLatin1Char('\n'));
        }
    }
    txtAddress->setText(address);
}

// Buttons ----------------------------------------------------------------------------------------

void TfrmAPCheque::btnVendorClick()
{
    // The header field named here ties the list to the vendor of this cheque; the bank and
    // salesman buttons work the same way with their own fields.
    openListAtField(core::vendorsList(), QStringLiteral("VendorID"));
}

void TfrmAPCheque::btnBankClick()
{
    openListAtField(core::banksList(), QStringLiteral("BankID"));
}

void TfrmAPCheque::btnSalesmanClick()
{
    openListAtField(core::salesmenList(), QStringLiteral("SalesmanID"));
}

// Keys -------------------------------------------------------------------------------------------

bool TfrmAPCheque::keyPreview(QWidget *target, QKeyEvent *event)
{
    // The invoice column sees each key before the shared editor does, so keys it uses in its cell
    // don't also trigger a command of the window. Returning true marks the key as handled.
    if (invoiceColumn_->handleKey(target, event))
        return true;
    return core::DocumentEditor::keyPreview(target, event);
}

// Showing ----------------------------------------------------------------------------------------

TfrmAPCheque *TfrmAPCheque::showNew(
    const store::DatabasePtr &db, const core::ModuleContext *context)
{
    // The wait cursor lasts until the function returns, which covers opening the tables and
    // preparing the new cheque.
    ui::Hourglass hourglass;
    return core::showPrepared(new TfrmAPCheque(db), [context](TfrmAPCheque &f) {
        f.setContext(context);
        f.newDocument();
    });
}

// Unlike showNew, the preparation returns the result of openDocument, so showPrepared learns
// whether the cheque could be opened. The context is set first, so that it is in place while the
// document loads.
TfrmAPCheque *TfrmAPCheque::showCheque(
    const store::DatabasePtr &db, qint64 id, const core::ModuleContext *context)
{
    return core::showPrepared(new TfrmAPCheque(db), [&](TfrmAPCheque &f) {
        f.setContext(context);
        return f.openDocument(id);
    });
}

} // namespace payables

/*
 * Runs the entry window for one payable invoice: a header row in APInv and its account lines in
 * APInvDet, on top of the shared document editor. apInvoiceFamily describes the tables and texts
 * to that base, and the constructor builds the controls, hooks the fields and then opens the
 * tables. Changes of vendor, date, amount or percent run hooks that fill in terms, discount and
 * owing. distributed_ carries the sum of the line amounts while lines are stored and deleted; on
 * saving, checkDocument replaces it with the sum read from the database and compares that with the
 * invoice amount.
 */
#include "payables/APInvoiceForm.h"

#include "base/NumberFormat.h"
#include "core/DateText.h"
#include "core/LookupColumn.h"
#include "core/ModuleContext.h"
#include "core/OpenAndLocate.h"
#include "core/PostingPeriod.h"
#include "core/WindowCommands.h"
#include "ledger/AccountWindows.h"
#include "ledger/JVForm.h"
#include "report/Format.h"
#include "store/Counter.h"
#include "store/Key.h"
#include "store/Table.h"
#include "ui/Application.h"
#include "ui/Buttons.h"
#include "ui/DataSource.h"
#include "ui/DateButton.h"
#include "ui/DbDateEdit.h"
#include "ui/DbEdit.h"
#include "ui/DbGrid.h"
#include "ui/DbLookupCombo.h"
#include "ui/Errors.h"
#include "ui/Hourglass.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include <cmath>

namespace payables {

namespace {

    const QString kAmountFormat = QStringLiteral("#,###,##0.00#;(#,###,##0.00#)");
    // Used while a box is being edited: no thousands separators and no parentheses, unlike the
    // display format above.
    const QString kAmountEditFormat = QStringLiteral("0.00#");

    // Shared by checkLine and checkRestoredLines, so a missing account reads the same when a line
    // is stored and when lines are restored.
    const QString kNoAccount = QStringLiteral("科目未找到...\r按 Esc 键撤销变化");

    core::LookupWords accountWords()
    {
        core::LookupWords w;
        w.keyField = QStringLiteral("GLAccountID");
        w.codeField = QStringLiteral("GLAccount");
        w.notFoundText = QStringLiteral("科目未找到...\r请按 Esc 键或者输入一个不同的科目编号");
        w.suspendedText = QStringLiteral("该科目已经暂停");
        w.codeWidth = 10;
        w.widthInBytes = true;
        w.pickAction = QStringLiteral("actPickAccount");
        w.pickTip = QStringLiteral("选择科目");
        w.pickOnEntering = false;
        return w;
    }

    // Folds null and unreadable dates into one empty result, so callers have a single case to
    // test.
    std::optional<QDate> dateOf(const QVariant &v)
    {
        if (v.isNull())
            return std::nullopt;
        const QDate d = v.toDate();
        return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
    }

    // An untouched mask such as "____-__-__" has nothing left once blanks, dashes and underscores
    // are removed, and gives a null date instead of a parse attempt. Otherwise the text as typed,
    // not the stripped copy, goes to the mask reader: "2009-03-15" is passed on with its dashes.
    QDate parseMaskedDate(const QString &text)
    {
        QString bare = text;
        bare.remove(QLatin1Char(' ')).remove(QLatin1Char('-')).remove(QLatin1Char('_'));
        if (bare.isEmpty())
            return QDate();
        return core::TextToDate(core::MaskedDateText(text, QStringLiteral("yyyyMMdd")));
    }

} // namespace

// The description the base editor works from. Field and table names here must agree with those
// used by the hooks and the queries further down.
core::DocumentFamily apInvoiceFamily()
{
    core::DocumentFamily f;
    f.formName = QStringLiteral("frmAPInvoice");
    f.caption = QStringLiteral("应付单据");
    f.newCaption = QStringLiteral("新应付单据");
    f.headerTable = QStringLiteral("APInv");
    f.keyField = QStringLiteral("APInvoiceID");
    f.numberField = QStringLiteral("InvoiceNo");
    f.partyField = QStringLiteral("VendorID");
    // InvoiceAmount is typed; the lines never change it.
    f.amountField.clear();
    f.lines.table = QStringLiteral("APInvDet");
    f.lines.keyField = QStringLiteral("APInvoiceID");
    // checkRestoredLines finds Seq and GLAccountID by their position in this list, so both names
    // have to stay in it.
    f.lines.savedFields = QStringList { "APInvoiceID", "Seq", "GLAccountID", "GLAmount" };
    f.lineAmountField = QStringLiteral("GLAmount");
    f.periodTexts.fiscalYearUndefined
        = QStringLiteral("当前会计年度未定义...\r详情查看 \"帐套信息\"");
    f.periodTexts.beforeFiscalYear = QStringLiteral("月份超前当前会计年度 \r定义于 \"帐套信息\"");
    f.periodTexts.outsideAllowed = QStringLiteral("月份不在允许范围之内 \r定义在 \"帐套信息\"");
    f.periodTexts.outsideExpected = QStringLiteral("月份不在指定的范围 \r定义于 \"帐套信息\".");
    f.periodTexts.yearNotTwoDigits = QStringLiteral("月份不合法...\r输入年份必须是2位数");
    f.numberExistsText = QStringLiteral("该供应商单据编号已经存在");
    f.listFormName = QStringLiteral("frmAPInvoices");
    f.periodLabel = QStringLiteral("期间：");
    // The last string of an entry is the object name of the box for that field, as given in
    // buildWindow for the first three. The vendor is not listed here; checkHeaderFields tests it.
    f.requiredFields = {
        { QStringLiteral("InvoiceNo"), QStringLiteral("InvoiceNo"),
            QStringLiteral("editInvoiceNo") },
        { QStringLiteral("InvoiceDate"), QStringLiteral("InvoiceDate"),
            QStringLiteral("editInvoiceDate") },
        { QStringLiteral("InvoiceAmount"), QStringLiteral("InvoiceAmount"),
            QStringLiteral("editInvoiceAmount") },
        { QStringLiteral("GLPeriod"), QStringLiteral("GLPeriod"), QStringLiteral("editGLPeriod") },
        { QStringLiteral("GLYear"), QStringLiteral("GLYear"), QStringLiteral("editGLYear") },
    };
    return f;
}

// The order matters: lookup and calculated fields are added before their tables open, the controls
// exist before connectEvents uses them, and the hooks are in place before the document's tables
// open.
TfrmAPInvoice::TfrmAPInvoice(store::DatabasePtr db, QWidget *parent)
    : core::DocumentEditor(apInvoiceFamily(), std::move(db), parent)
    , tblAPInv(header())
    , tblAPInvDet(lines())
{
    setSaveQuestion(QStringLiteral("要保存变化吗？"));
    // The window is the parent of these tables and deletes them with itself. They serve lookups
    // and lists and are not written to.
    const auto lookupTable = [this](const char *table) {
        auto *t = new store::Table(database(), QLatin1String(table), this);
        t->setObjectName(QStringLiteral("tbl") + QLatin1String(table));
        t->setReadOnly(true);
        return t;
    };
    tblVendor = lookupTable("Vendor");
    tblGLAccnt = lookupTable("GLAccnt");
    tblSalesman = lookupTable("Salesman");
    tblSalesman->addCalcField(QStringLiteral("FullName"), store::FieldType::Text, 61);
    // LastName comes first and FirstName follows directly, with no separator. The combo for the
    // salesman shows this field.
    tblSalesman->hooks.calcFields = [](store::Dataset &ds) {
        ds.fieldByName(QStringLiteral("FullName"))
            ->setAsString(ds.fieldByName(QStringLiteral("LastName"))->asString()
                + ds.fieldByName(QStringLiteral("FirstName"))->asString());
    };
    // GLAccount and AccountName are both looked up through GLAccountID, so the line stores just
    // the identifier while the grid can show the name.
    tblAPInvDet->addLookupField(QStringLiteral("GLAccount"), store::FieldType::Text, 10,
        QStringLiteral("GLAccountID"), tblGLAccnt, QStringLiteral("GLAccountID"),
        QStringLiteral("GLAccount"));
    tblAPInvDet->addLookupField(QStringLiteral("AccountName"), store::FieldType::Text, 50,
        QStringLiteral("GLAccountID"), tblGLAccnt, QStringLiteral("GLAccountID"),
        QStringLiteral("AccountName"));

    buildWindow();
    connectEvents();
    // The lists open first because the lookup fields of the lines read from them.
    for (store::Table *t : { tblVendor, tblGLAccnt, tblSalesman })
        t->open();
    openTables();
}

TfrmAPInvoice::~TfrmAPInvoice() = default;

// Creates the controls, lays them out, applies the company's options and finally registers the
// controls with the base editor. It reads no invoice data; the document's tables are opened
// afterwards.
void TfrmAPInvoice::buildWindow()
{
    // Returns the widget it names, so a control can be created, named and assigned in one
    // expression.
    const auto named = [](auto *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    const auto label
        = [this](const char *text) { return new QLabel(QString::fromUtf8(text), this); };
    ui::DataSource *ds = headerSource();

    // A plain line edit without a data field: the vendor number is typed here, while the header
    // stores VendorID. setPartyEntry below joins the two.
    editVendorNo = named(new QLineEdit(this), "editVendorNo");
    editVendorNo->setMaxLength(10);
    editVendorNo->setFixedWidth(90);
    // Binds a header field to a list table: `field` is what the invoice stores, `key` is the
    // matching column of the list, and `shown` names the columns to display, separated by
    // semicolons.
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
    cboSalesman = combo("cboSalesman", "SalesmanID", tblSalesman, "SalesmanID", "FullName");
    const auto button = [&](const char *name) {
        QPushButton *b = ui::lookupButton(this, QLatin1String(name), 32);
        // Lets the button take focus by Tab as well as by a click.
        b->setFocusPolicy(Qt::StrongFocus);
        return b;
    };
    btnVendor = button("btnVendor");
    btnSalesman = button("btnSalesman");
    txtAddress = named(new QLabel(this), "txtAddress");
    txtAddress->setWordWrap(true);
    txtTerms = named(new QLabel(this), "txtTerms");

    const auto edit = [&](const char *name, const char *field, int width) {
        auto *e = named(new ui::DbEdit(ds, QLatin1String(field), this), name);
        e->setFixedWidth(width);
        return e;
    };
    editInvoiceNo = edit("editInvoiceNo", "InvoiceNo", 100);
    editPurchaseOrderNo = edit("editPurchaseOrderNo", "PurchaseOrderNo", 100);
    editDescription = edit("editDescription", "Description", 320);
    // The helper's setFixedWidth set both the minimum and the maximum to 320. Both are replaced
    // here, so the box can grow with the window but not shrink below 200.
    editDescription->setMinimumWidth(200);
    editDescription->setMaximumWidth(QWIDGETSIZE_MAX);
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    editInvoiceAmount = edit("editInvoiceAmount", "InvoiceAmount", 110);
    editPaidAmount = edit("editPaidAmount", "PaidAmount", 110);
    editOwing = edit("editOwing", "Owing", 110);
    editDiscPC = edit("editDiscPC", "DiscPC", 60);
    editDiscountAmount = edit("editDiscountAmount", "DiscountAmount", 90);
    for (ui::DbEdit *e : { editInvoiceAmount, editPaidAmount, editOwing, editDiscountAmount })
        e->setAlignment(right);
    // Owing is worked out by amountsChanged and the paid amount is shown for information, so
    // neither box accepts typing or focus.
    for (ui::DbEdit *e : { editPaidAmount, editOwing }) {
        e->setDataReadOnly(true);
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        e->setStyleSheet(QStringLiteral("background: #e0e0e0;"));
    }

    // Reading and showing use different forms: typed text goes through parseMaskedDate, while a
    // stored date is displayed as year, month name and day. The calendar button belongs to the
    // date box and is merely given a name here.
    const auto dateBox
        = [&](const char *name, const char *field, const char *caption, const char *buttonName) {
              auto *d = named(new ui::DbDateEdit(ds, QLatin1String(field), this), name);
              d->setParser(&parseMaskedDate);
              d->setFormatter([](const QDate &date) {
                  return report::displayText(QVariant(date), QStringLiteral("yyyy mmm dd"));
              });
              d->setToday([] { return core::today(); });
              d->setCaption(QString::fromUtf8(caption));
              d->setFixedWidth(120);
              named(d->button(), buttonName);
              return d;
          };
    editInvoiceDate = dateBox("editInvoiceDate", "InvoiceDate", "票据日期", "btnInvoiceDate");
    editDueDate = dateBox("editDueDate", "DueDate", "到期日", "btnDueDate");
    editDiscountDate = dateBox("editDiscountDate", "DiscountDate", "折扣日期", "btnDiscountDate");

    DBGrid1 = named(new ui::DbGrid(lineSource(), this), "DBGrid1");
    // The column order must match colAccount, colAccountName and colAmount, which the focus moves
    // and checkLineAccount use as positions.
    DBGrid1->setColumns({
        ui::GridColumn(QStringLiteral("GLAccountID"), QStringLiteral("总账科目"), 100)
            .withAlignment(Qt::AlignLeft | Qt::AlignVCenter),
        ui::GridColumn(QStringLiteral("AccountName"), QStringLiteral("科目名称"), 260)
            .withReadOnly(),
        ui::GridColumn(QStringLiteral("GLAmount"), QStringLiteral("金额"), 130)
            .withAlignment(right),
    });
    // The account column is bound to GLAccountID, but the user types an account number; this
    // helper translates between them through tblGLAccnt. Picking goes to pickLineAccount, and the
    // last callback tells it whether the document may be changed.
    accountColumn_ = new core::LookupColumn(
        DBGrid1, colAccount, tblGLAccnt, accountWords(), [this] { pickLineAccount(); },
        [this] { return isEditable(); });
    DBGrid1->horizontalHeader()->setSectionResizeMode(colAccountName, QHeaderView::Stretch);

    // The header.
    auto *header = new QGridLayout;
    header->addWidget(label("供应商："), 0, 0);
    auto *vendorLine = new QHBoxLayout;
    vendorLine->addWidget(editVendorNo);
    vendorLine->addWidget(cboVendor, 1);
    vendorLine->addWidget(btnVendor);
    header->addLayout(vendorLine, 0, 1);
    header->addWidget(label("单据编号："), 0, 2);
    header->addWidget(editInvoiceNo, 0, 3);
    // The address spans two grid rows, beside the order number, so several lines of text have
    // room.
    header->addWidget(txtAddress, 1, 1, 2, 1);
    lblPurchaseOrderNo = named(label("订单号："), "lblPurchaseOrderNo");
    header->addWidget(lblPurchaseOrderNo, 1, 2);
    header->addWidget(editPurchaseOrderNo, 1, 3);
    lblDescription = named(label("摘要："), "lblDescription");
    header->addWidget(lblDescription, 3, 0);
    header->addWidget(editDescription, 3, 1, 1, 3);

    auto *salesmanLine = new QHBoxLayout;
    cboSalesman->setMinimumWidth(120);
    salesmanLine->setContentsMargins(0, 0, 0, 0);
    salesmanLine->addWidget(cboSalesman, 1);
    salesmanLine->addWidget(btnSalesman);
    // The combo and its button are wrapped in one widget because the period line takes a single
    // widget for each caption.
    auto *salesman = new QWidget(this);
    salesman->setLayout(salesmanLine);
    QHBoxLayout *periodLine = makePeriodLine({ { QStringLiteral("单据日期："), editInvoiceDate } },
        { { QStringLiteral("经手人："), salesman } });
    editGLPeriod = periodEdit();
    editGLYear = yearEdit();
    editGLPeriod->setMaxLength(2);
    lblPosted->setText(QStringLiteral("已登帐"));

    auto *amountLine = new QHBoxLayout;
    amountLine->addWidget(label("单据金额："));
    amountLine->addWidget(editInvoiceAmount);
    amountLine->addSpacing(12);
    amountLine->addWidget(label("已付款："));
    amountLine->addWidget(editPaidAmount);
    amountLine->addSpacing(12);
    amountLine->addWidget(label("应付款："));
    amountLine->addWidget(editOwing);
    amountLine->addStretch(1);

    // The terms' boxes: part of the window, hidden; their fields are kept all the same.
    auto *terms = new QWidget(this);
    terms->setObjectName(QStringLiteral("pnlTerms"));
    auto *termsLine = new QHBoxLayout(terms);
    termsLine->setContentsMargins(0, 0, 0, 0);
    termsLine->addWidget(label("到期日："));
    termsLine->addWidget(editDueDate);
    termsLine->addWidget(label("折扣日期："));
    termsLine->addWidget(editDiscountDate);
    termsLine->addWidget(label("扣率%："));
    termsLine->addWidget(editDiscPC);
    termsLine->addWidget(label("折扣金额："));
    termsLine->addWidget(editDiscountAmount);
    termsLine->addWidget(txtTerms);
    terms->hide();
    // The discount date and amount are filled in by the hooks from the vendor's terms.
    editDiscountDate->setDataReadOnly(true);
    editDiscountAmount->setDataReadOnly(true);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addLayout(periodLine);
    layout->addLayout(amountLine);
    layout->addWidget(terms);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(makeButtonPanel());

    // The company's options: purchase order and description boxes.
    bool poNumbers = false, descriptions = false;
    // With no row in Company both flags stay false, and the order number and description boxes are
    // hidden along with their labels.
    store::Statement options = database()->prepare(
        QStringLiteral("SELECT APInvPONumbers, APInvDescriptions FROM Company"));
    if (options.step()) {
        poNumbers = options.columnInt64(0) != 0;
        descriptions = options.columnInt64(1) != 0;
    }
    lblPurchaseOrderNo->setVisible(poNumbers);
    editPurchaseOrderNo->setVisible(poNumbers);
    lblDescription->setVisible(descriptions);
    editDescription->setVisible(descriptions);
    const double scale = ui::screenScale();
    int height = 420;
    // Without the description row the window gets shorter by that row. At a screen scale of 1.25
    // this is 24 * 1.25 = 30, giving a height of 390.
    if (!descriptions)
        height -= int(std::trunc(24 * scale));
    resize(620, height);

    // Has to follow the layout code, since the tab order is taken from the finished layout.
    setTabOrderFromLayout();
    setDataControls(editInvoiceNo, editPurchaseOrderNo, editDescription, editInvoiceDate,
        editDueDate, editDiscPC, editInvoiceAmount, editGLPeriod, editGLYear, cboVendor,
        cboSalesman);
    setNumberEdit(editInvoiceNo);
    core::PartyWords vendor { QStringLiteral("Vendor"), QStringLiteral("VendorID"),
        QStringLiteral("VendorNo"), QStringLiteral("VendorName"), QStringLiteral("Suspended"),
        QStringLiteral("供应商编号"), QStringLiteral("供应商") };
    vendor.typedSuspendedText = QStringLiteral(" 已暂停");
    setPartyEntry(editVendorNo, vendor);
    // Once a vendor has been entered, the cursor goes on to the invoice number.
    setPartyEnterTarget(editInvoiceNo);
    setClearingCombos({ cboVendor, cboSalesman });
    // The terms' boxes are hidden: Shift+Tab from the grid goes back to the amount.
    setLineGrid(DBGrid1, editInvoiceAmount);
    // Sends this box's key presses through eventFilter below, which drops the percent.
    editDiscountAmount->installEventFilter(this);
}

void TfrmAPInvoice::connectEvents()
{
    using store::Field;
    // A null amount shows as an empty box, not as zero. A value of 1234.5 reads 1,234.50 when
    // displayed and 1234.50 while edited.
    const auto amountText = [](const Field &f, bool display) {
        if (f.isNull())
            return QString();
        return base::formatNumber(display ? kAmountFormat : kAmountEditFormat, f.asMoney());
    };
    for (const char *name : { "InvoiceAmount", "PaidAmount", "Owing", "DiscountAmount" })
        header()->fieldByName(QLatin1String(name))->hooks.getText = amountText;
    lines()->fieldByName(QStringLiteral("GLAmount"))->hooks.getText = amountText;

    Field *account = lines()->fieldByName(QStringLiteral("GLAccountID"));
    accountColumn_->bind(account);
    // Refuses an account by throwing from the check; returning normally accepts the value.
    account->hooks.validate = [this](Field &, const QVariant &value) { checkLineAccount(value); };

    // These hooks build on one another: vendorChanged writes DiscPC, whose own hook then works out
    // DiscountAmount. A new write to one of these fields inside a hook can therefore set off
    // further hooks.
    header()->fieldByName(QStringLiteral("VendorID"))->hooks.change
        = [this](Field &) { vendorChanged(); };
    header()->fieldByName(QStringLiteral("InvoiceDate"))->hooks.change
        = [this](Field &) { invoiceDateChanged(); };
    header()->fieldByName(QStringLiteral("InvoiceAmount"))->hooks.change
        = [this](Field &) { amountsChanged(); };
    header()->fieldByName(QStringLiteral("DiscPC"))->hooks.change
        = [this](Field &) { discountPercentChanged(); };

    ui::connectHandler(btnVendor, &QPushButton::clicked, this, &TfrmAPInvoice::btnVendorClick);
    ui::connectHandler(btnSalesman, &QPushButton::clicked, this, &TfrmAPInvoice::btnSalesmanClick);
    // Whether the percent box is greyed depends on the vendor as well as on the percent, so it is
    // worked out again after a change to a header field and after a reset.
    connect(headerSource(), &ui::DataSource::fieldChanged, this,
        [this] { showDiscountPercentState(); });
    connect(
        headerSource(), &ui::DataSource::dataReset, this, [this] { showDiscountPercentState(); });
}

// New invoice and editing -----------------------------------------------------------------------

void TfrmAPInvoice::assignNewDocument()
{
    // Only an identifier: the invoice number is the vendor's, typed. The first is 0.
    const qint64 id = store::takeCounter(
        *database(), QStringLiteral("APInvCtl"), QStringLiteral("NextInvoiceID"));
    header()->fieldByName(QStringLiteral("APInvoiceID"))->setAsInteger(id);
    // Setting the date runs invoiceDateChanged, which does nothing as long as no vendor is chosen;
    // vendorChanged fills in the due date later.
    header()->fieldByName(QStringLiteral("InvoiceDate"))->setValue(core::today());
}

// A new document starts with nothing distributed. From here lineStored and lineDeleted keep the
// sum current.
void TfrmAPInvoice::documentStarting()
{
    distributed_ = Money();
}

void TfrmAPInvoice::documentEditing()
{
    // The stored lines are taken to match the stored amount; OK checks them as stored.
    distributed_ = header()->fieldByName(QStringLiteral("InvoiceAmount"))->asMoney();
}

// Reads the terms from the database, not from the open vendor list. The result is empty when no
// vendor is chosen or its row is gone. A null column leaves that member of VendorTerms at its
// initial value, so callers can tell a vendor without discount days.
std::optional<VendorTerms> TfrmAPInvoice::vendorTerms() const
{
    const store::Field *vendor = header()->fieldByName(QStringLiteral("VendorID"));
    if (vendor->isNull())
        return std::nullopt;
    store::Statement st = database()->prepare(
        QStringLiteral("SELECT DiscPC, DiscDays, DelayDays FROM Vendor WHERE VendorID = ?"));
    // Parameters count from 1, while the result columns below count from 0.
    st.bind(1, vendor->value());
    if (!st.step())
        return std::nullopt;
    VendorTerms terms;
    if (!st.column(0).isNull())
        terms.discPC = st.column(0).toDouble();
    if (!st.column(1).isNull())
        terms.discDays = st.column(1).toInt();
    if (!st.column(2).isNull())
        terms.delayDays = st.column(2).toInt();
    return terms;
}

// Replaces what depends on the vendor: the description, the discount percent and the two dates.
// With the vendor removed those fields are emptied, together with the discount amount.
void TfrmAPInvoice::vendorChanged()
{
    const auto field
        = [this](const char *name) { return header()->fieldByName(QLatin1String(name)); };
    store::Field *vendor = field("VendorID");
    if (vendor->isNull()) {
        for (const char *name :
            { "Description", "DiscPC", "DiscountAmount", "DueDate", "DiscountDate" })
            field(name)->clear();
        return;
    }
    // The vendor's default replaces whatever description the invoice had, and a vendor without a
    // default empties it. If the vendor's row is not found, the description is left alone.
    store::Statement st = database()->prepare(
        QStringLiteral("SELECT DefaultInvDescription FROM Vendor WHERE VendorID = ?"));
    st.bind(1, vendor->value());
    if (st.step()) {
        const QVariant description = st.column(0);
        if (description.isNull())
            field("Description")->clear();
        else
            field("Description")->setAsString(description.toString());
    }
    const std::optional<VendorTerms> vendorTerms = this->vendorTerms();
    if (!vendorTerms)
        return;
    // Without an invoice date the terms are worked out from today, just to obtain the percent; the
    // dates that result are not written.
    const std::optional<QDate> date = dateOf(field("InvoiceDate")->value());
    const InvoiceTerms terms = invoiceTerms(*vendorTerms, date.value_or(core::today()));
    if (terms.discPC)
        field("DiscPC")->setAsFloat(*terms.discPC);
    else
        field("DiscPC")->clear();
    if (date) {
        field("DueDate")->setValue(terms.dueDate);
        if (terms.discountDate)
            field("DiscountDate")->setValue(*terms.discountDate);
        else
            field("DiscountDate")->clear();
    }
}

// Works out the dates again from the new invoice date. The percent and description are not
// touched, so changes made to them by hand survive a change of date. Without a vendor or a valid
// date nothing happens.
void TfrmAPInvoice::invoiceDateChanged()
{
    const std::optional<VendorTerms> vendor = vendorTerms();
    const std::optional<QDate> date
        = dateOf(header()->fieldByName(QStringLiteral("InvoiceDate"))->value());
    if (!vendor || !date)
        return;
    const InvoiceTerms terms = invoiceTerms(*vendor, *date);
    header()->fieldByName(QStringLiteral("DueDate"))->setValue(terms.dueDate);
    if (terms.discountDate)
        header()->fieldByName(QStringLiteral("DiscountDate"))->setValue(*terms.discountDate);
}

// Runs when the invoice amount changes and refreshes what is owed and the discount. The owing
// takes account of what was paid and of the discount amount together with the flag that says
// whether it was taken.
void TfrmAPInvoice::amountsChanged()
{
    const auto field
        = [this](const char *name) { return header()->fieldByName(QLatin1String(name)); };
    const Money amount = field("InvoiceAmount")->asMoney();
    field("Owing")->setAsMoney(invoiceOwing(amount, field("PaidAmount")->asMoney(),
        field("DiscountTaken")->asBool(), field("DiscountAmount")->asMoney()));
    const store::Field *percent = field("DiscPC");
    const std::optional<double> pc
        = percent->isNull() ? std::nullopt : std::optional<double>(percent->asFloat());
    // A discount that can be worked out is stored. If there is none although the percent is above
    // zero, the old amount is cleared. With no percent, or a percent of zero, an existing discount
    // amount may stay, so one entered as an amount survives a new invoice amount.
    if (const std::optional<Money> discount = invoiceDiscount(amount, pc))
        field("DiscountAmount")->setAsMoney(*discount);
    else if (pc && *pc > 0)
        field("DiscountAmount")->clear();
}

void TfrmAPInvoice::discountPercentChanged()
{
    const store::Field *percent = header()->fieldByName(QStringLiteral("DiscPC"));
    const std::optional<double> pc
        = percent->isNull() ? std::nullopt : std::optional<double>(percent->asFloat());
    const Money amount = header()->fieldByName(QStringLiteral("InvoiceAmount"))->asMoney();
    store::Field *discount = header()->fieldByName(QStringLiteral("DiscountAmount"));
    // Here a missing result clears the amount in every case, because the percent itself has
    // changed and the old discount no longer belongs to it.
    if (const std::optional<Money> value = invoiceDiscount(amount, pc))
        discount->setAsMoney(*value);
    else
        discount->clear();
}

// Greys the percent box when the invoice has no percent and its vendor has no discount days. A
// percent already on the invoice keeps the box usable whatever the vendor's terms are.
void TfrmAPInvoice::showDiscountPercentState()
{
    // The data source's signals can arrive while the header table is closed, when there is no row
    // to read.
    if (!header()->isOpen())
        return;
    bool greyed = false;
    // A new invoice being inserted counts as a row even before it is stored.
    const bool hasRow = header()->state() == store::DatasetState::Insert || !header()->isEmpty();
    if (hasRow && header()->fieldByName(QStringLiteral("DiscPC"))->isNull()) {
        const std::optional<VendorTerms> vendor = vendorTerms();
        greyed = vendor && !vendor->discDays;
    }
    editDiscPC->setEnabled(!greyed);
    editDiscPC->setReadOnly(greyed);
    editDiscPC->setFocusPolicy(greyed ? Qt::NoFocus : Qt::StrongFocus);
    editDiscPC->setStyleSheet(greyed ? QStringLiteral("background: silver;") : QString());
}

bool TfrmAPInvoice::eventFilter(QObject *watched, QEvent *event)
{
    // A discount typed as an amount is no longer the vendor's percent.
    if (watched == editDiscountAmount && event->type() == QEvent::KeyPress && isEditable()) {
        store::Field *percent = header()->fieldByName(QStringLiteral("DiscPC"));
        if (!percent->isNull()) {
            // The header has to be in an editing state before the field is changed. Clearing the
            // percent then runs discountPercentChanged, which empties the discount amount before
            // the key reaches the box.
            ensureHeaderEditing();
            percent->clear();
        }
    }
    // The key is not consumed here; the base decides what becomes of it.
    return core::DocumentEditor::eventFilter(watched, event);
}

// Saving ----------------------------------------------------------------------------------------

void TfrmAPInvoice::checkHeaderFields()
{
    // The vendor is tested here and not through the family's required fields, since the user types
    // it in a box that is not bound to VendorID. The error names that box.
    if (header()->fieldByName(QStringLiteral("VendorID"))->isNull()) {
        editVendorNo->setFocus();
        throw ui::UserError(QStringLiteral("字段 '供应商' 必须输入一个数值"), editVendorNo);
    }
}

// A line still being entered counts, although it is not yet in the table's stored rows.
bool TfrmAPInvoice::hasLines() const
{
    return lines()->state() == store::DatasetState::Insert || !lines()->isEmpty();
}

// Refuses the document, by throwing, when it has no stored lines, when the lines do not suit the
// invoice amount, or when the vendor no longer exists. The first failure found is the one
// reported.
void TfrmAPInvoice::checkDocument()
{
    // The lines as stored for the invoice, read in the transaction that stores the header: a
    // second editor's lines count as much as this one's.
    const qint64 key = documentKey();
    store::Statement st = database()->prepare(
        QStringLiteral("SELECT COUNT(*), SUM(GLAmount) FROM APInvDet WHERE APInvoiceID = ?"));
    st.bind(1, key);
    qint64 count = 0;
    Money stored;
    if (st.step()) {
        count = st.columnInt64(0);
        // SUM over no rows is null, which becomes zero here. The sum comes back as an integer in
        // Money's raw form, so it must go through fromRaw and not be read as a plain amount.
        stored = Money::fromRaw(st.column(1).isNull() ? 0 : st.columnInt64(1));
    }
    // The count is tested on its own because the sum cannot show it: lines of 50 and -50 add up to
    // zero and still are lines.
    if (count == 0) {
        DBGrid1->setFocus();
        throw ui::UserError(QStringLiteral("金额已经输入"), DBGrid1);
    }
    distributed_ = stored;
    // An empty text means the amounts are accepted; otherwise it is the message shown to the user.
    const QString refusal = distributionRefusal(
        header()->fieldByName(QStringLiteral("InvoiceAmount"))->asMoney(), stored);
    if (!refusal.isEmpty()) {
        DBGrid1->setFocus();
        throw ui::UserError(refusal, DBGrid1);
    }
    // Asks the database again, since the vendor may have been deleted after it was chosen in this
    // window.
    store::Statement vendor
        = database()->prepare(QStringLiteral("SELECT 1 FROM Vendor WHERE VendorID = ?"));
    vendor.bind(1, header()->fieldByName(QStringLiteral("VendorID"))->value());
    if (!vendor.step()) {
        editVendorNo->setFocus();
        throw ui::UserError(QStringLiteral("供应商编号不存在"), editVendorNo);
    }
}

// Lines ------------------------------------------------------------------------------------------

void TfrmAPInvoice::checkLine()
{
    const store::Field *account = lines()->fieldByName(QStringLiteral("GLAccountID"));
    if (account->isNull()) {
        focusGridColumn(colAccountName);
        throw ui::UserError(
            QStringLiteral("字段 '科目' 必须输入数值...\r按 Esc 键撤销变化"), DBGrid1);
    }
    // Looks up the key by itself merely to learn whether the account exists; a null result means
    // it is not in the list.
    if (tblGLAccnt
            ->lookup(QStringLiteral("GLAccountID"), { account->asLargeInt() },
                QStringLiteral("GLAccountID"))
            .isNull()) {
        focusGridColumn(colAccountName);
        throw ui::UserError(kNoAccount, DBGrid1);
    }
}

void TfrmAPInvoice::checkRestoredLines(const core::SavedLines &saved)
{
    // An account deleted since the lines were saved stops the restore before anything changes.
    const int accountAt = int(family().lines.savedFields.indexOf(QStringLiteral("GLAccountID")));
    // Positions come from savedFields, so reordering that list needs no change here.
    const int seqAt = int(family().lines.savedFields.indexOf(QStringLiteral("Seq")));
    for (const core::SavedLine &line : saved) {
        // A saved line whose Seq is 0 is passed over and its account is not checked.
        if (line.value(seqAt).toLongLong() == 0)
            continue;
        const QVariant account = line.value(accountAt);
        store::Statement st
            = database()->prepare(QStringLiteral("SELECT 1 FROM GLAccnt WHERE GLAccountID = ?"));
        st.bind(1, account);
        // A line without an account is refused in the same way as one whose account is gone.
        if (account.isNull() || !st.step())
            throw ui::UserError(kNoAccount, DBGrid1);
    }
}

// Takes out the line's old amount and adds the new one. With 100 distributed, a line changed from
// 30 to 45 gives 100 - 30 + 45 = 115.
void TfrmAPInvoice::lineStored(Money previous, Money current)
{
    distributed_ = distributed_ - previous + current;
}

// Deleting that line of 45 brings the sum from 115 back to 70.
void TfrmAPInvoice::lineDeleted(Money previous)
{
    distributed_ -= previous;
}

void TfrmAPInvoice::checkLineAccount(const QVariant &value)
{
    // The typed number (the account column) is checked where it is typed; a restore puts back
    // what was stored; the picker's choice is the dialog's.
    if (isRestoring() || pickingAccount_ || value.isNull())
        return;
    // The focused grid column tells which entry is under way, and the rules differ by column.
    const int column = DBGrid1->currentIndex().column();
    if (column == colAccount)
        return;
    const qint64 id = value.toLongLong();
    const QVariant number
        = tblGLAccnt->lookup(QStringLiteral("GLAccountID"), { id }, QStringLiteral("GLAccount"));
    // An account that is not found gives a null value here, which reads as not suspended; its
    // absence is judged separately through `number`.
    const bool suspended
        = tblGLAccnt->lookup(QStringLiteral("GLAccountID"), { id }, QStringLiteral("Suspended"))
              .toBool();
    // In the amount column a suspended account is refused with its number and name. A missing
    // account passes at this point; checkLine catches it when the line is checked.
    if (column == colAmount) {
        if (!number.isNull() && suspended) {
            focusGridColumn(colAccountName);
            throw ui::UserError(QStringLiteral("科目 '") + number.toString() + QStringLiteral(": ")
                    + tblGLAccnt
                          ->lookup(
                              QStringLiteral("GLAccountID"), { id }, QStringLiteral("AccountName"))
                          .toString()
                    + QStringLiteral("'") + QStringLiteral(" 已经暂停"),
                DBGrid1);
        }
        return;
    }
    // Zero is accepted here without asking whether such an account exists.
    if (id == 0)
        return;
    if (number.isNull())
        throw ui::UserError(
            QStringLiteral("科目未找到...\r请按 Esc 键或者输入一个不同的科目编号"), DBGrid1);
    if (suspended)
        throw ui::UserError(QStringLiteral("该科目已经暂停"), DBGrid1);
}

// Lets the user choose the line's account in a dialog and moves on to the amount. If the dialog
// gives no choice, the account stays as it was.
void TfrmAPInvoice::pickLineAccount()
{
    // Text still being typed is written to the fields first, so the picker starts from the current
    // account. The line must then accept editing before the dialog is opened.
    commitControls();
    if (!isEditable() || !lineSource()->edit())
        return;
    store::Field *account = lines()->fieldByName(QStringLiteral("GLAccountID"));
    const std::optional<qint64> chosen = pick(ledger::accountPickerKind(), store::keyOf(*account),
        [this](std::optional<qint64> current) { return ledger::pickAccount(current, this); });
    if (!chosen)
        return;
    // While this guard lives, checkLineAccount lets the value through. It restores the flag on
    // leaving the scope, also when an exception is thrown.
    QScopedValueRollback picking(pickingAccount_, true);
    account->setAsInteger(*chosen);
    focusGridColumn(colAmount);
}

// Display --------------------------------------------------------------------------------------

void TfrmAPInvoice::updateDisplay()
{
    // The base goes first, so the title and address set below are the ones that remain.
    core::DocumentEditor::updateDisplay();
    if (!header()->isOpen())
        return;
    const bool inserting = header()->state() == store::DatasetState::Insert;
    const bool hasRow = inserting || !header()->isEmpty();
    const store::Field *number = header()->fieldByName(QStringLiteral("InvoiceNo"));
    // A new invoice is named as soon as its number is typed, vendor or not.
    if (hasRow && inserting && number->asString().isEmpty())
        setWindowTitle(QStringLiteral("新应付单据"));
    else if (hasRow)
        setWindowTitle(QStringLiteral("应付单据 ") + number->asString());
    // Read from the database for the current vendor. It stays empty without a row, without a
    // vendor or when the vendor is not found, and the label is then hidden.
    QString address;
    const store::Field *vendor = header()->fieldByName(QStringLiteral("VendorID"));
    if (hasRow && !vendor->isNull()) {
        store::Statement st = database()->prepare(
            QStringLiteral("SELECT AddressLine1, AddressLine2, City, StateProv, ZipCode, Country"
                           " FROM Vendor WHERE VendorID = ?"));
        st.bind(1, vendor->value());
        if (st.step()) {
            QStringList parts;
            for (int i = 0; i < 6; ++i) {
                const QString text = st.column(i).toString();
                // Empty parts are left out so the address has no blank lines: a vendor with just a
                // city and a country gets two lines.
                if (!text.isEmpty())
                    parts << text;
            }
            address = parts.join(QLatin1Char('\n'));
        }
    }
    txtAddress->setText(address);
    txtAddress->setVisible(!address.isEmpty());
    showDiscountPercentState();
}

// Buttons ----------------------------------------------------------------------------------------

void TfrmAPInvoice::btnVendorClick()
{
    // Opens the vendor list for the VendorID field of this invoice; the button beside the salesman
    // does the same with SalesmanID.
    openListAtField(core::vendorsList(), QStringLiteral("VendorID"));
}

void TfrmAPInvoice::btnSalesmanClick()
{
    openListAtField(core::salesmenList(), QStringLiteral("SalesmanID"));
}

// Keys -------------------------------------------------------------------------------------------

bool TfrmAPInvoice::keyPreview(QWidget *target, QKeyEvent *event)
{
    // The account column sees the key first, and a key it handles goes no further. The rest follow
    // the base editor's rules.
    if (accountColumn_->handleKey(target, event))
        return true;
    return core::DocumentEditor::keyPreview(target, event);
}

// Showing ----------------------------------------------------------------------------------------

TfrmAPInvoice *TfrmAPInvoice::showNew(
    const store::DatabasePtr &db, const core::ModuleContext *context)
{
    // The wait cursor lasts until this function returns, covering both the building of the window
    // and the start of the new document.
    ui::Hourglass hourglass;
    return core::showPrepared(new TfrmAPInvoice(db), [context](TfrmAPInvoice &f) {
        // The context is set before the document starts, so it is already there for whatever
        // newDocument does.
        f.setContext(context);
        f.newDocument();
    });
}

// Opens a stored invoice by its identifier in a new window. The result of openDocument is handed
// back to showPrepared, which thus learns whether the invoice could be opened.
TfrmAPInvoice *TfrmAPInvoice::showInvoice(
    const store::DatabasePtr &db, qint64 id, const core::ModuleContext *context)
{
    return core::showPrepared(new TfrmAPInvoice(db), [&](TfrmAPInvoice &f) {
        f.setContext(context);
        return f.openDocument(id);
    });
}

} // namespace payables

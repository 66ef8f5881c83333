/*
 * Runs the editor window for one invoice: a header, a grid of item lines and the print buttons.
 * The texts, tables and party fields come from an InvoiceWindows description, so the same window
 * can serve another kind of invoice. The constructor sets up lookup tables and computed fields,
 * builds the controls, hooks the field events and only then opens the tables. From there the hooks
 * carry the work: an item brings its price, a party its COD flag, and a changed total the amount
 * owing. The check methods refuse with a UserError that names the control to return to.
 */
#include "sales/ARInvoiceForm.h"

#include "base/NumberFormat.h"
#include "core/AllocateInvoiceNo.h"
#include "core/DateText.h"
#include "core/LookupColumn.h"
#include "core/ModuleContext.h"
#include "core/OpenAndLocate.h"
#include "core/RoundOff.h"
#include "core/WindowCommands.h"
#include "inventory/ItemSearchForm.h"
#include "report/Format.h"
#include "report/PanelPrinter.h"
#include "store/Key.h"
#include "store/Table.h"
#include "ui/Buttons.h"
#include "ui/DataSource.h"
#include "ui/DateButton.h"
#include "ui/DbCheck.h"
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
#include <QTabWidget>
#include <QVBoxLayout>

namespace sales {

namespace {

    // Used for the text of a price while it is edited: two decimals at least and a third when
    // there is one, so 1.5 opens as 1.50 and 1.255 keeps its last digit.
    const QString kPriceEditFormat = QStringLiteral("0.00#");

    // A line refused when it is stored names what to do about it on its second line.
    QString lineError(const QString &first)
    {
        return first + QStringLiteral("\r保存变化或者按 Esc 键撤销");
    }

} // namespace

// Returns a fresh copy on each call; salesInvoiceWindows() takes one and keeps it.
core::DocumentFamily arInvoiceFamily()
{
    core::DocumentFamily f;
    f.formName = QStringLiteral("frmARInvoice");
    f.caption = QStringLiteral("销售单据");
    f.newCaption = QStringLiteral("新销售单据");
    f.headerTable = QStringLiteral("ARInv");
    f.keyField = QStringLiteral("ARInvoiceID");
    f.numberField = QStringLiteral("InvoiceNo");
    f.partyField = QStringLiteral("CustomerID");
    f.amountField = QStringLiteral("InvoiceAmount");
    f.lines.table = QStringLiteral("ARInvDet");
    f.lines.keyField = QStringLiteral("ARInvoiceID");
    // Only stored columns belong here. ExtAmount and the item's description, unit and so on are
    // computed or looked up in the window, so they have no place in the list.
    f.lines.savedFields = QStringList { "ARInvoiceID", "Seq", "Quantity", "ItemID", "UnitPrice",
        "TaxCodes", "ItemOvDesc" };
    f.lineAmountField = QStringLiteral("ExtAmount");
    f.totalFromStoredLines = true;
    f.listFormName = QStringLiteral("frmARInvoices");
    f.periodLabel = QStringLiteral("会计期间：");
    // The last text of each entry is the object name of a control, as buildWindow gives it to
    // editInvoiceNo and editInvoiceDate. Renaming a control means changing it here too.
    f.requiredFields = {
        { QStringLiteral("InvoiceNo"), QStringLiteral("InvoiceNo"),
            QStringLiteral("editInvoiceNo") },
        { QStringLiteral("InvoiceDate"), QStringLiteral("InvoiceDate"),
            QStringLiteral("editInvoiceDate") },
        { QStringLiteral("GLPeriod"), QStringLiteral("GLPeriod"), QStringLiteral("editGLPeriod") },
        { QStringLiteral("GLYear"), QStringLiteral("GLYear"), QStringLiteral("editGLYear") },
    };
    return f;
}

// Built at the first call and kept until the program ends, so a window may go on using the
// reference for as long as it is open.
const InvoiceWindows &salesInvoiceWindows()
{
    static const InvoiceWindows windows = [] {
        InvoiceWindows w;
        w.family = arInvoiceFamily();
        w.counterTable = QStringLiteral("ARInvCtl");
        w.party = { QStringLiteral("Customer"), QStringLiteral("CustomerID"),
            QStringLiteral("CustomerNo"), QStringLiteral("CustomerName"),
            QStringLiteral("Suspended"), QStringLiteral("客户编号"), QStringLiteral("客户") };
        w.partyIndex = QStringLiteral("CustomerName1");
        w.partyLabel = QStringLiteral("客户：");
        w.salesmanLabel = QStringLiteral("业务员：");
        w.paidLabel = QStringLiteral("已收款：");
        w.owingLabel = QStringLiteral("未收款：");
        w.partyMissing = QStringLiteral("客户不存在");
        w.partyList.right = QStringLiteral("Customers");
        w.partyList.description = QStringLiteral("客户");
        w.partyList.formName = QStringLiteral("frmCustomers");
        w.partyList.dataset = QStringLiteral("tblCustomer");
        w.partyList.keyField = QStringLiteral("CustomerID");
        w.partyList.filterDialog = QStringLiteral("frmCustomersFilter");
        w.itemNotFound = QStringLiteral("该商品未找到...\r按 Esc 键取消或者输入一个不同的商品编号");
        w.itemSuspended = QStringLiteral("该商品已经暂停");
        // The opening quote is closed in checkLineItem, which puts the item's number and
        // description between this prefix and the suffix.
        w.itemSuspendedPrefix = QStringLiteral("该商品 '");
        w.itemSuspendedSuffix = QStringLiteral(" 已经暂停");
        return w;
    }();
    return windows;
}

// The plain sales invoice is the general window with the sales description; all the real work is
// in the constructor below.
TfrmARInvoice::TfrmARInvoice(store::DatabasePtr db, QWidget *parent)
    : TfrmARInvoice(salesInvoiceWindows(), std::move(db), parent)
{ }

// The order matters: the combos and the grid column need the lookup tables, the hooks need the
// controls and the added fields, and the tables are opened last, when every computed field and
// hook is in place.
TfrmARInvoice::TfrmARInvoice(const InvoiceWindows &windows, store::DatabasePtr db, QWidget *parent)
    : core::DocumentEditor(windows.family, std::move(db), parent)
    , windows_(windows)
{
    // Read-only tables owned by the window. Without an index name the table keeps its default
    // order.
    const auto lookupTable = [this](const char *table, const char *index) {
        auto *t = new store::Table(database(), QLatin1String(table), this);
        t->setObjectName(QStringLiteral("tbl") + QLatin1String(table));
        t->setReadOnly(true);
        if (index)
            t->setIndexName(QLatin1String(index));
        return t;
    };
    tblItem = lookupTable("Item", nullptr);
    tblCustomer = new store::Table(database(), windows_.party.table, this);
    tblCustomer->setObjectName(QStringLiteral("tbl") + windows_.party.table);
    tblCustomer->setReadOnly(true);
    tblCustomer->setIndexName(windows_.partyIndex);
    tblWarehse = lookupTable("Warehse", nullptr);
    tblSalesman = lookupTable("Salesman", nullptr);
    tblSalesman->addCalcField(QStringLiteral("FullName"), store::FieldType::Text, 61);
    // Family name and given name are joined without a blank, as Chinese names are written: 王 and
    // 小明 give 王小明.
    tblSalesman->hooks.calcFields = [](store::Dataset &ds) {
        ds.fieldByName(QStringLiteral("FullName"))
            ->setAsString(ds.fieldByName(QStringLiteral("LastName"))->asString()
                + ds.fieldByName(QStringLiteral("FirstName"))->asString());
    };

    // The names start with "Item" because the line has its own UnitPrice and TaxCodes. The price
    // stored on the line and the item's present price can therefore be read side by side.
    const struct
    {
        const char *name;
        store::FieldType type;
        int size;
        const char *field;
    } itemFields[] = {
        { "ItemHuoHao", store::FieldType::Text, 20, "ItemHuoHao" },
        { "ItemDescription", store::FieldType::Text, 40, "ItemDescription" },
        { "ItemGuiGe", store::FieldType::Text, 18, "ItemGuiGe" },
        { "ItemXingHao", store::FieldType::Text, 18, "ItemXingHao" },
        { "ItemDanWei", store::FieldType::Text, 4, "ItemDanWei" },
        { "ItemUnitPrice", store::FieldType::Currency, 0, "UnitPrice" },
        { "ItemTaxCodes", store::FieldType::Text, 3, "TaxCodes" },
    };
    // Each field follows the line's ItemID into tblItem, so these columns change with the item and
    // nothing of them is stored with the line.
    for (const auto &f : itemFields) {
        lines()->addLookupField(QLatin1String(f.name), f.type, f.size, QStringLiteral("ItemID"),
            tblItem, QStringLiteral("ItemID"), QLatin1String(f.field));
    }
    lines()->addCalcField(QStringLiteral("ExtAmount"), store::FieldType::Currency);
    // The line amount is worked out from quantity and price and rounded to cents: 3 at 1.234 make
    // 3.702, shown as 3.70. A line that lacks either value has an empty amount, not zero, so an
    // unfinished line does not look like a free one.
    lines()->hooks.calcFields = [](store::Dataset &ds) {
        const store::Field *quantity = ds.fieldByName(QStringLiteral("Quantity"));
        const store::Field *price = ds.fieldByName(QStringLiteral("UnitPrice"));
        store::Field *amount = ds.fieldByName(QStringLiteral("ExtAmount"));
        if (quantity->isNull() || price->isNull()) {
            amount->clear();
            return;
        }
        amount->setAsMoney(Money::fromDouble(core::roundCents(
            static_cast<long double>(quantity->asFloat()) * price->asMoney().toLongDouble())));
    };

    printer_ = std::make_unique<report::PanelPrinter>();
    buildWindow();
    printer_->setPanel(Panel1);
    connectEvents();

    // The lookup tables open before the invoice's own tables, so that item fields and combos have
    // their rows when the first line is read.
    for (store::Table *t : { tblItem, tblCustomer, tblWarehse, tblSalesman })
        t->open();
    openTables();
}

// Defined here, where PanelPrinter is a complete type, because destroying the owned printer needs
// its full definition.
TfrmARInvoice::~TfrmARInvoice() = default;

// Creates the controls first, then lays them out, and registers them with the base class at the
// end. It runs once from the constructor and relies on the lookup tables being there, though not
// yet open.
void TfrmARInvoice::buildWindow()
{
    const auto named = [](auto *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    ui::DataSource *ds = headerSource();
    Panel1 = named(new QWidget(this), "Panel1");

    const InvoiceWindows &w = windows_;
    editCustomerNo = new QLineEdit(Panel1);
    // The object name follows the party: CustomerNo gives editCustomerNo, and a party numbered by
    // BuyerNo would give editBuyerNo. The member variable keeps its name in either case.
    editCustomerNo->setObjectName(QStringLiteral("edit") + w.party.numberField);
    editCustomerNo->setMaxLength(10);
    editCustomerNo->setFixedWidth(90);
    // Ties a drop-down to a header field: the key of the chosen row is what the field stores, the
    // shown fields are only for the eye. Each combo gets a DataSource of its own, owned by the
    // window.
    const auto combo = [&](const char *name, const char *field, store::Table *list, const char *key,
                           const char *shown) {
        auto *c = named(new ui::DbLookupCombo(Panel1), name);
        c->setDataSource(ds);
        c->setDataField(QLatin1String(field));
        c->setListSource(new ui::DataSource(list, this));
        c->setKeyField(QLatin1String(key));
        c->setListFields(QLatin1String(shown));
        return c;
    };
    // The helper takes plain character pointers, so these arrays must live while it runs. For
    // customers the shown list is "CustomerName;CustomerNo", the name first.
    const QByteArray partyKey = w.party.keyField.toLatin1();
    const QByteArray partyShown = (w.party.nameField + u';' + w.party.numberField).toLatin1();
    cboCustomer = combo("cboCustomer", partyKey.constData(), tblCustomer, partyKey.constData(),
        partyShown.constData());
    // Replaces the fixed name given by the helper with one made from the party's table, as is done
    // for the number edit and the button.
    cboCustomer->setObjectName(QStringLiteral("cbo") + w.party.table);
    cboCustomer->setDropDownWidth(300);
    cboWarehouse = combo("cboWarehouse", "WarehouseID", tblWarehse, "WarehouseID", "WarehouseName");
    cboSalesman = combo("cboSalesman", "SalesmanID", tblSalesman, "SalesmanID", "FullName");
    const auto button = [&](const char *name) {
        QPushButton *b = ui::lookupButton(Panel1, QLatin1String(name), 32);
        b->setFocusPolicy(Qt::StrongFocus);
        return b;
    };
    btnCustomer = button("btnCustomer");
    btnCustomer->setObjectName(QStringLiteral("btn") + w.party.table);
    btnSalesman = button("btnSalesman");

    const auto edit = [&](const char *name, const char *field, int width) {
        auto *e = named(new ui::DbEdit(ds, QLatin1String(field), Panel1), name);
        if (width)
            e->setFixedWidth(width);
        return e;
    };
    editInvoiceNo = edit("editInvoiceNo", "InvoiceNo", 90);
    editPurchaseOrderNo = edit("editPurchaseOrderNo", "PurchaseOrderNo", 90);
    editPurchaseOrderNo->setToolTip(QStringLiteral("Purchase Order no."));
    editDescription = edit("editDescription", "Description", 0);
    editInvoiceAmount = edit("editInvoiceAmount", "InvoiceAmount", 100);
    editPaidAmount = edit("editPaidAmount", "PaidAmount", 100);
    editOwing = edit("editOwing", "Owing", 100);
    // These amounts are shown, never typed. Click focus leaves them out of the Tab order while
    // their text can still be selected and copied.
    for (ui::DbEdit *e : { editInvoiceAmount, editPaidAmount, editOwing }) {
        e->setDataReadOnly(true);
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::ClickFocus);
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }

    editInvoiceDate
        = named(new ui::DbDateEdit(ds, QStringLiteral("InvoiceDate"), Panel1), "editInvoiceDate");
    // Reading and showing use different forms: typed text goes through the yyyyMMdd mask, while
    // the formatter below writes the date as "yyyy mmm dd". A change to one does not carry over to
    // the other.
    editInvoiceDate->setParser([](const QString &text) {
        return core::TextToDate(core::MaskedDateText(text, QStringLiteral("yyyyMMdd")));
    });
    editInvoiceDate->setFormatter([](const QDate &d) {
        return report::displayText(QVariant(d), QStringLiteral("yyyy mmm dd"));
    });
    editInvoiceDate->setToday([] { return core::today(); });
    editInvoiceDate->setCaption(QStringLiteral("单据日期"));
    editInvoiceDate->setFixedWidth(120);
    named(editInvoiceDate->button(), "btnInvoiceDate");

    chkPrinted = named(new ui::DbCheck(Panel1), "chkPrinted");
    chkPrinted->setText(QStringLiteral("已打印"));
    chkPrinted->setDataSource(ds);
    chkPrinted->setDataField(QStringLiteral("Printed"));

    DBGrid1 = named(new ui::DbGrid(lineSource(), Panel1), "DBGrid1");
    // The order of the columns is tied to the col... constants, since the handlers compare column
    // numbers with them; a column moved or inserted here needs those constants changed as well.
    // Looked up and computed columns are read-only, which leaves item, price and quantity to be
    // typed.
    DBGrid1->setColumns({
        ui::GridColumn(QStringLiteral("ItemID"), QStringLiteral("商品编号"), 90)
            .withAlignment(Qt::AlignLeft | Qt::AlignVCenter),
        ui::GridColumn(QStringLiteral("ItemHuoHao"), QStringLiteral("货号"), 80).withReadOnly(),
        ui::GridColumn(QStringLiteral("ItemDescription"), QStringLiteral("商品名称"), 150)
            .withReadOnly(),
        ui::GridColumn(QStringLiteral("ItemGuiGe"), QStringLiteral("规格"), 60).withReadOnly(),
        ui::GridColumn(QStringLiteral("ItemXingHao"), QStringLiteral("型号"), 60).withReadOnly(),
        ui::GridColumn(QStringLiteral("ItemDanWei"), QStringLiteral("单位"), 40).withReadOnly(),
        ui::GridColumn(QStringLiteral("UnitPrice"), QStringLiteral("单位售价"), 80),
        ui::GridColumn(QStringLiteral("Quantity"), QStringLiteral("数量"), 60),
        ui::GridColumn(QStringLiteral("ExtAmount"), QStringLiteral("金额"), 90).withReadOnly(),
    });
    // The column asks for the picker and for permission through these two callbacks, so it follows
    // the invoice's state at the moment of use, not the state when the window was built.
    itemColumn_ = new core::LookupColumn(
        DBGrid1, colItemNo, tblItem, inventory::itemCodeWords(), [this] { pickLineItem(); },
        [this] { return isEditable(); });
    DBGrid1->horizontalHeader()->setSectionResizeMode(colDescription, QHeaderView::Stretch);

    PageControl1 = named(new QTabWidget(Panel1), "PageControl1");
    PageControl1->addTab(DBGrid1, QStringLiteral("商品"));

    const auto label
        = [&](const char *text) { return new QLabel(QString::fromUtf8(text), Panel1); };
    auto *header = new QGridLayout;
    header->addWidget(new QLabel(w.partyLabel, Panel1), 0, 0);
    auto *customerLine = new QHBoxLayout;
    customerLine->addWidget(editCustomerNo);
    customerLine->addWidget(cboCustomer, 1);
    customerLine->addWidget(btnCustomer);
    header->addLayout(customerLine, 0, 1);
    header->addWidget(label("单据编号："), 1, 0);
    header->addLayout(makePeriodLine({ { QString(), editInvoiceNo },
                                         { QStringLiteral("日期:"), editInvoiceDate } },
                          { { QStringLiteral("订单号："), editPurchaseOrderNo } }),
        1, 1);
    // Taken from the base class once the period line is made. The data controls below and the
    // period check in connectEvents use these pointers, so they must be set by then.
    editGLPeriod = periodEdit();
    editGLYear = yearEdit();
    header->addWidget(label("摘要："), 2, 0);
    header->addWidget(editDescription, 2, 1);
    header->addWidget(label("仓库门市："), 3, 0);
    auto *placeLine = new QHBoxLayout;
    placeLine->addWidget(cboWarehouse, 1);
    placeLine->addSpacing(12);
    placeLine->addWidget(new QLabel(w.salesmanLabel, Panel1));
    placeLine->addWidget(cboSalesman, 1);
    placeLine->addWidget(btnSalesman);
    header->addLayout(placeLine, 3, 1);

    auto *amounts = new QHBoxLayout;
    amounts->addWidget(label("总金额:"));
    amounts->addWidget(editInvoiceAmount);
    amounts->addSpacing(12);
    amounts->addWidget(new QLabel(w.paidLabel, Panel1));
    amounts->addWidget(editPaidAmount);
    amounts->addSpacing(12);
    amounts->addWidget(new QLabel(w.owingLabel, Panel1));
    amounts->addWidget(editOwing);
    amounts->addStretch(1);
    amounts->addWidget(chkPrinted);

    auto *panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addLayout(header);
    panelLayout->addWidget(PageControl1, 1);
    panelLayout->addLayout(amounts);

    // The print buttons sit outside Panel1 on purpose of layout: the printer is given Panel1
    // alone, so whatever is put on that panel belongs to the printed page and these buttons do
    // not.
    auto *prints = new QWidget(this);
    auto *printLine = new QHBoxLayout(prints);
    printLine->setContentsMargins(0, 0, 0, 0);
    BitBtn1 = named(new QPushButton(QStringLiteral("打印"), prints), "BitBtn1");
    BitBtn2 = named(new QPushButton(QStringLiteral("打印预览"), prints), "BitBtn2");
    BitBtn3 = named(new QPushButton(QStringLiteral("打印设置"), prints), "BitBtn3");
    for (QPushButton *b : { BitBtn1, BitBtn2, BitBtn3 })
        printLine->addWidget(b);
    printLine->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Panel1, 1);
    layout->addWidget(makeButtonPanel(prints));
    resize(720, 460);

    // Comes after all the layouts are filled, as the Tab order is read from them.
    setTabOrderFromLayout();
    setDataControls(editInvoiceNo, editInvoiceDate, editGLPeriod, editGLYear, editPurchaseOrderNo,
        editDescription, cboCustomer, cboWarehouse, cboSalesman, chkPrinted);
    setNumberEdit(editInvoiceNo);
    setPartyEntry(editCustomerNo, w.party);
    setLineGrid(DBGrid1, cboWarehouse);
}

// Called once, after buildWindow and before the tables open. The fields must already exist, and
// itemColumn_ must have been made, because it is bound to the item field here.
void TfrmARInvoice::connectEvents()
{
    using store::Field;
    Field *item = lines()->fieldByName(QStringLiteral("ItemID"));
    itemColumn_->bind(item);
    // The two hooks share the work on an item: validate may refuse the value by throwing, change
    // then reacts to the new one by fetching its price.
    item->hooks.validate = [this](Field &, const QVariant &value) { checkLineItem(value); };
    item->hooks.change = [this](Field &) { itemChanged(); };
    // A price is shown with two decimals but opened for editing with its third, so that editing
    // does not lose it: 1.234 reads 1.23 in the grid and 1.234 in the cell editor. An empty price
    // stays empty instead of turning into 0.00.
    lines()->fieldByName(QStringLiteral("UnitPrice"))->hooks.getText
        = [](const Field &f, bool display) {
              if (f.isNull())
                  return QString();
              return display ? f.asMoney().toString(2)
                             : base::formatNumber(kPriceEditFormat, f.asMoney());
          };
    header()->fieldByName(windows_.party.keyField)->hooks.change
        = [this](Field &) { customerChanged(); };
    header()->fieldByName(QStringLiteral("InvoiceAmount"))->hooks.change
        = [this](Field &) { updateOwing(); };
    // An empty period passes here, because the list of required fields deals with it; 1 and 12 are
    // both allowed. Typing 13 gives "13 必须在 1 和 12 之间" and points to the period edit.
    header()->fieldByName(QStringLiteral("GLPeriod"))->hooks.validate
        = [this](Field &, const QVariant &value) {
              if (!value.isNull() && (value.toInt() < 1 || value.toInt() > 12))
                  throw ui::UserError(
                      QStringLiteral("%1 必须在 1 和 12 之间").arg(value.toInt()), editGLPeriod);
          };

    ui::connectHandler(btnCustomer, &QPushButton::clicked, this, &TfrmARInvoice::btnCustomerClick);
    ui::connectHandler(btnSalesman, &QPushButton::clicked, this, &TfrmARInvoice::btnSalesmanClick);
    ui::connectHandler(BitBtn1, &QPushButton::clicked, this, &TfrmARInvoice::BitBtn1Click);
    ui::connectHandler(BitBtn2, &QPushButton::clicked, this, &TfrmARInvoice::BitBtn2Click);
    ui::connectHandler(BitBtn3, &QPushButton::clicked, this, &TfrmARInvoice::BitBtn3Click);
    // A customer typed by number goes on to the date; Delete in a drop-down clears its field.
    setPartyEnterTarget(editInvoiceDate);
    setClearingCombos({ cboCustomer, cboWarehouse, cboSalesman });
    // The connection is to the grid's present selection model. Giving the grid another model later
    // would bring a new selection model, and this would have to be connected again. The index is
    // invalid when the grid has no current cell.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this](const QModelIndex &current) {
            if (current.isValid())
                gridColumnEntered(current.column());
        });
}

// Opening ----------------------------------------------------------------------------------------

void TfrmARInvoice::newInvoice()
{
    newDocument();
}

bool TfrmARInvoice::openInvoice(qint64 id)
{
    return openDocument(id);
}

// Fills the header of a new invoice. The counter table comes from the window's description, so
// each kind of invoice counts in its own table, and the key and the number are drawn together in
// one call.
void TfrmARInvoice::assignNewDocument()
{
    const core::InvoiceKey key = core::AllocateInvoiceNo(*database(), windows_.counterTable);
    header()->fieldByName(family().keyField)->setAsInteger(key.id);
    header()->fieldByName(QStringLiteral("InvoiceNo"))->setAsString(key.number);
    header()->fieldByName(QStringLiteral("InvoiceDate"))->setValue(core::today());
    header()->fieldByName(QStringLiteral("Printed"))->setAsBool(false);
    header()->fieldByName(QStringLiteral("TimeInvoice"))->setAsBool(false);
    // The first warehouse, when there is one.
    store::Statement first = database()->prepare(
        QStringLiteral("SELECT WarehouseID FROM Warehse ORDER BY WarehouseID LIMIT 1"));
    // Without any warehouse the field is left unset, and checkDocument refuses the invoice until
    // one is chosen.
    if (first.step())
        header()->fieldByName(QStringLiteral("WarehouseID"))->setAsInteger(first.columnInt64(0));
}

// Header -----------------------------------------------------------------------------------------

void TfrmARInvoice::customerChanged()
{
    // Copies the party's COD flag into the invoice, so later changes to the party leave this
    // invoice as it is. No party, or a party without a value, makes the flag empty, which is kept
    // distinct from false.
    store::Field *customer = header()->fieldByName(windows_.party.keyField);
    store::Field *cod = header()->fieldByName(QStringLiteral("COD"));
    if (customer->isNull()) {
        cod->clear();
    } else {
        const QVariant value = tblCustomer->lookup(
            windows_.party.keyField, { customer->value() }, QStringLiteral("COD"));
        if (value.isNull())
            cod->clear();
        else
            cod->setAsBool(value.toBool());
    }
    updateOwing();
}

void TfrmARInvoice::updateOwing()
{
    const auto amount = [this](const char *field) {
        return header()->fieldByName(QLatin1String(field))->asMoney();
    };
    store::Field *owing = header()->fieldByName(QStringLiteral("Owing"));
    const Money value = amount("InvoiceAmount") - amount("PaidAmount") - amount("DiscTakenAmount")
        - amount("WriteOffAmount");
    // Writes only when the value differs, so a recalculation with the same result does not touch
    // the field. The null test makes an empty field receive its value even when that is 0.00.
    if (owing->isNull() || owing->asMoney() != value)
        owing->setAsMoney(value);
}

// Asks the database itself and not the open lookup tables, so it also sees rows added since those
// were read. The table and key names go straight into the SQL and must come from the program's own
// descriptions; only the value is bound. A null value counts as not found without a query.
bool TfrmARInvoice::rowExists(const QString &table, const QString &key, const QVariant &value) const
{
    if (value.isNull())
        return false;
    store::Statement st
        = database()->prepare(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(table, key));
    st.bind(1, value);
    return st.step();
}

// The one header rule added here is that a party is given; whether that party still exists is
// tested in checkDocument.
void TfrmARInvoice::checkHeaderFields()
{
    requireParty();
}

// Looks for the lines in the line table itself, so it only makes sense once they have been written
// there under this invoice's key. The checks run in the order lines, party, warehouse, and the
// first failure is the one reported.
void TfrmARInvoice::checkDocument()
{
    if (!rowExists(family().lines.table, family().lines.keyField, documentKey())) {
        DBGrid1->setFocus();
        throw ui::UserError(QStringLiteral("商品未输入"), DBGrid1);
    }
    if (!rowExists(windows_.party.table, windows_.party.keyField,
            header()->fieldByName(windows_.party.keyField)->value()))
        throw ui::UserError(windows_.partyMissing, editCustomerNo);
    if (!rowExists(QStringLiteral("Warehse"), QStringLiteral("WarehouseID"),
            header()->fieldByName(QStringLiteral("WarehouseID"))->value()))
        throw ui::UserError(QStringLiteral("仓库门市不存在"), cboWarehouse);
}

// Lines ------------------------------------------------------------------------------------------

void TfrmARInvoice::checkLine()
{
    const store::Field *item = lines()->fieldByName(QStringLiteral("ItemID"));
    // Always throws, so the code after a call to it is not reached. The focus moves first, and the
    // message gets the second line that tells the user to save or press Esc.
    const auto refuse = [this](const QString &text) {
        focusGridColumn(colHuoHao);
        throw ui::UserError(lineError(text), DBGrid1);
    };
    if (item->isNull())
        refuse(QStringLiteral("字段 '商品编号' 必须输入数值..."));
    // The item is looked up again when the line is stored, as it may have been entered by a way
    // that checkLineItem lets through.
    if (!rowExists(QStringLiteral("Item"), QStringLiteral("ItemID"), item->value()))
        refuse(QStringLiteral("商品未找到..."));
}

// Copies the item's present price into the line, replacing one typed before. Being a copy, it
// stays when the item's price changes later. Clearing the item keeps the price that is there.
void TfrmARInvoice::itemChanged()
{
    // Cancel puts back the prices the lines had.
    if (isRestoring())
        return;
    const store::Field *item = lines()->fieldByName(QStringLiteral("ItemID"));
    store::Field *price = lines()->fieldByName(QStringLiteral("UnitPrice"));
    if (item->isNull())
        return;
    const QVariant value
        = tblItem->lookup(QStringLiteral("ItemID"), { item->value() }, QStringLiteral("UnitPrice"));
    price->setValue(value);
}

// Which test runs depends on the grid column that is current when the value arrives. In colHuoHao
// the item must exist and not be suspended; in colDescription only suspension is tested. In other
// columns the value passes, and checkLine still tests that the item exists.
void TfrmARInvoice::checkLineItem(const QVariant &value)
{
    // A restore puts back what was stored, whatever became of the item since.
    if (isRestoring() || value.isNull())
        return;
    const int column = DBGrid1->currentIndex().column();
    if (column == colHuoHao) {
        if (!rowExists(QStringLiteral("Item"), QStringLiteral("ItemID"), value)) {
            throw ui::UserError(windows_.itemNotFound, DBGrid1);
        }
        if (tblItem->lookup(QStringLiteral("ItemID"), { value }, QStringLiteral("Suspended"))
                .toBool())
            throw ui::UserError(windows_.itemSuspended, DBGrid1);
    } else if (column == colDescription) {
        if (!tblItem->lookup(QStringLiteral("ItemID"), { value }, QStringLiteral("Suspended"))
                 .toBool())
            return;
        // Number and description are fetched only for the message. Item 1001 named 茶杯 reads "该商品
        // '1001: 茶杯' 已经暂停".
        const QString number
            = tblItem->lookup(QStringLiteral("ItemID"), { value }, QStringLiteral("ItemNo"))
                  .toString();
        const QString description
            = tblItem->lookup(
                         QStringLiteral("ItemID"), { value }, QStringLiteral("ItemDescription"))
                  .toString();
        focusGridColumn(colHuoHao);
        throw ui::UserError(windows_.itemSuspendedPrefix + number + QStringLiteral(": ")
                + description + QStringLiteral("'") + windows_.itemSuspendedSuffix,
            DBGrid1);
    }
}

// Lets the user choose the item of the current line from the search window. Pending input is
// committed first, so that the picker starts from what was typed, and nothing opens unless the
// line can go into editing.
void TfrmARInvoice::pickLineItem()
{
    commitControls();
    if (!isEditable() || !lineSource()->edit())
        return;
    store::Field *item = lines()->fieldByName(QStringLiteral("ItemID"));
    const std::optional<qint64> chosen = pick(
        inventory::itemPickerKind(), store::keyOf(*item), [this](std::optional<qint64> current) {
            return inventory::chooseItem(database(), current);
        });
    // No choice means the window was left without picking; the line keeps its item.
    if (!chosen)
        return;
    // The column is quiet only for the move of the focus and is switched back before the value is
    // set, so the assignment below is handled in the normal way.
    if (DBGrid1->currentIndex().column() != colItemNo) {
        itemColumn_->setQuiet(true);
        focusGridColumn(colItemNo);
        itemColumn_->setQuiet(false);
    }
    // Setting the field runs the same hooks as typing does, so the picked item is validated and
    // its price filled in. The focus must be on its column by now, since the validation looks at
    // the current column.
    item->setAsInteger(*chosen);
}

void TfrmARInvoice::gridColumnEntered(int column)
{
    // The cell editor opens at once in every column after the item's.
    if (column <= colItemNo || !isEditable() || !DBGrid1->hasFocus())
        return;
    // Read-only columns lack the editable flag, so walking through description or amount opens
    // nothing, while price and quantity are ready for typing.
    const QModelIndex index = DBGrid1->currentIndex();
    if (DBGrid1->model()->flags(index) & Qt::ItemIsEditable)
        DBGrid1->edit(index);
}

// Buttons ----------------------------------------------------------------------------------------

void TfrmARInvoice::btnCustomerClick()
{
    // Both the list and the field come from the description, so a window for another party opens
    // that party's list without a change here.
    openListAtField(windows_.partyList, windows_.party.keyField);
}

void TfrmARInvoice::btnSalesmanClick()
{
    openListAtField(core::salesmenList(), QStringLiteral("SalesmanID"));
}

// Prints the panel as it stands and marks the invoice as printed. Input still in an edit is
// committed first, so that paper and data agree.
void TfrmARInvoice::BitBtn1Click()
{
    commitControls();
    printer_->resetPage();
    printer_->setPanel(Panel1);
    // An empty result means nothing was printed, as after a cancelled print, so the mark is not
    // set.
    if (printer_->print(this).empty())
        return;
    // A posted invoice was printed before it was posted; an unchanged one goes into editing
    // first, so that OK stores the mark.
    if (!isEditable())
        return;
    // The header must be in editing before a field can be set.
    ensureHeaderEditing();
    header()->fieldByName(QStringLiteral("Printed"))->setAsBool(true);
}

// Same preparation as printing, but the Printed mark is left alone: seeing the page on screen does
// not count as printing it.
void TfrmARInvoice::BitBtn2Click()
{
    commitControls();
    printer_->resetPage();
    printer_->setPanel(Panel1);
    printer_->preview();
}

void TfrmARInvoice::BitBtn3Click()
{
    // Setup commits no input, since it is about the page and not about the invoice's contents.
    printer_->resetPage();
    printer_->setPanel(Panel1);
    printer_->setup(this);
}

// Keys -------------------------------------------------------------------------------------------

bool TfrmARInvoice::keyPreview(QWidget *target, QKeyEvent *event)
{
    // The item column sees each key before the base class does. Returning true ends the handling,
    // so a key it has used does not also act on the window.
    if (itemColumn_->handleKey(target, event))
        return true;
    return core::DocumentEditor::keyPreview(target, event);
}

// Showing ----------------------------------------------------------------------------------------

TfrmARInvoice *TfrmARInvoice::showNew(
    const store::DatabasePtr &db, const core::ModuleContext *context)
{
    // The wait cursor lasts until this function returns, which covers drawing the number and
    // filling the header.
    ui::Hourglass hourglass;
    // The context is set before the new document is started, so it is in place for anything that
    // the start sets off.
    return core::showPrepared(new TfrmARInvoice(db), [context](TfrmARInvoice &f) {
        f.setContext(context);
        f.newInvoice();
    });
}

// Uses the constructor for sales invoices, so the id is a key of ARInv; a window built on another
// description needs its own function for showing.
TfrmARInvoice *TfrmARInvoice::showInvoice(
    const store::DatabasePtr &db, qint64 id, const core::ModuleContext *context)
{
    return core::showPrepared(new TfrmARInvoice(db), [&](TfrmARInvoice &f) {
        f.setContext(context);
        // The result goes back to showPrepared, which so learns whether the invoice could be
        // opened; the preparation for a new invoice returns nothing.
        return f.openInvoice(id);
    });
}

} // namespace sales

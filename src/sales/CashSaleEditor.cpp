/*
 * Edits a cash sale as a header with item lines, where the family passed in decides the party
 * table, the counter, the lists and some message texts. The constructor defines lookup and
 * calculated fields, builds the window, attaches the field hooks and then opens the tables, an
 * order the later steps rely on. Choosing an item runs the validate hook and then the change hook,
 * which copies the item's price into the line. The check methods refuse by throwing ui::UserError
 * with the control concerned. Printing draws Panel1 itself, so pending input is committed to the
 * fields first.
 */
#include "sales/CashSaleEditor.h"

#include "base/NumberFormat.h"
#include "core/AllocateInvoiceNo.h"
#include "core/CashAmounts.h"
#include "core/DateText.h"
#include "core/LookupColumn.h"
#include "core/ModuleContext.h"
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

    // The third decimal is optional while a price is edited: 2.5 opens as 2.50 and 2.125 as 2.125.
    // Display uses two decimals, so this format is what lets the user see and keep the third.
    const QString kCashPriceEditFormat = QStringLiteral("0.00#");

    // Puts a second line under the message, after the \r, telling the user to save the change or
    // press Esc to undo it.
    QString cashLineError(const QString &first)
    {
        return first + QStringLiteral("\r保存变化或者按 Esc 键撤销");
    }

} // namespace

// The family is handed on twice: its document part configures the base editor, and the whole of it
// is then moved into cash_. The base initializer runs first, so family.document is read before the
// move empties it.
CashSaleEditor::CashSaleEditor(CashSaleFamily family, store::DatabasePtr db, QWidget *parent)
    : core::DocumentEditor(family.document, std::move(db), parent)
    , cash_(std::move(family))
{
    // Makes a read-only table that feeds a combo or a lookup field. The editor is its parent and
    // so deletes it. An empty index name, as in the five calls below, leaves setIndexName
    // uncalled.
    const auto lookupTable = [this](const QString &table, const QString &index) {
        auto *t = new store::Table(database(), table, this);
        t->setObjectName(QStringLiteral("tbl") + table);
        t->setReadOnly(true);
        if (!index.isEmpty())
            t->setIndexName(index);
        return t;
    };
    tblItem = lookupTable(QStringLiteral("Item"), QString());
    tblParty = lookupTable(cash_.party.table, QString());
    tblWarehse = lookupTable(QStringLiteral("Warehse"), QString());
    tblSalesman = lookupTable(QStringLiteral("Salesman"), QString());
    tblBank = lookupTable(QStringLiteral("Bank"), QString());
    // The salesman combo shows one column, so the two name fields are joined into a calculated
    // one, last name first and with no space between. It has to be defined before the table is
    // opened.
    tblSalesman->addCalcField(QStringLiteral("FullName"), store::FieldType::Text, 61);
    tblSalesman->hooks.calcFields = [](store::Dataset &ds) {
        ds.fieldByName(QStringLiteral("FullName"))
            ->setAsString(ds.fieldByName(QStringLiteral("LastName"))->asString()
                + ds.fieldByName(QStringLiteral("FirstName"))->asString());
    };

    // Pairs each lookup field on the line with the Item field it reads. The names agree except for
    // the price: the line has a stored UnitPrice of its own, so the item's current price appears
    // as ItemUnitPrice.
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
    };
    for (const auto &f : itemFields) {
        lines()->addLookupField(QLatin1String(f.name), f.type, f.size, QStringLiteral("ItemID"),
            tblItem, QStringLiteral("ItemID"), QLatin1String(f.field));
    }
    lines()->addCalcField(QStringLiteral("ExtAmount"), store::FieldType::Currency);
    // Works out the line amount whenever the dataset recalculates: quantity 3 at 2.50 gives 7.50.
    // The product is taken in long double and rounded once, at the end, so that no earlier
    // rounding reaches the cents.
    lines()->hooks.calcFields = [](store::Dataset &ds) {
        const store::Field *quantity = ds.fieldByName(QStringLiteral("Quantity"));
        const store::Field *price = ds.fieldByName(QStringLiteral("UnitPrice"));
        store::Field *amount = ds.fieldByName(QStringLiteral("ExtAmount"));
        // A line still missing its quantity or price shows an empty amount, which differs from the
        // 0.00 of a line with quantity 0.
        if (quantity->isNull() || price->isNull()) {
            amount->clear();
            return;
        }
        amount->setAsMoney(Money::fromDouble(core::roundCents(
            static_cast<long double>(quantity->asFloat()) * price->asMoney().toLongDouble())));
    };

    printer_ = std::make_unique<report::PanelPrinter>();
    // The window comes before the printer's panel and the hooks, since both use widgets that
    // buildWindow creates, Panel1 and itemColumn_ among them.
    buildWindow();
    printer_->setPanel(Panel1);
    connectEvents();

    // The lists are opened ahead of the document's own tables, because the line lookup fields read
    // tblItem and the combos find their text in these lists.
    for (store::Table *t : { tblItem, tblParty, tblWarehse, tblSalesman, tblBank })
        t->open();
    openTables();
}

// Defined here, where report::PanelPrinter is a complete type, as the unique_ptr made in the
// constructor needs in order to delete it.
CashSaleEditor::~CashSaleEditor() = default;

// Creates the controls first, then the layouts, and last registers the controls with the base
// editor. Everything placed on Panel1 is part of what gets printed; the print buttons sit on a
// separate widget outside it.
void CashSaleEditor::buildWindow()
{
    // Returns the widget it names, so that creation, naming and assignment fit in one expression
    // and keep the concrete type.
    const auto named = [](auto *w, const QString &name) {
        w->setObjectName(name);
        return w;
    };
    const QString partyName = cash_.party.table; // Customer, Buyer
    ui::DataSource *ds = headerSource();
    Panel1 = named(new QWidget(this), QStringLiteral("Panel1"));

    // Object names follow the party table: for Customer they are editCustomerNo, cboCustomer and
    // btnCustomer. Code that finds these widgets by name must build the name the same way.
    editPartyNo = named(new QLineEdit(Panel1), QStringLiteral("edit") + partyName + "No");
    editPartyNo->setMaxLength(10);
    editPartyNo->setFixedWidth(90);
    // Ties a combo to a header field and a list table. The key is what gets stored in the header,
    // while the shown fields, separated by semicolons, are what the user reads.
    const auto combo = [&](const QString &name, const QString &field, store::Table *list,
                           const QString &key, const QString &shown) {
        auto *c = named(new ui::DbLookupCombo(Panel1), name);
        c->setDataSource(ds);
        c->setDataField(field);
        c->setListSource(new ui::DataSource(list, this));
        c->setKeyField(key);
        c->setListFields(shown);
        return c;
    };
    // The key field has the same name in the header and in the party table, so it serves as both
    // data field and list key. The list shows name and number side by side, hence the wider
    // drop-down.
    cboParty = combo(QStringLiteral("cbo") + partyName, cash_.party.keyField, tblParty,
        cash_.party.keyField, cash_.party.nameField + ";" + cash_.party.numberField);
    cboParty->setDropDownWidth(300);
    cboWarehouse = combo(QStringLiteral("cboWarehouse"), QStringLiteral("WarehouseID"), tblWarehse,
        QStringLiteral("WarehouseID"), QStringLiteral("WarehouseName"));
    cboSalesman = combo(QStringLiteral("cboSalesman"), QStringLiteral("SalesmanID"), tblSalesman,
        QStringLiteral("SalesmanID"), QStringLiteral("FullName"));
    cboBank = combo(QStringLiteral("cboBank"), QStringLiteral("BankID"), tblBank,
        QStringLiteral("BankID"), QStringLiteral("BankName"));
    cboBank->setMaxVisibleItems(3);
    // StrongFocus lets a button take focus by Tab as well as by click, so the lists can be reached
    // from the keyboard.
    const auto button = [&](const QString &name) {
        QPushButton *b = ui::lookupButton(Panel1, name, 32);
        b->setFocusPolicy(Qt::StrongFocus);
        return b;
    };
    btnParty = button(QStringLiteral("btn") + partyName);
    btnSalesman = button(QStringLiteral("btnSalesman"));
    btnBank = button(QStringLiteral("btnBank"));

    // A width of 0 leaves the box unfixed; editDescription uses this and is stretched by its
    // layout instead.
    const auto edit = [&](const char *name, const char *field, int width) {
        auto *e = named(new ui::DbEdit(ds, QLatin1String(field), Panel1), QLatin1String(name));
        if (width)
            e->setFixedWidth(width);
        return e;
    };
    editInvoiceNo = edit("editInvoiceNo", "InvoiceNo", 90);
    editDescription = edit("editDescription", "Description", 0);
    editInvoiceAmount = edit("editInvoiceAmount", "InvoiceAmount", 100);
    editDiscPCDaZhe = edit("editDiscPCDaZhe", "DiscPCDaZhe", 60);
    // The discount is typed as tenths of the price still to be paid: 8.5 stands for 85 percent, 9
    // for 90 percent. Without a discount the box stays blank.
    editDiscPCDaZhe->setToolTip(
        QStringLiteral("如打8.5折，输入：8.5；打9折，输入：9；不打折则不必输入。"));
    editDiscAmountDaZhe = edit("editDiscAmountDaZhe", "DiscAmountDaZhe", 100);
    editShouKuan = edit("editShouKuan", "ShouKuan", 100);
    editZhaoLing = edit("editZhaoLing", "ZhaoLing", 100);
    // These three amounts are shown and not typed. ClickFocus takes them out of the Tab order but
    // still lets the user click in to select and copy a figure.
    for (ui::DbEdit *e : { editInvoiceAmount, editDiscAmountDaZhe, editZhaoLing }) {
        e->setDataReadOnly(true);
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::ClickFocus);
    }
    for (ui::DbEdit *e :
        { editInvoiceAmount, editDiscPCDaZhe, editDiscAmountDaZhe, editShouKuan, editZhaoLing })
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    editInvoiceDate = named(new ui::DbDateEdit(ds, QStringLiteral("InvoiceDate"), Panel1),
        QStringLiteral("editInvoiceDate"));
    // Typing and display use different forms: input is completed against the yyyyMMdd mask and
    // then parsed, while the formatter below shows year, month and day separated by spaces.
    editInvoiceDate->setParser([](const QString &text) {
        return core::TextToDate(core::MaskedDateText(text, QStringLiteral("yyyyMMdd")));
    });
    editInvoiceDate->setFormatter([](const QDate &d) {
        return report::displayText(QVariant(d), QStringLiteral("yyyy mmm dd"));
    });
    editInvoiceDate->setToday([] { return core::today(); });
    editInvoiceDate->setCaption(QStringLiteral("单据日期"));
    editInvoiceDate->setFixedWidth(120);
    named(editInvoiceDate->button(), QStringLiteral("btnInvoiceDate"));

    chkPrinted = named(new ui::DbCheck(Panel1), QStringLiteral("chkPrinted"));
    chkPrinted->setText(QStringLiteral("已打印"));
    chkPrinted->setDataSource(ds);
    chkPrinted->setDataField(QStringLiteral("Printed"));

    DBGrid1 = named(new ui::DbGrid(lineSource(), Panel1), QStringLiteral("DBGrid1"));
    // Column order matters, because the code addresses columns by position through colItemNo,
    // colHuoHao and colDescription. Moving or inserting a column means changing those constants
    // too. Columns filled from the item or calculated are read-only, which also keeps
    // gridColumnEntered from opening an editor in them.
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
    // Gives the item column its picker and a test for whether the sale may be edited. It is
    // connected to the ItemID field later, in connectEvents, and sees key presses first, in
    // keyPreview.
    itemColumn_ = new core::LookupColumn(
        DBGrid1, colItemNo, tblItem, inventory::itemCodeWords(), [this] { pickLineItem(); },
        [this] { return isEditable(); });
    // The description takes whatever width the other columns leave when the window is resized.
    DBGrid1->horizontalHeader()->setSectionResizeMode(colDescription, QHeaderView::Stretch);

    PageControl1 = named(new QTabWidget(Panel1), QStringLiteral("PageControl1"));
    PageControl1->addTab(DBGrid1, QStringLiteral("商品"));

    const auto label = [&](const QString &text) { return new QLabel(text, Panel1); };
    auto *header = new QGridLayout;
    header->addWidget(label(QStringLiteral("单据编号：")), 0, 0);
    header->addLayout(makePeriodLine({ { QString(), editInvoiceNo },
                          { QStringLiteral("日期:"), editInvoiceDate } }),
        0, 1);
    // Both boxes come from the base editor and are fetched after makePeriodLine has built the
    // line. They are registered below with the other data controls, and editGLPeriod is also the
    // control named when the period is refused.
    editGLPeriod = periodEdit();
    editGLYear = yearEdit();
    header->addWidget(label(cash_.partyLabel), 1, 0);
    auto *partyLine = new QHBoxLayout;
    partyLine->addWidget(editPartyNo);
    partyLine->addWidget(cboParty, 1);
    partyLine->addWidget(btnParty);
    partyLine->addSpacing(12);
    partyLine->addWidget(label(QStringLiteral("销售员：")));
    partyLine->addWidget(cboSalesman, 1);
    partyLine->addWidget(btnSalesman);
    header->addLayout(partyLine, 1, 1);
    header->addWidget(label(QStringLiteral("仓库门市：")), 2, 0);
    auto *placeLine = new QHBoxLayout;
    placeLine->addWidget(cboWarehouse, 1);
    placeLine->addSpacing(12);
    placeLine->addWidget(label(QStringLiteral("银行：")));
    placeLine->addWidget(cboBank, 1);
    placeLine->addWidget(btnBank);
    header->addLayout(placeLine, 2, 1);

    auto *amounts = new QHBoxLayout;
    // Adds a caption, its box and a gap to the amounts line. The calls below run in reading order:
    // total, discount, amount due, received, change.
    const auto amount = [&](const char *text, QWidget *box) {
        amounts->addWidget(label(QString::fromUtf8(text)));
        amounts->addWidget(box);
        amounts->addSpacing(8);
    };
    amount("总金额:", editInvoiceAmount);
    amount("打折：", editDiscPCDaZhe);
    amount("应收金额：", editDiscAmountDaZhe);
    amount("收款：", editShouKuan);
    amount("找零：", editZhaoLing);
    amounts->addStretch(1);
    amounts->addWidget(chkPrinted);
    auto *descriptionLine = new QHBoxLayout;
    descriptionLine->addWidget(label(QStringLiteral("摘要：")));
    descriptionLine->addWidget(editDescription, 1);

    auto *panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addLayout(header);
    panelLayout->addWidget(PageControl1, 1);
    panelLayout->addLayout(amounts);
    panelLayout->addLayout(descriptionLine);

    auto *prints = new QWidget(this);
    auto *printLine = new QHBoxLayout(prints);
    printLine->setContentsMargins(0, 0, 0, 0);
    BitBtn1 = named(new QPushButton(QStringLiteral("打印"), prints), QStringLiteral("BitBtn1"));
    BitBtn2 = named(new QPushButton(QStringLiteral("打印预览"), prints), QStringLiteral("BitBtn2"));
    BitBtn3 = named(new QPushButton(QStringLiteral("打印设置"), prints), QStringLiteral("BitBtn3"));
    for (QPushButton *b : { BitBtn1, BitBtn2, BitBtn3 })
        printLine->addWidget(b);
    printLine->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Panel1, 1);
    layout->addWidget(makeButtonPanel(prints));
    resize(760, 480);

    // Runs after the layouts are complete, since the Tab order is derived from them. A control
    // added to a layout after this call would not be placed in the order.
    setTabOrderFromLayout();
    setDataControls(editInvoiceNo, editInvoiceDate, editGLPeriod, editGLYear, editDescription,
        cboParty, cboWarehouse, cboSalesman, cboBank, editDiscPCDaZhe, editShouKuan, chkPrinted);
    setNumberEdit(editInvoiceNo);
    setPartyEntry(editPartyNo, cash_.party);
    // A party typed by number goes on to the date.
    setPartyEnterTarget(editInvoiceDate);
    setClearingCombos({ cboParty, cboWarehouse, cboSalesman, cboBank });
    setLineGrid(DBGrid1, cboWarehouse);
}

// Attaches the field hooks and the button handlers. It needs the widgets from buildWindow, and it
// runs before openTables so that the hooks are in place when the document's data arrives.
void CashSaleEditor::connectEvents()
{
    using store::Field;
    Field *item = lines()->fieldByName(QStringLiteral("ItemID"));
    itemColumn_->bind(item);
    // Validation can refuse the item by throwing, in which case the change hook does not run and
    // the line keeps its price.
    item->hooks.validate = [this](Field &, const QVariant &value) { checkLineItem(value); };
    item->hooks.change = [this](Field &) { itemChanged(); };
    // An empty price gives empty text. Otherwise the grid shows two decimals and the cell editor
    // uses the longer edit format, so opening a cell that holds 2.125 does not shorten the value.
    lines()->fieldByName(QStringLiteral("UnitPrice"))->hooks.getText
        = [](const Field &f, bool display) {
              if (f.isNull())
                  return QString();
              return display ? f.asMoney().toString(2)
                             : base::formatNumber(kCashPriceEditFormat, f.asMoney());
          };
    // The party key is the one field name set here, as it depends on the family; the other names
    // keep the defaults of CashAmountFields.
    core::CashAmountFields amounts;
    amounts.party = cash_.party.keyField;
    core::bindCashAmounts(*header(), amounts);
    // Accepts 1 to 12 and refuses 0 or 13 with the number in the message. An empty period passes
    // this hook.
    header()->fieldByName(QStringLiteral("GLPeriod"))->hooks.validate
        = [this](Field &, const QVariant &value) {
              if (!value.isNull() && (value.toInt() < 1 || value.toInt() > 12))
                  throw ui::UserError(
                      QStringLiteral("%1 必须在 1 和 12 之间").arg(value.toInt()), editGLPeriod);
          };

    ui::connectHandler(btnParty, &QPushButton::clicked, this, &CashSaleEditor::btnPartyClick);
    ui::connectHandler(btnSalesman, &QPushButton::clicked, this, &CashSaleEditor::btnSalesmanClick);
    ui::connectHandler(btnBank, &QPushButton::clicked, this, &CashSaleEditor::btnBankClick);
    ui::connectHandler(BitBtn1, &QPushButton::clicked, this, &CashSaleEditor::BitBtn1Click);
    ui::connectHandler(BitBtn2, &QPushButton::clicked, this, &CashSaleEditor::BitBtn2Click);
    ui::connectHandler(BitBtn3, &QPushButton::clicked, this, &CashSaleEditor::BitBtn3Click);
    // Qt replaces the selection model when a view gets a new model, so this connection must be
    // made after the grid has its model and repeated if the model is ever changed. The current
    // index is invalid when no cell is current, and is then ignored.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this](const QModelIndex &current) {
            if (current.isValid())
                gridColumnEntered(current.column());
        });
}

// Fills the header of a new sale: id and number are taken together from the family's counter, the
// date is today and the printed mark is off.
void CashSaleEditor::assignNewDocument()
{
    const core::InvoiceKey key = core::AllocateInvoiceNo(*database(), cash_.counterTable);
    header()->fieldByName(family().keyField)->setAsInteger(key.id);
    header()->fieldByName(QStringLiteral("InvoiceNo"))->setAsString(key.number);
    header()->fieldByName(QStringLiteral("InvoiceDate"))->setValue(core::today());
    header()->fieldByName(QStringLiteral("Printed"))->setAsBool(false);
    // Proposes the warehouse with the lowest id. If the table is empty the field is left
    // untouched, and checkDocument refuses a sale whose warehouse is not found.
    store::Statement first = database()->prepare(
        QStringLiteral("SELECT WarehouseID FROM Warehse ORDER BY WarehouseID LIMIT 1"));
    if (first.step())
        header()->fieldByName(QStringLiteral("WarehouseID"))->setAsInteger(first.columnInt64(0));
}

// Tells whether a row with this key is stored. SQL parameters can stand for values but not for
// table or column names, so the names are put into the text and must come from the code or the
// family, never from user input. The value itself is bound.
bool CashSaleEditor::rowExists(
    const QString &table, const QString &key, const QVariant &value) const
{
    // An empty key counts as not found, so callers get one answer for a field left blank and for
    // an id that no longer exists.
    if (value.isNull())
        return false;
    store::Statement st
        = database()->prepare(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(table, key));
    st.bind(1, value);
    return st.step();
}

// Returns the first column of the first row. A null result can mean an empty key, no matching row
// or a NULL in the column; callers that must tell these apart check existence first.
QVariant CashSaleEditor::lookup(const QString &sql, const QVariant &key) const
{
    if (key.isNull())
        return {};
    store::Statement st = database()->prepare(sql);
    st.bind(1, key);
    return st.step() ? st.column(0) : QVariant();
}

void CashSaleEditor::checkHeaderFields()
{
    // The party is required before the currencies are compared, because an empty party would
    // otherwise look like one with an empty currency.
    requireParty();
    const QVariant bank = header()->fieldByName(QStringLiteral("BankID"))->value();
    // Once the bank is known to exist, a null from the currency lookup below can be read as a bank
    // with no currency set.
    if (!rowExists(QStringLiteral("Bank"), QStringLiteral("BankID"), bank))
        throw ui::UserError(QStringLiteral("银行编号不存在"), cboBank);
    const QVariant bankCurrency
        = lookup(QStringLiteral("SELECT CurrencyID FROM Bank WHERE BankID = ?"), bank);
    // Two empty currencies match and so do 2 and 2, whereas empty against 2 or 1 against 2 is
    // refused. The ids are compared as integers, whatever type the database returned.
    const QVariant partyCurrency = lookup(QStringLiteral("SELECT CurrencyID FROM %1 WHERE %2 = ?")
                                              .arg(cash_.party.table, cash_.party.keyField),
        header()->fieldByName(cash_.party.keyField)->value());
    // An empty currency on either side is a currency of its own.
    if (bankCurrency.isNull() != partyCurrency.isNull()
        || (!bankCurrency.isNull() && bankCurrency.toLongLong() != partyCurrency.toLongLong()))
        throw ui::UserError(cash_.partyCurrencyText, cboBank);
}

// Checks against the database that the sale has at least one line and that its party and warehouse
// exist. The lines are looked for in their table, not in the grid, so they have to be written
// before this runs.
void CashSaleEditor::checkDocument()
{
    if (!rowExists(family().lines.table, family().keyField, documentKey())) {
        DBGrid1->setFocus();
        throw ui::UserError(QStringLiteral("商品未输入"), DBGrid1);
    }
    if (!rowExists(cash_.party.table, cash_.party.keyField,
            header()->fieldByName(cash_.party.keyField)->value()))
        throw ui::UserError(cash_.partyMissingText, editPartyNo);
    if (!rowExists(QStringLiteral("Warehse"), QStringLiteral("WarehouseID"),
            header()->fieldByName(QStringLiteral("WarehouseID"))->value()))
        throw ui::UserError(QStringLiteral("仓库门市不存在"), cboWarehouse);
}

void CashSaleEditor::checkLine()
{
    const store::Field *item = lines()->fieldByName(QStringLiteral("ItemID"));
    // Throws each time it is called, so the checks below work as a chain: the existence test is
    // reached only with an item that is not null.
    const auto refuse = [this](const QString &text) {
        focusGridColumn(colHuoHao);
        throw ui::UserError(cashLineError(text), DBGrid1);
    };
    if (item->isNull())
        refuse(QStringLiteral("字段 '商品编号' 必须输入数值..."));
    if (!rowExists(QStringLiteral("Item"), QStringLiteral("ItemID"), item->value()))
        refuse(QStringLiteral("商品未找到..."));
}

// Replaces the line's price with the price of the newly chosen item, including a price typed by
// hand. A different price therefore has to be entered after the item.
void CashSaleEditor::itemChanged()
{
    // Cancel puts back the prices the lines had.
    if (isRestoring())
        return;
    const store::Field *item = lines()->fieldByName(QStringLiteral("ItemID"));
    // Clearing the item leaves the price as it was.
    if (item->isNull())
        return;
    lines()
        ->fieldByName(QStringLiteral("UnitPrice"))
        ->setValue(tblItem->lookup(
            QStringLiteral("ItemID"), { item->value() }, QStringLiteral("UnitPrice")));
}

// Runs before a new item is accepted on the line. Which test applies depends on the grid column
// that is current at that moment, so code that sets ItemID must put the grid on the intended
// column first.
void CashSaleEditor::checkLineItem(const QVariant &value)
{
    // Item 0 is an item like any other.
    if (isRestoring() || value.isNull())
        return;
    const int column = DBGrid1->currentIndex().column();
    // Reads a field of the item being proposed, not of the one the line still holds, since the new
    // value is not yet stored during validation.
    const auto itemField = [&](const char *field) {
        return tblItem->lookup(QStringLiteral("ItemID"), { value }, QLatin1String(field));
    };
    if (column == colHuoHao) {
        if (!rowExists(QStringLiteral("Item"), QStringLiteral("ItemID"), value)) {
            throw ui::UserError(
                QStringLiteral("商品未找到...\r按 Esc 键取消或者输入一个不同的商品编号"), DBGrid1);
        }
        if (itemField("Suspended").toBool())
            throw ui::UserError(QStringLiteral("商品已经暂停"), DBGrid1);
    } else if (column == colDescription) {
        // An empty Suspended field converts to false, so such an item is accepted.
        if (!itemField("Suspended").toBool())
            return;
        // Focus moves before the throw, as nothing after it runs. The message names the item:
        // number A1 with description Pen gives '商品 'A1: Pen' 该已经暂停'.
        focusGridColumn(colItemNo);
        throw ui::UserError(QStringLiteral("商品 '") + itemField("ItemNo").toString()
                + QStringLiteral(": ") + itemField("ItemDescription").toString()
                + QStringLiteral("'") + QStringLiteral(" 该已经暂停"),
            DBGrid1);
    }
}

// Lets the user choose the line's item from the picker, starting at the current one. Assigning the
// result fires the same validate and change hooks as typing does, so the price follows.
void CashSaleEditor::pickLineItem()
{
    // Text still in an open editor is written to its field first, so the picker starts from what
    // the user sees and the pending text cannot overwrite the choice later.
    commitControls();
    if (!isEditable() || !lineSource()->edit())
        return;
    store::Field *item = lines()->fieldByName(QStringLiteral("ItemID"));
    const std::optional<qint64> chosen = pick(
        inventory::itemPickerKind(), store::keyOf(*item), [this](std::optional<qint64> current) {
            return inventory::chooseItem(database(), current);
        });
    // No choice means the picker was cancelled, and the item stays. The test is on the optional
    // and not on the number, so item 0 can be chosen.
    if (!chosen)
        return;
    if (DBGrid1->currentIndex().column() != colItemNo) {
        // Moves to the item column with itemColumn_ kept quiet, so that it does not react to a
        // move made by code. This must precede the assignment below, because checkLineItem reads
        // the current column.
        itemColumn_->setQuiet(true);
        focusGridColumn(colItemNo);
        itemColumn_->setQuiet(false);
    }
    item->setAsInteger(*chosen);
}

// Opens the cell editor as soon as the user enters a column to the right of the item column, so
// typing can start at once. Without the focus test, a move made while the user is elsewhere would
// pull an editor open in the grid.
void CashSaleEditor::gridColumnEntered(int column)
{
    if (column <= colItemNo || !isEditable() || !DBGrid1->hasFocus())
        return;
    const QModelIndex index = DBGrid1->currentIndex();
    // Read-only columns lack this flag and are left closed.
    if (DBGrid1->model()->flags(index) & Qt::ItemIsEditable)
        DBGrid1->edit(index);
}

// Buttons ----------------------------------------------------------------------------------------

void CashSaleEditor::btnPartyClick()
{
    // Opens the family's party list at the party now in the header; the salesman and bank buttons
    // do the same with their own lists.
    openListAtField(cash_.partyList, cash_.party.keyField);
}

void CashSaleEditor::btnSalesmanClick()
{
    openListAtField(core::salesmenList(), QStringLiteral("SalesmanID"));
}

void CashSaleEditor::btnBankClick()
{
    openListAtField(core::banksList(), QStringLiteral("BankID"));
}

// Prints the panel and then marks the sale as printed. An empty result from print means the mark
// is not set, so a print that produced nothing leaves the sale unchanged.
void CashSaleEditor::BitBtn1Click()
{
    commitControls();
    printer_->resetPage();
    printer_->setPanel(Panel1);
    if (printer_->print(this).empty())
        return;
    // An unchanged sale goes into editing first, so that OK stores the mark.
    if (!isEditable())
        return;
    ensureHeaderEditing();
    header()->fieldByName(QStringLiteral("Printed"))->setAsBool(true);
}

// Shows the same panel as printing does, but leaves the Printed mark alone.
void CashSaleEditor::BitBtn2Click()
{
    commitControls();
    printer_->resetPage();
    printer_->setPanel(Panel1);
    printer_->preview();
}

// Opens the print settings for the same panel; unlike printing and preview, it does not commit the
// controls.
void CashSaleEditor::BitBtn3Click()
{
    printer_->resetPage();
    printer_->setPanel(Panel1);
    printer_->setup(this);
}

// Keys -------------------------------------------------------------------------------------------

bool CashSaleEditor::keyPreview(QWidget *target, QKeyEvent *event)
{
    // The item column gets each key first and the base editor sees just those it did not handle.
    // With the order reversed, the base could take a key meant for the item cell.
    if (itemColumn_->handleKey(target, event))
        return true;
    return core::DocumentEditor::keyPreview(target, event);
}

} // namespace sales

/*
 * Runs the entry window for goods received and for goods returned to a vendor: one header with its
 * lines, on top of core::DocumentEditor. One editor class serves both documents, and a set of
 * words (tables, key, captions, messages) picked by the two small classes at the end makes the
 * difference. The constructor sets up the lookup tables, builds the controls, hooks the field
 * checks and only then opens the tables. Fields are checked as they are entered, while a whole
 * line and the whole document have checks of their own, which refuse by throwing ui::UserError
 * with the control concerned.
 */
#include "inventory/ReceiptForm.h"

#include "base/NumberFormat.h"
#include "core/DateText.h"
#include "core/ModuleContext.h"
#include "core/OpenAndLocate.h"
#include "core/WindowCommands.h"
#include "inventory/InventoryMasters.h"
#include "inventory/ItemSearchForm.h"
#include "inventory/ReceiptNumbering.h"
#include "ledger/MasterForms.h"
#include "store/Key.h"
#include "store/Table.h"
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
#include <QTabWidget>
#include <QVBoxLayout>

namespace inventory {

namespace {

    // At least two decimals and a third when there is one: 5 gives 5.00, 12.345 stays 12.345. Used
    // only for the text being edited.
    const QString kCostEditFormat = QStringLiteral("0.00#");

    // A refused line names what to do about it on its second line.
    QString lineError(const QString &first)
    {
        return first + QStringLiteral("\r保存变化或者按下 Esc 键取消操作");
    }

    // Everything the two documents have in common is fixed here; the parameters are what differs.
    // Both header tables therefore need the fields ReceiptNo, VendorID, GLYear, GLPeriod and
    // ReceiptDate, and both line tables the same line fields.
    core::DocumentFamily receiptFamily(const QString &header, const QString &lines,
        const QString &key, const QString &formName, const QString &caption,
        const QString &newCaption, const QString &listName, const QString &numberExists,
        core::PostingPeriodTexts texts)
    {
        core::DocumentFamily f;
        f.formName = formName;
        f.caption = caption;
        f.newCaption = newCaption;
        f.headerTable = header;
        f.keyField = key;
        f.numberField = QStringLiteral("ReceiptNo");
        f.partyField = QStringLiteral("VendorID");
        f.lines.table = lines;
        // Lines carry the header's key under the same field name, which checkDocument relies on
        // when it looks for lines by family().keyField.
        f.lines.keyField = key;
        // The item's name, specification, model and unit are left out, because the constructor
        // adds them to the lines as lookup fields drawn from Item. A new stored column of the line
        // has to be added to this list.
        f.lines.savedFields = QStringList { key, "Seq", "ItemID", "QtyReceived", "UnitCost" };
        f.periodTexts = std::move(texts);
        f.periodLabel = QStringLiteral("月份:");
        // What the table requires of the header, refused after the family's own checks.
        f.requiredFields = { { QStringLiteral("ReceiptNo"), QStringLiteral("ReceiptNo"),
                                 QStringLiteral("editReceiptNo") },
            { QStringLiteral("GLYear"), QStringLiteral("GLYear"), QStringLiteral("editGLYear") },
            { QStringLiteral("GLPeriod"), QStringLiteral("GLPeriod"),
                QStringLiteral("editGLPeriod") },
            { QStringLiteral("ReceiptDate"), QStringLiteral("ReceiptDate"),
                QStringLiteral("editReceiptDate") } };
        f.numberExistsText = numberExists;
        f.listFormName = listName;
        return f;
    }

    // The values are positional: after the family come the reference field, the name of its edit,
    // its label, the label of the number and the caption of the date. Swapping two strings still
    // compiles but puts the wrong word, or the wrong field, in the window.
    ReceiptEditorWords receiptWords()
    {
        return { receiptFamily(QStringLiteral("IReceipt"), QStringLiteral("IRecDet"),
                     QStringLiteral("ReceiptID"), QStringLiteral("frmInvReceipt"),
                     QStringLiteral("进货单"), QStringLiteral("新进货单"),
                     QStringLiteral("frmInvReceipts"), QStringLiteral("该入库单编号已经存在"),
                     receiptPeriodTexts()),
            QStringLiteral("PurchaseOrderNo"), QStringLiteral("editPurchaseOrderNo"),
            QStringLiteral("订单号:"), QStringLiteral("编号:"), QStringLiteral("进货单日期") };
    }

    // The reference here is the number of the receipt being returned, kept in iReceiptNo, where a
    // receipt keeps its purchase order number.
    ReceiptEditorWords returnWords()
    {
        return { receiptFamily(QStringLiteral("UnIReceipt"), QStringLiteral("UnIRecDet"),
                     QStringLiteral("UnReceiptID"), QStringLiteral("frmUnInvReceipt"),
                     QStringLiteral("进货退货单"), QStringLiteral("新进货退货单"),
                     QStringLiteral("frmUnInvReceipts"), QStringLiteral("该退货单编号已经存在"),
                     returnPeriodTexts()),
            QStringLiteral("iReceiptNo"), QStringLiteral("editiReceiptNo"),
            QStringLiteral("进货单号:"), QStringLiteral("退货单编号:"),
            QStringLiteral("进货退货单日期") };
    }

} // namespace

// Five messages in a fixed order: no current fiscal year, period ahead of the fiscal year, period
// not allowed, period not expected, period malformed. returnPeriodTexts keeps the same order, so a
// message added or moved in one must be in the other as well.
core::PostingPeriodTexts receiptPeriodTexts()
{
    return {
        QStringLiteral("当前会计年度未定义...\r请查看 \"你的公司\""),
        QStringLiteral("月份超前于当前会计年度 \r定义于 \"你的公司\""),
        QStringLiteral("月份不在允许范围 \r定义于 \"你的公司\""),
        QStringLiteral("月份不在期望的范围 \r定义于 \"你的公司\"."),
        QStringLiteral("月份不合法...\r输入年份必须是2位数"),
    };
}

core::PostingPeriodTexts returnPeriodTexts()
{
    return {
        QStringLiteral("当前会计年度未定义...\r请查看 \"你的公司\""),
        QStringLiteral("会计期间超前于当前会计年度 \r定义于 \"你的公司\""),
        QStringLiteral("会计期间不在允许范围 \r定义于 \"你的公司\""),
        QStringLiteral("会计期间不在期望的范围 \r定义于 \"你的公司\"."),
        QStringLiteral("会计期间不合法...\r输入年份必须是2位数"),
    };
}

// The base class is initialised before words_, so it copies words.family while words is still
// whole; the move into words_ comes after that. Code in the body must use words_, since the
// parameter has been moved from.
ReceiptEditor::ReceiptEditor(ReceiptEditorWords words, store::DatabasePtr db, QWidget *parent)
    : core::DocumentEditor(words.family, std::move(db), parent)
    , words_(std::move(words))
{
    setSaveQuestion(QStringLiteral("需要保存改变吗?"));

    // The tables are children of the editor and go with it. They are read-only because they only
    // feed the drop-downs and the item lookups. The object name is built from the table name, so
    // Item becomes tblItem.
    const auto lookupTable = [this](const char *table, const char *index) {
        auto *t = new store::Table(database(), QLatin1String(table), this);
        t->setObjectName(QStringLiteral("tbl") + QLatin1String(table));
        t->setReadOnly(true);
        // A null index leaves the table without a chosen index name; Vendor and Warehse name one.
        if (index)
            t->setIndexName(QLatin1String(index));
        return t;
    };
    tblItem = lookupTable("Item", nullptr);
    tblVendor = lookupTable("Vendor", "VendorName1");
    tblWarehse = lookupTable("Warehse", "WarehouseName1");
    tblSalesman = lookupTable("Salesman", nullptr);
    const struct
    {
        const char *name;
        const char *field;
        int size;
    } itemFields[] = {
        { "ItemDescription", "ItemDescription", 40 },
        { "ItemGuiGe", "ItemGuiGe", 18 },
        { "ItemXingHao", "ItemXingHao", 18 },
        { "ItemDanWei", "ItemDanWei", 4 },
    };
    // Each lookup field finds the line's ItemID in tblItem and shows one column of that item. The
    // fields are added before buildWindow because the grid's columns refer to them by name.
    for (const auto &f : itemFields) {
        lines()->addLookupField(QLatin1String(f.name), store::FieldType::Text, f.size,
            QStringLiteral("ItemID"), tblItem, QStringLiteral("ItemID"), QLatin1String(f.field));
    }

    // The order matters: connectEvents uses the buttons and itemColumn_ that buildWindow creates.
    // The lookup tables open ahead of the document's own tables, whose lines draw on tblItem.
    buildWindow();
    connectEvents();

    for (store::Table *t : { tblItem, tblVendor, tblWarehse, tblSalesman })
        t->open();
    openTables();
}

ReceiptEditor::~ReceiptEditor() = default;

void ReceiptEditor::buildWindow()
{
    // The object names are more than labels: editReceiptNo and editReceiptDate also appear as
    // strings in the requiredFields of receiptFamily, so a rename has to be made in both places.
    auto named = [](QWidget *w, const QString &name) {
        w->setObjectName(name);
        return w;
    };
    ui::DataSource *ds = headerSource();

    editReceiptNo = new ui::DbEdit(ds, QStringLiteral("ReceiptNo"), this);
    named(editReceiptNo, QStringLiteral("editReceiptNo"));
    editReceiptNo->setFixedWidth(90);
    // Bound to the order number on a receipt and to the receipt number on a return; the field and
    // the object name both come from words_.
    editReference = new ui::DbEdit(ds, words_.referenceField, this);
    named(editReference, words_.referenceEdit);
    editReference->setFixedWidth(90);
    editReceiptDate = new ui::DbDateEdit(ds, QStringLiteral("ReceiptDate"), this);
    named(editReceiptDate, QStringLiteral("editReceiptDate"));
    // Typed text first passes through MaskedDateText with the pattern yyyyMMdd, and its result is
    // what TextToDate reads. The formatter is the way back, so the two have to agree on the form
    // of a date.
    editReceiptDate->setParser([](const QString &text) {
        return core::TextToDate(core::MaskedDateText(text, QStringLiteral("yyyyMMdd")));
    });
    editReceiptDate->setFormatter([](const QDate &d) { return core::DateToText(d); });
    editReceiptDate->setToday([] { return core::today(); });
    editReceiptDate->setCaption(words_.dateCaption);
    editReceiptDate->setFixedWidth(120);
    named(editReceiptDate->button(), QStringLiteral("btnReceiptDate"));

    // A plain line edit, not bound to the header, which stores VendorID and not the vendor's
    // number. setPartyEntry below ties the typed number to the vendor.
    editVendorNo = new QLineEdit(this);
    named(editVendorNo, QStringLiteral("editVendorNo"));
    editVendorNo->setMaxLength(10);
    editVendorNo->setFixedWidth(90);

    // Makes a drop-down that stores the key in the header field while showing the list's own
    // columns. All of them share the header's data source, but each gets a new source for its
    // list, owned by the editor.
    const auto combo = [&](const char *name, const char *field, store::Table *list, const char *key,
                           const char *shown) {
        auto *c = new ui::DbLookupCombo(this);
        named(c, QLatin1String(name));
        c->setDataSource(ds);
        c->setDataField(QLatin1String(field));
        c->setListSource(new ui::DataSource(list, this));
        c->setKeyField(QLatin1String(key));
        c->setListFields(QLatin1String(shown));
        return c;
    };
    cboVendor = combo("cboVendor", "VendorID", tblVendor, "VendorID", "VendorName;VendorNo");
    cboWarehouse = combo("cboWarehouse", "WarehouseID", tblWarehse, "WarehouseID", "WarehouseName");
    cboSalesman
        = combo("cboSalesman", "SalesmanID", tblSalesman, "SalesmanID", "LastName;FirstName");
    const auto button = [&](const char *name) {
        QPushButton *b = ui::lookupButton(this, QLatin1String(name), 32);
        b->setFocusPolicy(Qt::StrongFocus);
        return b;
    };
    btnVendor = button("btnVendor");
    btnWarehouse = button("btnWarehouse");
    btnSalesman = button("btnSalesman");

    DBGrid1 = new ui::DbGrid(lineSource(), this);
    named(DBGrid1, QStringLiteral("DBGrid1"));
    // The order of the columns must match the constants colItemNo, colDescription, colUnitCost and
    // colQuantity, by which checkLine and pickLineItem move the focus. Inserting a column here
    // without changing them would send the user to the wrong cell. The four read-only columns are
    // the lookup fields and follow from ItemID.
    DBGrid1->setColumns({
        ui::GridColumn(QStringLiteral("ItemID"), QStringLiteral("商品编号"), 90)
            .withAlignment(Qt::AlignLeft | Qt::AlignVCenter),
        ui::GridColumn(QStringLiteral("ItemDescription"), QStringLiteral("商品名称"), 160)
            .withReadOnly(),
        ui::GridColumn(QStringLiteral("ItemGuiGe"), QStringLiteral("规格"), 70).withReadOnly(),
        ui::GridColumn(QStringLiteral("ItemXingHao"), QStringLiteral("型号"), 70).withReadOnly(),
        ui::GridColumn(QStringLiteral("ItemDanWei"), QStringLiteral("单位"), 40).withReadOnly(),
        ui::GridColumn(QStringLiteral("UnitCost"), QStringLiteral("单位进价"), 80),
        ui::GridColumn(QStringLiteral("QtyReceived"), QStringLiteral("进货数量"), 80),
    });
    // The item column gets two callbacks: one opens the picker, the other tells whether the
    // document may be changed at that moment. connectEvents later binds it to the ItemID field.
    itemColumn_ = new core::LookupColumn(
        DBGrid1, colItemNo, tblItem, itemCodeWords(), [this] { pickLineItem(); },
        [this] { return isEditable(); });
    DBGrid1->horizontalHeader()->setSectionResizeMode(colDescription, QHeaderView::Stretch);

    PageControl1 = new QTabWidget(this);
    named(PageControl1, QStringLiteral("PageControl1"));
    PageControl1->addTab(DBGrid1, QStringLiteral("商品"));

    auto *header = new QGridLayout;
    header->addWidget(new QLabel(words_.numberLabel, this), 0, 0);
    header->addLayout(makePeriodLine({ { QString(), editReceiptNo },
                                         { QStringLiteral("日期:"), editReceiptDate } },
                          { { words_.referenceLabel, editReference } }),
        0, 1);
    // Taken after makePeriodLine has run, and needed below by setDataControls and by the check on
    // GLPeriod, which names editGLPeriod in its error.
    editGLPeriod = periodEdit();
    editGLYear = yearEdit();
    // Adds one row of label, optional number edit, drop-down and button. Only the vendor has a
    // number edit; the other rows pass nullptr and the drop-down, which has the stretch, takes the
    // room.
    const auto partyRow
        = [&](int row, const char *label, QWidget *number, QWidget *box, QPushButton *b) {
              header->addWidget(new QLabel(QString::fromUtf8(label), this), row, 0);
              auto *line = new QHBoxLayout;
              if (number)
                  line->addWidget(number);
              line->addWidget(box, 1);
              line->addWidget(b);
              header->addLayout(line, row, 1);
          };
    partyRow(1, "供应商:", editVendorNo, cboVendor, btnVendor);
    partyRow(2, "仓库门市:", nullptr, cboWarehouse, btnWarehouse);
    partyRow(3, "经手人:", nullptr, cboSalesman, btnSalesman);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(PageControl1, 1);
    layout->addWidget(makeButtonPanel());
    resize(640, 420);

    // Called once all the controls are in the layout, as the tab order is derived from it.
    setTabOrderFromLayout();
    // These are the controls bound to header fields; editVendorNo is missing because it is unbound
    // and is handed over through setPartyEntry.
    setDataControls(editReceiptNo, editReference, editGLPeriod, editGLYear, editReceiptDate,
        cboVendor, cboWarehouse, cboSalesman);
    setNumberEdit(editReceiptNo);
    // Names the vendor table with its key, number, name and suspended fields, followed by the
    // words for messages. The order is positional.
    setPartyEntry(editVendorNo,
        { QStringLiteral("Vendor"), QStringLiteral("VendorID"), QStringLiteral("VendorNo"),
            QStringLiteral("VendorName"), QStringLiteral("Suspended"), QStringLiteral("供应商编号"),
            QStringLiteral("供应商"), QStringLiteral(" 已经被暂停") });
    setLineGrid(DBGrid1, cboWarehouse);
}

void ReceiptEditor::connectEvents()
{
    using store::Field;
    Field *item = lines()->fieldByName(QStringLiteral("ItemID"));
    itemColumn_->bind(item);
    // Runs on the new value before it is accepted, so throwing from checkLineItem keeps an unknown
    // or suspended item out of the line.
    item->hooks.validate = [this](Field &, const QVariant &value) { checkLineItem(value); };
    // The cell shows two decimals, but the editor gets the longer form, so that opening a cost of
    // 12.345 for editing does not drop its last digit. A null cost is shown empty and not as 0.00,
    // which keeps a missing price apart from a price of zero.
    lines()->fieldByName(QStringLiteral("UnitCost"))->hooks.getText = [](const Field &f,
                                                                          bool display) {
        if (f.isNull())
            return QString();
        return display ? f.asMoney().toString(2) : base::formatNumber(kCostEditFormat, f.asMoney());
    };
    // Accepts 1 to 12; 0 and 13 are refused with the number in the message. Text that is not a
    // number converts to 0 and is refused too. Null passes here, since an empty period is a matter
    // for requiredFields.
    header()->fieldByName(QStringLiteral("GLPeriod"))->hooks.validate
        = [this](Field &, const QVariant &value) {
              if (!value.isNull() && (value.toInt() < 1 || value.toInt() > 12))
                  throw ui::UserError(
                      QStringLiteral("%1 必须在 1 和 12 之间").arg(value.toInt()), editGLPeriod);
          };

    ui::connectHandler(btnVendor, &QPushButton::clicked, this, &ReceiptEditor::btnVendorClick);
    ui::connectHandler(
        btnWarehouse, &QPushButton::clicked, this, &ReceiptEditor::btnWarehouseClick);
    ui::connectHandler(btnSalesman, &QPushButton::clicked, this, &ReceiptEditor::btnSalesmanClick);
    // A vendor typed by number goes on to the warehouse; Delete in a drop-down clears its field.
    setPartyEnterTarget(cboWarehouse);
    setClearingCombos({ cboVendor, cboWarehouse, cboSalesman });
}

// Opening ----------------------------------------------------------------------------------------

void ReceiptEditor::newReceipt()
{
    newDocument();
}

bool ReceiptEditor::openReceipt(qint64 id)
{
    return openDocument(id);
}

void ReceiptEditor::assignNewDocument()
{
    // Receipts and returns both draw their key and number from AllocateReceiptNo. The key goes
    // into the family's key field, ReceiptID or UnReceiptID, so this one method serves both. The
    // date starts as today.
    const ReceiptKey key = AllocateReceiptNo(*database());
    header()->fieldByName(family().keyField)->setAsInteger(key.receiptId);
    header()->fieldByName(QStringLiteral("ReceiptNo"))->setAsString(key.receiptNo);
    header()->fieldByName(QStringLiteral("ReceiptDate"))->setValue(core::today());
}

// Checks -----------------------------------------------------------------------------------------

bool ReceiptEditor::rowExists(const QString &table, const QString &key, const QVariant &value) const
{
    // Only the value is bound; the table and key names are pasted into the SQL, so they must come
    // from literals or from the family and not from input. A null value finds no row, because a
    // comparison with NULL is not true in SQL.
    store::Statement st
        = database()->prepare(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(table, key));
    st.bind(1, value);
    return st.step();
}

void ReceiptEditor::checkHeaderFields()
{
    // The vendor is required here; whether it still exists is left to checkDocument.
    requireParty();
}

void ReceiptEditor::checkDocument()
{
    // The checks ask the database directly and not the lists behind the drop-downs. A null vendor
    // needs no test of its own, because rowExists finds nothing for it. The first failure throws,
    // so the user sees one message at a time: vendor, then warehouse, then lines.
    const QVariant vendor = header()->fieldByName(QStringLiteral("VendorID"))->value();
    if (!rowExists(QStringLiteral("Vendor"), QStringLiteral("VendorID"), vendor))
        throw ui::UserError(QStringLiteral("供应商编号不存在"), editVendorNo);
    const QVariant warehouse = header()->fieldByName(QStringLiteral("WarehouseID"))->value();
    if (warehouse.isNull()
        || !rowExists(QStringLiteral("Warehse"), QStringLiteral("WarehouseID"), warehouse))
        throw ui::UserError(QStringLiteral("仓库门市不存在"), cboWarehouse);
    // Looks for at least one row in the lines table with this document's key, not at what the grid
    // shows.
    if (!rowExists(family().lines.table, family().keyField, documentKey()))
        throw ui::UserError(QStringLiteral("未输入商品记录！"), DBGrid1);
}

// Checks quantity, then item, then cost, and stops at the first fault. It does not look at
// Suspended: that is tested only when an item is entered, by checkLineItem.
void ReceiptEditor::checkLine()
{
    const store::Field *quantity = lines()->fieldByName(QStringLiteral("QtyReceived"));
    const store::Field *item = lines()->fieldByName(QStringLiteral("ItemID"));
    const store::Field *cost = lines()->fieldByName(QStringLiteral("UnitCost"));
    // Moves the focus to the faulty cell and then throws, so it never returns and the tests after
    // a call may rely on the one before. For instance, asFloat is read only once the quantity is
    // known not to be null.
    const auto refuse = [this](int column, const QString &text) {
        focusGridColumn(column);
        throw ui::UserError(lineError(text), DBGrid1);
    };
    // Null and zero are different here: an empty quantity is refused, 0 is accepted. The next test
    // is written as not >= 0 so that a value that is not a number is refused as well.
    if (quantity->isNull())
        refuse(colQuantity, QStringLiteral("字段 '数量' 必须输入数值..."));
    // A quantity below 0 would take stock out under the word that brings it in; 0 is a line.
    if (!(quantity->asFloat() >= 0))
        refuse(colQuantity, QStringLiteral("字段 '数量' 不能小于0..."));
    if (item->isNull())
        refuse(colItemNo, QStringLiteral("字段 '商品编号' 必须输入数值..."));
    // Asked again when the line is checked, since the item may have been deleted after it was
    // entered.
    if (!rowExists(QStringLiteral("Item"), QStringLiteral("ItemID"), item->value()))
        refuse(colItemNo, QStringLiteral("商品未找到..."));
    if (cost->isNull())
        refuse(colUnitCost, QStringLiteral("字段 '单价' 必须输入数值..."));
    // A cost of zero is allowed, for goods that come in free of charge; only a value below zero is
    // refused.
    if (cost->asMoney().isNegative())
        refuse(colUnitCost, QStringLiteral("字段 '单价' 不能小于0..."));
}

void ReceiptEditor::checkLineItem(const QVariant &value)
{
    // A restore puts back what was stored, whatever became of the item since.
    if (isRestoring() || value.isNull())
        return;
    // Read here but judged only after the existence test, so an unknown item is reported as not
    // found. A null Suspended converts to false and counts as active, in line with the filter of
    // the printed item list.
    const QVariant suspended
        = tblItem->lookup(QStringLiteral("ItemID"), { value }, QStringLiteral("Suspended"));
    if (!rowExists(QStringLiteral("Item"), QStringLiteral("ItemID"), value)) {
        throw ui::UserError(
            QStringLiteral("商品未找到...\r请按 Esc 键取消或者输入一个不同的商品编号"), DBGrid1);
    }
    if (suspended.toBool())
        throw ui::UserError(QStringLiteral("商品已经暂停"), DBGrid1);
}

// Items and parties
// --------------------------------------------------------------------------------

void ReceiptEditor::pickLineItem()
{
    // Pending input in the controls is committed before the picker opens. The test of isEditable
    // comes first, so a document that may not be changed is never put into edit mode.
    commitControls();
    if (!isEditable() || !lineSource()->edit())
        return;
    store::Field *item = lines()->fieldByName(QStringLiteral("ItemID"));
    // The picker starts from the line's current item, or from none on an empty line. Without a
    // choice the method returns and ItemID keeps its value.
    const std::optional<qint64> chosen = pick(itemPickerKind(), store::keyOf(*item),
        [this](std::optional<qint64> current) { return chooseItem(database(), current); });
    if (!chosen)
        return;
    // The focus goes to the item column if it was elsewhere. The column is kept quiet just for
    // that move, so that arriving there is not taken for an action by the user, and it is switched
    // back before the value is set.
    if (DBGrid1->currentIndex().column() != colItemNo) {
        itemColumn_->setQuiet(true);
        focusGridColumn(colItemNo);
        itemColumn_->setQuiet(false);
    }
    // Assigning through the field runs the validate hook, so a picked item meets the same checks
    // as a typed one.
    item->setAsInteger(*chosen);
}

namespace {

    // A list of another module, after the right is checked; a list not built yet says so.
    void openListAt(const ReceiptEditor &editor, const char *right, const char *description,
        const char *formName)
    {
        // Security comes before the window is looked up, so a user without the right does not
        // cause a list to be created. The description is read as UTF-8 because it holds Chinese
        // text; the right and the form name are plain Latin.
        if (!editor.checkSecurity(QString::fromLatin1(right), QString::fromUtf8(description)))
            return;
        QWidget *list = core::findOrCreateWindow(QString::fromLatin1(formName));
        if (!list) {
            core::notAvailable();
            return;
        }
        core::restoreAndShow(list);
    }

} // namespace

void ReceiptEditor::btnVendorClick()
{
    // Opens the vendor list for the header's VendorID field.
    openListAtField(core::vendorsList(), QStringLiteral("VendorID"));
}

void ReceiptEditor::btnWarehouseClick()
{
    // The master list checks the right "Warehouses" itself.
    ledger::openMasterListAt(context(), warehouseKind(),
        store::keyOf(*header()->fieldByName(QStringLiteral("WarehouseID"))));
}

void ReceiptEditor::btnSalesmanClick()
{
    // Unlike the vendor and warehouse buttons, this one passes no key, so the list is not told
    // which salesman the document has.
    openListAt(*this, "Salesmen", "员工", "frmSalesmen");
}

// Display and keys
// ----------------------------------------------------------------------------------

bool ReceiptEditor::keyPreview(QWidget *target, QKeyEvent *event)
{
    // The item column sees each key first; a key it handles goes no further, and the rest get the
    // base editor's treatment.
    if (itemColumn_->handleKey(target, event))
        return true;
    return core::DocumentEditor::keyPreview(target, event);
}

// The two editors ---------------------------------------------------------------------------------

TfrmInvReceipt::TfrmInvReceipt(store::DatabasePtr db, QWidget *parent)
    : ReceiptEditor(receiptWords(), std::move(db), parent)
{ }

// The context is set before newReceipt, so it is in place while the document is being prepared.
// The hourglass is a local object and lasts until the function returns.
TfrmInvReceipt *TfrmInvReceipt::showNew(
    const store::DatabasePtr &db, const core::ModuleContext *context)
{
    ui::Hourglass hourglass;
    return core::showPrepared(new TfrmInvReceipt(db), [context](TfrmInvReceipt &f) {
        f.setContext(context);
        f.newReceipt();
    });
}

TfrmInvReceipt *TfrmInvReceipt::showReceipt(
    const store::DatabasePtr &db, qint64 id, const core::ModuleContext *context)
{
    // The result of openReceipt is passed back to showPrepared, where showNew has nothing to
    // report.
    return core::showPrepared(new TfrmInvReceipt(db), [&](TfrmInvReceipt &f) {
        f.setContext(context);
        return f.openReceipt(id);
    });
}

TfrmUnInvReceipt::TfrmUnInvReceipt(store::DatabasePtr db, QWidget *parent)
    : ReceiptEditor(returnWords(), std::move(db), parent)
{ }

// Same steps as TfrmInvReceipt::showNew with the return editor; a change to the order of steps
// belongs in both.
TfrmUnInvReceipt *TfrmUnInvReceipt::showNew(
    const store::DatabasePtr &db, const core::ModuleContext *context)
{
    ui::Hourglass hourglass;
    return core::showPrepared(new TfrmUnInvReceipt(db), [context](TfrmUnInvReceipt &f) {
        f.setContext(context);
        f.newReceipt();
    });
}

TfrmUnInvReceipt *TfrmUnInvReceipt::showReceipt(
    const store::DatabasePtr &db, qint64 id, const core::ModuleContext *context)
{
    // The id is an UnReceiptID here, a key of UnIReceipt, and not the ReceiptID of the receipt
    // being returned.
    return core::showPrepared(new TfrmUnInvReceipt(db), [&](TfrmUnInvReceipt &f) {
        f.setContext(context);
        return f.openReceipt(id);
    });
}

} // namespace inventory

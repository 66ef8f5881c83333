/*
 * Edits one stock count, a header row in IAdjust with its lines in IAdjDet, on top of
 * core::DocumentEditor, which learns the tables, keys and required fields from a DocumentFamily.
 * The constructor prepares the lookup tables, builds the widgets, attaches the handlers and then
 * opens the tables. showNew and showCount create an editor, load a document into it and show it.
 * An item is checked when its field value changes and again in checkLine, while checkDocument
 * covers the warehouse and the presence of lines; a failed check throws ui::UserError carrying the
 * control concerned.
 */
#include "inventory/InvAdjustmentForm.h"

#include "base/Gbk.h"
#include "core/DateText.h"
#include "core/LookUpsData.h"
#include "core/WindowCommands.h"
#include "inventory/InventoryMasters.h"
#include "inventory/ItemSearchForm.h"
#include "ledger/MasterForms.h"
#include "store/Counter.h"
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

#include <QAction>
#include <QApplication>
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

    // checkLine throws this text and checkLineItem the next one. The failure is the same but the
    // advice differs: save or press Esc here, press Esc or type another item number there.
    const QString kItemNotFoundOnSave
        = QStringLiteral("商品未找到...\r保存变化或者按 Esc 键取消操作");
    const QString kItemNotFoundTyped
        = QStringLiteral("商品未找到...\r请按 Esc 键取消或者输入一个不同的商品编号");

    core::PostingPeriodTexts countPeriodTexts()
    {
        // The texts are matched to their meaning by position alone, so moving one would show the
        // wrong message for a period error.
        return {
            QStringLiteral("当前会计年度未定义...\r请查看  \"帐套信息\""),
            QStringLiteral("会计期间超前于当前会计年度 \r定义于 \"帐套信息\""),
            QStringLiteral("会计期间不在允许范围 \r定义于 \"帐套信息\""),
            QStringLiteral("会计期间不在期望的范围 \r定义于 \"帐套信息\"."),
            QStringLiteral("会计期间不合法...\r输入年份必须是2位数"),
        };
    }

    core::DocumentFamily stockCounts()
    {
        core::DocumentFamily f;
        f.formName = QStringLiteral("frmInvAdjustment");
        f.caption = QStringLiteral("库存盘点");
        f.newCaption = QStringLiteral("新库存调整");
        f.headerTable = QStringLiteral("IAdjust");
        f.keyField = QStringLiteral("AdjustmentID");
        // The key doubles as the document number; a count has no separate number field.
        f.numberField = QStringLiteral("AdjustmentID");
        f.partyField = QStringLiteral("AdjDescription");
        f.lines.table = QStringLiteral("IAdjDet");
        f.lines.keyField = QStringLiteral("AdjustmentID");
        // ItemDescription is left out because it is a lookup field resolved through tblItem, not a
        // column of the line table.
        f.lines.savedFields = QStringList { "AdjustmentID", "Seq", "ItemID", "Quantity" };
        f.periodTexts = countPeriodTexts();
        f.numberExistsText = QStringLiteral("该调整编号已经存在");
        f.listFormName = QStringLiteral("frmInvAdjustments");
        // The fields a count cannot be stored without, in the table's order.
        const auto required = [](const char *field, const char *name, const char *box) {
            return core::DocumentFamily::RequiredField { QLatin1String(field), QLatin1String(name),
                QLatin1String(box) };
        };
        // The last name in each entry is the object name of the box, so it must stay in step with
        // the names given in buildWindow. WarehouseID is not listed because checkDocument tests
        // it, with its own message and including whether the warehouse exists.
        f.requiredFields = { required("GLYear", "Year of Period", "editGLYear"),
            required("GLPeriod", "Period", "editGLPeriod"),
            required("AdjDate", "Date", "editAdjDate"),
            required("SalesmanID", "SalesmanID", "cboSalesman"),
            required("AdjustmentTypeID", "AdjustmentTypeID", "cboInvAdjustmentType") };
        return f;
    }

} // namespace

// The four members are shorthands for the base editor's own tables and sources. The base is
// constructed first, so they can be taken from it here.
TfrmInvAdjustment::TfrmInvAdjustment(store::DatabasePtr db, QWidget *parent)
    : core::DocumentEditor(stockCounts(), std::move(db), parent)
    , tblIAdjust(header())
    , tblIAdjDet(lines())
    , dsIAdjust(headerSource())
    , dsIAdjDet(lineSource())
{
    setHelpContext(730);
    // Makes a lookup table that cannot be written through this window. A null `index` leaves the
    // index name unset, and the form is the parent that deletes the table.
    const auto readOnlyTable = [this](const char *table, const char *name, const char *index) {
        auto *t = new store::Table(database(), QLatin1String(table), this);
        t->setObjectName(QLatin1String(name));
        if (index)
            t->setIndexName(QLatin1String(index));
        t->setReadOnly(true);
        return t;
    };
    tblItem = readOnlyTable("Item", "tblItem", nullptr);
    tblWarehse = readOnlyTable("Warehse", "tblWarehse", "WarehouseName1");
    tblSalesman = readOnlyTable("Salesman", "tblSalesman", nullptr);
    tblIAdjustType = readOnlyTable("IAdjustType", "tblIAdjustType", "AdjTypeDescription");
    tblSalesman->addCalcField(
        QStringLiteral("FullName"), store::FieldType::Text, core::TdmLookUps::fullNameSize);
    // FullName is no stored column: it is composed from the first and last name for each salesman
    // row, so that the salesman combo can show it. The text is cut to the same size the field was
    // declared with.
    tblSalesman->hooks.calcFields = [](store::Dataset &ds) {
        ds.fieldByName(QStringLiteral("FullName"))
            ->setAsString(gbk::cut(
                core::TdmLookUps::fullName(ds.fieldByName(QStringLiteral("FirstName"))->asString(),
                    ds.fieldByName(QStringLiteral("LastName"))->asString()),
                core::TdmLookUps::fullNameSize));
    };
    tblIAdjDet->addLookupField(QStringLiteral("ItemDescription"), store::FieldType::Text, 40,
        QStringLiteral("ItemID"), tblItem, QStringLiteral("ItemID"),
        QStringLiteral("ItemDescription"));

    // The order matters: connectEvents uses itemColumn_ and the buttons that buildWindow creates.
    buildWindow();
    connectEvents();

    // The lookup tables open before the document's tables, so the item names and the combos have
    // rows to resolve against once a count is loaded.
    for (store::Table *t : { tblItem, tblWarehse, tblSalesman, tblIAdjustType })
        t->open();
    openTables();
}

TfrmInvAdjustment::~TfrmInvAdjustment() = default;

void TfrmInvAdjustment::buildWindow()
{
    const auto named = [](QWidget *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    editAdjDate = new ui::DbDateEdit(dsIAdjust, QStringLiteral("AdjDate"), this);
    named(editAdjDate, "editAdjDate");
    // Typed text is first brought through the mask's day, month, year order and then parsed; the
    // formatter below does the reverse with the matching core function.
    editAdjDate->setParser([](const QString &text) {
        return core::TextToDate(core::MaskedDateText(text, QStringLiteral("ddMMyy")));
    });
    editAdjDate->setFormatter([](const QDate &d) { return core::DateToText(d); });
    editAdjDate->setToday([] { return core::today(); });
    editAdjDate->setCaption(QStringLiteral("盘点日期"));
    btnAdjDate = editAdjDate->button();
    named(btnAdjDate, "btnAdjDate");

    // Binds a combo to two tables: `field` is the IAdjust column that receives the choice, `key`
    // the column of `list` it is taken from, and `shown` what the user sees. cboSalesman, for
    // example, stores a SalesmanID and shows FullName.
    const auto combo = [this, &named](const char *name, const char *field, store::Table *list,
                           const char *key, const char *shown) {
        auto *box = new ui::DbLookupCombo(this);
        named(box, name);
        box->setDataSource(dsIAdjust);
        box->setDataField(QLatin1String(field));
        box->setListSource(new ui::DataSource(list, this));
        box->setKeyField(QLatin1String(key));
        box->setListFields(QLatin1String(shown));
        return box;
    };
    const auto button
        = [this](const char *name) { return ui::lookupButton(this, QLatin1String(name), 32); };
    cboWarehouse = combo("cboWarehouse", "WarehouseID", tblWarehse, "WarehouseID", "WarehouseName");
    btnWarehouse = button("btnWarehouse");
    cboSalesman = combo("cboSalesman", "SalesmanID", tblSalesman, "SalesmanID", "FullName");
    btnSalesman = button("btnSalesman");
    cboInvAdjustmentType = combo("cboInvAdjustmentType", "AdjustmentTypeID", tblIAdjustType,
        "AdjustmentTypeID", "AdjTypeDescription");
    btnInvAdjustmentType = button("btnInvAdjustmentType");
    editAdjDescription = new ui::DbEdit(dsIAdjust, QStringLiteral("AdjDescription"), this);
    named(editAdjDescription, "editAdjDescription");

    DBGrid1 = new ui::DbGrid(dsIAdjDet, this);
    named(DBGrid1, "DBGrid1");
    // colItemNo and colItemDescription are used as indexes into these columns, so adding or moving
    // a column means adjusting those constants too.
    DBGrid1->setColumns({
        ui::GridColumn(QStringLiteral("Quantity"), QStringLiteral("数量"), 80),
        ui::GridColumn(QStringLiteral("ItemID"), QStringLiteral("商品编号"), 130)
            .withAlignment(Qt::AlignLeft | Qt::AlignVCenter),
        ui::GridColumn(QStringLiteral("ItemDescription"), QStringLiteral("商品名称"), 260)
            .withReadOnly(),
    });
    // Both callbacks are evaluated when the column needs them, so whether the count is editable is
    // judged at that moment and not fixed here.
    itemColumn_ = new core::LookupColumn(
        DBGrid1, colItemNo, tblItem, itemCodeWords(), [this] { pickLineItem(); },
        [this] { return isEditable(); });
    DBGrid1->horizontalHeader()->setSectionResizeMode(colItemDescription, QHeaderView::Stretch);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    PageControl1 = new QTabWidget(this);
    named(PageControl1, "PageControl1");
    PageControl1->addTab(DBGrid1, QStringLiteral("商品"));

    auto *header = new QGridLayout;
    const auto row = [this, header](int at, const char *label, QWidget *box, QWidget *extra) {
        header->addWidget(new QLabel(QString::fromUtf8(label), this), at, 0);
        auto *line = new QHBoxLayout;
        line->addWidget(box, 1);
        if (extra)
            line->addWidget(extra);
        header->addLayout(line, at, 1);
    };
    auto *first = new QWidget(this);
    editAdjDate->setFixedWidth(120);
    QHBoxLayout *firstLine = makePeriodLine({ { QString(), editAdjDate } });
    firstLine->setContentsMargins(0, 0, 0, 0);
    first->setLayout(firstLine);
    // These boxes belong to the base editor. They are fetched before setDataControls below, which
    // takes them as arguments.
    editGLPeriod = periodEdit();
    editGLYear = yearEdit();
    row(0, "日期:", first, nullptr);
    row(1, "仓库门市:", cboWarehouse, btnWarehouse);
    row(2, "经手人：", cboSalesman, btnSalesman);
    row(3, "单据类型", cboInvAdjustmentType, btnInvAdjustmentType);
    row(4, "摘要:", editAdjDescription, nullptr);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(PageControl1, 1);
    layout->addWidget(makeButtonPanel());
    resize(560, 420);
    // Runs after the layout is complete, since the tab order is taken from it.
    setTabOrderFromLayout();
    setDataControls(editGLPeriod, editGLYear, editAdjDescription, editAdjDate, cboWarehouse,
        cboSalesman, cboInvAdjustmentType);
    // The window has no box for the count's number, so the date box is given in its place.
    setNumberEdit(editAdjDate);
    setLineGrid(DBGrid1, editAdjDescription);
}

void TfrmInvAdjustment::connectEvents()
{
    using store::Field;
    Field *item = tblIAdjDet->fieldByName(QStringLiteral("ItemID"));
    itemColumn_->bind(item);
    // The hook passes on the proposed value, and checkLineItem judges that value instead of
    // reading the field. An exception from it refuses the entry.
    item->hooks.validate = [this](Field &, const QVariant &value) { checkLineItem(value); };

    ui::connectHandler(
        btnWarehouse, &QPushButton::clicked, this, &TfrmInvAdjustment::btnWarehouseClick);
    ui::connectHandler(
        btnSalesman, &QPushButton::clicked, this, &TfrmInvAdjustment::btnSalesmanClick);
    ui::connectHandler(btnInvAdjustmentType, &QPushButton::clicked, this,
        &TfrmInvAdjustment::btnInvAdjustmentTypeClick);
}

// Opening ----------------------------------------------------------------------------------------

void TfrmInvAdjustment::newCount()
{
    newDocument();
}

bool TfrmInvAdjustment::openCount(qint64 adjustmentId)
{
    return openDocument(adjustmentId);
}

TfrmInvAdjustment *TfrmInvAdjustment::showNew(
    const store::DatabasePtr &db, const core::ModuleContext *context)
{
    // newCount returns nothing, so showPrepared shows the editor unless an exception is thrown.
    // The context is set first so that it is in place while the document is prepared.
    return core::showPrepared(new TfrmInvAdjustment(db), [context](TfrmInvAdjustment &f) {
        f.setContext(context);
        f.newCount();
    });
}

TfrmInvAdjustment *TfrmInvAdjustment::showCount(
    const store::DatabasePtr &db, qint64 adjustmentId, const core::ModuleContext *context)
{
    // The result of openCount decides: on false showPrepared deletes the editor and returns
    // nullptr, which openCountEditor turns into the message that the count was not found.
    return core::showPrepared(new TfrmInvAdjustment(db), [&](TfrmInvAdjustment &f) {
        f.setContext(context);
        return f.openCount(adjustmentId);
    });
}

void TfrmInvAdjustment::assignNewDocument()
{
    // One series with the distributors' counts; the first count of a company gets 0.
    const qint64 id = store::takeCounter(
        *database(), QStringLiteral("ItemCtl"), QStringLiteral("NextInvAdjustmentID"));
    tblIAdjust->fieldByName(QStringLiteral("AdjustmentID"))->setAsInteger(id);
    // Today is a preset that the user can change in editAdjDate.
    tblIAdjust->fieldByName(QStringLiteral("AdjDate"))->setValue(core::today());
}

// Checks -----------------------------------------------------------------------------------------

void TfrmInvAdjustment::checkDocument()
{
    // Null is tested before asLargeInt is used. The lookup asks for the key itself, so a null
    // answer means that no such warehouse row exists, for example because it was deleted after
    // being chosen.
    const store::Field *warehouse = tblIAdjust->fieldByName(QStringLiteral("WarehouseID"));
    if (warehouse->isNull()
        || tblWarehse
               ->lookup(QStringLiteral("WarehouseID"), { warehouse->asLargeInt() },
                   QStringLiteral("WarehouseID"))
               .isNull())
        throw ui::UserError(QStringLiteral("仓库门市不存在"), cboWarehouse);
    // Counts the rows in the database, not those of the open lines table, so a line still being
    // typed does not count until it has been stored.
    store::Statement st = database()->prepare(
        QStringLiteral("SELECT count(*) FROM IAdjDet WHERE AdjustmentID = ?"));
    st.bind(1, tblIAdjust->fieldByName(QStringLiteral("AdjustmentID"))->value());
    // An aggregate query yields one row even for no lines, so the zero in it is what tells an
    // empty count.
    if (!st.step() || st.columnInt64(0) == 0)
        throw ui::UserError(QStringLiteral("库存盘点量还未输入"), DBGrid1);
}

void TfrmInvAdjustment::checkLine()
{
    // An empty item and an unknown one get different messages. In both cases the grid moves to the
    // item column before the throw, so the user lands on the cell to correct. Suspension is not
    // tested here; that belongs to checkLineItem, so an existing line whose item was suspended
    // later can still be stored.
    const store::Field *item = tblIAdjDet->fieldByName(QStringLiteral("ItemID"));
    if (item->isNull()) {
        focusGridColumn(colItemNo);
        throw ui::UserError(
            QStringLiteral("字段 '商品编号' 必须输入数值...\r保存变化或者按 Esc 键取消操作"),
            DBGrid1);
    }
    if (itemField(item->value(), QStringLiteral("ItemID")).isNull()) {
        focusGridColumn(colItemNo);
        throw ui::UserError(kItemNotFoundOnSave, DBGrid1);
    }
}

// Returns a null variant when no item has that key. The checks rely on this by asking for ItemID
// itself to learn whether the item exists.
QVariant TfrmInvAdjustment::itemField(const QVariant &item, const QString &field) const
{
    return tblItem->lookup(QStringLiteral("ItemID"), { item }, field);
}

void TfrmInvAdjustment::checkLineItem(const QVariant &value)
{
    // A restore puts back what was stored; a cleared item is refused when the line is stored.
    if (isRestoring() || value.isNull())
        return;
    // The current grid column selects the rule: on the name column a suspended item is named in
    // full and the cursor sent to the item column, elsewhere a short message is enough.
    const int column = DBGrid1->currentIndex().column();
    const bool exists = !itemField(value, QStringLiteral("ItemID")).isNull();
    const bool suspended = exists && itemField(value, QStringLiteral("Suspended")).toBool();
    if (column == colItemDescription) {
        if (suspended) {
            focusGridColumn(colItemNo);
            throw ui::UserError(QStringLiteral("商品 '")
                    + itemField(value, QStringLiteral("ItemNo")).toString() + QStringLiteral(": ")
                    + itemField(value, QStringLiteral("ItemDescription")).toString()
                    + QStringLiteral("'") + QStringLiteral(" 已经暂停"),
                DBGrid1);
        }
        // On the name column an unknown item is not refused at this point; checkLine catches it
        // when the line is stored.
        return;
    }
    // Existence comes first, since an unknown item has no suspended flag to report.
    if (!exists)
        throw ui::UserError(kItemNotFoundTyped, DBGrid1);
    if (suspended)
        throw ui::UserError(QStringLiteral("商品已经暂停"), DBGrid1);
}

// Item search ------------------------------------------------------------------------------------

void TfrmInvAdjustment::pickLineItem()
{
    // Pending input is committed before the item is read, so the search starts from what was last
    // typed. A count that is not editable, or a line that refuses editing, ends the command
    // without opening the search.
    commitControls();
    if (!isEditable() || !dsIAdjDet->edit())
        return;
    store::Field *item = tblIAdjDet->fieldByName(QStringLiteral("ItemID"));
    const std::optional<qint64> chosen = pick(itemPickerKind(), store::keyOf(*item),
        [this](std::optional<qint64> current) { return chooseItem(database(), current); });
    // No choice leaves the line's item as it was.
    if (!chosen)
        return;
    // Moving to the item column before the assignment also decides how checkLineItem judges the
    // choice: it applies the rules for a typed number, existence included. The column helper is
    // silenced just for this move.
    if (DBGrid1->currentIndex().column() != colItemNo) {
        itemColumn_->setQuiet(true);
        focusGridColumn(colItemNo);
        itemColumn_->setQuiet(false);
    }
    // Assigning runs the validate hook, so a suspended item is refused here even though it came
    // from the search.
    item->setAsInteger(*chosen);
}

void TfrmInvAdjustment::btnWarehouseClick()
{
    // The key of the current warehouse goes along so that the list can open at it.
    ledger::openMasterListAt(context(), warehouseKind(),
        store::keyOf(*tblIAdjust->fieldByName(QStringLiteral("WarehouseID"))));
}

void TfrmInvAdjustment::btnInvAdjustmentTypeClick()
{
    ledger::openMasterListAt(context(), adjustmentTypeKind(),
        store::keyOf(*tblIAdjust->fieldByName(QStringLiteral("AdjustmentTypeID"))));
}

void TfrmInvAdjustment::btnSalesmanClick()
{
    // The rights check precedes any window work, so a refused user does not cause the list to be
    // created.
    if (!checkSecurity(QStringLiteral("Salesmen"), QStringLiteral("员工")))
        return;
    ui::Hourglass hourglass;
    QWidget *list = core::findOrCreateWindow(u"frmSalesmen");
    if (!list) {
        core::notAvailable();
        return;
    }
    // The list is shown before a row is located in it, because restoreAndShow may rerun its
    // FormShow, which could move the position again.
    core::restoreAndShow(list);
    // The list is known here just as a QWidget, so its method is called by name through Qt's
    // meta-object system. With no salesman on the count the list simply opens without locating a
    // row.
    if (const std::optional<qint64> salesman
        = store::keyOf(*tblIAdjust->fieldByName(QStringLiteral("SalesmanID"))))
        QMetaObject::invokeMethod(list, "locateKey", Q_ARG(qint64, *salesman));
}

// Display and keys -------------------------------------------------------------------------------

void TfrmInvAdjustment::updateDisplay()
{
    // The base runs first, so the title set below is the one that remains.
    core::DocumentEditor::updateDisplay();
    // An empty table in the Insert state does hold a record, the new count being entered, so it
    // still gets a title.
    if (!tblIAdjust->isOpen()
        || (tblIAdjust->isEmpty() && tblIAdjust->state() != store::DatasetState::Insert))
        return;
    const QString description
        = tblIAdjust->fieldByName(QStringLiteral("AdjDescription"))->asString();
    // A new count keeps the fixed title until it has a description; from then on it is titled like
    // a stored one.
    if (tblIAdjust->state() == store::DatasetState::Insert && description.isEmpty()) {
        setWindowTitle(QStringLiteral("新库存调整"));
        return;
    }
    const QVariant type = tblIAdjust->fieldByName(QStringLiteral("AdjustmentTypeID"))->value();
    // A missing type, or one whose row is gone, gives an empty text, so the title then starts with
    // the dash.
    const QString typeText = type.isNull() ? QString()
                                           : tblIAdjustType
                                                 ->lookup(QStringLiteral("AdjustmentTypeID"),
                                                     { type }, QStringLiteral("AdjTypeDescription"))
                                                 .toString();
    setWindowTitle(typeText + QStringLiteral("－") + description);
}

bool TfrmInvAdjustment::keyPreview(QWidget *target, QKeyEvent *event)
{
    // The item column gets each key first; a key it handles does not reach the base editor.
    return itemColumn_->handleKey(target, event) || core::DocumentEditor::keyPreview(target, event);
}

} // namespace inventory

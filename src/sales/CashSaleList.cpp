/*
 * Turns one set of family words into a sales list, its filter, its find dialog and its printed
 * report, so another family can reuse the code with other table names and texts.
 * cashSaleListFamily fills a description whose callbacks create editors, open or refuse documents,
 * and build the find and posting dialogs and the report. These callbacks and the find dialog keep
 * a pointer or reference to the words, which must therefore outlive them. List and report both get
 * their lookup and calculated fields from addCashSaleListFields, so a column added there reaches
 * both. Refusals are thrown as ui::UserError or handed back as text for the list window to use.
 */
#include "sales/CashSaleList.h"

#include "core/DateText.h"
#include "core/ModuleContext.h"
#include "core/PostingDialog.h"
#include "core/Registry.h"
#include "core/WindowCommands.h"
#include "ledger/JVsPostForm.h"
#include "report/ListFrame.h"
#include "store/SchemaLookup.h"
#include "store/Table.h"
#include "ui/Errors.h"
#include "ui/Hourglass.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace sales {

namespace {

    // The report holds the same picture as a plain C string in kCashReportAmountFormat; change
    // both together or screen and paper will differ.
    const QString kCashListAmountFormat = QStringLiteral("#,###,##0.00#;(#,###,##0.00#)");

    // For message texts only: quotes inside the text are not doubled, so the result is no SQL
    // literal.
    QString cashQuoted(const QString &text)
    {
        return QStringLiteral("'") + text + QStringLiteral("'");
    }

    QString saleNumber(const store::Dataset &sale)
    {
        return sale.fieldByName(QStringLiteral("InvoiceNo"))->asString();
    }

    // The party's number, name, currency, telephone and e-mail, the period and the age.
    void addCashSaleListFields(const CashSaleListWords &w, store::Table &sales,
        store::Table *parties, QDate today = QDate::currentDate())
    {
        // The number and name fields come from the words, since each family's party table names
        // them differently; currency, telephone and e-mail have fixed names. The size counts for
        // text fields, so the integer currency passes 0.
        const struct
        {
            QString name;
            QString source;
            store::FieldType type;
            int size;
        } lookups[] = {
            { w.partyNoField, w.partyNoField, store::FieldType::Text, 10 },
            { w.partyNameField, w.partyNameField, store::FieldType::Text, 40 },
            { QStringLiteral("CurrencyID"), QStringLiteral("CurrencyID"), store::FieldType::Integer,
                0 },
            { QStringLiteral("Phone"), QStringLiteral("Phone"), store::FieldType::Text, 20 },
            { QStringLiteral("EMail"), QStringLiteral("EMail"), store::FieldType::Text, 30 },
        };
        // The party field serves twice: as the key held in the sale and as the key searched in the
        // party table. It must therefore have the same name in both tables.
        for (const auto &l : lookups) {
            sales.addLookupField(l.name, l.type, l.size, w.tables->partyField, parties,
                w.tables->partyField, l.source);
        }
        sales.addCalcField(QStringLiteral("Periodppyyyy"), store::FieldType::Text, 7);
        sales.addCalcField(QStringLiteral("Age"), store::FieldType::Integer);
        // today is captured by value, so ages keep counting from the day the fields were added,
        // even in a list left open past midnight. A sale of 1 March seen on 11 March has age 10; a
        // later-dated sale gets a negative age.
        sales.hooks.calcFields = [today](store::Dataset &ds) {
            ds.fieldByName(QStringLiteral("Periodppyyyy"))->setAsString(invoicePeriodText(ds));
            const store::Field *date = ds.fieldByName(QStringLiteral("InvoiceDate"));
            store::Field *age = ds.fieldByName(QStringLiteral("Age"));
            // A missing or invalid date leaves the age null rather than 0, which would read as a
            // sale made today.
            if (date->isNull() || !date->asDate().isValid())
                age->clear();
            else
                age->setValue(date->asDate().daysTo(today));
        };
    }

    // Returns null after telling the user when the name yields no window or one that is no
    // document editor, so callers must test the result. On success the caller receives a raw
    // pointer to a window that has not been shown here.
    core::DocumentEditor *makeCashEditor(const QString &formName)
    {
        QWidget *window = core::createWindow(formName);
        if (!window) {
            core::notAvailable();
            return nullptr;
        }
        auto *editor = dynamic_cast<core::DocumentEditor *>(window);
        if (!editor) {
            // The window exists but nobody else has received it, so it is deleted here; otherwise
            // it would leak.
            delete window;
            core::notAvailable();
        }
        return editor;
    }

    QString cashCannotEditText(const QString &number)
    {
        return QStringLiteral("无法编辑单据 ") + cashQuoted(number) + QStringLiteral("...")
            + QStringLiteral("\r") + QStringLiteral("通过时间表自动创建的单据不能编辑");
    }

    // Opens a stored sale through the registry rather than by creating the editor directly. A
    // time-sheet sale ends in a UserError before any window appears. When the key finds no row,
    // the refusal is skipped and the opener gets the key as it is.
    void showCashSale(const CashSaleListWords &w, const store::DatabasePtr &db, qint64 id)
    {
        // Read as stored: a time-sheet document is never opened for editing.
        store::Statement st
            = db->prepare(QStringLiteral("SELECT TimeInvoice, InvoiceNo FROM %1 WHERE %2 = ?")
                              .arg(w.tables->header, w.tables->keyField));
        st.bind(1, id);
        if (st.step() && st.column(0).toBool())
            throw ui::UserError(cashCannotEditText(st.column(1).toString()));
        // The editor registers itself as the opener of the family's voucher words.
        const core::Registry &registry = core::registry();
        if (!registry.hasDocumentOpener(w.tables->source, w.tables->transType)) {
            core::notAvailable();
            return;
        }
        registry.openDocument(w.tables->source, w.tables->transType, id);
    }

    // The unique_ptr owns the window until the cast has succeeded, so a window of another type is
    // destroyed on return. A null window fails the cast too and takes the same path. Unlike
    // makeCashEditor this shows no message; the caller just gets null.
    std::unique_ptr<core::PostingDialog> makeCashPostDialog(const QString &formName)
    {
        std::unique_ptr<QWidget> window(core::createWindow(formName));
        auto *dialog = dynamic_cast<core::PostingDialog *>(window.get());
        if (!dialog)
            return nullptr;
        // Released only now, so that exactly one owner exists when the dialog is wrapped again
        // under its own type.
        window.release();
        return std::unique_ptr<core::PostingDialog>(dialog);
    }

    // Opens the party of the current sale. An empty list or a sale without a party ends quietly,
    // while a family with no opener for its party table gets the not-available message. The right
    // is checked before the hourglass appears.
    void openCashParty(const CashSaleListWords &w, core::DocumentListWindow &list)
    {
        store::Table *t = list.table();
        if (t->isEmpty())
            return;
        const store::Field *party = t->fieldByName(w.tables->partyField);
        if (party->isNull())
            return;
        const core::ModuleContext *ctx = list.context();
        if (ctx && !ctx->checkSecurity(w.partyRight, w.partyRightText))
            return;
        ui::Hourglass hourglass;
        if (!core::registry().openDocument(w.tables->partyTable, QString(), party->asLargeInt()))
            core::notAvailable();
    }

} // namespace

// Built once on the first call and kept until the program ends, which is what lets
// cashSaleListFamily store its address in callbacks. tableName stays empty here, so the list
// derives its component name from the header table.
const CashSaleListWords &cashSaleListWords()
{
    static const CashSaleListWords w = [] {
        CashSaleListWords c;
        c.tables = &cashSaleTables();
        c.partyNoField = QStringLiteral("CustomerNo");
        c.partyNameField = QStringLiteral("CustomerName");
        c.formName = QStringLiteral("frmARInvoicesPAY");
        c.caption = QStringLiteral("现款销售单据");
        c.editorFormName = QStringLiteral("frmARInvoicePAY");
        c.postFormName = QStringLiteral("frmARInvoicesPAYPost");
        c.partyNoColumn = QStringLiteral("客户编号");
        c.partyNameColumn = QStringLiteral("客户名称");
        c.partyCommandName = QStringLiteral("mnuCustomer");
        c.partyCommand = QStringLiteral("客户(&C)");
        c.partyPopup = QStringLiteral("客户");
        c.partyRight = QStringLiteral("Customers");
        c.partyRightText = QStringLiteral("客户");
        c.helpMenuText = QStringLiteral("现款销售单据 帮助(&H)");
        c.filterName = QStringLiteral("frmARInvoicesPAYFilter");
        c.filterCaption = QStringLiteral("现款销售单据 筛选");
        c.findName = QStringLiteral("frmARInvoicesPAYFind");
        c.findCaption = QStringLiteral("现款销售单据 查询");
        c.partyLabel = QStringLiteral("客户:");
        c.partyNumberWord = QStringLiteral("客户编号");
        c.reportTitle = QStringLiteral("销售单据");
        c.outstandingTitle = QStringLiteral("现款销售单据〖未收〗");
        c.reportPartyHead = QStringLiteral("客户");
        return c;
    }();
    return w;
}

// Builds the description only; the callbacks run later, when the list window calls them. Passing a
// temporary words object would leave them with a dangling pointer.
core::DocumentListFamily cashSaleListFamily(const CashSaleListWords &words)
{
    const CashSaleListWords *w = &words;
    core::DocumentListFamily f;
    f.formName = w->formName;
    f.caption = w->caption;
    f.helpContext = 220;
    f.size = QSize(820, 420);
    f.table = w->tables->header;
    // For the header table ARInvPAY and an empty tableName this gives tblARInvPAY; a family sets
    // tableName when its component must be called something else.
    f.tableName = w->tableName.isEmpty() ? QStringLiteral("tbl") + w->tables->header : w->tableName;
    f.dataSourceName = QStringLiteral("ds") + w->tables->header;
    f.keyField = w->tables->keyField;
    f.lineTables = { w->tables->lines };
    f.index = QStringLiteral("InvoiceDateInvoiceNoDESC");
    f.dateField = QStringLiteral("InvoiceDate");
    // The lookups use the list's own party table, whereas the report opens a separate one.
    f.prepareTable = [w](store::Table &t, core::DocumentListWindow &list) {
        addCashSaleListFields(*w, t, list.lookupTable(w->tables->partyTable), core::today());
        // Only the displayed text changes; the stored field stays a boolean. The report reads its
        // own table without this hook and formats the flag itself.
        t.fieldByName(QStringLiteral("Printed"))->hooks.getText
            = [](const store::Field &field, bool) {
                  return field.asBool() ? QStringLiteral("Yes") : QStringLiteral("No");
              };
    };
    f.storedFieldsFilter = true;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    f.columns = {
        ui::GridColumn(QStringLiteral("InvoiceDate"), QStringLiteral("日期"), 90),
        ui::GridColumn(QStringLiteral("Age"), QStringLiteral("票龄"), 40).withAlignment(right),
        ui::GridColumn(w->partyNoField, w->partyNoColumn, 70),
        ui::GridColumn(w->partyNameField, w->partyNameColumn, 150),
        ui::GridColumn(QStringLiteral("InvoiceNo"), QStringLiteral("单据编号"), 70),
        ui::GridColumn(
            QStringLiteral("InvoiceAmount"), QStringLiteral("单据金额"), 90, kCashListAmountFormat)
            .withAlignment(right),
        ui::GridColumn(QStringLiteral("DiscPCDaZhe"), QStringLiteral("折扣"), 40)
            .withAlignment(right),
        ui::GridColumn(QStringLiteral("DiscAmountDaZhe"), QStringLiteral("实收金额"), 90,
            kCashListAmountFormat)
            .withAlignment(right),
        ui::GridColumn(QStringLiteral("Printed"), QStringLiteral("打印"), 36)
            .withAlignment(Qt::AlignCenter),
        ui::GridColumn(QStringLiteral("Periodppyyyy"), QStringLiteral("会计期间"), 60),
        ui::GridColumn(QStringLiteral("Posted"), QStringLiteral("登帐"), 36)
            .withAlignment(Qt::AlignCenter),
    };
    // The date sort names the same index as the one set above as the list's starting order, so
    // keep the two equal.
    f.sorts = { { QStringLiteral("mnuSortDate"), QStringLiteral("日期(&D)"),
                    QStringLiteral("InvoiceDateInvoiceNoDESC"), {}, {} },
        { QStringLiteral("mnuSortNumber"), QStringLiteral("编号(&I)"), QStringLiteral("InvoiceNo"),
            {}, {} } };
    f.outstanding = true;
    f.outstandingMark = QStringLiteral("未收");
    // An empty Owing is not outstanding: a sale paid on the spot never shows here.
    f.outstandingFilter = QStringLiteral("Owing <> 0");
    f.printCaption = QStringLiteral("打印列表(&P)...");

    using core::ListMenu;
    // The invoice list's printing items and its receipts carry nothing for a sale paid on the
    // spot: they exist, hidden.
    const auto nothing = [](core::DocumentListWindow &) {};
    // Captures by reference, which is fine because it is called only while this function runs. The
    // commands themselves receive a copy of the empty action. Captions go through fromUtf8 since
    // they hold Chinese text; the names are plain ASCII.
    const auto hidden
        = [&](const char *name, const char *caption, const char *popup, ListMenu menu) {
              core::ListCommand c(QLatin1String(name), QString::fromUtf8(caption),
                  QString::fromUtf8(popup), nothing, menu);
              c.visible = false;
              return c;
          };
    core::ListCommand party(
        w->partyCommandName, w->partyCommand, w->partyPopup,
        [w](core::DocumentListWindow &list) { openCashParty(*w, list); }, ListMenu::View);
    party.popupName = QStringLiteral("popParty");
    f.commands = { hidden("mnuPrintInvoice", "打印选择单据(&S)...", "", ListMenu::File),
        hidden("mnuPrintAll", "打印所有未打印单据(&A)...", "", ListMenu::File),
        hidden("mnuPrintSetup", "单据打印设置(&I)...", "", ListMenu::File),
        hidden("popPrintInvoice", "", "打印...", ListMenu::Records),
        hidden("popPayments", "", "收款单", ListMenu::Records), party };
    for (core::ListCommand &contact : core::contactCommands(w->partyNameField))
        f.commands.push_back(std::move(contact));

    // The null test matters: makeCashEditor has already told the user when there is no editor. The
    // preparation step is empty because a new sale needs nothing from the list.
    f.showNew = [w](const store::DatabasePtr &, const core::ModuleContext *) {
        if (core::DocumentEditor *editor = makeCashEditor(w->editorFormName))
            core::showPrepared(editor, [](core::DocumentEditor &) {});
    };
    f.showDocument = [w](const store::DatabasePtr &db, qint64 id, const core::ModuleContext *) {
        showCashSale(*w, db, id);
    };
    f.newUnderHourglass = true;

    f.deleteQuestion = [](const store::Dataset &sale) {
        return QStringLiteral("删除单据 ") + cashQuoted(saleNumber(sale)) + QStringLiteral("？");
    };
    // Refuses by throwing, unlike postedRefusal below, which only returns its text. The flag is
    // read from the row already loaded, while opening a sale reads it afresh from the database.
    f.checkDelete = [](const store::Dataset &sale) {
        if (sale.fieldByName(QStringLiteral("TimeInvoice"))->asBool())
            throw ui::UserError(QStringLiteral("无法删除该单据 ") + cashQuoted(saleNumber(sale))
                + QStringLiteral("...") + QStringLiteral("\r")
                + QStringLiteral("单据通过时间表自动创建不能删除"));
    };
    f.postedRefusal = [](const store::Dataset &sale) {
        return QStringLiteral("无法删除单据 ") + cashQuoted(saleNumber(sale))
            + QStringLiteral("...") + QStringLiteral("\r") + QStringLiteral("该单据已经过帐");
    };

    f.filterDialogName = w->filterName;
    f.findDialogName = w->findName;
    // No parent is passed, so the dialog's lifetime is up to whoever receives the pointer.
    f.makeFindDialog = [w](core::DocumentListWindow &list) -> ui::Dialog * {
        return new CashSaleFind(*w, list.database(), &list);
    };
    // Copies the list's order, filter and view into a plain structure. The report then reads
    // through tables of its own, so printing does not move the list's current row.
    f.report = [w](const core::DocumentListWindow &list) -> std::unique_ptr<report::Report> {
        InvoiceListView view;
        view.index = list.table()->indexName();
        view.filterText = list.filterText();
        view.condition = list.filterCondition();
        view.filtered = list.table()->filtered();
        view.outstanding = list.isOutstanding();
        return std::make_unique<CashSaleListReport>(*w, list.database(), view, core::today());
    };
    f.makePostDialog
        = [w](const store::DatabasePtr &) { return makeCashPostDialog(w->postFormName); };
    f.postingLocks = cashSalePostingLocks(*w->tables);
    f.afterPosting = [](const store::DatabasePtr &db) { ledger::TfrmJVsPost::offer(db); };
    return f;
}

// The party choice names a field of the sale, whereas the currency choice carries a condition of
// its own, because the currency belongs to the party and is only a lookup field in the list.
core::FilterCriteria cashSaleFilterCriteria(const CashSaleListWords &w)
{
    core::FilterCriteria c;
    c.formName = w.filterName;
    c.caption = w.filterCaption;

    core::FilterChoice party;
    party.name = QStringLiteral("cbo") + w.tables->partyTable;
    party.label = w.partyLabel;
    party.field = w.tables->partyField;
    // Sorted by name, with the key deciding between equal names so that the order stays stable.
    // The multi-argument arg fills the places in one pass, so a percent sign in a value is not
    // replaced again.
    party.query = QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %2, %1")
                      .arg(w.tables->partyField, w.partyNameField, w.tables->partyTable);

    core::FilterChoice currency;
    currency.name = QStringLiteral("cboCurrency");
    currency.label = QStringLiteral("金额:");
    currency.query = QStringLiteral(
        "SELECT CurrencyID, CurrencyName FROM Currency ORDER BY CurrencyName, CurrencyID");
    // Asked of the parties inside the list's own query, so the list stays paged.
    const QString condition
        = QStringLiteral("\"%1\" IN (SELECT \"%1\" FROM \"%2\" WHERE \"CurrencyID\" = ?)")
              .arg(w.tables->partyField, w.tables->partyTable);
    // The chosen currency is bound as an integer to the single question mark; the names in the
    // condition were filled in once, outside the callback.
    currency.condition = [condition](const QVariant &key) {
        return store::FilterSql { condition, { key.toLongLong() } };
    };
    c.choices = { party, currency };
    c.postedNoClause = QStringLiteral("(Posted <> true)");
    return c;
}

// Find -------------------------------------------------------------------------------------------

namespace {

    // Each combo item shows the party's name, holds its key under Qt::UserRole and its number
    // under this role. Typing searches this role; finding uses the key.
    constexpr int cashPartyNoRole = Qt::UserRole + 1;

    // The order matters: the constructor takes box 0 as the party and box 1 as the document
    // number.
    core::FindCriteria cashFindCriteria(const CashSaleListWords &w)
    {
        core::FindCriteria c;
        c.formName = w.findName;
        c.caption = w.findCaption;
        c.fields = { { QStringLiteral("edit") + w.tables->partyTable, w.partyLabel, 10 },
            { QStringLiteral("editInvoice"), QStringLiteral("单据编号:"), 10 } };
        return c;
    }

} // namespace

// Ties the party's number box and name combo together, each following the other. textEdited and
// activated fire only on user action, so the setText and setCurrentIndex calls in the handlers do
// not set each other off. The handlers run in ui::guarded because an exception must not pass
// through Qt's event code.
CashSaleFind::CashSaleFind(const CashSaleListWords &words, store::DatabasePtr db,
    core::DocumentListWindow *list, QWidget *parent)
    : core::FindDialogBase(cashFindCriteria(words), list, parent)
    , editParty(box(0))
    , editInvoice(box(1))
    , words_(words)
    , db_(std::move(db))
{
    cboParty = new QComboBox(this);
    cboParty->setObjectName(QStringLiteral("cbo") + words_.tables->partyTable);
    // Row 1 puts the combo between the party box (row 0) and the document number, without a label
    // of its own.
    if (auto *fields = findChild<QFormLayout *>())
        fields->insertRow(1, QString(), cboParty);
    cboParty->installEventFilter(this);
    editParty->installEventFilter(this);
    connect(editParty, &QLineEdit::textEdited, this,
        [this] { ui::guarded([this] { editPartyChange(); }); });
    connect(cboParty, &QComboBox::activated, this,
        [this] { ui::guarded([this] { cboPartyClick(); }); });
    fillParties();
}

void CashSaleFind::fillParties()
{
    cboParty->clear();
    store::Statement st = db_->prepare(QStringLiteral("SELECT %1, %2, %3 FROM %4 ORDER BY %2, %1")
                                           .arg(words_.tables->partyField, words_.partyNameField,
                                               words_.partyNoField, words_.tables->partyTable));
    while (st.step()) {
        cboParty->addItem(st.column(1).toString(), st.column(0).toLongLong());
        cboParty->setItemData(cboParty->count() - 1, st.column(2).toString(), cashPartyNoRole);
    }
    // Qt selects the first item added to an empty combo; without this reset the search would be
    // limited to the first party by name.
    cboParty->setCurrentIndex(-1);
}

// Refills at each showing, so parties changed since the last use are offered. This also drops the
// selection; a number still in the box is looked up again by chosenParty.
void CashSaleFind::showEvent(QShowEvent *event)
{
    fillParties();
    core::FindDialogBase::showEvent(event);
}

// findData gives -1 when no number matches, and that clears the combo. While 102 is being typed,
// the steps 1 and 10 select a party only if one has exactly that number.
void CashSaleFind::editPartyChange()
{
    cboParty->setCurrentIndex(
        cboParty->findData(editParty->text(), cashPartyNoRole, Qt::MatchExactly));
}

void CashSaleFind::cboPartyClick()
{
    if (cboParty->currentIndex() >= 0)
        editParty->setText(cboParty->currentData(cashPartyNoRole).toString());
}

// An empty box is valid and means any party. Otherwise the number is looked up again before
// refusing, since the combo may have been reset after the typing. The error carries the box, whose
// text is selected for retyping.
void CashSaleFind::editPartyExit()
{
    const QString text = editParty->text();
    if (text.isEmpty())
        return;
    editPartyChange();
    if (cboParty->currentIndex() >= 0)
        return;
    editParty->selectAll();
    throw ui::UserError(words_.partyNumberWord + QStringLiteral(" '") + text + QStringLiteral("'")
            + QStringLiteral(" 未找到"),
        editParty);
}

bool CashSaleFind::eventFilter(QObject *watched, QEvent *event)
{
    // Delete in the combo removes the party from the search. Both controls are cleared, as a
    // number left in the box would bring the party back in chosenParty. Returning true keeps the
    // key from the combo.
    if (watched == cboParty && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        cboParty->setCurrentIndex(-1);
        editParty->clear();
        return true;
    }
    // Leaving for OK (which resolves the number itself) or Cancel asks nothing here.
    if (watched == editParty && event->type() == QEvent::FocusOut && isVisible()) {
        const QWidget *to = QApplication::focusWidget();
        if (to != btnOK && to != btnCancel)
            ui::guarded([this] { editPartyExit(); });
    }
    return core::FindDialogBase::eventFilter(watched, event);
}

// Gives the party's key, or nothing when both controls are empty. A typed number with no selection
// is resolved first, and an unknown one leaves by the UserError of editPartyExit, so no value here
// means that no party was asked for.
std::optional<qint64> CashSaleFind::chosenParty()
{
    if (cboParty->currentIndex() < 0 && !editParty->text().isEmpty())
        editPartyExit();
    if (cboParty->currentIndex() < 0)
        return std::nullopt;
    return cboParty->currentData().toLongLong();
}

// Searches by party and number, by number alone or by party alone; with neither, the list stays
// where it is. A miss throws, with the box to correct attached.
void CashSaleFind::findDocument()
{
    cboParty->hidePopup();
    const std::optional<qint64> party = chosenParty();
    const QString no = editInvoice->text();
    // Read after chosenParty, which may only then select the party from the typed number; earlier,
    // the name in the messages could be empty.
    const QString name = cboParty->currentText();
    store::Table *sales = list()->table();
    const QString partyField = words_.tables->partyField;
    if (!no.isEmpty() && party) {
        // The values must follow the order of the field names joined by the semicolon: party
        // first, then number.
        if (!sales->locate(partyField + QStringLiteral(";InvoiceNo"), { *party, no })) {
            editParty->selectAll();
            throw ui::UserError(QStringLiteral("单据 ") + cashQuoted(no)
                    + QStringLiteral(" 未找到对于 ") + cashQuoted(name),
                editParty);
        }
    } else if (!no.isEmpty()) {
        if (!sales->locate(QStringLiteral("InvoiceNo"), { no })) {
            editInvoice->selectAll();
            throw ui::UserError(
                QStringLiteral("单据 ") + cashQuoted(no) + QStringLiteral(" 未找到"), editInvoice);
        }
    } else if (party) {
        if (!sales->locate(partyField, { *party })) {
            editParty->selectAll();
            throw ui::UserError(QStringLiteral("单据为找到对于 ") + cashQuoted(name), editParty);
        }
    }
}

// Runs for OK and Cancel alike, so the next use does not start with the old selection.
void CashSaleFind::done(int result)
{
    cboParty->setCurrentIndex(-1);
    core::FindDialogBase::done(result);
}

// Report -----------------------------------------------------------------------------------------

namespace {

    const int kCashLeft = Qt::AlignLeft | Qt::AlignVCenter;
    const int kCashRight = Qt::AlignRight | Qt::AlignVCenter;
    const int kCashCentre = Qt::AlignHCenter | Qt::AlignVCenter;
    const char *const kCashReportAmountFormat = "#,###,##0.00#;(#,###,##0.00#)";

    // The numbers after the field name are left edge and width, mostly with a gap of 2: the date
    // spans 0 to 62 and the age starts at 64. The last column ends at 652 + 32 = 684. The summary
    // picks columns by index, so inserting one before the amounts means changing those indexes
    // too. The three parameters are stored as pointers, not copied, and must outlive the result.
    std::vector<report::ListColumn> cashReportColumns(
        const char *partyHead, const char *partyNo, const char *partyName)
    {
        return {
            { "日期", "InvoiceDate", 0, 62, kCashLeft, "dd mmm yy" },
            { "票龄", "Age", 64, 36, kCashRight },
            { partyHead, partyNo, 102, 62, kCashLeft },
            { "名称", partyName, 166, 150, kCashLeft },
            { "单据编号", "InvoiceNo", 318, 62, kCashLeft },
            { "金额", "InvoiceAmount", 382, 84, kCashRight, kCashReportAmountFormat },
            { "应收款", "Owing", 468, 84, kCashRight, kCashReportAmountFormat },
            { "打印", "Printed", 556, 32, kCashCentre, "是;否" },
            { "月份", "Periodppyyyy", 592, 56, kCashLeft },
            { "登帐", "Posted", 652, 32, kCashCentre, "是;否" },
        };
    }

} // namespace

// Index, fields and filter are all set before the table opens, so the first read already has the
// list's order and selection. Members are destroyed in reverse: the row source before the table it
// reads, and the sales before the parties they look up.
CashSaleListReport::CashSaleListReport(const CashSaleListWords &words, const store::DatabasePtr &db,
    const InvoiceListView &view, QDate today)
    : parties_(std::make_unique<store::Table>(db, words.tables->partyTable))
    , table_(std::make_unique<store::Table>(db, words.tables->header))
{
    parties_->setReadOnly(true);
    parties_->open();
    store::Table *t = table_.get();
    t->setObjectName(QStringLiteral("tbl") + words.tables->header);
    t->setReadOnly(true);
    t->setIndexName(view.index);
    addCashSaleListFields(words, *t, parties_.get(), today);

    // The list's filter as the list reads it: the text's clauses with the condition beside them.
    const bool hasFilterText = !view.filterText.trimmed().isEmpty();
    // With the list's filter switched off, any text or condition left in the view is ignored. Text
    // made only of blanks counts as none.
    if (view.filtered && (hasFilterText || !view.condition.isEmpty())) {
        const store::TableDef *def = t->definition();
        store::FilterSql where;
        if (hasFilterText)
            where = store::parseFilter(
                view.filterText, def ? store::tableFilterResolver(*def) : store::FilterResolver {});
        if (!view.condition.isEmpty()) {
            const QString condition
                = QStringLiteral("(") + view.condition.where + QStringLiteral(")");
            where.where = where.isEmpty()
                ? condition
                : QStringLiteral("(") + where.where + QStringLiteral(") AND ") + condition;
            where.values += view.condition.values;
        }
        t->setFilterWhere(where.where, where.values);
        t->setFiltered(true);
    }
    t->open();
    rows_ = std::make_unique<report::DatasetSource>(*t);
    setSource(rows_.get());

    title = view.outstanding ? words.outstandingTitle : words.reportTitle;
    font = report::reportFont(9);
    // The column texts live as long as the report's bands, which copy them.
    const QByteArray head = words.reportPartyHead.toUtf8();
    const QByteArray partyNo = words.partyNoField.toUtf8();
    const QByteArray partyName = words.partyNameField.toUtf8();
    const std::vector<report::ListColumn> columns
        = cashReportColumns(head.constData(), partyNo.constData(), partyName.constData());
    report::addStandardListFrame(*this, title, columns);
    report::Band &detail = report::addListDetail(*this, columns);
    // Needs the opened table. With no sale the band is left out entirely, so no line or zero
    // totals are printed.
    if (!t->isEmpty()) {
        report::Band &summary = addBand(report::BandType::Summary, 24);
        summary.addLine(QLineF(0, 2, report::listBodyWidth, 2));
        // Column 3 is the name column, whose width of 150 has room for the label left of the sums.
        summary.addLabel(QStringLiteral("合计报表:"), report::listCell(columns[3], 4))
            .named(QStringLiteral("lblSummary"));
        // Columns 5 and 6 are InvoiceAmount and Owing, starting at 382 and 468. Reusing their
        // cells puts each sum under its own figures, and the field gives the name, as in
        // sumInvoiceAmount.
        for (int column : { 5, 6 }) {
            const report::ListColumn &c = columns[std::size_t(column)];
            summary
                .addAggregate(addSum(report::fieldExpr(QString::fromUtf8(c.field)), detail),
                    report::listCell(c, 4), QString::fromLatin1(kCashReportAmountFormat))
                .named(QStringLiteral("sum") + QString::fromUtf8(c.field))
                .aligned(kCashRight);
        }
    }
}

// Defined here because the header only forward-declares store::Table, and unique_ptr needs the
// complete type to delete it.
CashSaleListReport::~CashSaleListReport() = default;

} // namespace sales

#include "sales/CustomersForm.h"

#include "core/ModuleContext.h"
#include "core/Registry.h"
#include "core/TypeTree.h"
#include "core/WindowCommands.h"
#include "sales/CustomerTypes.h"
#include "sales/CustomersFilterForm.h"
#include "sales/CustomersFindForm.h"
#include "sales/CustomersReport.h"
#include "sales/PartyWindows.h"
#include "sales/SalesModule.h"
#include "store/Table.h"
#include "ui/DataSource.h"
#include "ui/DbGrid.h"
#include "ui/DbTree.h"
#include "ui/Errors.h"
#include "ui/FormRegistry.h"
#include "ui/Hourglass.h"
#include "ui/Scaling.h"
#include "ui/TypeTreeModel.h"

#include <QAction>
#include <QLayout>
#include <QSplitter>

namespace sales {

namespace {

    QString customerText(const store::Dataset &row, const QString &name)
    {
        return row.fieldByName(name)->asString();
    }

    // The customer editor belongs to the editor's own family: it is reached through the registry,
    // a new customer as a fresh window of that name, a stored one through its opener.
    void showNewParty(const QString &editorName)
    {
        QWidget *editor = core::createWindow(editorName);
        if (!editor) {
            core::notAvailable();
            return;
        }
        editor->show();
    }

    void showParty(const QString &table, qint64 key)
    {
        if (!core::registry().openDocument(table, QString(), key))
            core::notAvailable();
    }

    void deleteParty(const PartyWindows &w, core::DocumentListWindow &list, qint64 key)
    {
        const store::Table &row = *list.table();
        const QString number = customerText(row, w.numberField);
        const QString name = customerText(row, w.nameField);
        if (const std::optional<QString> table
            = core::deletePartyUnlessReferenced(*list.database(), *w.references, key))
            throw ui::UserError(partyRefusalText(w, number, name, *table));
    }

    core::DocumentListFamily customerList(const PartyWindows &w)
    {
        core::DocumentListFamily f;
        f.formName = w.listName;
        f.caption = w.listCaption;
        f.helpContext = 210;
        f.table = w.table;
        f.tableName = w.tableName();
        f.dataSourceName = QStringLiteral("ds") + w.table;
        f.keyField = w.keyField;
        f.index = w.nameField + QStringLiteral("1");
        f.prepareTable = [&w](store::Table &customers, core::DocumentListWindow &list) {
            store::Table *balances = list.lookupTable(w.balanceTable);
            customers.addLookupField(QStringLiteral("Balance"), store::FieldType::Currency, 0,
                w.keyField, balances, w.keyField, QStringLiteral("Balance"));
            if (!w.returnsColumn)
                return;
            // "应付款" is the Owing of the customer's newest return: the returns are read newest
            // first, and the lookup takes the first row of the customer it meets.
            store::Table *returns = list.lookupTable(QStringLiteral("UnARInv"));
            returns->setIndexName(QStringLiteral("InvoiceDateInvoiceNoDESC"));
            customers.addLookupField(QStringLiteral("Owing"), store::FieldType::Currency, 0,
                QStringLiteral("CustomerID"), returns, QStringLiteral("CustomerID"),
                QStringLiteral("Owing"));
        };
        const QString money = w.balanceFormat;
        f.columns = {
            ui::GridColumn(w.numberField, QStringLiteral("客户编号"), 67),
            ui::GridColumn(w.nameField, QStringLiteral("客户名称"), 200),
            ui::GridColumn(QStringLiteral("Contact"), QStringLiteral("联系人"), 85),
            ui::GridColumn(QStringLiteral("Phone"), QStringLiteral("电话"), 85),
            ui::GridColumn(QStringLiteral("Balance"), QStringLiteral("应收款"), 67, money),
        };
        if (w.returnsColumn)
            f.columns.push_back(
                ui::GridColumn(QStringLiteral("Owing"), QStringLiteral("应付款"), 67, money));
        f.sorts = {
            { QStringLiteral("mnuSortNumber"), QStringLiteral("编号(&U)"),
                w.numberField + QStringLiteral("1"), {}, {} },
            { QStringLiteral("mnuSortName"), QStringLiteral("名称(&N)"),
                w.nameField + QStringLiteral("1"), {}, {} },
        };
        f.post = false;
        f.helpMenuText = w.helpMenuText;
        f.helpCaption = w.helpCaption;
        f.helpText = w.helpText;
        f.showNew = [&w](const store::DatabasePtr &, const core::ModuleContext *) {
            showNewParty(w.editorName);
        };
        f.showDocument = [&w](const store::DatabasePtr &, qint64 key, const core::ModuleContext *) {
            showParty(w.table, key);
        };
        f.deleteQuestion = [&w](const store::Dataset &row) {
            return QStringLiteral("删除 '") + customerText(row, w.numberField)
                + QStringLiteral(": ") + customerText(row, w.nameField) + QStringLiteral("'?");
        };
        f.deleteRecord
            = [&w](core::DocumentListWindow &list, qint64 key) { deleteParty(w, list, key); };
        f.filterDialogName = w.filterName;
        f.makeFilterDialog = [&w](core::DocumentListWindow &list) -> ui::Dialog * {
            if (w.makeFilterDialog)
                return w.makeFilterDialog(list);
            return new TfrmCustomersFilter(w, list.database(), &list);
        };
        f.findDialogName = w.findName;
        f.makeFindDialog = [&w](core::DocumentListWindow &list) -> ui::Dialog * {
            if (w.makeFindDialog)
                return w.makeFindDialog(list);
            return new TfrmCustomersFind(w, list.database(), &list);
        };
        f.report = [&w](const core::DocumentListWindow &list) -> std::unique_ptr<report::Report> {
            CustomerReportCriteria c;
            c.byName = list.table()->indexName().compare(
                           w.nameField + QStringLiteral("1"), Qt::CaseInsensitive)
                == 0;
            c.filtered = list.mnuFilter->isChecked();
            if (c.filtered) {
                if (auto *dialog = ui::formRegistry().find<TfrmCustomersFilter>(w.filterName)) {
                    c.salesmanId = dialog->SelectedSalesmanID();
                    c.customerTypeId = dialog->SelectedCustomerTypeID();
                    c.currencyId = dialog->SelectedCurrencyID();
                    c.suspended = dialog->suspendedChoice();
                }
            }
            if (w.makeReport)
                return w.makeReport(list.database(), c);
            return std::make_unique<TrptCustomers>(w, list.database(), c);
        };
        f.commands = {
            { QStringLiteral("mnuInvoices"), QStringLiteral("单据(&I)"), QStringLiteral("单据"),
                [](core::DocumentListWindow &l) {
                    static_cast<TfrmCustomers &>(l).mnuInvoicesClick();
                },
                core::ListMenu::View },
            { QStringLiteral("mnuPayments"), QStringLiteral("收款结帐(&P)"),
                QStringLiteral("收款结算"),
                [](core::DocumentListWindow &l) {
                    static_cast<TfrmCustomers &>(l).mnuPaymentsClick();
                },
                core::ListMenu::View },
        };
        for (core::ListCommand &c : core::contactCommands(w.nameField))
            f.commands.push_back(std::move(c));
        return f;
    }

    // The party's documents in a list of another family, after its right.
    void showDocumentsOfCustomer(const core::DocumentListWindow &list, const QString &keyField,
        std::optional<qint64> customer, const QString &right, const QString &description,
        QStringView formName)
    {
        if (!customer || !list.checkSecurity(right, description))
            return;
        core::showDocumentsOf(formName, keyField, *customer);
    }

} // namespace

const core::PartyReferences &customerReferences()
{
    static const core::PartyReferences references { QStringLiteral("Customer"),
        QStringLiteral("CustomerID"), { QStringLiteral("CBalance"), QStringLiteral("CContact") },
        { QStringLiteral("Job") } };
    return references;
}

QString customerRefusalText(const QString &number, const QString &name, const QString &table)
{
    return partyRefusalText(customerWindows(), number, name, table);
}

QString partyRefusalText(
    const PartyWindows &family, const QString &number, const QString &name, const QString &table)
{
    const QString reason = table.compare(QStringLiteral("Job"), Qt::CaseInsensitive) == 0
        ? QStringLiteral("任务已存在")
        : family.refusalReason;
    return QStringLiteral("不能删除 '") + number + QStringLiteral(": ") + name + QStringLiteral("'")
        + QStringLiteral("...") + QLatin1Char('\r') + reason;
}

TfrmCustomers::TfrmCustomers(const store::DatabasePtr &db, QWidget *parent)
    : TfrmCustomers(customerWindows(), db, parent)
{ }

TfrmCustomers::TfrmCustomers(
    const PartyWindows &family, const store::DatabasePtr &db, QWidget *parent)
    : core::DocumentListWindow(customerList(family), db, parent)
    , tblCustomer(table())
    , tblCBalance(findChild<store::Table *>(QStringLiteral("tbl") + family.balanceTable))
    , tblUnARInv(findChild<store::Table *>(QStringLiteral("tblUnARInv")))
    , party_(family)
{
    // Unlike the document lists it is freed when closed; its filter and find dialogs live on.
    setFreeOnClose(true);
    const core::TypeTreeKind &kind = *family.types;
    tblCusType = new store::Table(db, family.typeTable, this);
    tblCusType->setObjectName(QStringLiteral("tbl") + family.typeTable);
    tblCusType->setIndexName(QStringLiteral("TypeName1"));
    tblCusType->setReadOnly(true);
    tblCusType->open();
    DBISAMTable2 = new store::Table(db, family.typeTable, this);
    DBISAMTable2->setObjectName(QStringLiteral("DBISAMTable2"));
    DBISAMTable2->setReadOnly(true);
    DBISAMTable2->open();
    auto *dsCusType = new ui::DataSource(tblCusType, this);
    dsCusType->setObjectName(QStringLiteral("ds") + family.typeTable);

    DBTreeView1 = new ui::DbTree(this);
    DBTreeView1->setObjectName(QStringLiteral("DBTreeView1"));
    DBTreeView1->setFields(QLatin1String(kind.keyField), QLatin1String(kind.parentField),
        QLatin1String(kind.nameField));
    DBTreeView1->treeModel()->setTopParent(ui::TypeTreeModel::TopParent::Null);
    DBTreeView1->setDataSource(dsCusType);
    DBTreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBTreeView1->setDragDropMode(QAbstractItemView::NoDragDrop);
    DBTreeView1->rebuild();
    DBTreeView1->expandAll();
    ui::connectHandler(
        DBTreeView1, &QAbstractItemView::clicked, this, &TfrmCustomers::DBTreeView1Click);

    // The tree stands left of the grid, a splitter between them.
    auto *splitter = new QSplitter(this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    delete layout()->replaceWidget(DBGrid1, splitter);
    splitter->addWidget(DBTreeView1);
    splitter->addWidget(DBGrid1);
    splitter->setStretchFactor(1, 1);
    const int treeWidth = ui::scaled(150);
    const int gridWidth = ui::listClientWidth(DBGrid1) + 2 * DBGrid1->frameWidth();
    splitter->setSizes({ treeWidth, gridWidth });
    resize(treeWidth + splitter->handleWidth() + gridWidth, height());
    recordClientSize();

    mnuInvoices = findChild<QAction *>(QStringLiteral("mnuInvoices"));
    mnuPayments = findChild<QAction *>(QStringLiteral("mnuPayments"));
}

std::optional<qint64> TfrmCustomers::currentCustomer() const
{
    if (tblCustomer->isEmpty())
        return std::nullopt;
    return tblCustomer->fieldByName(party_.keyField)->asLargeInt();
}

void TfrmCustomers::DBTreeView1Click()
{
    const QModelIndex selected = DBTreeView1->currentIndex();
    if (!selected.isValid())
        return;
    showTypeBranch(DBTreeView1->treeModel()->keyOf(selected).toLongLong());
}

void TfrmCustomers::showTypeBranch(qint64 key)
{
    ui::Hourglass hourglass;
    const core::TypeTreeKind &kind = *party_.types;
    const core::TypeTree tree = core::TypeTree::load(*database(), kind);
    tblCustomer->setFilter(core::typeBranchFilter(kind, tree, key, *DBISAMTable2));
    tblCustomer->setFiltered(true);
    tblCustomer->first();
}

void TfrmCustomers::mnuInvoicesClick()
{
    showDocumentsOfCustomer(*this, party_.keyField, currentCustomer(), party_.invoicesRight,
        party_.invoicesDescription, party_.invoicesList);
}

void TfrmCustomers::mnuPaymentsClick()
{
    showDocumentsOfCustomer(*this, party_.keyField, currentCustomer(), party_.paymentsRight,
        party_.paymentsDescription, party_.paymentsList);
}

} // namespace sales

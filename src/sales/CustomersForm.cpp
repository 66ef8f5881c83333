/*
 * Describes the customer list to the generic document list window and adds a tree of customer
 * types beside its grid. The description holds the columns, sort orders, lookup fields, dialogs,
 * report and commands, mostly as callbacks that receive the list they work on. The window's
 * constructor passes it to the base first, then picks up the tables and actions the base has made
 * by their object names and rearranges the layout. A click on a type filters the grid to that
 * type's branch, and the document commands open other lists for the current customer.
 */
#include "sales/CustomersForm.h"

#include "core/ModuleContext.h"
#include "core/Registry.h"
#include "core/TypeTree.h"
#include "core/WindowCommands.h"
#include "sales/CustomerTypes.h"
#include "sales/CustomersFilterForm.h"
#include "sales/CustomersFindForm.h"
#include "sales/CustomersReport.h"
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

    QString customerText(const store::Dataset &row, const char *name)
    {
        return row.fieldByName(QLatin1String(name))->asString();
    }

    // The customer editor belongs to the editor's own family: it is reached through the registry,
    // a new customer as a fresh window of that name, a stored one through its opener.
    void showNewCustomer(const store::DatabasePtr &, const core::ModuleContext *)
    {
        QWidget *editor = core::createWindow(u"frmCustomer");
        if (!editor) {
            core::notAvailable();
            return;
        }
        editor->show();
    }

    void showCustomer(const store::DatabasePtr &, qint64 key, const core::ModuleContext *)
    {
        if (!core::registry().openDocument(QStringLiteral("Customer"), QString(), key))
            core::notAvailable();
    }

    // Number and name are taken from the list's current row, so that row must be the customer
    // `key`. They are read before the delete, while the row is certain to be there for the
    // message. A returned table name means the delete was refused because of that table; an empty
    // result ends the function quietly.
    void deleteCustomer(core::DocumentListWindow &list, qint64 key)
    {
        const store::Table &row = *list.table();
        const QString number = customerText(row, "CustomerNo");
        const QString name = customerText(row, "CustomerName");
        if (const std::optional<QString> table
            = core::deletePartyUnlessReferenced(*list.database(), customerReferences(), key))
            throw ui::UserError(customerRefusalText(number, name, *table));
    }

    core::DocumentListFamily customerList()
    {
        core::DocumentListFamily f;
        f.formName = QStringLiteral("frmCustomers");
        f.caption = QStringLiteral("客户");
        f.helpContext = 210;
        f.table = QStringLiteral("Customer");
        f.tableName = QStringLiteral("tblCustomer");
        f.dataSourceName = QStringLiteral("dsCustomer");
        f.keyField = QStringLiteral("CustomerID");
        f.index = QStringLiteral("CustomerName1");
        // Adds two columns that are not in the Customer table, both matched on CustomerID: the
        // balance from CBalance and the owing amount from UnARInv. The grid columns further down
        // refer to them by the names given here.
        f.prepareTable = [](store::Table &customers, core::DocumentListWindow &list) {
            store::Table *balances = list.lookupTable(QStringLiteral("CBalance"));
            // "应付款" is the Owing of the customer's newest return: the returns are read newest
            // first, and the lookup takes the first row of the customer it meets.
            store::Table *returns = list.lookupTable(QStringLiteral("UnARInv"));
            returns->setIndexName(QStringLiteral("InvoiceDateInvoiceNoDESC"));
            customers.addLookupField(QStringLiteral("Balance"), store::FieldType::Currency, 0,
                QStringLiteral("CustomerID"), balances, QStringLiteral("CustomerID"),
                QStringLiteral("Balance"));
            customers.addLookupField(QStringLiteral("Owing"), store::FieldType::Currency, 0,
                QStringLiteral("CustomerID"), returns, QStringLiteral("CustomerID"),
                QStringLiteral("Owing"));
        };
        const QString money = QStringLiteral("#,##0.00");
        f.columns = {
            ui::GridColumn(QStringLiteral("CustomerNo"), QStringLiteral("客户编号"), 67),
            ui::GridColumn(QStringLiteral("CustomerName"), QStringLiteral("客户名称"), 200),
            ui::GridColumn(QStringLiteral("Contact"), QStringLiteral("联系人"), 85),
            ui::GridColumn(QStringLiteral("Phone"), QStringLiteral("电话"), 85),
            ui::GridColumn(QStringLiteral("Balance"), QStringLiteral("应收款"), 67, money),
            ui::GridColumn(QStringLiteral("Owing"), QStringLiteral("应付款"), 67, money),
        };
        // The index names are also read by the report callback, which recognizes the sort by name
        // from "CustomerName1". Renaming an index means changing both places and the starting
        // index above.
        f.sorts = {
            { QStringLiteral("mnuSortNumber"), QStringLiteral("编号(&U)"),
                QStringLiteral("CustomerNo1"), {}, {} },
            { QStringLiteral("mnuSortName"), QStringLiteral("名称(&N)"),
                QStringLiteral("CustomerName1"), {}, {} },
        };
        f.post = false;
        f.helpMenuText = QStringLiteral("客户 帮助(&H)");
        f.helpCaption = QStringLiteral("客户 帮助");
        f.helpText = QStringLiteral(
            "客户：客户是用户的销售出库的单位，就是购买您的商品或者服务的对象，所谓的应收款也就是"
            "您卖给客户的商品金额或者服务费。本软件中主要指公司的经销商、大的采购客户，对于一般的零"
            "售顾客定义在“顾客”数据库中");
        f.showNew = showNewCustomer;
        f.showDocument = showCustomer;
        f.deleteQuestion = [](const store::Dataset &row) {
            return QStringLiteral("删除 '") + customerText(row, "CustomerNo") + QStringLiteral(": ")
                + customerText(row, "CustomerName") + QStringLiteral("'?");
        };
        f.deleteRecord = deleteCustomer;
        f.filterDialogName = QStringLiteral("frmCustomersFilter");
        f.makeFilterDialog = [](core::DocumentListWindow &list) -> ui::Dialog * {
            return new TfrmCustomersFilter(list.database(), &list);
        };
        f.findDialogName = QStringLiteral("frmCustomersFind");
        f.makeFindDialog = [](core::DocumentListWindow &list) -> ui::Dialog * {
            return new TfrmCustomersFind(list.database(), &list);
        };
        f.report = [](const core::DocumentListWindow &list) -> std::unique_ptr<report::Report> {
            CustomerReportCriteria c;
            // The report follows the order now shown in the list. The comparison ignores case, so
            // "customername1" counts as sorted by name as well; any other index gives false.
            c.byName = list.table()->indexName().compare(
                           QStringLiteral("CustomerName1"), Qt::CaseInsensitive)
                == 0;
            c.filtered = list.mnuFilter->isChecked();
            if (c.filtered) {
                // The criteria are read from the filter dialog itself, found by its registered
                // name, so they are what its boxes hold at the moment the report is made. Without
                // the dialog the four criteria stay as they were constructed.
                if (auto *dialog
                    = ui::formRegistry().find<TfrmCustomersFilter>(u"frmCustomersFilter")) {
                    c.salesmanId = dialog->SelectedSalesmanID();
                    c.customerTypeId = dialog->SelectedCustomerTypeID();
                    c.currencyId = dialog->SelectedCurrencyID();
                    c.suspended = dialog->suspendedChoice();
                }
            }
            return std::make_unique<TrptCustomers>(list.database(), c);
        };
        f.commands = {
            { QStringLiteral("mnuInvoices"), QStringLiteral("单据(&I)"), QStringLiteral("单据"),
                [](core::DocumentListWindow &l) {
                    // The cast holds because this description is private to this source and is
                    // passed on only by the TfrmCustomers constructor. Using it for another window
                    // class would break both commands.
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
        // The contact commands come last, after the two of this list; they are told the field that
        // holds the party's name.
        for (core::ListCommand &c : core::contactCommands(QStringLiteral("CustomerName")))
            f.commands.push_back(std::move(c));
        return f;
    }

    // The customer's documents in a list of another family, after its right.
    void showDocumentsOfCustomer(const core::DocumentListWindow &list,
        std::optional<qint64> customer, const QString &right, const QString &description,
        QStringView formName)
    {
        // The test for a customer comes first, so an empty list ends here without the right being
        // checked. Past this line `customer` has a value and may be dereferenced.
        if (!customer || !list.checkSecurity(right, description))
            return;
        core::showDocumentsOf(formName, QStringLiteral("CustomerID"), *customer);
    }

} // namespace

const core::PartyReferences &customerReferences()
{
    // Built on the first call and kept until the program ends, so callers may hold the returned
    // reference.
    static const core::PartyReferences references { QStringLiteral("Customer"),
        QStringLiteral("CustomerID"), { QStringLiteral("CBalance"), QStringLiteral("CContact") },
        { QStringLiteral("Job") } };
    return references;
}

QString customerRefusalText(const QString &number, const QString &name, const QString &table)
{
    // Only the table "Job", in any case, has a reason of its own; every other table gets the
    // general text that documents exist. With number "C01", name "Li" and table "job" the message
    // is "不能删除 'C01: Li'...", a carriage return, and "任务已存在".
    const QString reason = table.compare(QStringLiteral("Job"), Qt::CaseInsensitive) == 0
        ? QStringLiteral("任务已存在")
        : QStringLiteral("该客户的单据已经存在!");
    return QStringLiteral("不能删除 '") + number + QStringLiteral(": ") + name + QStringLiteral("'")
        + QStringLiteral("...") + QLatin1Char('\r') + reason;
}

// The two lookup tables are found among the window's children by object name, so the base
// constructor must have made them by then. The names are "tbl" and the table name passed to
// lookupTable(); findChild gives nullptr if one does not match.
TfrmCustomers::TfrmCustomers(const store::DatabasePtr &db, QWidget *parent)
    : core::DocumentListWindow(customerList(), db, parent)
    , tblCustomer(table())
    , tblCBalance(findChild<store::Table *>(QStringLiteral("tblCBalance")))
    , tblUnARInv(findChild<store::Table *>(QStringLiteral("tblUnARInv")))
{
    // Unlike the document lists it is freed when closed; its filter and find dialogs live on.
    setFreeOnClose(true);
    const core::TypeTreeKind &kind = customerTypeKind();
    tblCusType = new store::Table(db, QStringLiteral("CusType"), this);
    tblCusType->setObjectName(QStringLiteral("tblCusType"));
    tblCusType->setIndexName(QStringLiteral("TypeName1"));
    tblCusType->setReadOnly(true);
    tblCusType->open();
    // A second, separate table on the same data: the tree is bound to tblCusType through its data
    // source, while this one is handed to typeBranchFilter, so that work does not go through the
    // table the tree is bound to.
    DBISAMTable2 = new store::Table(db, QStringLiteral("CusType"), this);
    DBISAMTable2->setObjectName(QStringLiteral("DBISAMTable2"));
    DBISAMTable2->setReadOnly(true);
    DBISAMTable2->open();
    auto *dsCusType = new ui::DataSource(tblCusType, this);
    dsCusType->setObjectName(QStringLiteral("dsCusType"));

    DBTreeView1 = new ui::DbTree(this);
    DBTreeView1->setObjectName(QStringLiteral("DBTreeView1"));
    DBTreeView1->setFields(QLatin1String(kind.keyField), QLatin1String(kind.parentField),
        QLatin1String(kind.nameField));
    // Top types have a null parent in CusType, and the model has to be told so to recognize the
    // roots.
    DBTreeView1->treeModel()->setTopParent(ui::TypeTreeModel::TopParent::Null);
    DBTreeView1->setDataSource(dsCusType);
    // The tree here only selects a branch. Editing and dragging are switched off, in keeping with
    // the read-only table behind it.
    DBTreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBTreeView1->setDragDropMode(QAbstractItemView::NoDragDrop);
    // The nodes have to exist before they can be expanded, so the rebuild comes first.
    DBTreeView1->rebuild();
    DBTreeView1->expandAll();
    ui::connectHandler(
        DBTreeView1, &QAbstractItemView::clicked, this, &TfrmCustomers::DBTreeView1Click);

    // The tree stands left of the grid, a splitter between them.
    auto *splitter = new QSplitter(this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    // replaceWidget() returns the layout item that held the grid, and the caller owns it, hence
    // the delete. The grid itself is not deleted; it moves into the splitter two lines below,
    // where the order of adding puts the tree on the left.
    delete layout()->replaceWidget(DBGrid1, splitter);
    splitter->addWidget(DBTreeView1);
    splitter->addWidget(DBGrid1);
    // Index 1 is the grid, so it takes the extra width when the window grows while the tree tends
    // to keep its own.
    splitter->setStretchFactor(1, 1);
    const int treeWidth = ui::scaled(150);
    const int gridWidth = ui::listClientWidth(DBGrid1) + 2 * DBGrid1->frameWidth();
    splitter->setSizes({ treeWidth, gridWidth });
    // The window is widened so that the tree does not take room from the columns. With a scaled
    // tree width of 150, a handle of 5 and a grid of 600, the width becomes 755; the height stays.
    // The size is recorded only after this, so the record includes the tree.
    resize(treeWidth + splitter->handleWidth() + gridWidth, height());
    recordClientSize();

    mnuInvoices = findChild<QAction *>(QStringLiteral("mnuInvoices"));
    mnuPayments = findChild<QAction *>(QStringLiteral("mnuPayments"));
}

// An empty table has no current row to read, so the result is empty then and the document commands
// do nothing.
std::optional<qint64> TfrmCustomers::currentCustomer() const
{
    if (tblCustomer->isEmpty())
        return std::nullopt;
    return tblCustomer->fieldByName(QStringLiteral("CustomerID"))->asLargeInt();
}

void TfrmCustomers::DBTreeView1Click()
{
    const QModelIndex selected = DBTreeView1->currentIndex();
    // Without a current node there is no key to filter by, and the grid keeps what it shows.
    if (!selected.isValid())
        return;
    showTypeBranch(DBTreeView1->treeModel()->keyOf(selected).toLongLong());
}

void TfrmCustomers::showTypeBranch(qint64 key)
{
    ui::Hourglass hourglass;
    const core::TypeTreeKind &kind = customerTypeKind();
    // The tree is loaded from the database at each call, so types added or moved since the last
    // click are taken into account.
    const core::TypeTree tree = core::TypeTree::load(*database(), kind);
    // The new filter is set before filtering is switched on, so an older expression is not applied
    // in between. The cursor then goes to the first row of the branch, since the former customer
    // may not belong to it.
    tblCustomer->setFilter(core::typeBranchFilter(kind, tree, key, *DBISAMTable2));
    tblCustomer->setFiltered(true);
    tblCustomer->first();
}

void TfrmCustomers::mnuInvoicesClick()
{
    // The right is that of the invoice list, not of the customer list, so a user may see customers
    // and still be refused here.
    showDocumentsOfCustomer(*this, currentCustomer(), QStringLiteral("ARInvoices"),
        QStringLiteral("销售单据"), u"frmARInvoices");
}

void TfrmCustomers::mnuPaymentsClick()
{
    // Works like the invoice command, with the payment list's own right and window.
    showDocumentsOfCustomer(*this, currentCustomer(), QStringLiteral("ARPayments"),
        QStringLiteral("收款单"), u"frmARPayments");
}

} // namespace sales

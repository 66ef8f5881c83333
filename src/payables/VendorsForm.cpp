/*
 * Runs the vendor list: a type tree beside the shared list window's grid. vendorList describes the
 * table, columns, orders, dialogs, commands and report to the base class, whose constructor
 * receives that description before this class adds the tree. Afterwards control comes back through
 * the callbacks: a tree click filters tblVendor to a branch, menu commands act on its current row,
 * and printing reads the list's order and the filter dialog's choices. tblVendor is the base's own
 * table, so its filter and position are shared with the grid.
 */
#include "payables/VendorsForm.h"

#include "core/ContactForm.h"
#include "core/ModuleContext.h"
#include "core/Registry.h"
#include "core/TypeTree.h"
#include "core/WebPage.h"
#include "core/WindowCommands.h"
#include "payables/Vendor.h"
#include "payables/VendorTypes.h"
#include "payables/VendorsFilterForm.h"
#include "payables/VendorsFindForm.h"
#include "payables/VendorsReport.h"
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

namespace payables {

namespace {

    QString vendorText(const store::Dataset &row, const char *name)
    {
        return row.fieldByName(QLatin1String(name))->asString();
    }

    // The empty test comes first because an empty table has no current row to read. The phone and
    // mail commands use this to decide whether they are enabled.
    bool vendorHas(const core::DocumentListWindow &list, const char *name)
    {
        return !list.table()->isEmpty() && !vendorText(*list.table(), name).isEmpty();
    }

    // The vendor editor is reached through the registry: a new vendor as a fresh window of that
    // name, a stored one through its opener.
    void showNewVendorFromList(const store::DatabasePtr &, const core::ModuleContext *)
    {
        // A null window means the registry could not supply the editor; the user is told so
        // instead of the null being shown.
        QWidget *editor = core::createWindow(u"frmVendor");
        if (!editor) {
            core::notAvailable();
            return;
        }
        editor->show();
    }

    void showVendorFromList(const store::DatabasePtr &, qint64 key, const core::ModuleContext *)
    {
        if (!core::registry().openDocument(QStringLiteral("Vendor"), QString(), key))
            core::notAvailable();
    }

    // deleteVendor reports a refusal as text, which is raised here as a user error. An empty
    // optional lets the list carry on as after a successful delete.
    void deleteVendorRow(core::DocumentListWindow &list, qint64 key)
    {
        if (const std::optional<QString> refusal = deleteVendor(*list.database(), key))
            throw ui::UserError(*refusal);
    }

    // This description is built before the window exists. Its callbacks therefore receive the list
    // as an argument when they run and capture nothing here.
    core::DocumentListFamily vendorList()
    {
        core::DocumentListFamily f;
        f.formName = QStringLiteral("frmVendors");
        f.caption = QStringLiteral("供应商");
        f.helpContext = 110;
        f.table = QStringLiteral("Vendor");
        f.tableName = QStringLiteral("tblVendor");
        f.dataSourceName = QStringLiteral("dsVendor");
        f.keyField = QStringLiteral("VendorID");
        f.index = QStringLiteral("VendorName1");
        f.prepareTable = [](store::Table &vendors, core::DocumentListWindow &list) {
            // Balance is not a stored column of the list's table: for each row it is looked up in
            // VBalance through VendorID. The field has to be added here for the grid column of
            // that name to find it.
            store::Table *balances = list.lookupTable(QStringLiteral("VBalance"));
            vendors.addLookupField(QStringLiteral("Balance"), store::FieldType::Currency, 0,
                QStringLiteral("VendorID"), balances, QStringLiteral("VendorID"),
                QStringLiteral("Balance"));
        };
        // The last number of each column is its width, 504 in total. The balance format has a
        // second section for negative amounts, so -1234.5 is shown in parentheses.
        f.columns = {
            ui::GridColumn(QStringLiteral("VendorNo"), QStringLiteral("供应商编号"), 67),
            ui::GridColumn(QStringLiteral("VendorName"), QStringLiteral("供应商名称"), 200),
            ui::GridColumn(QStringLiteral("Phone"), QStringLiteral("电话"), 85),
            ui::GridColumn(QStringLiteral("Contact"), QStringLiteral("联系人"), 85),
            ui::GridColumn(QStringLiteral("Balance"), QStringLiteral("应付款"), 67,
                QStringLiteral("#,###,##0.00#;(#,###,##0.00#)")),
        };
        f.sorts = {
            { QStringLiteral("mnuSortNumber"), QStringLiteral("供应商编号(&V)"),
                QStringLiteral("VendorNo1"), {}, {} },
            { QStringLiteral("mnuSortName"), QStringLiteral("供应商名称(&N)"),
                QStringLiteral("VendorName1"), {}, {} },
        };
        f.post = false;
        f.helpMenuText = QStringLiteral("供应商 帮助(&H)");
        f.helpCaption = QStringLiteral("供应商 帮助");
        f.helpText = QStringLiteral(
            "供应商：供应商是用户的采购进货单位；这里的供应商既可以是您进货的供货厂商也可以是您的房"
            "东，纯净水供应商，电信部门，货运公司等。也就是一切向您提供服务并需要您付费的公司。所谓"
            "的应付款即：您的进货款、您的店铺房租、您的水电费、您的手机费等等您需要支付的费用。");
        f.showNew = showNewVendorFromList;
        f.showDocument = showVendorFromList;
        // Number 1001 with the name Water asks: Delete '1001: Water'?
        f.deleteQuestion = [](const store::Dataset &row) {
            return QStringLiteral("Delete '") + vendorText(row, "VendorNo") + QStringLiteral(": ")
                + vendorText(row, "VendorName") + QStringLiteral("'") + QStringLiteral("?");
        };
        f.deleteRecord = deleteVendorRow;
        f.filterDialogName = QStringLiteral("frmVendorsFilter");
        f.makeFilterDialog = [](core::DocumentListWindow &list) -> ui::Dialog * {
            return new TfrmVendorsFilter(list.database(), &list);
        };
        f.findDialogName = QStringLiteral("frmVendorsFind");
        f.makeFindDialog = [](core::DocumentListWindow &list) -> ui::Dialog * {
            return new TfrmVendorsFind(list.database(), &list);
        };
        f.report = [](const core::DocumentListWindow &list) -> std::unique_ptr<report::Report> {
            VendorReportCriteria c;
            // Index names are compared without regard to case. Any order but VendorName1 prints by
            // vendor number, so a further sort added to the list would need its own case here.
            c.byName = list.table()->indexName().compare(
                           QStringLiteral("VendorName1"), Qt::CaseInsensitive)
                == 0;
            c.filtered = list.mnuFilter->isChecked();
            if (c.filtered) {
                // The choices live in the dialog, which is found by its form name. If it is not
                // registered, both criteria keep their defaults and the report prints without
                // conditions.
                if (auto *dialog
                    = ui::formRegistry().find<TfrmVendorsFilter>(u"frmVendorsFilter")) {
                    c.currencyId = dialog->SelectedCurrencyID();
                    c.suspended = dialog->suspendedChoice();
                }
            }
            return std::make_unique<TrptVendors>(list.database(), c);
        };
        // The casts to TfrmVendors in this and the next command hold because vendorList is local
        // to this source and used by that class's constructor alone. Giving the family to another
        // window class would break them.
        core::ListCommand invoices { QStringLiteral("mnuInvoices"), QStringLiteral("单据(&I)"),
            QStringLiteral("单据"),
            [](core::DocumentListWindow &l) { static_cast<TfrmVendors &>(l).mnuInvoicesClick(); },
            core::ListMenu::View };
        core::ListCommand cheques { QStringLiteral("mnuCheques"), QStringLiteral("付款单(&C)"),
            QStringLiteral("付款结帐"),
            [](core::DocumentListWindow &l) { static_cast<TfrmVendors &>(l).mnuChequesClick(); },
            core::ListMenu::View };
        core::ListCommand phone { QStringLiteral("popPhone"), QString(), QStringLiteral("电话"),
            [](core::DocumentListWindow &l) {
                core::dialPhone(
                    vendorText(*l.table(), "VendorName"), vendorText(*l.table(), "Phone"));
            } };
        // The command is enabled by the same field it later dials, so a row without a phone number
        // offers no call.
        phone.enabled = [](const core::DocumentListWindow &l) { return vendorHas(l, "Phone"); };
        core::ListCommand mail { QStringLiteral("popEmail"), QString(), QStringLiteral("E-Mail"),
            [](core::DocumentListWindow &l) {
                core::openAddress(core::mailAddress(vendorText(*l.table(), "EMail")));
            } };
        mail.enabled = [](const core::DocumentListWindow &l) { return vendorHas(l, "EMail"); };
        f.commands = { invoices, cheques, phone, mail };
        return f;
    }

    // The vendor's documents in a list of another family, after its right.
    void showDocumentsOfVendor(const core::DocumentListWindow &list, std::optional<qint64> vendor,
        const QString &right, const QString &description, QStringView formName)
    {
        // The vendor is tested first, so an empty list returns before the right is checked. The
        // key is dereferenced after both tests.
        if (!vendor || !list.checkSecurity(right, description))
            return;
        core::showDocumentsOf(formName, QStringLiteral("VendorID"), *vendor);
    }

} // namespace

// The base constructor runs first and sets up the list's table and the VBalance lookup, which is
// why both can be picked up in the initializer list. Everything else here is built on top of the
// finished list window.
TfrmVendors::TfrmVendors(const store::DatabasePtr &db, QWidget *parent)
    : core::DocumentListWindow(vendorList(), db, parent)
    , tblVendor(table())
    , tblVBalance(findChild<store::Table *>(QStringLiteral("tblVBalance")))
{
    // Unlike the document lists it is freed when closed; its filter and find dialogs live on.
    setFreeOnClose(true);
    // The filter's menu entry stays hidden; its check mark still records the filter.
    mnuFilter->setVisible(false);
    const core::TypeTreeKind &kind = vendorTypeKind();
    tblVendorType = new store::Table(db, QStringLiteral("VendorType"), this);
    tblVendorType->setObjectName(QStringLiteral("tblVendorType"));
    // This index gives the tree's table its order by type name.
    tblVendorType->setIndexName(QStringLiteral("TypeName1"));
    tblVendorType->setReadOnly(true);
    tblVendorType->open();
    // A second table on the same data serves the branch filter, so its lookups do not move the
    // current row of the table behind the tree.
    DBISAMTable2 = new store::Table(db, QStringLiteral("VendorType"), this);
    DBISAMTable2->setObjectName(QStringLiteral("DBISAMTable2"));
    DBISAMTable2->setReadOnly(true);
    DBISAMTable2->open();
    auto *dsVendorType = new ui::DataSource(tblVendorType, this);
    dsVendorType->setObjectName(QStringLiteral("dsVendorType"));

    DBTreeView1 = new ui::DbTree(this);
    DBTreeView1->setObjectName(QStringLiteral("DBTreeView1"));
    DBTreeView1->setFields(QLatin1String(kind.keyField), QLatin1String(kind.parentField),
        QLatin1String(kind.nameField));
    // Top-level vendor types have a null parent, and the model must be told so to recognise them
    // as roots. Fields and top parent are set before rebuild, which needs them to build the nodes.
    DBTreeView1->treeModel()->setTopParent(ui::TypeTreeModel::TopParent::Null);
    DBTreeView1->setDataSource(dsVendorType);
    // Here the tree just selects a branch; its types cannot be renamed or moved from this window.
    DBTreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBTreeView1->setDragDropMode(QAbstractItemView::NoDragDrop);
    DBTreeView1->rebuild();
    DBTreeView1->expandAll();
    ui::connectHandler(
        DBTreeView1, &QAbstractItemView::clicked, this, &TfrmVendors::DBTreeView1Click);

    // The tree stands left of the grid, a splitter between them.
    auto *splitter = new QSplitter(this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    // replaceWidget hands back the layout item of the replaced widget, and the caller owns it.
    // Deleting it frees the item, not the grid, which joins the splitter two lines below.
    delete layout()->replaceWidget(DBGrid1, splitter);
    splitter->addWidget(DBTreeView1);
    splitter->addWidget(DBGrid1);
    // Widget 1 is the grid, so it takes the extra width when the window grows.
    splitter->setStretchFactor(1, 1);
    const int treeWidth = ui::scaled(150);
    // The window is widened by the tree and the handle so the grid keeps its full column width.
    // With a tree of 150, a handle of 5, a grid client of 504 and a frame of 1, the width is 150 +
    // 5 + 506 = 661.
    const int gridWidth = ui::listClientWidth(DBGrid1) + 2 * DBGrid1->frameWidth();
    splitter->setSizes({ treeWidth, gridWidth });
    resize(treeWidth + splitter->handleWidth() + gridWidth, height());
    // Called after the resize, so the size recorded includes the tree.
    recordClientSize();

    // The actions come from the commands in vendorList and are found by object name; a name
    // changed in one place must be changed in the other.
    mnuInvoices = findChild<QAction *>(QStringLiteral("mnuInvoices"));
    mnuCheques = findChild<QAction *>(QStringLiteral("mnuCheques"));
}

std::optional<qint64> TfrmVendors::currentVendor() const
{
    if (tblVendor->isEmpty())
        return std::nullopt;
    return tblVendor->fieldByName(QStringLiteral("VendorID"))->asLargeInt();
}

void TfrmVendors::DBTreeView1Click()
{
    // A click can leave no current node, in which case the list keeps the filter it has.
    const QModelIndex selected = DBTreeView1->currentIndex();
    if (!selected.isValid())
        return;
    showTypeBranch(DBTreeView1->treeModel()->keyOf(selected).toLongLong());
}

void TfrmVendors::showTypeBranch(qint64 key)
{
    // The hourglass is tied to this scope, so it also ends when loading or filtering throws.
    ui::Hourglass hourglass;
    const core::TypeTreeKind &kind = vendorTypeKind();
    // The types are loaded afresh for each click, so the branch includes types added since the
    // window opened.
    const core::TypeTree tree = core::TypeTree::load(*database(), kind);
    // The text is set before filtering is switched on. first() then puts the list on the top row
    // of the branch, as the earlier current row may lie outside it.
    tblVendor->setFilter(core::typeBranchFilter(kind, tree, key, *DBISAMTable2));
    tblVendor->setFiltered(true);
    tblVendor->first();
}

void TfrmVendors::mnuInvoicesClick()
{
    // The right's name is checked before the invoice list opens; the text after it describes that
    // right to the check.
    showDocumentsOfVendor(*this, currentVendor(), QStringLiteral("APInvoices"),
        QStringLiteral("应付单据"), u"frmAPInvoices");
}

void TfrmVendors::mnuChequesClick()
{
    showDocumentsOfVendor(*this, currentVendor(), QStringLiteral("APCheques"),
        QStringLiteral("付款结帐"), u"frmAPCheques");
}

} // namespace payables

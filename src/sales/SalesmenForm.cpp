/*
 * Describes the Salesman table to the generic list window: salesmanList fills a DocumentListFamily
 * with columns, texts and callbacks, and TfrmSalesmen passes it to its base class. New and edit
 * build a TfrmSalesman, delete goes through deleteSalesman, and print builds a TrptSalesmen.
 * openSalesmenAt lets other windows bring up this list at a given salesman, after the rights
 * check.
 */
#include "sales/SalesmenForm.h"

#include "core/ModuleContext.h"
#include "core/WindowCommands.h"
#include "sales/SalesModule.h"
#include "sales/SalesmanForm.h"
#include "sales/SalesmanRecord.h"
#include "sales/SalesmenReport.h"
#include "store/Table.h"
#include "store/Transaction.h"
#include "ui/DbGrid.h"
#include "ui/Errors.h"
#include "ui/Hourglass.h"

namespace sales {

namespace {

    void deleteSalesman(core::DocumentListWindow &list, qint64 key)
    {
        // The name comes from the list's current row, while the check and the delete go by `key`,
        // so the list must stand on that salesman when this is called.
        const QString name = salesmanFullName(*list.table());
        store::Database &db = *list.database();
        // The look and the delete in one write transaction: no customer can take the salesman
        // in between.
        store::Transaction transaction(db);
        // The throw leaves before the DELETE and the commit, so a refusal changes nothing.
        if (findSalesmanUse(db, key))
            throw ui::UserError(salesmanRefusalText(name));
        db.exec(QStringLiteral("DELETE FROM Salesman WHERE SalesmanID = ?"), { key });
        transaction.commit();
    }

    core::DocumentListFamily salesmanList()
    {
        core::DocumentListFamily f;
        f.formName = QStringLiteral("frmSalesmen");
        f.caption = QStringLiteral("销售员");
        f.helpContext = 240;
        f.size = { 480, 320 };
        f.table = QStringLiteral("Salesman");
        f.tableName = QStringLiteral("tblSalesman");
        f.dataSourceName = QStringLiteral("dsSalesman");
        f.keyField = QStringLiteral("SalesmanID");
        f.index = QStringLiteral("FullName");
        f.columns = {
            ui::GridColumn(QStringLiteral("LastName"), QStringLiteral("姓名"), 100),
            ui::GridColumn(QStringLiteral("FirstName"), QStringLiteral("英文名字"), 100),
            ui::GridColumn(QStringLiteral("JobTitle"), QStringLiteral("职务"), 120),
            ui::GridColumn(QStringLiteral("BusinessPhone"), QStringLiteral("电话"), 100),
        };
        f.filter = false;
        f.find = false;
        f.post = false;
        f.helpMenuText = QStringLiteral("销售员 帮助(&H)");
        f.helpCaption = QStringLiteral("业务员 帮助");
        f.helpText = QStringLiteral("业务员：公司的销售人员；");
        f.showNew = [](const store::DatabasePtr &db, const core::ModuleContext *) {
            core::showPrepared(new TfrmSalesman(db), [](TfrmSalesman &e) { e.NewRecord(); });
        };
        // The result of EditRecord is passed on to showPrepared: false means the key was not
        // found.
        f.showDocument = [](const store::DatabasePtr &db, qint64 key, const core::ModuleContext *) {
            core::showPrepared(
                new TfrmSalesman(db), [key](TfrmSalesman &e) { return e.EditRecord(key); });
        };
        f.deleteQuestion = [](const store::Dataset &row) {
            return QStringLiteral("删除 '") + salesmanFullName(row) + QStringLiteral("'?");
        };
        f.deleteRecord = deleteSalesman;
        // The report gets only the database and runs its own query, so the list's order and
        // current row have no effect on the print.
        f.report = [](const core::DocumentListWindow &list) -> std::unique_ptr<report::Report> {
            return std::make_unique<TrptSalesmen>(list.database());
        };
        f.commands
            = core::contactCommands([](const store::Dataset &row) { return salesmanFullName(row); },
                QStringLiteral("BusinessPhone"));
        return f;
    }

} // namespace

// The base class is constructed before the member, so table() can be called here; tblSalesman is
// just a typed shortcut to the base's table.
TfrmSalesmen::TfrmSalesmen(const store::DatabasePtr &db, QWidget *parent)
    : core::DocumentListWindow(salesmanList(), db, parent)
    , tblSalesman(table())
{ }

void TfrmSalesmen::FormShow()
{
    // The base runs first so that the focus ends on the grid.
    core::DocumentListWindow::FormShow();
    DBGrid1->setFocus();
}

QWidget *openSalesmenAt(const core::ModuleContext *context, std::optional<qint64> key)
{
    // Checked before any window is looked up or created, so a refused user gets no list at all.
    if (!core::checkSecurity(context, QStringLiteral("Salesmen"), QStringLiteral("销售员")))
        return nullptr;
    ui::Hourglass hourglass;
    auto *list = dynamic_cast<TfrmSalesmen *>(core::findOrCreateWindow(u"frmSalesmen"));
    if (!list)
        return core::notAvailable();
    core::restoreAndShow(list);
    // locateKey runs only when a key was given. With no key, or with one no longer in the table,
    // the list goes to its first row; a key that is found leaves it there.
    if (!key || !list->locateKey(*key))
        list->tblSalesman->first();
    return list;
}

} // namespace sales

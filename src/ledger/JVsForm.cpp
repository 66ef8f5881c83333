/*
 * Sets up the voucher list by filling in a core::DocumentListFamily, a description made of names,
 * columns, sorts and callbacks, and handing it to core::DocumentListWindow, which runs the window.
 * The callbacks lead out to the voucher editor, the filter, find and posting dialogs and the
 * report, and hold the rules for deleting. The constructor then picks up the table and menu
 * actions the base has made and adds a table of the current voucher's lines.
 */
#include "ledger/JVsForm.h"

#include "ledger/JVForm.h"
#include "ledger/JVPosting.h"
#include "ledger/JVsFilterForm.h"
#include "ledger/JVsFindForm.h"
#include "ledger/JVsPostForm.h"
#include "ledger/JVsReport.h"
#include "store/Table.h"
#include "ui/Errors.h"

#include <QAction>

namespace ledger {

namespace {

    QString number(const store::Dataset &jv)
    {
        return jv.fieldByName(QStringLiteral("JVNumber"))->asString();
    }

    // The common opening of both delete refusals. It ends in a line break, so each caller appends
    // only its reason.
    QString refusal(const store::Dataset &jv)
    {
        return QStringLiteral("无法删除该凭证 '") + number(jv) + QStringLiteral("'...\r");
    }

    // Adds the two display fields that exist only in memory and the hook that fills them for a
    // row. The period text is periodText(), shared with the printed list so that both show a
    // period alike; its width of 7 just holds 12/2024. The source column joins Source and
    // TransType with a space.
    void prepareVouchers(store::Table &jv, core::DocumentListWindow &)
    {
        jv.addCalcField(QStringLiteral("Periodppyyyy"), store::FieldType::Text, 7);
        jv.addCalcField(QStringLiteral("SourceType"), store::FieldType::Text, 18);
        jv.hooks.calcFields = [](store::Dataset &ds) {
            ds.fieldByName(QStringLiteral("Periodppyyyy"))->setAsString(periodText(ds));
            ds.fieldByName(QStringLiteral("SourceType"))
                ->setAsString(ds.fieldByName(QStringLiteral("Source"))->asString()
                    + QLatin1Char(' ') + ds.fieldByName(QStringLiteral("TransType"))->asString());
        };
    }

    core::DocumentListFamily voucherList()
    {
        core::DocumentListFamily f;
        f.formName = QStringLiteral("frmJVs");
        f.caption = QStringLiteral("记帐凭证");
        f.table = QStringLiteral("JV");
        f.tableName = QStringLiteral("tblJV");
        f.dataSourceName = QStringLiteral("dsJV");
        f.keyField = QStringLiteral("JVID");
        f.lineTables = { QStringLiteral("JVDet") };
        // The starting order, which is also the index of the mnuSortDescending entry below.
        f.index = QStringLiteral("PeriodJVNumberDESC");
        f.prepareTable = &prepareVouchers;
        f.storedFieldsFilter = true;
        f.dateField = QStringLiteral("TransDate");
        // The names here must be fields of JV or the calculated ones added in prepareVouchers. The
        // amount format has a second part for negatives, so -1234.5 shows as (1,234.50).
        f.columns = {
            ui::GridColumn(QStringLiteral("Periodppyyyy"), QStringLiteral("会计期间"), 64)
                .withAlignment(Qt::AlignRight | Qt::AlignVCenter),
            ui::GridColumn(QStringLiteral("JVNumber"), QStringLiteral("编号"), 64),
            ui::GridColumn(QStringLiteral("SourceType"), QStringLiteral("来源"), 100),
            ui::GridColumn(QStringLiteral("TransDate"), QStringLiteral("交易日期"), 96),
            ui::GridColumn(QStringLiteral("TransDescription"), QStringLiteral("摘要"), 220),
            ui::GridColumn(QStringLiteral("JVAmount"), QStringLiteral("金额"), 110,
                QStringLiteral("#,###,##0.00#;(#,###,##0.00#)")),
            ui::GridColumn(QStringLiteral("Posted"), QStringLiteral("登帐"), 40)
                .withAlignment(Qt::AlignCenter),
        };
        // Shared by the first two sorts, which puts them in one group under one caption. Although
        // the caption says date, both go by the PeriodJVNumber indexes; the sort by number has no
        // group.
        const QString byDate = QStringLiteral("日期(&P)");
        const QString dateGroup = QStringLiteral("mnuSortDate");
        f.sorts = { { QStringLiteral("mnuSortAscending"), QStringLiteral("向上(&A)"),
                        QStringLiteral("PeriodJVNumber"), byDate, dateGroup },
            { QStringLiteral("mnuSortDescending"), QStringLiteral("向下(&D)"),
                QStringLiteral("PeriodJVNumberDESC"), byDate, dateGroup },
            { QStringLiteral("mnuSortNumber"), QStringLiteral("编号(&J)"),
                QStringLiteral("JVNumber"), {}, {} } };
        f.helpMenuText = QStringLiteral("记帐凭证 帮助(&H)");
        f.helpCaption = QStringLiteral("记帐凭证 帮助");
        f.helpText = QStringLiteral(
            "数据从应收账款和应付账款自动通过记帐凭证以收入和费用等分类传递到总帐系统。");
        f.showNew = [](const store::DatabasePtr &db, const core::ModuleContext *context) {
            TfrmJV::showNew(db, context);
        };
        f.showDocument
            = [](const store::DatabasePtr &db, qint64 id, const core::ModuleContext *context) {
                  TfrmJV::showVoucher(db, id, context);
              };
        f.deleteQuestion = [](const store::Dataset &jv) {
            return QStringLiteral("删除凭证 '") + number(jv) + QStringLiteral("'?");
        };
        // Vouchers of other modules go with their documents, never from here.
        f.checkDelete = [](const store::Dataset &jv) {
            // The test is on the stored source word, so a voucher with an empty Source is refused
            // as well as one from 应付 or 应收.
            if (jv.fieldByName(QStringLiteral("Source"))->asString() != manualSource())
                throw ui::UserError(refusal(jv) + QStringLiteral("该凭证来源不是总帐"));
        };
        // JVCtl is left alone, so a deleted voucher's number is not given again.
        f.postedRefusal = [](const store::Dataset &jv) {
            return refusal(jv) + QStringLiteral("该凭证已经过帐.\r")
                + QStringLiteral("(已过帐凭证通过\"编辑\"窗体可以被\"反过帐\").");
        };
        f.filterDialogName = QStringLiteral("frmJVsFilter");
        f.makeFilterDialog = [](core::DocumentListWindow &list) -> ui::Dialog * {
            return new TfrmJVsFilter(&list, &list);
        };
        f.findDialogName = QStringLiteral("frmJVsFind");
        f.makeFindDialog = [](core::DocumentListWindow &list) -> ui::Dialog * {
            return new TfrmJVsFind(&list, &list);
        };
        // The cast holds because voucherList() is private to this file and only the TfrmJVs
        // constructor uses it, so the list passed in is a TfrmJVs.
        f.report = [](const core::DocumentListWindow &list) -> std::unique_ptr<report::Report> {
            return static_cast<const TfrmJVs &>(list).makeReport();
        };
        f.makePostDialog
            = [](const store::DatabasePtr &db) -> std::unique_ptr<core::PostingDialog> {
            return std::make_unique<TfrmJVsPost>(db);
        };
        // The same list the posting dialog uses, so that a delete here and a posting run contend
        // for the same tables in the same order.
        f.postingLocks = voucherPostingLocks();
        return f;
    }

} // namespace

// The base constructor must come first: table(), dataSource and the sort actions are its work. The
// actions are found by object name, so the names here must match those in f.sorts; findChild gives
// null for a name it does not find.
TfrmJVs::TfrmJVs(store::DatabasePtr db, QWidget *parent)
    : core::DocumentListWindow(voucherList(), std::move(db), parent)
    , tblJV(table())
    , dsJV(dataSource)
    , mnuSortDate(findChild<QAction *>(QStringLiteral("mnuSortDate")))
    , mnuSortAscending(findChild<QAction *>(QStringLiteral("mnuSortAscending")))
    , mnuSortDescending(findChild<QAction *>(QStringLiteral("mnuSortDescending")))
    , mnuSortNumber(findChild<QAction *>(QStringLiteral("mnuSortNumber")))
{
    // Linked to tblJV on JVID, so it holds the lines of the voucher the list stands on. The window
    // is its parent and deletes it.
    tblJVDet = new store::Table(database(), QStringLiteral("JVDet"), this);
    tblJVDet->setObjectName(QStringLiteral("tblJVDet"));
    tblJVDet->setMasterSource(tblJV, QStringLiteral("JVID"), QStringLiteral("JVID"));
    tblJVDet->open();
}

// Hands over the index, filter text and filter state as they are now. The report opens a table of
// its own from them, so printing does not move the list's current row.
std::unique_ptr<TrptJVs> TfrmJVs::makeReport() const
{
    return std::make_unique<TrptJVs>(
        database(), tblJV->indexName(), filterText(), tblJV->filtered());
}

// The cast relies on f.makeFilterDialog making a TfrmJVsFilter; change the two together.
// findDialog() depends on f.makeFindDialog in the same way.
TfrmJVsFilter *TfrmJVs::filterDialog()
{
    return static_cast<TfrmJVsFilter *>(core::DocumentListWindow::filterDialog());
}

TfrmJVsFind *TfrmJVs::findDialog()
{
    return static_cast<TfrmJVsFind *>(core::DocumentListWindow::findDialog());
}

} // namespace ledger

/*
 * Turns the account query into printed pages: the query feeds a dataset source, and the detail
 * band prints one line for each row. run() has to come before the pages are taken, and
 * previewGLAccounts does both in that order.
 */
#include "ledger/GLAccountsReport.h"

#include "ledger/AccountTypes.h"
#include "report/DatasetSource.h"
#include "report/ListFrame.h"
#include "report/PreviewWindow.h"
#include "store/Query.h"
namespace ledger {

namespace {

    // Heading, field, left edge and width. Each column starts 4 after the previous one ends: 0 +
    // 90 + 4 = 94, 94 + 250 + 4 = 348, 348 + 80 + 4 = 432, and the last ends at 718. The detail
    // cells below pick columns by index, so keep the order.
    const report::ListColumn columns[] = {
        { "科目编号", "GLAccount", 0, 90 },
        { "名称", "AccountName", 94, 250 },
        { "类别", "AccountTypeName", 348, 80 },
        { "备注", "Notes", 432, 286 },
    };

} // namespace

TrptGLAccounts::TrptGLAccounts(const store::DatabasePtr &db, const QStringList &sql)
    : query_(std::make_unique<store::Query>(db))
{
    qryGLAccnt = query_.get();
    qryGLAccnt->setObjectName(QStringLiteral("qryGLAccnt"));
    qryGLAccnt->setSql(sql);
    // The source reads the query, so the query must outlive it; rows_ is declared after query_ and
    // is therefore destroyed first.
    rows_ = std::make_unique<report::DatasetSource>(*qryGLAccnt);
    setSource(rows_.get());
    report::addStandardListFrame(*this, QStringLiteral("科目"), columns);

    report::Band &detail = addBand(report::BandType::Detail, report::listLineHeight);
    detail.addField(QStringLiteral("GLAccount"), report::listCell(columns[0]))
        .named(QStringLiteral("txtGLAccount"));
    detail.addField(QStringLiteral("AccountName"), report::listCell(columns[1]))
        .named(QStringLiteral("txtAccountName"));
    // The printed list calls the fifth type 未分配利润, as the filter does.
    detail
        .addExpr(
            [](const report::Context &row) -> QVariant {
                const QVariant type = row.field(QStringLiteral("AccountType"));
                // A null type prints blank; without the test toInt() would make it 0 and look up a
                // name for that.
                return type.isNull() ? QString() : ledger::accountTypeReportName(type.toInt());
            },
            report::listCell(columns[2]))
        .named(QStringLiteral("txtAccountTypeName"));
    // Notes may run over several lines; the list shows them on one.
    detail
        .addExpr(
            [](const report::Context &row) -> QVariant {
                // "a\n  b" prints as "a b", and null notes print as nothing.
                return row.field(QStringLiteral("Notes")).toString().simplified();
            },
            report::listCell(columns[3]))
        .named(QStringLiteral("txtNotes"));
}

// Defined here because the header only forward-declares the classes held by unique_ptr, and
// deleting them needs the full types.
TrptGLAccounts::~TrptGLAccounts() = default;

const report::PreparedReport &TrptGLAccounts::run()
{
    // Closing first makes a repeated run read the accounts afresh.
    qryGLAccnt->close();
    qryGLAccnt->open();
    return prepare();
}

report::PreviewWindow *previewGLAccounts(const store::DatabasePtr &db, const QStringList &sql)
{
    TrptGLAccounts report(db, sql);
    report.run();
    return report::preview(report.pages());
}

} // namespace ledger

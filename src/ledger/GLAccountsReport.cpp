#include "ledger/GLAccountsReport.h"

#include "ledger/AccountTypes.h"
#include "report/DatasetSource.h"
#include "report/PreviewWindow.h"
#include "store/Query.h"

namespace {

struct Column
{
    const char *caption;
    const char *name;
    qreal x;
    qreal width;
};

const Column columns[] = {
    { "科目编号", "GLAccount", 0, 90 },
    { "名称", "AccountName", 94, 250 },
    { "类别", "AccountTypeName", 348, 80 },
    { "备注", "Notes", 432, 286 },
};
constexpr qreal bodyWidth = 718;
constexpr qreal lineHeight = 18;

QRectF cell(const Column &column, qreal y = 0)
{
    return QRectF(column.x, y, column.width, lineHeight);
}

} // namespace

TrptGLAccounts::TrptGLAccounts(const store::DatabasePtr &db, const QStringList &sql)
    : query_(std::make_unique<store::Query>(db))
{
    qryGLAccnt = query_.get();
    qryGLAccnt->setObjectName(QStringLiteral("qryGLAccnt"));
    qryGLAccnt->setSql(sql);
    rows_ = std::make_unique<report::DatasetSource>(*qryGLAccnt);
    setSource(rows_.get());
    title = QStringLiteral("科目");

    report::Band &titleBand = addBand(report::BandType::Title, 40);
    titleBand.addSystem(report::SystemValue::Title, QRectF(0, 0, bodyWidth, 32))
        .aligned(Qt::AlignCenter)
        .pointSize(16)
        .bold()
        .named(QStringLiteral("lblTitle"));

    report::Band &heads = addBand(report::BandType::ColumnHeader, 22);
    for (const Column &column : columns) {
        heads.addLabel(QString::fromUtf8(column.caption), cell(column, 2))
            .bold()
            .named(QStringLiteral("lbl") + QLatin1String(column.name));
    }
    heads.addLine(QLineF(0, 21, bodyWidth, 21));

    report::Band &detail = addBand(report::BandType::Detail, lineHeight);
    detail.addField(QStringLiteral("GLAccount"), cell(columns[0]))
        .named(QStringLiteral("txtGLAccount"));
    detail.addField(QStringLiteral("AccountName"), cell(columns[1]))
        .named(QStringLiteral("txtAccountName"));
    // The printed list calls the fifth type 未分配利润, as the filter does.
    detail
        .addExpr(
            [](const report::Context &row) -> QVariant {
                const QVariant type = row.field(QStringLiteral("AccountType"));
                return type.isNull() ? QString() : ledger::accountTypeReportName(type.toInt());
            },
            cell(columns[2]))
        .named(QStringLiteral("txtAccountTypeName"));
    // Notes may run over several lines; the list shows them on one.
    detail
        .addExpr(
            [](const report::Context &row) -> QVariant {
                return row.field(QStringLiteral("Notes")).toString().simplified();
            },
            cell(columns[3]))
        .named(QStringLiteral("txtNotes"));

    report::Band &foot = addBand(report::BandType::PageFooter, 24);
    foot.addLine(QLineF(0, 2, bodyWidth, 2), 0.5);
    foot.addSystem(report::SystemValue::PrintDateTime, QRectF(0, 4, 300, lineHeight),
            QStringLiteral("打印日期 %1"))
        .named(QStringLiteral("lblPrintDate"));
    foot.addSystem(report::SystemValue::PageNumber, QRectF(518, 4, 200, lineHeight),
            QStringLiteral("页 %1"))
        .aligned(Qt::AlignRight | Qt::AlignVCenter)
        .named(QStringLiteral("lblPage"));
}

TrptGLAccounts::~TrptGLAccounts() = default;

const report::PreparedReport &TrptGLAccounts::run()
{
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

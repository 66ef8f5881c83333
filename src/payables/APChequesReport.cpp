/*
 * Prepares the printed cheque list and the extra fields it shares with the on-screen list. The
 * report opens the vendors first, hangs lookup fields on its own read-only APCheq table, applies
 * the view's order and filter, and then opens it. The rows reach the bands through a dataset
 * source, and a summary band totals the amounts.
 */
#include "payables/APChequesReport.h"

#include "report/ListFrame.h"
#include "store/SchemaLookup.h"
#include "store/Table.h"

namespace payables {

QString chequePeriodText(const store::Dataset &cheque)
{
    const store::Field *year = cheque.fieldByName(QStringLiteral("GLYear"));
    const store::Field *period = cheque.fieldByName(QStringLiteral("GLPeriod"));
    if (period->isNull())
        return {};
    return QStringLiteral("%1/%2").arg(period->asInteger()).arg(year->asInteger());
}

void addChequeListFields(store::Table &cheques, store::Table *vendors)
{
    // Each entry names a field that has the same name in the vendor table and in the cheque list,
    // so one loop can add them, matching VendorID on both sides.
    const struct
    {
        const char *name;
        store::FieldType type;
        int size;
    } lookups[] = {
        { "VendorNo", store::FieldType::Text, 10 },
        { "VendorName", store::FieldType::Text, 40 },
        { "CurrencyID", store::FieldType::Integer, 0 },
        { "Phone", store::FieldType::Text, 20 },
        { "EMail", store::FieldType::Text, 30 },
    };
    for (const auto &l : lookups) {
        const QString name = QString::fromLatin1(l.name);
        cheques.addLookupField(name, l.type, l.size, QStringLiteral("VendorID"), vendors,
            QStringLiteral("VendorID"), name);
    }
    cheques.addCalcField(QStringLiteral("Periodppyyyy"), store::FieldType::Text, 7);
    cheques.hooks.calcFields = [](store::Dataset &ds) {
        ds.fieldByName(QStringLiteral("Periodppyyyy"))->setAsString(chequePeriodText(ds));
    };
}

namespace {

    const int kLeft = Qt::AlignLeft | Qt::AlignVCenter;
    const int kRight = Qt::AlignRight | Qt::AlignVCenter;
    const int kCentre = Qt::AlignHCenter | Qt::AlignVCenter;
    // The part after the semicolon is for negative amounts, which stand in parentheses. The amount
    // column and the total share this format, so they read alike.
    const char *const kReportAmountFormat = "#,###,##0.00#;(#,###,##0.00#)";

    // Caption, field, left edge, width, alignment and format. VendorName starts at 68 and is 170
    // wide, so it ends at 238, just before ChequeNo at 242. The summary picks columns by position
    // (1 and 3), so reordering them moves the total.
    const report::ListColumn kColumns[] = {
        { "供应商编号", "VendorNo", 0, 66, kLeft },
        { "姓名", "VendorName", 68, 170, kLeft },
        { "编号", "ChequeNo", 242, 62, kLeft },
        { "金额", "ChequeAmount", 306, 90, kRight, kReportAmountFormat },
        { "日期", "ChequeDate", 400, 62, kLeft, "dd mmm yy" },
        { "调整", "Reconciled", 466, 36, kCentre, "Yes;No" },
        { "月份", "Periodppyyyy", 506, 56, kLeft },
        { "登帐", "Posted", 566, 36, kCentre, "是;否" },
    };

} // namespace

TrptAPCheques::TrptAPCheques(const store::DatabasePtr &db, const ChequeListView &view)
    : vendors_(std::make_unique<store::Table>(db, QStringLiteral("Vendor")))
    , table_(std::make_unique<store::Table>(db, QStringLiteral("APCheq")))
{
    vendors_->setReadOnly(true);
    vendors_->open();
    tblAPCheq = table_.get();
    tblAPCheq->setObjectName(QStringLiteral("tblAPCheq"));
    tblAPCheq->setReadOnly(true);
    tblAPCheq->setIndexName(view.index);
    // This call installs a calcFields hook of its own; the assignment that follows replaces it and
    // so has to come after.
    addChequeListFields(*tblAPCheq, vendors_.get());
    // The period is always built here, also for a cheque without one.
    tblAPCheq->hooks.calcFields = [](store::Dataset &ds) {
        const store::Field *year = ds.fieldByName(QStringLiteral("GLYear"));
        const store::Field *period = ds.fieldByName(QStringLiteral("GLPeriod"));
        ds.fieldByName(QStringLiteral("Periodppyyyy"))
            ->setAsString(period->asString() + QStringLiteral("/") + year->asString());
    };

    // Filter text made of blanks counts as none.
    const bool hasText = !view.filterText.trimmed().isEmpty();
    if (view.filtered && (hasText || !view.condition.isEmpty())) {
        const store::TableDef *def = tblAPCheq->definition();
        store::FilterSql where;
        if (hasText)
            where = store::parseFilter(
                view.filterText, def ? store::tableFilterResolver(*def) : store::FilterResolver {});
        if (!view.condition.isEmpty()) {
            // The parentheses keep an OR inside one part from reaching across the AND: "a OR b"
            // joined with "c" becomes "(a OR b) AND (c)". The values are appended in the same
            // order as the parts, so they stay in step with the placeholders.
            const QString condition
                = QStringLiteral("(") + view.condition.where + QStringLiteral(")");
            where.where = where.isEmpty()
                ? condition
                : QStringLiteral("(") + where.where + QStringLiteral(") AND ") + condition;
            where.values += view.condition.values;
        }
        tblAPCheq->setFilterWhere(where.where, where.values);
        tblAPCheq->setFiltered(true);
    }
    tblAPCheq->open();
    rows_ = std::make_unique<report::DatasetSource>(*tblAPCheq);
    setSource(rows_.get());

    title = view.outstanding ? QStringLiteral("付款单〖未付〗") : QStringLiteral("付款单");
    font = report::reportFont(9);
    report::addStandardListFrame(*this, title, kColumns);
    report::Band &detail = report::addListDetail(*this, kColumns);
    if (!tblAPCheq->isEmpty()) {
        report::Band &summary = addBand(report::BandType::Summary, 24);
        summary.addLine(QLineF(0, 2, report::listBodyWidth, 2));
        summary.addLabel(QStringLiteral("报告合计:"), report::listCell(kColumns[1], 4))
            .named(QStringLiteral("lblSummary"));
        // The total sits in the amount column's cell, directly below the figures it sums.
        const report::ListColumn &c = kColumns[3];
        summary
            .addAggregate(addSum(report::fieldExpr(QString::fromLatin1(c.field)), detail),
                report::listCell(c, 4), QString::fromLatin1(kReportAmountFormat))
            .named(QStringLiteral("sumChequeAmount"))
            .aligned(kRight);
    }
}

// Defined here because the header only forward-declares store::Table. The members go in reverse
// order: rows_, then table_, then vendors_, so the cheques are gone before the vendors they look
// up.
TrptAPCheques::~TrptAPCheques() = default;

} // namespace payables

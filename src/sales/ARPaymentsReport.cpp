/*
 * Builds the printed receipt list of one receipt family from two read-only tables. The party table
 * opens first, since the receipts take the party's number, name and contact fields from it through
 * lookups. The receipts table then gets its index, added fields and filter before it opens and
 * becomes the report's row source. The bands are laid out last, because whether the total appears
 * depends on the opened table having rows.
 */
#include "sales/ARPaymentsReport.h"

#include "report/ListFrame.h"
#include "store/SchemaLookup.h"
#include "store/Table.h"

namespace sales {

void addReceiptListFields(
    const ReceiptFamily &family, store::Table &receipts, store::Table *parties)
{
    // The number and name fields differ by family, while Phone and EMail go by the same names in
    // each.
    const struct
    {
        QString name;
        int size;
    } lookups[] = { { family.partyNumberField, 10 }, { family.partyNameField, 40 },
        { QStringLiteral("Phone"), 20 }, { QStringLiteral("EMail"), 30 } };
    const QString &party = family.tables.partyField;
    // One key field name serves both tables, and the added field keeps the name it has in the
    // party table.
    for (const auto &l : lookups)
        receipts.addLookupField(
            l.name, store::FieldType::Text, l.size, party, parties, party, l.name);
    // Seven characters hold a two-digit period, the slash and a four-digit year, as in 12/2009.
    receipts.addCalcField(QStringLiteral("Periodppyyyy"), store::FieldType::Text, 7);
    // Only the period is tested for null. It is written as a plain integer, so no zero is put
    // before a one-digit period.
    receipts.hooks.calcFields = [](store::Dataset &ds) {
        const store::Field *period = ds.fieldByName(QStringLiteral("GLPeriod"));
        const store::Field *year = ds.fieldByName(QStringLiteral("GLYear"));
        ds.fieldByName(QStringLiteral("Periodppyyyy"))
            ->setAsString(period->isNull()
                    ? QString()
                    : QStringLiteral("%1/%2").arg(period->asInteger()).arg(year->asString()));
    };
}

namespace {

    const int kReceiptLeft = Qt::AlignLeft | Qt::AlignVCenter;
    const int kReceiptRight = Qt::AlignRight | Qt::AlignVCenter;
    const int kReceiptCentre = Qt::AlignHCenter | Qt::AlignVCenter;
    // Shared by the amount column and the total below it, so that both print alike.
    const char *const kReceiptAmountFormat = "#,###,##0.00#;(#,###,##0.00#)";

    // Caption, field, left edge, width, alignment and format. The constructor picks columns 0, 1
    // and 3 by position, so a reordering here must be followed there.
    const report::ListColumn kReceiptColumns[] = {
        { "客户", "CustomerNo", 0, 70, kReceiptLeft },
        { "名称", "CustomerName", 72, 200, kReceiptLeft },
        { "收款单号", "ChequeNo", 274, 70, kReceiptLeft },
        { "金额", "ChequeAmount", 346, 100, kReceiptRight, kReceiptAmountFormat },
        { "日期", "PaymentDate", 450, 66, kReceiptLeft, "dd mmm yy" },
        { "月份", "Periodppyyyy", 520, 60, kReceiptLeft },
        { "登帐", "Posted", 584, 40, kReceiptCentre, "是;否" },
        { "调整", "Reconciled", 628, 40, kReceiptCentre, "Yes;No" },
    };

} // namespace

TrptARPayments::TrptARPayments(const store::DatabasePtr &db, const InvoiceListView &view)
    : TrptARPayments(customerReceiptFamily(), db, view)
{ }

TrptARPayments::TrptARPayments(
    const ReceiptFamily &receipts, const store::DatabasePtr &db, const InvoiceListView &view)
    : customers_(std::make_unique<store::Table>(db, receipts.tables.partyTable))
    , table_(std::make_unique<store::Table>(db, receipts.tables.receiptTable))
{
    customers_->setReadOnly(true);
    customers_->open();
    // A plain pointer for callers; table_ keeps the ownership.
    tblARPmt = table_.get();
    tblARPmt->setObjectName(QStringLiteral("tbl") + receipts.tables.receiptTable);
    tblARPmt->setReadOnly(true);
    tblARPmt->setIndexName(view.index);
    addReceiptListFields(receipts, *tblARPmt, customers_.get());

    // The list's filter as the list reads it: the text's clauses with the condition beside them.
    const bool hasText = !view.filterText.trimmed().isEmpty();
    // A view that is not marked filtered keeps its text and condition out of the report, and text
    // of blanks alone counts as none.
    if (view.filtered && (hasText || !view.condition.isEmpty())) {
        const store::TableDef *def = tblARPmt->definition();
        store::FilterSql where;
        if (hasText)
            where = store::parseFilter(
                view.filterText, def ? store::tableFilterResolver(*def) : store::FilterResolver {});
        if (!view.condition.isEmpty()) {
            // The brackets keep an OR on either side from binding wrongly: "a OR b" beside "c"
            // becomes (a OR b) AND (c). The condition's values go after the text's, in the order
            // in which their clauses stand.
            const QString condition
                = QStringLiteral("(") + view.condition.where + QStringLiteral(")");
            where.where = where.isEmpty()
                ? condition
                : QStringLiteral("(") + where.where + QStringLiteral(") AND ") + condition;
            where.values += view.condition.values;
        }
        tblARPmt->setFilterWhere(where.where, where.values);
        tblARPmt->setFiltered(true);
    }
    tblARPmt->open();
    rows_ = std::make_unique<report::DatasetSource>(*tblARPmt);
    setSource(rows_.get());

    title = view.outstanding ? receipts.listCaption + QStringLiteral("〖未付〗")
                             : receipts.listCaption;
    font = report::reportFont(9);
    // The headings stay; the party's fields are the family's.
    std::vector<report::ListColumn> columns(std::begin(kReceiptColumns), std::end(kReceiptColumns));
    // The columns hold bare character pointers, so both byte arrays stay as named locals until the
    // list frame and the detail have been built from them.
    const QByteArray number = receipts.partyNumberField.toLatin1();
    const QByteArray name = receipts.partyNameField.toLatin1();
    columns[0].field = number.constData();
    columns[1].field = name.constData();
    report::addStandardListFrame(*this, title, columns);
    report::Band &detail = report::addListDetail(*this, columns);
    if (!tblARPmt->isEmpty()) {
        report::Band &summary = addBand(report::BandType::Summary, 24);
        summary.addLine(QLineF(0, 2, report::listBodyWidth, 2));
        summary.addLabel(QStringLiteral("合计报告:"), report::listCell(columns[1], 4))
            .named(QStringLiteral("lblSummary"));
        // The total takes its field and its place from the amount column, so it stays under the
        // figures it adds up.
        const report::ListColumn &c = columns[3];
        summary
            .addAggregate(addSum(report::fieldExpr(QString::fromLatin1(c.field)), detail),
                report::listCell(c, 4), QString::fromLatin1(kReceiptAmountFormat))
            .named(QStringLiteral("sumChequeAmount"))
            .aligned(kReceiptRight);
    }
}

// Defined here because the header only forward-declares store::Table, and deleting one through
// unique_ptr needs the complete type.
TrptARPayments::~TrptARPayments() = default;

} // namespace sales

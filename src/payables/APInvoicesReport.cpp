/*
 * Builds the printed invoice list on its own read-only tables, so printing does not move the list
 * window's current row. The constructor prepares order, extra fields and filter, opens the table,
 * then lays out bands that read from it. The list window uses the same field setup, which keeps
 * both showing the same derived values.
 */
#include "payables/APInvoicesReport.h"

#include "core/PartyDocumentList.h"
#include "report/ListFrame.h"
#include "store/Table.h"

#include <iterator>

namespace payables {

// The party helper is general; these words point it at Vendor. The date is passed in so that ages
// can be counted to a chosen day.
void addAPInvoiceListFields(store::Table &invoices, store::Table *vendors, QDate today)
{
    core::PartyListWords words;
    words.partyTable = QStringLiteral("Vendor");
    words.partyKey = QStringLiteral("VendorID");
    words.partyNo = QStringLiteral("VendorNo");
    words.partyName = QStringLiteral("VendorName");
    core::addPartyDocumentFields(invoices, vendors, words, today);
}

namespace {

    const int kLeft = Qt::AlignLeft | Qt::AlignVCenter;
    const int kRight = Qt::AlignRight | Qt::AlignVCenter;
    const int kCentre = Qt::AlignHCenter | Qt::AlignVCenter;
    const char *const kReportAmountFormat = "#,###,##0.00#;(#,###,##0.00#)";

    // Each row gives heading, field, left edge, width, alignment and an optional format. The
    // summary picks columns by position, 2 for its label and 3 and 5 for the sums, so a reordering
    // must change those numbers too.
    const report::ListColumn kColumns[] = {
        { "供应商编号", "VendorNo", 0, 70, kLeft },
        { "名称", "VendorName", 72, 180, kLeft },
        { "单据编号", "InvoiceNo", 254, 70, kLeft },
        { "金额", "InvoiceAmount", 326, 90, kRight, kReportAmountFormat },
        { "日期", "InvoiceDate", 420, 64, kLeft, "dd mmm yy" },
        { "应付金额", "Owing", 486, 90, kRight, kReportAmountFormat },
        { "月份", "Periodppyyyy", 580, 60, kLeft },
        { "登帐", "Posted", 644, 40, kCentre, "Yes;No" },
    };

} // namespace

TrptAPInvoices::TrptAPInvoices(
    const store::DatabasePtr &db, const APInvoiceListView &view, QDate today)
    : vendors_(std::make_unique<store::Table>(db, QStringLiteral("Vendor")))
    , table_(std::make_unique<store::Table>(db, QStringLiteral("APInv")))
{
    // Opened before the invoices, whose vendor fields are looked up in it.
    vendors_->setReadOnly(true);
    vendors_->open();
    tblAPInv = table_.get();
    tblAPInv->setObjectName(QStringLiteral("tblAPInv"));
    tblAPInv->setReadOnly(true);
    // Order, added fields and filter are all set while the table is still closed, so the open
    // below already delivers the rows to print.
    tblAPInv->setIndexName(view.index);
    addAPInvoiceListFields(*tblAPInv, vendors_.get(), today);
    // The list's filter as the list reads it, the vendor's currency among it.
    if (view.filtered) {
        const store::FilterSql where
            = core::listFilterSql(tblAPInv->definition(), view.filterText, view.condition);
        // A filter that is on but has no clause leaves the table unfiltered, and every invoice
        // prints.
        if (!where.isEmpty()) {
            tblAPInv->setFilterWhere(where.where, where.values);
            tblAPInv->setFiltered(true);
        }
    }
    tblAPInv->open();
    rows_ = std::make_unique<report::DatasetSource>(*tblAPInv);
    setSource(rows_.get());

    title = view.outstanding ? QStringLiteral("应付票据〖未付〗") : QStringLiteral("应付单据");
    font = report::reportFont(9);
    report::addStandardListFrame(*this, title, kColumns);
    report::Band &detail = report::addListDetail(*this, kColumns);
    // Left out for an empty list, so no totals appear under a report without lines.
    if (!tblAPInv->isEmpty()) {
        report::Band &summary = addBand(report::BandType::Summary, 24);
        summary.addLine(QLineF(0, 2, report::listBodyWidth, 2));
        summary.addLabel(QStringLiteral("合计报告:"), report::listCell(kColumns[2], 4))
            .named(QStringLiteral("lblSummary"));
        // Columns 3 and 5 are InvoiceAmount and Owing. Each sum takes its column's place and
        // format, so it lines up below the figures, and is named after the field, as in sumOwing.
        for (int column : { 3, 5 }) {
            const report::ListColumn &c = kColumns[column];
            summary
                .addAggregate(addSum(report::fieldExpr(QString::fromLatin1(c.field)), detail),
                    report::listCell(c, 4), QString::fromLatin1(kReportAmountFormat))
                .named(QStringLiteral("sum") + QString::fromLatin1(c.field))
                .aligned(kRight);
        }
    }
}

// Defined here because the header only forward declares store::Table, and unique_ptr needs the
// full type to delete it. Members go in reverse order, so the row source is destroyed before the
// tables it reads.
TrptAPInvoices::~TrptAPInvoices() = default;

} // namespace payables

/*
 * Lays out the printed list of invoices and supplies the party, period and age fields that the
 * list on screen shares with it. The report opens its own read-only tables, the parties first,
 * then the invoices with the order and filter of the caller's view. The rows feed a detail band,
 * and a summary band adds two totals when there are rows. Other invoice families use the same
 * layout with their own tables and party field names.
 */
#include "sales/ARInvoicesReport.h"

#include "core/PartyDocumentList.h"
#include "report/ListFrame.h"
#include "sales/InvoiceListWindows.h"
#include "store/Table.h"

#include <algorithm>
#include <iterator>

namespace sales {

QString invoicePeriodText(const store::Dataset &invoice)
{
    return core::documentPeriodText(invoice);
}

void addInvoiceListFields(store::Table &invoices, store::Table *customers, QDate today)
{
    addPartyInvoiceListFields(salesInvoiceListWindows(), invoices, customers, today);
}

void addPartyInvoiceListFields(
    const InvoiceListWindows &family, store::Table &invoices, store::Table *customers, QDate today)
{
    // Only the four names that differ between families are handed over; the field set itself is
    // the same for sales invoices and the others.
    core::PartyListWords words;
    words.partyTable = family.partyTable;
    words.partyKey = family.partyKey;
    words.partyNo = family.partyNo;
    words.partyName = family.partyName;
    core::addPartyDocumentFields(invoices, customers, words, today);
}

namespace {

    const int kLeft = Qt::AlignLeft | Qt::AlignVCenter;
    const int kRight = Qt::AlignRight | Qt::AlignVCenter;
    const int kCentre = Qt::AlignHCenter | Qt::AlignVCenter;
    // The part after the semicolon is for negative amounts, which print in parentheses: -1234.5
    // appears as (1,234.50).
    const char *const kReportAmountFormat = "#,###,##0.00#;(#,###,##0.00#)";

    // The two numbers are left edge and width, so 名称 runs from 64 to 234 and the next column
    // starts at 238. The constructor picks columns by position: 0 and 1 for the party, 2 for the
    // totals label, 3 and 5 for the sums. A new or moved column means changing those too.
    const report::ListColumn kColumns[] = {
        { "客户", "CustomerNo", 0, 62, kLeft },
        { "名称", "CustomerName", 64, 170, kLeft },
        { "单据编号", "InvoiceNo", 238, 62, kLeft },
        { "金额", "InvoiceAmount", 302, 84, kRight, kReportAmountFormat },
        { "日期", "InvoiceDate", 390, 62, kLeft, "dd mmm yy" },
        { "应收款", "Owing", 454, 84, kRight, kReportAmountFormat },
        { "打印", "Printed", 542, 32, kCentre, "是;否" },
        { "月份", "Periodppyyyy", 576, 56, kLeft },
        { "登帐", "Posted", 634, 32, kCentre, "是;否" },
        { "票龄", "Age", 668, 50, kRight },
    };

} // namespace

TrptARInvoices::TrptARInvoices(
    const store::DatabasePtr &db, const InvoiceListView &view, QDate today)
    : TrptARInvoices(salesInvoiceListWindows(), db, view, today)
{ }

TrptARInvoices::TrptARInvoices(const InvoiceListWindows &family, const store::DatabasePtr &db,
    const InvoiceListView &view, QDate today)
    : customers_(std::make_unique<store::Table>(db, family.partyTable))
    , table_(std::make_unique<store::Table>(db, family.table))
    , partyNo_(family.partyNo.toLatin1())
    , partyName_(family.partyName.toLatin1())
{
    // A local copy, because the party's field names vary with the family and the shared table is
    // constant. The names point into byte arrays held as members, which keeps the text in place
    // while the report exists.
    report::ListColumn columns[std::size(kColumns)];
    std::copy(std::begin(kColumns), std::end(kColumns), columns);
    columns[0].field = partyNo_.constData();
    columns[1].field = partyName_.constData();
    customers_->setReadOnly(true);
    customers_->open();
    tblARInv = table_.get();
    tblARInv->setObjectName(QStringLiteral("tbl") + family.table);
    tblARInv->setReadOnly(true);
    // Index, added fields and filter are all set before the table opens, so the first rows read
    // are already the right ones.
    tblARInv->setIndexName(view.index);
    addPartyInvoiceListFields(family, *tblARInv, customers_.get(), today);

    // The list's filter as the list reads it: the text's clauses with the condition beside them.
    if (view.filtered) {
        const store::FilterSql where
            = core::listFilterSql(tblARInv->definition(), view.filterText, view.condition);
        // Filter text and condition may both be empty although the filter is on; the table is then
        // left unfiltered.
        if (!where.isEmpty()) {
            tblARInv->setFilterWhere(where.where, where.values);
            tblARInv->setFiltered(true);
        }
    }
    tblARInv->open();
    rows_ = std::make_unique<report::DatasetSource>(*tblARInv);
    setSource(rows_.get());

    title = view.outstanding ? family.caption + QStringLiteral("〖未收〗") : family.caption;
    font = report::reportFont(9);
    report::addStandardListFrame(*this, title, columns);
    report::Band &detail = report::addListDetail(*this, columns);
    // Asked after the open, when the filter has taken effect, so a filter that leaves no invoice
    // also leaves out the totals.
    if (!tblARInv->isEmpty()) {
        report::Band &summary = addBand(report::BandType::Summary, 24);
        summary.addLine(QLineF(0, 2, report::listBodyWidth, 2));
        summary.addLabel(QStringLiteral("合计报表:"), report::listCell(columns[2], 4))
            .named(QStringLiteral("lblSummary"));
        for (int column : { 3, 5 }) {
            const report::ListColumn &c = columns[column];
            summary
                .addAggregate(addSum(report::fieldExpr(QString::fromLatin1(c.field)), detail),
                    report::listCell(c, 4), QString::fromLatin1(kReportAmountFormat))
                .named(QStringLiteral("sum") + QString::fromLatin1(c.field))
                .aligned(kRight);
        }
    }
}

TrptARInvoices::~TrptARInvoices() = default;

} // namespace sales

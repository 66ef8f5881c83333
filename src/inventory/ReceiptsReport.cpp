/*
 * Prints the list of purchase receipts or returns, and supplies the derived fields that the list
 * window shows as well. The report works on read-only tables of its own, repeats the list's filter
 * and index on them, and feeds the rows through a DatasetSource into a standard list layout.
 * Fields, index and filter are all set before the document table is opened.
 */
#include "inventory/ReceiptsReport.h"

#include "report/ListFrame.h"
#include "store/Filter.h"
#include "store/SchemaLookup.h"
#include "store/Table.h"

namespace inventory {

// Period 3 of 2024 gives 3/2024, without padding; period 12 gives 12/2024, which just fills the 7
// characters of Periodppyyyy. When either part is null the text is empty, so no false 0 is shown.
QString receiptPeriodText(const store::Dataset &receipt)
{
    const store::Field *year = receipt.fieldByName(QStringLiteral("GLYear"));
    const store::Field *period = receipt.fieldByName(QStringLiteral("GLPeriod"));
    if (year->isNull() || period->isNull())
        return {};
    return QStringLiteral("%1/%2").arg(period->asInteger()).arg(year->asInteger());
}

// Both lookup tables are handed on as pointers, so they must stay alive as long as receipts uses
// them.
void addReceiptListFields(store::Table &receipts, store::Table *vendors, store::Table *warehouses)
{
    receipts.addCalcField(QStringLiteral("Periodppyyyy"), store::FieldType::Text, 7);
    // The assignment replaces a calcFields hook set earlier; a further calculated field has to be
    // filled in this same function.
    receipts.hooks.calcFields = [](store::Dataset &ds) {
        ds.fieldByName(QStringLiteral("Periodppyyyy"))->setAsString(receiptPeriodText(ds));
    };
    receipts.addLookupField(QStringLiteral("VendorName"), store::FieldType::Text, 40,
        QStringLiteral("VendorID"), vendors, QStringLiteral("VendorID"),
        QStringLiteral("VendorName"));
    receipts.addLookupField(QStringLiteral("WarehouseName"), store::FieldType::Text, 20,
        QStringLiteral("WarehouseID"), warehouses, QStringLiteral("WarehouseID"),
        QStringLiteral("WarehouseName"));
}

namespace {

    const int kLeft = Qt::AlignLeft | Qt::AlignVCenter;
    const int kCentre = Qt::AlignHCenter | Qt::AlignVCenter;

    // After the heading and field come the left edge and the width. Each column starts 4 units
    // after the one before it ends, as 64 + 70 + 4 = 138, so widening one means moving all those
    // to its right.
    const report::ListColumn kColumns[] = {
        { "月份", "Periodppyyyy", 0, 60, kLeft },
        { "日期", "ReceiptDate", 64, 70, kLeft, "dd mmm yy" },
        { "编号", "ReceiptNo", 138, 80, kLeft },
        { "订单号", "PurchaseOrderNo", 222, 80, kLeft },
        { "供应商", "VendorName", 306, 220, kLeft },
        { "仓库门市", "WarehouseName", 530, 140, kLeft },
        { "登帐", "Posted", 674, 44, kCentre, "是;否" },
    };

    std::unique_ptr<store::Table> lookupTable(const store::DatabasePtr &db, const QString &name)
    {
        auto t = std::make_unique<store::Table>(db, name);
        t->setReadOnly(true);
        t->open();
        return t;
    }

} // namespace

ReceiptsReport::ReceiptsReport(const store::DatabasePtr &db, const QString &table,
    const QString &title, const QString &filterText, bool filtered)
    : vendors_(lookupTable(db, QStringLiteral("Vendor")))
    , warehouses_(lookupTable(db, QStringLiteral("Warehse")))
    , table_(std::make_unique<store::Table>(db, table))
{
    tblReceipt = table_.get();
    tblReceipt->setObjectName(QStringLiteral("tbl") + table);
    tblReceipt->setReadOnly(true);
    tblReceipt->setIndexName(QStringLiteral("PeriodDateDESC"));
    addReceiptListFields(*tblReceipt, vendors_.get(), warehouses_.get());
    // A text of blanks counts as no filter and is not parsed.
    if (!filterText.trimmed().isEmpty()) {
        // Turns a text such as (WarehouseID = 2) into a condition and its separate values, with
        // field names resolved through the table definition. When there is no definition, an empty
        // resolver is passed.
        const store::TableDef *def = tblReceipt->definition();
        const store::FilterSql where = store::parseFilter(
            filterText, def ? store::tableFilterResolver(*def) : store::FilterResolver {});
        tblReceipt->setFilterWhere(where.where, where.values);
    }
    // The filter applies only if the list was filtered and the text is not blank. With filtered
    // false the condition is set but left off, so every row is printed.
    tblReceipt->setFiltered(filtered && !filterText.trimmed().isEmpty());
    tblReceipt->open();
    // The source refers to the table and the report gets a plain pointer to the source, so members
    // own both for as long as the report exists.
    rows_ = std::make_unique<report::DatasetSource>(*tblReceipt);
    setSource(rows_.get());

    font = report::reportFont(9);
    // Frame and detail take the same column table, which keeps each heading above its values.
    report::addStandardListFrame(*this, title, kColumns);
    report::addListDetail(*this, kColumns);
}

ReceiptsReport::~ReceiptsReport() = default;

TrptInvReceipts::TrptInvReceipts(
    const store::DatabasePtr &db, const QString &filterText, bool filtered)
    : ReceiptsReport(db, QStringLiteral("IReceipt"), QStringLiteral("进货单"), filterText, filtered)
{ }

TrptUnInvReceipts::TrptUnInvReceipts(
    const store::DatabasePtr &db, const QString &filterText, bool filtered)
    : ReceiptsReport(
        db, QStringLiteral("UnIReceipt"), QStringLiteral("进货退货单"), filterText, filtered)
{ }

} // namespace inventory

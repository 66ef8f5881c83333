/*
 * Builds the invoice register: one line per posted invoice of a month, then the home-currency
 * total and a line for each tax and rate. The constructor sets up the query, its calculated fields
 * and the bands, and hangs the remaining work on callbacks. calcFields() derives the taxes and
 * subtotals for a row, addTaxes() adds them to taxTotals_ as each detail line is about to print,
 * and printTaxTotals() turns the sums into labels when the summary comes up. The title band
 * empties taxTotals_, so a run must print title, details and summary in that order.
 */
#include "sales/SalesReports.h"

#include "sales/ARInvoicePosting.h"

#include "base/NumberFormat.h"
#include "store/Database.h"
#include "store/Field.h"
#include "store/Query.h"

namespace sales {

namespace {

    const QString kRegisterMoneyMask = QStringLiteral("#,###,##0.00#;(#,###,##0.00#)");
    constexpr int kRegisterLeft = Qt::AlignLeft | Qt::AlignVCenter;
    constexpr int kRegisterRight = Qt::AlignRight | Qt::AlignVCenter;
    constexpr qreal kRegisterLine = 16;
    // Right edge of the last column, 632 + 86; the rule under the heads and the tax total lines
    // end there too.
    constexpr qreal kRegisterWidth = 718;
    constexpr qreal kTaxTotalLeft = 539;

    struct RegisterColumn
    {
        const char *caption;
        qreal x;
        qreal width;
        int alignment;
    };
    // Columns are addressed by position through registerCell(), so inserting or reordering one
    // means renumbering the calls in the constructor. Neighbours are 2 apart: the first ends at
    // 70, the second starts at 72.
    constexpr RegisterColumn kRegisterColumns[] = {
        { "单据编号", 0, 70, kRegisterLeft },
        { "日期", 72, 62, kRegisterLeft },
        { "客户", 136, 150, kRegisterLeft },
        { "小计", 288, 84, kRegisterRight },
        { "本国货币", 374, 84, kRegisterRight },
        { "税 1", 460, 84, kRegisterRight },
        { "税 2", 546, 84, kRegisterRight },
        { "合计", 632, 86, kRegisterRight },
    };

    QRectF registerCell(int column, qreal y = 0)
    {
        const RegisterColumn &c = kRegisterColumns[column];
        return QRectF(c.x, y, c.width, kRegisterLine);
    }

    // Null counts as zero, so an empty taxable amount does not upset the subtotal arithmetic.
    Money moneyField(const store::Dataset &ds, const char *name)
    {
        const store::Field *f = ds.fieldByName(QString::fromLatin1(name));
        return f->isNull() ? Money() : f->asMoney();
    }

    double floatField(const store::Dataset &ds, const char *name)
    {
        const store::Field *f = ds.fieldByName(QString::fromLatin1(name));
        return f->isNull() ? 0.0 : f->asFloat();
    }

    QString textField(const store::Dataset &ds, const char *name)
    {
        return ds.fieldByName(QString::fromLatin1(name))->asString();
    }

    // A tax amount followed by the tax's code.
    report::Expr taxWithCode(const char *amountField, const char *codeField)
    {
        // Copied into strings that the lambda captures by value, because the expression is
        // evaluated long after this function has returned.
        const QString amount = QString::fromLatin1(amountField);
        const QString code = QString::fromLatin1(codeField);
        return [amount, code](const report::Context &ctx) -> QVariant {
            const QVariant value = ctx.field(amount);
            // Without an amount nothing is printed, not even the code.
            if (value.isNull())
                return QVariant();
            return base::formatNumber(kRegisterMoneyMask, value.value<Money>()) + QLatin1Char(' ')
                + ctx.field(code).toString();
        };
    }

} // namespace

// The 2 after the query text is the index, from 0, of the WHERE line, which setSelectionLine()
// replaces; a line added above it must raise that number. The year and month written there hold
// only until then. The outer join keeps invoices whose customer has no record.
TrptSalesInvoiceRegister::TrptSalesInvoiceRegister(const store::DatabasePtr &db)
    : SalesReport(db, SalesReportEntry::InvoiceRegister,
        { QStringLiteral("SELECT I.InvoiceNo, I.InvoiceDate, I.InvoiceAmount, I.Tax1ID, I.Tax2ID, "
                         "I.Tax1Code, I.Tax2Code, I.Tax1Rate, I.Tax2Rate, I.TaxableAmount1, "
                         "I.TaxableAmount2, I.TaxableAmount3, I.TaxableAmtCode1, "
                         "I.TaxableAmtCode2, I.TaxableAmtCode3, I.ExchangeRate, C.CustomerNo, "
                         "C.CustomerName"),
            QStringLiteral(
                "From ARInv I LEFT OUTER JOIN Customer C on I.CustomerID = C.CustomerID"),
            QStringLiteral("WHERE (I.Posted = true) AND (I.GLYear = 2000) AND (I.GLPeriod = 12)"),
            QStringLiteral("ORDER BY I.InvoiceNo") },
        2, QStringLiteral("qryARInv"))
{
    qryARInv = query();
    // These must be added before the query runs, since calcFields() looks them up by name to store
    // its results.
    for (const char *name : { "Tax1Amount", "Tax2Amount", "Subtotal", "SubDomestic" })
        qryARInv->addCalcField(QString::fromLatin1(name), store::FieldType::Currency);
    qryARInv->hooks.calcFields = [this](store::Dataset &ds) { calcFields(ds); };

    // Descriptions of the taxes, read once for the report's run.
    store::Statement st = db->prepare(QStringLiteral("SELECT TaxID, TaxDescription FROM Tax"));
    // Rows without an ID are skipped. Should an ID come twice, the later description replaces the
    // earlier.
    while (st.step()) {
        if (!st.column(0).isNull())
            taxDescriptions_.insert(st.columnInt64(0), st.column(1).toString());
    }

    report::Band &titleBand = addTitle(false);
    // Each run starts its tax totals afresh.
    titleBand.beforePrint = [this](report::Band &, const report::Context &) { taxTotals_.clear(); };
    report::Band &heads = addBand(report::BandType::ColumnHeader, 20);
    for (int c = 0; c < int(std::size(kRegisterColumns)); ++c) {
        heads.addLabel(QString::fromUtf8(kRegisterColumns[c].caption), registerCell(c, 1))
            .aligned(kRegisterColumns[c].alignment)
            .bold();
    }
    heads.addLine(QLineF(0, 18, kRegisterWidth, 18), 0.5);
    addPageFooter();

    report::Band &detail = addBand(report::BandType::Detail, kRegisterLine);
    detail.addField(QStringLiteral("InvoiceNo"), registerCell(0))
        .named(QStringLiteral("InvoiceNo"));
    detail.addField(QStringLiteral("InvoiceDate"), registerCell(1), QStringLiteral("dd mmm yy"))
        .named(QStringLiteral("InvoiceDate"));
    detail.addField(QStringLiteral("CustomerName"), registerCell(2))
        .named(QStringLiteral("CustomerName"));
    detail.addField(QStringLiteral("Subtotal"), registerCell(3), kRegisterMoneyMask)
        .aligned(kRegisterRight)
        .named(QStringLiteral("Subtotal"));
    detail.addField(QStringLiteral("SubDomestic"), registerCell(4), kRegisterMoneyMask)
        .aligned(kRegisterRight)
        .named(QStringLiteral("SubDomestic"));
    detail.addExpr(taxWithCode("Tax1Amount", "Tax1Code"), registerCell(5))
        .aligned(kRegisterRight)
        .named(QStringLiteral("Tax1Amount"));
    detail.addExpr(taxWithCode("Tax2Amount", "Tax2Code"), registerCell(6))
        .aligned(kRegisterRight)
        .named(QStringLiteral("Tax2Amount"));
    detail.addField(QStringLiteral("InvoiceAmount"), registerCell(7), kRegisterMoneyMask)
        .aligned(kRegisterRight)
        .named(QStringLiteral("InvoiceAmount"));
    // Tax totals grow as the lines print, not while the query is read, so they are complete only
    // when the summary's turn comes.
    detail.beforePrint = [this](report::Band &, const report::Context &ctx) { addTaxes(ctx); };

    report::Band &summary = addBand(report::BandType::Summary, summaryHeight_);
    summary.addLabel(QStringLiteral("合计报告:"), registerCell(2, 4))
        .bold()
        .named(QStringLiteral("lblSummary"));
    const report::Aggregate &subDomestic
        = addSum(report::fieldExpr(QStringLiteral("SubDomestic")), detail);
    summary.addAggregate(subDomestic, registerCell(4, 4), kRegisterMoneyMask)
        .aligned(kRegisterRight)
        .named(QStringLiteral("lblTotRSubDomestic"));
    // The rule appears only when some invoice of the run carried a tax.
    summary.addLine(QLineF(kTaxTotalLeft, 2, kRegisterWidth, 2), 0.5)
        .when([this](const report::Context &) { return !taxTotals_.empty(); })
        .named(QStringLiteral("lnTaxTotals"));
    summary.beforePrint
        = [this](report::Band &band, const report::Context &) { printTaxTotals(band); };
}

// Works back from the invoice amount, which includes the taxes: with an amount of 110 and taxes of
// 7 and 3, the subtotal is 100. That subtotal and the exchange rate then give SubDomestic.
void TrptSalesInvoiceRegister::calcFields(store::Dataset &ds)
{
    TaxableAmounts taxable;
    // Codes and amounts are paired by position, so the two lists must keep the same order.
    taxable.codes = { textField(ds, "TaxableAmtCode1"), textField(ds, "TaxableAmtCode2"),
        textField(ds, "TaxableAmtCode3") };
    taxable.amounts = { moneyField(ds, "TaxableAmount1"), moneyField(ds, "TaxableAmount2"),
        moneyField(ds, "TaxableAmount3") };
    const Money tax1 = invoiceTax(textField(ds, "Tax1Code"), floatField(ds, "Tax1Rate"), taxable);
    const Money tax2 = invoiceTax(textField(ds, "Tax2Code"), floatField(ds, "Tax2Rate"), taxable);
    const Money subtotal = moneyField(ds, "InvoiceAmount") - tax1 - tax2;
    ds.fieldByName(QStringLiteral("Tax1Amount"))->setAsMoney(tax1);
    ds.fieldByName(QStringLiteral("Tax2Amount"))->setAsMoney(tax2);
    ds.fieldByName(QStringLiteral("Subtotal"))->setAsMoney(subtotal);
    ds.fieldByName(QStringLiteral("SubDomestic"))
        ->setAsMoney(registerSubDomestic(subtotal, floatField(ds, "ExchangeRate")));
}

void TrptSalesInvoiceRegister::addTaxes(const report::Context &ctx)
{
    // The digit completes the field names, giving Tax1ID, Tax1Rate and Tax1Amount, then the same
    // for Tax2.
    for (const char *n : { "1", "2" }) {
        const QString tax = QStringLiteral("Tax%1").arg(QLatin1String(n));
        const QVariant id = ctx.field(tax + QStringLiteral("ID"));
        // A null, zero or negative ID means the invoice has no tax in this place, so no total line
        // is started for it.
        if (id.isNull() || id.toLongLong() <= 0)
            continue;
        const QVariant amount = ctx.field(tax + QStringLiteral("Amount"));
        // Amounts go in as calculated for the invoice; the exchange rate plays no part here,
        // unlike in SubDomestic.
        addTaxTotal(taxTotals_, id.toLongLong(), ctx.field(tax + QStringLiteral("Rate")).toDouble(),
            amount.isNull() ? Money() : amount.value<Money>());
    }
}

// Labels are created on demand and kept for later runs, since the number of taxes is known only
// once the details have printed. A run with fewer taxes hides the surplus labels instead of
// removing them.
void TrptSalesInvoiceRegister::printTaxTotals(report::Band &summary)
{
    // Every tax and rate gets its line, the band growing 16 for each line after the first.
    while (taxLabels_.size() < taxTotals_.size()) {
        const int n = int(taxLabels_.size()) + 1;
        // Label n has its top at 16 * n - 12, so the first three stand at 4, 20 and 36.
        report::Label &label = summary.addLabel(QString(),
            QRectF(kTaxTotalLeft, 16 * n - 12, kRegisterWidth - kTaxTotalLeft, kRegisterLine));
        label.named(QStringLiteral("lblTaxTotal%1").arg(n));
        // The band holds the label; this list only points to it, so labels must not be removed
        // from the band while the report lives.
        taxLabels_.push_back(&label);
    }
    for (size_t i = 0; i < taxLabels_.size(); ++i) {
        report::Label *label = taxLabels_[i];
        label->visible = i < taxTotals_.size();
        if (!label->visible)
            continue;
        const TaxTotal &t = taxTotals_[i];
        // A tax missing from the Tax table gives an empty description, and its line still prints.
        label->text = taxTotalText(taxDescriptions_.value(t.taxId), t.rate, t.amount);
    }
    const int lines = int(taxTotals_.size());
    // Three lines need 16 * 3 + 4 = 52, exactly where the third label ends (36 + 16). With one
    // line or none the band returns to its starting height, which undoes the growth of an earlier
    // run.
    summary.height = lines > 1 ? 16 * lines + 4 : summaryHeight_;
}

} // namespace sales

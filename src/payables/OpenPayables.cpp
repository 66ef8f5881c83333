/*
 * Builds the printed list of invoices whose Owing is not zero, grouped by vendor, with a total
 * under each vendor and one at the end. The constructor sets up the query, the calculated home
 * amount and the bands; setChoice() then narrows the SQL, so it has to run before open(). While
 * the report prints, the bands pass one flag along: the title clears homeShown_, a vendor footer
 * with an exchange rate sets it, and the summary reads it to choose its caption.
 */
#include "payables/OpenPayables.h"

#include "core/RoundOff.h"
#include "payables/APHistory.h"
#include "report/DatasetSource.h"
#include "report/ListFrame.h"
#include "report/Page.h"
#include "store/Field.h"
#include "store/Query.h"
#include "ui/Scaling.h"

namespace payables {

namespace {

    // The mask for the totals repeats the one written in the amount columns below; change them
    // together, or totals and lines will show different decimals.
    const QString kOpenMoney = QStringLiteral("#,###,##0.00#;(#,###,##0.00#)");
    constexpr int kOpenLeft = Qt::AlignLeft | Qt::AlignVCenter;
    constexpr int kOpenRight = Qt::AlignRight | Qt::AlignVCenter;

    // Columns are used by position: 0 and 1 print in the vendor header, 2 to 6 on the invoice
    // lines, and 6 also places the totals. The numbers are left edge and width, so 616 + 100 ends
    // the last column at 716. Inserting or moving a column means changing those indexes too.
    const report::ListColumn kOpenColumns[] = {
        { "供应商编号", "VendorNo", 0, 78, kOpenLeft },
        { "名称", "VendorName", 80, 180, kOpenLeft },
        { "单据编号", "InvoiceNo", 264, 80, kOpenLeft },
        { "日期", "InvoiceDate", 348, 66, kOpenLeft, "dd mmm yy" },
        { "单据金额", "InvoiceAmount", 416, 96, kOpenRight, "#,###,##0.00#;(#,###,##0.00#)" },
        { "已付金额", "PaidAmount", 516, 96, kOpenRight, "#,###,##0.00#;(#,###,##0.00#)" },
        { "未付金额", "Owing", 616, 100, kOpenRight, "#,###,##0.00#;(#,###,##0.00#)" },
    };
    // The posted mark stands in the name column, which the invoice lines leave empty.
    const QRectF kPostedMark(192, 0, 66, report::listLineHeight);

    // A null rate becomes 0, which the vendor footer treats as having no rate.
    double rateOf(const report::Context &ctx)
    {
        const QVariant rate = ctx.field(QStringLiteral("ExchangeRate"));
        return rate.isNull() ? 0.0 : rate.toDouble();
    }

} // namespace

// At rate 1.25 an amount of 100.05 gives 125.0625 and so 125.06. A rate of 0 or below returns the
// amount unrounded and unconverted, and it enters the home total like that.
Money OwingDomestic(Money owing, double exchangeRate)
{
    if (exchangeRate > 0)
        return Money::fromDouble(
            core::roundCents(static_cast<long double>(exchangeRate) * owing.toLongDouble()));
    return owing;
}

// The leading space and AND let the text follow directly on the query's WHERE condition. Currency
// 2 and vendor 15 give " AND (CurrencyID = 2) AND (VendorID = 15)"; with nothing chosen the text
// is empty and the query stays as it was.
QString openPayablesClauses(const APReportChoice &choice)
{
    QString clauses;
    if (choice.currencyId)
        clauses += QStringLiteral(" AND (CurrencyID = %1)").arg(*choice.currencyId);
    if (choice.partyId)
        clauses += QStringLiteral(" AND (VendorID = %1)").arg(*choice.partyId);
    return clauses;
}

TrptOpenPayables::TrptOpenPayables(const store::DatabasePtr &db)
    : query_(std::make_unique<store::Query>(db))
{
    // query_ owns the query; this plain pointer is the public handle to it and is valid as long as
    // the report.
    qryAPInv = query_.get();
    qryAPInv->setObjectName(QStringLiteral("qryAPInv"));
    qryAPInv->setSql(QStringList {
        QStringLiteral("SELECT I.*, V.VendorNo, V.VendorName, V.CurrencyID, C.ExchangeRate FROM "
                       "APInv I INNER JOIN Vendor V ON I.VendorID = V.VendorID INNER JOIN Currency "
                       "C ON V.CurrencyID = C.CurrencyID WHERE I.Owing <> 0"),
        QStringLiteral("ORDER BY V.VendorName, V.VendorNo, I.InvoiceDate, I.InvoiceNo") });
    // OwingDomestic is not a column of the select list; the hook below computes it from Owing and
    // ExchangeRate, and the sums then read it like any other field.
    qryAPInv->addCalcField(QStringLiteral("OwingDomestic"), store::FieldType::Currency);
    qryAPInv->hooks.calcFields = [this](store::Dataset &ds) { calcFields(ds); };
    rows_ = std::make_unique<report::DatasetSource>(*qryAPInv);
    setSource(rows_.get());
    font = report::reportFont(8);

    report::Band &titleBand
        = report::addStandardListFrame(*this, QStringLiteral("应付账报表"), kOpenColumns);
    // The selection label occupies 36 to 52, so the title band has to be at least that high.
    titleBand.height = 56;
    lblSelection = &titleBand.addLabel(QString(), QRectF(0, 36, report::listBodyWidth, 16));
    lblSelection->named(QStringLiteral("lblSelection"));
    // Each preparation starts without a home total shown.
    titleBand.beforePrint = [this](report::Band &, const report::Context &) { homeShown_ = false; };

    // The vendor by its key: two vendors of one number and name stay two.
    report::Group &vendor = addGroup(report::fieldExpr(QStringLiteral("VendorID")), 18, 38);
    vendor.header.addField(QStringLiteral("VendorNo"), report::listCell(kOpenColumns[0], 1))
        .bold()
        .named(QStringLiteral("VendorNo"));
    vendor.header.addField(QStringLiteral("VendorName"), report::listCell(kOpenColumns[1], 1))
        .bold()
        .named(QStringLiteral("VendorName"));

    report::Band &detail = addBand(report::BandType::Detail, report::listLineHeight);
    // Starts at 2 because number and name stand in the vendor header; the bound 7 is the number of
    // entries in kOpenColumns and has to follow it.
    for (int c = 2; c < 7; ++c) {
        const QString field = QString::fromLatin1(kOpenColumns[c].field);
        detail
            .addField(
                field, report::listCell(kOpenColumns[c]), QString::fromUtf8(kOpenColumns[c].format))
            .aligned(kOpenColumns[c].alignment)
            .named(field);
    }
    detail
        .addExpr(
            [](const report::Context &ctx) -> QVariant {
                // A null Posted reads as false, so such an invoice gets the mark as well.
                return ctx.field(QStringLiteral("Posted")).toBool() ? QString()
                                                                    : QStringLiteral("未登帐");
            },
            kPostedMark)
        .named(QStringLiteral("PostedMark"));

    const report::Expr owing = report::fieldExpr(QStringLiteral("Owing"));
    const report::Expr domestic = report::fieldExpr(QStringLiteral("OwingDomestic"));
    const qreal amountX = kOpenColumns[6].x;
    const qreal amountWidth = kOpenColumns[6].width;
    report::Band &footer = vendor.footer;
    footer.addLine(QLineF(amountX, 1, amountX + amountWidth, 1), 0.5);
    footer.addLabel(QStringLiteral("供应商合计:"), QRectF(416, 2, 196, report::listLineHeight))
        .aligned(kOpenRight)
        .named(QStringLiteral("lblVendorTotal"));
    // This sum starts again for each vendor and stays in the vendor's own currency; the report has
    // no grand total of it, since vendors may differ in currency.
    footer
        .addAggregate(addSum(owing, detail, report::Aggregate::perGroup(vendor)),
            QRectF(amountX, 2, amountWidth, report::listLineHeight), kOpenMoney)
        .aligned(kOpenRight)
        .named(QStringLiteral("VendorOwing"));
    lblVendorHome = &footer.addLabel(
        QStringLiteral("合计报告 (局部):"), QRectF(416, 18, 196, report::listLineHeight));
    lblVendorHome->aligned(kOpenRight).named(QStringLiteral("lblVendorHome"));
    VendorOwingDomestic
        = &footer.addAggregate(addSum(domestic, detail, report::Aggregate::perGroup(vendor)),
            QRectF(amountX, 18, amountWidth, report::listLineHeight), kOpenMoney);
    VendorOwingDomestic->aligned(kOpenRight).named(QStringLiteral("VendorOwingDomestic"));
    // A vendor in a currency of a rate shows its total at home; one of no rate only its own.
    footer.beforePrint = [this](report::Band &band, const report::Context &ctx) {
        // The rate comes through the vendor's currency, so the invoices of one vendor share it.
        const bool converted = rateOf(ctx) > 0;
        // Without a conversion the second line, which starts at 18, is not needed and the band
        // shrinks from 38 to 22.
        band.height = ui::scaled(converted ? 38 : 22);
        lblVendorHome->visible = converted;
        // The caption is hidden, while the amount is printed in white. Both are set in either case
        // because the same footer objects serve the next vendor, which may differ.
        VendorOwingDomestic->color = converted ? Qt::black : Qt::white;
        if (converted)
            homeShown_ = true;
    };

    report::Band &summary = addBand(report::BandType::Summary, 28);
    summary.addLine(QLineF(0, 2, report::listBodyWidth, 2), 0.5);
    lblSummary = &summary.addLabel(
        QStringLiteral("合计报告:"), QRectF(416, 6, 196, report::listLineHeight));
    lblSummary->aligned(kOpenRight).bold().named(QStringLiteral("lblSummary"));
    // Adds up the converted amounts: 100.00 at rate 1.25 and 50.00 without a rate make 175.00. One
    // converted vendor is enough for the home currency caption.
    summary
        .addAggregate(addSum(domestic, detail),
            QRectF(amountX, 6, amountWidth, report::listLineHeight), kOpenMoney)
        .aligned(kOpenRight)
        .bold()
        .named(QStringLiteral("SummaryOwingDomestic"));
    summary.beforePrint = [this](report::Band &, const report::Context &) {
        lblSummary->text
            = homeShown_ ? QStringLiteral("合计报告(本国货币):") : QStringLiteral("合计报告:");
    };
}

// Defined here because the header only forward declares Query and DatasetSource, and unique_ptr
// needs the complete types to delete them.
TrptOpenPayables::~TrptOpenPayables() = default;

// Call it once, before open(): the clauses are appended, so a second call would add to the first
// choice instead of replacing it.
void TrptOpenPayables::setChoice(const APReportChoice &choice)
{
    qryAPInv->appendToSqlLine(0, openPayablesClauses(choice));
    lblSelection->text = core::partySelectionText(vendorHistoryTables(), choice);
}

void TrptOpenPayables::open()
{
    qryAPInv->open();
}

bool TrptOpenPayables::isEmpty() const
{
    return qryAPInv->isEmpty();
}

// A null Owing counts as zero and a null rate as 0, so the field gets a value for such rows too
// and the sums meet no null.
void TrptOpenPayables::calcFields(store::Dataset &ds)
{
    const store::Field *owing = ds.fieldByName(QStringLiteral("Owing"));
    const store::Field *rate = ds.fieldByName(QStringLiteral("ExchangeRate"));
    ds.fieldByName(QStringLiteral("OwingDomestic"))
        ->setAsMoney(OwingDomestic(
            owing->isNull() ? Money() : owing->asMoney(), rate->isNull() ? 0.0 : rate->asFloat()));
}

} // namespace payables

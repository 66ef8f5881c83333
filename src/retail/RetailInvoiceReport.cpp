/*
 * Lays out retail invoices for printing: it reads them with their lines into two in-memory row
 * sets, then builds the bands that print those sets. The constructor works in a fixed order,
 * company data and logo first, then load(), then build(), because later steps read what earlier
 * ones stored. Every requested copy becomes a run with its own key, which ties lines to their
 * invoice and starts a new page. Address, terms and tax texts are formed while rows are loaded, so
 * the bands mostly just show fields.
 */
#include "retail/RetailInvoiceReport.h"

#include "base/Money.h"
#include "core/RoundOff.h"
#include "sales/ARInvoicePosting.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace retail {

namespace {

    const QString kAmountFormat = QStringLiteral("#,###,##0.00#;(#,###,##0.00#)");
    const QString kQuantityFormat = QStringLiteral("#,##0.##");
    const QString kDateFormat = QStringLiteral("dd mmm yy");
    constexpr int kLeft = Qt::AlignLeft | Qt::AlignVCenter;
    // An alignment flag; the x position of the right edge is kRight_, with a trailing underscore.
    constexpr int kRight = Qt::AlignRight | Qt::AlignVCenter;
    constexpr int kCentre = Qt::AlignHCenter | Qt::AlignVCenter;
    constexpr qreal kWidth = 754; // A4 portrait inside margins of 20
    constexpr qreal kRow = 17;

    // The columns of the lines: quantity, item number, description, price, tax codes, amount.
    // A time invoice has no item number: its description starts at the item number's left.
    constexpr qreal kQtyLeft = 20, kItemLeft = 95, kDescLeft = 225, kPriceLeft = 525,
                    kTaxLeft = 610, kAmountLeft = 640, kRight_ = 750;

    QString text(const QVariant &v)
    {
        return v.isNull() ? QString() : v.toString();
    }

    // The database holds money as a raw integer, so it goes through fromRaw unscaled. Null counts
    // as zero, which lets the tax and line sums run without checks.
    Money moneyOf(const QVariant &stored)
    {
        return Money::fromRaw(stored.isNull() ? 0 : stored.toLongLong());
    }

    QString placeholders(size_t count)
    {
        QStringList marks;
        marks.fill(QStringLiteral("?"), qsizetype(count));
        return marks.join(QStringLiteral(", "));
    }

    // The rows of `sql`, whose "%1" takes the placeholders of a batch of keys, for every batch.
    template <class Row>
    void readInBatches(
        store::Database &db, const QString &sql, const std::vector<qint64> &keys, Row row)
    {
        // Limits how many parameters one statement binds: 900 keys take three statements of 400,
        // 400 and 100. No keys means no statement, so an empty IN list never occurs. Rows are
        // sorted only within a batch, which is enough while each key sits in one batch.
        constexpr size_t batch = 400;
        for (size_t from = 0; from < keys.size(); from += batch) {
            const size_t to = std::min(keys.size(), from + batch);
            store::Statement st = db.prepare(sql.arg(placeholders(to - from)));
            for (size_t i = from; i < to; ++i)
                st.bind(int(i - from + 1), keys[i]);
            while (st.step())
                row(st);
        }
    }

    // load() fills these by name, except RunKey, which must stay first because it is set through
    // index 0 for each run.
    const QStringList kInvoiceFields { "RunKey", "ARInvoicePOSID", "InvoiceNo", "InvoiceDate",
        "PurchaseOrderNo", "Description", "InvoiceAmount", "Subtotal", "Tax1Amount", "Tax2Amount",
        "Tax1DescriptionRate", "Tax2DescriptionRate", "CurrencyName", "Terms", "BuyerMessage",
        "BuyerNo", "BuyerName", "AddressLine1", "AddressLine2P", "AddressLine3P", "AddressLine4P",
        "ShipToName", "ShipToAddressLine1", "ShiptoAddressLine2P", "ShiptoAddressLine3P",
        "ShiptoAddressLine4P", "ShipToShown", "WarehouseName", "TimeInvoice", "Title" };

    // load() pushes line values by position in this order, so a column moved or added here has to
    // move there too; LineRunKey is set through index 0.
    const QStringList kLineFields { "LineRunKey", "Quantity", "ItemNo", "LineDescription",
        "JobName", "TaskName", "UnitPrice", "ApplicableTaxCodes", "ExtAmount", "LineKind" };

    // How a line is laid out: an item line; a task of the job above; the invoice's first job
    // with its first task; a later job with its first task.
    enum LineKind { ItemLine = 0, SameJob = 1, FirstJob = 2, LaterJob = 3 };

    // TimeInvoice belongs to the invoice and the line rows do not carry it, so it is read as a
    // master field even while a line prints.
    bool isTime(const report::Context &ctx)
    {
        return ctx.masterField(QStringLiteral("TimeInvoice")).toBool();
    }

} // namespace

std::array<QString, 3> RetailInvoiceTexts::addressLines(const QString &line2, const QString &city,
    const QString &state, const QString &zip, const QString &country)
{
    QString cityLine = city;
    if (!state.isEmpty())
        cityLine += QStringLiteral(", ") + state;
    if (!zip.isEmpty())
        cityLine += QStringLiteral("     ") + zip;
    if (!line2.isEmpty())
        return { line2, cityLine, country };
    return { cityLine, country, QString() };
}

// COD overrides every discount and net term. Otherwise 2 percent, 10 days and net 30 give "条款: 2%
// 10   净 30"; with no discount and netDays 0 only the prefix and "零售单据" remain.
QString RetailInvoiceTexts::terms(bool cod, double discPC, const QVariant &discDays, int netDays)
{
    QString t = QStringLiteral("条款: ");
    if (cod)
        return t + QStringLiteral("C.O.D.");
    if (discPC > 0) {
        t += QString::number(discPC) + QStringLiteral("% ")
            + (discDays.isNull() ? QStringLiteral("0") : QString::number(discDays.toInt()))
            + QStringLiteral("   ");
    }
    return t
        + (netDays != 0 ? QStringLiteral("净 ") + QString::number(netDays)
                        : QStringLiteral("零售单据"));
}

// A rate of 10 on "GST" gives "GST @ 10%"; a rate of zero leaves the description alone, which is
// blank when the invoice has no such tax.
QString RetailInvoiceTexts::taxDescription(const QString &description, double rate)
{
    if (rate > 0)
        return description + QStringLiteral(" @ ") + QString::number(rate) + QLatin1Char('%');
    return description;
}

// Keeps those of the line's first three codes that are one of the invoice's two taxes, in the
// line's order and two at most: line "ABC" with invoice codes "C" and "A" gives "AC". An empty
// invoice code matches nothing, since each compared code is one character long.
QString RetailInvoiceTexts::applicableTaxCodes(
    const QString &lineCodes, const QString &tax1Code, const QString &tax2Code)
{
    QString codes;
    for (QChar c : lineCodes.left(3)) {
        const QString code(c);
        if ((code == tax1Code || code == tax2Code) && codes.size() < 2)
            codes += c;
    }
    return codes;
}

QString TrptARInvoicePOS::logoFileName()
{
    return QStringLiteral("Korvantainvlogo.bmp");
}

// The company flags and texts come first because load() picks the title by australian_, and
// build() copies the invoice message and chooses the heading layout by the logo.
TrptARInvoicePOS::TrptARInvoicePOS(
    const store::DatabasePtr &db, const std::vector<qint64> &invoices, const QString &companyDir)
{
    title = QStringLiteral("零售单据");
    margins = QMarginsF(20, 20, 20, 20);
    heading_ = sales::InvoiceCompanyHeading::read(*db);
    {
        // Only the row with the lowest CompanyNo counts; with no row both members keep their
        // initial values.
        store::Statement st = db->prepare(QStringLiteral(
            "SELECT ARInvoiceAustralia, ARInvoiceMessage FROM Company ORDER BY CompanyNo"));
        if (st.step()) {
            australian_ = !st.columnIsNull(0) && st.columnInt64(0) != 0;
            invoiceMessage_ = text(st.column(1));
        }
    }
    if (!companyDir.isEmpty()) {
        const QString file = QDir(companyDir).filePath(logoFileName());
        if (QFileInfo::exists(file))
            logo_.load(file);
    }
    load(*db, invoices);
    build();
}

TrptARInvoicePOS::~TrptARInvoicePOS() = default;

// Reads each invoice once, then writes one set of rows per requested run. The invoice query must
// come before the line query, because a line's printed tax codes are filtered by the codes its
// invoice stored in taxCodes.
void TrptARInvoicePOS::load(store::Database &db, const std::vector<qint64> &invoices)
{
    invoices_.setFields(kInvoiceFields);
    lines_.setFields(kLineFields);

    // A key asked for twice must be read once: in two batches it would append its lines to linesOf
    // twice, and each copy would print doubled lines. The requested order and repeats stay in
    // invoices for the last step.
    std::vector<qint64> distinct = invoices;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());

    QHash<qint64, QVariantList> byKey;
    QHash<qint64, std::pair<QString, QString>> taxCodes;
    // The inner join on Buyer leaves out an invoice whose buyer is missing; the other joins are
    // outer, so a missing currency, warehouse or tax only blanks its text.
    readInBatches(db,
        QStringLiteral(
            "SELECT I.ARInvoicePOSID, I.InvoiceNo, I.InvoiceDate, I.PurchaseOrderNo, I.Description,"
            " I.InvoiceAmount, I.Tax1Code, I.Tax2Code, I.Tax1Rate, I.Tax2Rate,"
            " I.TaxableAmtCode1, I.TaxableAmtCode2, I.TaxableAmtCode3,"
            " I.TaxableAmount1, I.TaxableAmount2, I.TaxableAmount3, I.COD, I.DiscPC,"
            " I.DiscDays, I.NetDays, I.TimeInvoice, B.BuyerNo, B.BuyerName, B.AddressLine1,"
            " B.AddressLine2, B.City, B.StateProv, B.ZipCode, B.Country, B.BuyerMessage,"
            " B.ShipToName, B.ShipToAddressLine1, B.ShipToAddressLine2, B.ShipToCity,"
            " B.ShipToStateProv, B.ShipToZipCode, B.ShipToCountry, B.TaxNo, Cur.CurrencyName,"
            " W.WarehouseName, T1.TaxDescription, T2.TaxDescription"
            " FROM ARInvPOS I INNER JOIN Buyer B ON I.BuyerID = B.BuyerID"
            " LEFT JOIN Currency Cur ON Cur.CurrencyID = B.CurrencyID"
            " LEFT JOIN Warehse W ON W.WarehouseID = I.WarehouseID"
            " LEFT JOIN Tax T1 ON T1.TaxID = I.Tax1ID LEFT JOIN Tax T2 ON T2.TaxID = I.Tax2ID"
            " WHERE I.ARInvoicePOSID IN (%1)"),
        distinct, [&](store::Statement &st) {
            QVariantList row(kInvoiceFields.size());
            // A field name not in kInvoiceFields would give index -1, so names here must match
            // that list, including case, as in ShipToName beside ShiptoAddressLine2P.
            auto set = [&row](const char *field, QVariant value) {
                row[kInvoiceFields.indexOf(QLatin1String(field))] = std::move(value);
            };
            const qint64 key = st.columnInt64(0);
            set("ARInvoicePOSID", key);
            set("InvoiceNo", text(st.column(1)));
            set("InvoiceDate",
                st.columnIsNull(2)
                    ? QVariant()
                    : QVariant(QDate::fromString(st.column(2).toString(), Qt::ISODate)));
            set("PurchaseOrderNo", text(st.column(3)));
            set("Description", text(st.column(4)));
            const Money amount = moneyOf(st.column(5));
            sales::TaxableAmounts taxable;
            // The query selects the three codes as columns 10 to 12 and their amounts as 13 to 15,
            // so code and amount pair up by offset.
            for (int a = 0; a < 3; ++a) {
                taxable.codes[a] = text(st.column(10 + a));
                taxable.amounts[a] = moneyOf(st.column(13 + a));
            }
            const QString code1 = text(st.column(6)), code2 = text(st.column(7));
            const double rate1 = st.column(8).toDouble(), rate2 = st.column(9).toDouble();
            // Taxes are worked out from the taxable amounts, and the subtotal is what the stored
            // total leaves after both: 110.00 with taxes 7.00 and 3.00 gives a subtotal of 100.00.
            // The three figures therefore add up to the stored total.
            const Money tax1 = sales::invoiceTax(code1, rate1, taxable);
            const Money tax2 = sales::invoiceTax(code2, rate2, taxable);
            taxCodes.insert(key, { code1, code2 });
            set("InvoiceAmount", QVariant::fromValue(amount));
            set("Subtotal", QVariant::fromValue(amount - tax1 - tax2));
            set("Tax1Amount", QVariant::fromValue(tax1));
            set("Tax2Amount", QVariant::fromValue(tax2));
            set("Tax1DescriptionRate",
                RetailInvoiceTexts::taxDescription(text(st.column(40)), rate1));
            set("Tax2DescriptionRate",
                RetailInvoiceTexts::taxDescription(text(st.column(41)), rate2));
            set("Terms",
                RetailInvoiceTexts::terms(!st.columnIsNull(16) && st.columnInt64(16) != 0,
                    st.column(17).toDouble(), st.column(18), st.column(19).toInt()));
            set("TimeInvoice", !st.columnIsNull(20) && st.columnInt64(20) != 0);
            set("BuyerNo", text(st.column(21)));
            set("BuyerName", text(st.column(22)));
            set("AddressLine1", text(st.column(23)));
            const auto address = RetailInvoiceTexts::addressLines(text(st.column(24)),
                text(st.column(25)), text(st.column(26)), text(st.column(27)), text(st.column(28)));
            set("AddressLine2P", address[0]);
            set("AddressLine3P", address[1]);
            set("AddressLine4P", address[2]);
            set("BuyerMessage", text(st.column(29)));
            // A ship-to name or first line is enough to show the delivery address; the other
            // ship-to fields alone are not, and the heading then prints "同上".
            const QString shipName = text(st.column(30)), shipLine1 = text(st.column(31));
            set("ShipToName", shipName);
            set("ShipToAddressLine1", shipLine1);
            const auto shipTo = RetailInvoiceTexts::addressLines(text(st.column(32)),
                text(st.column(33)), text(st.column(34)), text(st.column(35)), text(st.column(36)));
            set("ShiptoAddressLine2P", shipTo[0]);
            set("ShiptoAddressLine3P", shipTo[1]);
            set("ShiptoAddressLine4P", shipTo[2]);
            set("ShipToShown", !shipName.isEmpty() || !shipLine1.isEmpty());
            const QString taxNo = text(st.column(37));
            set("CurrencyName", text(st.column(38)));
            set("WarehouseName", text(st.column(39)));
            // The default title gives way when the company flag is set: the buyer's TaxNo then
            // decides between "税单" and, when it is empty, "单据".
            QString titleText = QStringLiteral("销售单据");
            if (australian_)
                titleText = taxNo.isEmpty() ? QStringLiteral("单据") : QStringLiteral("税单");
            set("Title", titleText);
            byKey.insert(key, std::move(row));
        });

    // Each invoice's lines, with their layout worked out in order.
    QHash<qint64, std::vector<QVariantList>> linesOf;
    // Remembers per invoice the job of its latest job line; no value means none has come yet. It
    // depends on rows arriving in Seq order.
    QHash<qint64, std::optional<qint64>> rememberedJob;
    readInBatches(db,
        QStringLiteral("SELECT D.ARInvoicePOSID, D.Quantity, T.ItemNo, D.ItemOvDesc,"
                       " T.ItemDescription, J.JobName, Tk.TaskName, D.UnitPrice, D.TaxCodes,"
                       " D.JobID FROM ARInvDetPOS D LEFT JOIN Item T ON T.ItemID = D.ItemID"
                       " LEFT JOIN Job J ON J.JobID = D.JobID"
                       " LEFT JOIN Task Tk ON Tk.TaskID = D.TaskID"
                       " WHERE D.ARInvoicePOSID IN (%1) ORDER BY D.ARInvoicePOSID, D.Seq"),
        distinct, [&](store::Statement &st) {
            const qint64 key = st.columnInt64(0);
            // A null quantity or price counts as zero in the line amount, but its own column stays
            // blank because the row gets an empty QVariant.
            const double quantity = st.columnIsNull(1) ? 0.0 : st.column(1).toDouble();
            const Money price = moneyOf(st.column(7));
            // Scaled to cents, rounded and scaled back: 1.26 times 2.4 is 3.024, so 302.4 becomes
            // 302 and the line shows 3.02.
            const Money extended = Money::fromDouble(
                core::RoundOff(price.toLongDouble() * static_cast<long double>(quantity) * 100)
                / 100);
            const QString override = text(st.column(3));
            const auto codes = taxCodes.value(key);
            LineKind kind = ItemLine;
            // A job key that is null or below 1 makes an item line and leaves the remembered job
            // as it was.
            const bool hasJob = !st.columnIsNull(9) && st.columnInt64(9) >= 1;
            if (hasJob) {
                const qint64 job = st.columnInt64(9);
                std::optional<qint64> &remembered = rememberedJob[key];
                // Jobs 7, 7, 9 give FirstJob, SameJob, LaterJob. An item line between two lines of
                // job 7 does not break the run, so the second is still SameJob and its job name is
                // not repeated.
                if (remembered == job)
                    kind = SameJob;
                else
                    kind = remembered ? LaterJob : FirstJob;
                remembered = job;
            }
            linesOf[key].push_back({ QVariant(),
                st.columnIsNull(1) ? QVariant() : QVariant(quantity), text(st.column(2)),
                override.isEmpty() ? text(st.column(4)) : override, text(st.column(5)),
                text(st.column(6)), st.columnIsNull(7) ? QVariant() : QVariant::fromValue(price),
                RetailInvoiceTexts::applicableTaxCodes(
                    text(st.column(8)), codes.first, codes.second),
                QVariant::fromValue(extended), int(kind) });
        });

    // The invoices in the order asked for, each run of one with its own key.
    qint64 run = 0;
    // Invoices 5, 5, 8 become runs 1, 2, 3, so two copies in a row still count as separate groups.
    // A key that was not read is skipped before the number goes up, which keeps runs consecutive.
    for (qint64 key : invoices) {
        auto found = byKey.constFind(key);
        if (found == byKey.constEnd())
            continue;
        QVariantList row = found.value();
        row[0] = ++run;
        invoices_.append(std::move(row));
        for (QVariantList line : linesOf.value(key)) {
            line[0] = run;
            lines_.append(std::move(line));
        }
    }
    // Linked by run, not by invoice key; otherwise each copy of an invoice would collect the lines
    // of all its copies.
    lines_.linkTo(&invoices_, QStringLiteral("RunKey"), QStringLiteral("LineRunKey"));
    setSource(&invoices_);
}

// Draws the same heading into whichever band is given; build() calls it for the master band with
// an empty p and for the page header with "H". p goes into most item names, so txtBuyerName and
// txtHBuyerName stay apart.
void TrptARInvoicePOS::addHeading(report::Band &band, const QString &p)
{
    const auto name = [&p](const char *n) { return QStringLiteral("lbl") + p + QLatin1String(n); };
    const auto field = [&p](const char *n) { return QStringLiteral("txt") + p + QLatin1String(n); };
    // The company block moves right of the logo when there is one.
    const bool logo = hasLogo();
    const qreal blockLeft = logo ? 152 : 20;
    if (logo)
        band.addImage(logo_, QRectF(20, 10, 120, 100)).named(QStringLiteral("image") + p + "Logo");
    band.addLabel(heading_.name, QRectF(blockLeft, logo ? 41 : 21, 460, 24))
        .pointSize(14)
        .bold()
        .named(name("CompanyName"));
    band.addLabel(heading_.address, QRectF(logo ? 152 : 28, logo ? 67 : 47, 460, 16))
        .named(name("CompanyAddress"));
    band.addLabel(heading_.phone, QRectF(logo ? 152 : 28, logo ? 84 : 64, 460, 16))
        .named(name("CompanyPhone"));
    band.addExpr(
            [](const report::Context &ctx) { return ctx.masterField(QStringLiteral("Title")); },
            QRectF(480, logo ? 41 : 21, 270, 30))
        .pointSize(18)
        .bold()
        .aligned(kRight)
        .named(name("Invoice"));
    const qreal ruleTop = logo ? 112 : 68;
    band.addLine(QLineF(blockLeft, ruleTop, blockLeft + (logo ? 598 : 730), ruleTop), 1.5)
        .named(QStringLiteral("line") + p + "Title");

    // Sold to and ship to.
    const qreal boxTop = 122;
    band.addFrame(QRectF(20, boxTop, 360, 110));
    band.addLabel(QStringLiteral("销售"), QRectF(26, boxTop + 2, 100, kRow)).bold();
    const char *soldTo[]
        = { "BuyerName", "AddressLine1", "AddressLine2P", "AddressLine3P", "AddressLine4P" };
    for (int i = 0; i < 5; ++i) {
        band.addField(QString::fromLatin1(soldTo[i]), QRectF(30, boxTop + 19 + i * kRow, 345, kRow))
            .named(field(soldTo[i]));
    }
    band.addField(QStringLiteral("BuyerNo"), QRectF(280, boxTop + 2, 95, kRow))
        .aligned(kRight)
        .named(field("BuyerNo"));
    band.addFrame(QRectF(390, boxTop, 360, 110));
    band.addLabel(QStringLiteral("送货地址"), QRectF(396, boxTop + 2, 100, kRow)).bold();
    const char *shipTo[] = { "ShipToName", "ShipToAddressLine1", "ShiptoAddressLine2P",
        "ShiptoAddressLine3P", "ShiptoAddressLine4P" };
    const report::Condition shown = [](const report::Context &ctx) {
        return ctx.masterField(QStringLiteral("ShipToShown")).toBool();
    };
    for (int i = 0; i < 5; ++i) {
        band.addField(
                QString::fromLatin1(shipTo[i]), QRectF(400, boxTop + 19 + i * kRow, 345, kRow))
            .when(shown)
            .named(field(shipTo[i]));
    }
    // Takes the place of the first ship-to row; the two conditions are opposites, so they never
    // print over each other.
    band.addLabel(QStringLiteral("同上"), QRectF(400, boxTop + 19, 345, kRow))
        .when([shown](const report::Context &ctx) { return !shown(ctx); })
        .named(name("Same"));

    // Number, warehouse, order number, description and date.
    const qreal infoTop = 242;
    const auto pair = [&](const char *caption, const char *f, qreal x, qreal y, qreal w,
                          const QString &format = {}) {
        band.addLabel(QString::fromUtf8(caption), QRectF(x, y, w, kRow)).bold();
        band.addField(QString::fromLatin1(f), QRectF(x, y + kRow, w, kRow), format).named(field(f));
    };
    pair("单据编号", "InvoiceNo", 20, infoTop, 120);
    pair("仓库/门市", "WarehouseName", 145, infoTop, 160);
    pair("购买订单号", "PurchaseOrderNo", 310, infoTop, 120);
    pair("摘要", "Description", 435, infoTop, 215);
    pair("单据日期", "InvoiceDate", 655, infoTop, 95, kDateFormat);

    // The column captions; a time invoice has no item number and a wider description.
    const qreal capTop = 300;
    band.addFrame(QRectF(kQtyLeft, capTop, kRight_ - kQtyLeft, kRow + 4));
    band.addExpr(
            [](const report::Context &ctx) {
                return isTime(ctx) ? QStringLiteral(" 时间/数量") : QStringLiteral(" 数量");
            },
            QRectF(kQtyLeft, capTop + 2, kItemLeft - kQtyLeft, kRow))
        .bold()
        .named(name("Quantity"));
    band.addLabel(QStringLiteral("商品编号"), QRectF(kItemLeft + 3, capTop + 2, 120, kRow))
        .bold()
        .when([](const report::Context &ctx) { return !isTime(ctx); })
        .named(name("ItemNo"));
    band.addLabel(QStringLiteral("摘要"), QRectF(kDescLeft + 3, capTop + 2, 300, kRow))
        .bold()
        .when([](const report::Context &ctx) { return !isTime(ctx); })
        .named(name("Description"));
    band.addLabel(QStringLiteral("摘要"), QRectF(kItemLeft + 3, capTop + 2, 430, kRow))
        .bold()
        .when(&isTime)
        .named(name("DescriptionTime"));
    band.addExpr(
            [](const report::Context &ctx) {
                return isTime(ctx) ? QStringLiteral(" 税率/单价") : QStringLiteral(" 单价");
            },
            QRectF(kPriceLeft, capTop + 2, kTaxLeft - kPriceLeft, kRow))
        .bold()
        .aligned(kRight)
        .named(name("UnitPrice"));
    band.addLabel(QStringLiteral("税"), QRectF(kTaxLeft, capTop + 2, kAmountLeft - kTaxLeft, kRow))
        .bold()
        .aligned(kCentre);
    band.addLabel(QStringLiteral("未付款"),
            QRectF(kAmountLeft, capTop + 2, kRight_ - kAmountLeft - 3, kRow))
        .bold()
        .aligned(kRight);
}

// Adds a group per run, then the master band with the heading, the lines as a sub-detail whose
// footer carries the totals, and the page header and footer. For invoice data the bands hold field
// names and conditions; the values are fetched while printing.
void TrptARInvoicePOS::build()
{
    font = report::reportFont(9);

    // Each invoice (each run of one) begins a page of its own.
    report::Group &invoice = addGroup(report::fieldExpr(QStringLiteral("RunKey")));
    invoice.header.forceNewPage = true;
    invoice.keepWithDetail = false;

    report::Band &master = addBand(report::BandType::Detail, 354);
    master.name = QStringLiteral("Master");
    addHeading(master, QString());

    // The lines. The band's layout follows the line's kind: an item line or a task of the job
    // above is one row; a new job puts its name above the row, lower for a later job.
    report::SubDetail &lines = addSubDetail(&lines_, kRow);
    // The totals and terms sit in this sub-detail's footer, so an invoice without lines needs it
    // printed as well.
    lines.printIfEmpty = true;
    report::Band &row = lines.band;
    row.name = QStringLiteral("Detail");
    const auto kindOf
        = [](const report::Context &ctx) { return ctx.field(QStringLiteral("LineKind")).toInt(); };
    // Insets each figure by 3 on both sides of its column: quantity, between 20 and 95, gets x 23
    // and width 69.
    const auto figures = [&row](const char *f, qreal left, qreal right, int align,
                             const QString &format) {
        row.addField(QString::fromLatin1(f), QRectF(left + 3, 0, right - left - 6, kRow), format)
            .aligned(align)
            .named(QStringLiteral("txt") + QLatin1String(f));
    };
    figures("Quantity", kQtyLeft, kItemLeft, kRight, kQuantityFormat);
    figures("UnitPrice", kPriceLeft, kTaxLeft, kRight, kAmountFormat);
    figures("ApplicableTaxCodes", kTaxLeft, kAmountLeft, kCentre, QString());
    figures("ExtAmount", kAmountLeft, kRight_, kRight, kAmountFormat);
    row.addField(
           QStringLiteral("ItemNo"), QRectF(kItemLeft + 3, 0, kDescLeft - kItemLeft - 6, kRow))
        .when([kindOf](const report::Context &ctx) { return kindOf(ctx) == ItemLine; })
        .named(QStringLiteral("txtItemNo"));
    row.addField(QStringLiteral("LineDescription"),
           QRectF(kDescLeft + 3, 0, kPriceLeft - kDescLeft - 6, kRow))
        .when([kindOf](const report::Context &ctx) { return kindOf(ctx) == ItemLine; })
        .named(QStringLiteral("txtItemDescription"));
    // FirstJob and LaterJob are the two highest kinds, so this comparison relies on the order of
    // the enum.
    row.addField(QStringLiteral("JobName"), QRectF(kItemLeft + 3, 0, 430, kRow))
        .when([kindOf](const report::Context &ctx) { return kindOf(ctx) >= FirstJob; })
        .named(QStringLiteral("txtJobName"));
    row.addField(QStringLiteral("TaskName"), QRectF(kItemLeft + 13, 0, 410, kRow))
        .when([kindOf](const report::Context &ctx) { return kindOf(ctx) != ItemLine; })
        .named(QStringLiteral("txtTaskName"));
    // Holds only lines made by addLine, which is what makes the later cast to report::Line valid.
    std::vector<report::Item *> rules;
    for (qreal x : { kQtyLeft, kItemLeft, kDescLeft, kPriceLeft, kTaxLeft, kAmountLeft, kRight_ }) {
        report::Item &rule = row.addLine(QLineF(x, 0, x, kRow));
        if (x == kItemLeft) {
            rule.named(QStringLiteral("ruleItemNo"));
            rule.when([](const report::Context &ctx) { return !isTime(ctx); });
        }
        if (x == kDescLeft)
            rule.when([](const report::Context &ctx) { return !isTime(ctx); });
        rules.push_back(&rule);
    }
    // The band and its items are reused for every line, so height and positions are set anew each
    // time; otherwise a plain row after a job would keep the taller layout. The rules are captured
    // by copy because the local vector is gone once build() returns.
    row.beforePrint = [rules](report::Band &band, const report::Context &ctx) {
        const int kind = ctx.field(QStringLiteral("LineKind")).toInt();
        const qreal jobTop = kind == LaterJob ? 6 : 0;
        // A first job prints its name at 0 and its figures at 17, 34 high in all; a later job has
        // a gap of 6, so name at 6, figures at 23, 40 high. Other kinds use one row of 17.
        const qreal rest = kind == FirstJob ? 17 : kind == LaterJob ? 23 : 0;
        band.height = kind == FirstJob ? 34 : kind == LaterJob ? 40 : kRow;
        // Apart from the job name, items are picked by their height of kRow, so a new item that
        // should move with the row needs exactly that height.
        for (const auto &item : band.items()) {
            if (item->name == QLatin1String("txtJobName"))
                item->rect.moveTop(jobTop);
            else if (!item->name.startsWith(QLatin1String("rule")) && item->rect.height() == kRow)
                item->rect.moveTop(rest);
        }
        // Runs after the move and rebuilds each rect from its line, so the rules stretch over the
        // whole band whatever the loop above did to unnamed ones.
        for (report::Item *rule : rules) {
            auto *line = static_cast<report::Line *>(rule);
            line->line.setP2(QPointF(line->line.x2(), band.height));
            line->rect = QRectF(line->line.p1(), line->line.p2()).normalized();
        }
    };
    // Counts the lines printed for the current run; the page header uses it to tell a continuation
    // page from a first page.
    const report::Aggregate *printedLines = &addCount(row, report::Aggregate::perGroup(invoice));

    // The footer: the buyer's message, the totals, currency and terms.
    report::Band &foot = lines.footer;
    foot.height = 136;
    foot.name = QStringLiteral("Footer");
    foot.addLine(QLineF(kQtyLeft, 0, kRight_, 0));
    foot.addField(QStringLiteral("BuyerMessage"), QRectF(kQtyLeft, 6, 380, 120))
        .named(QStringLiteral("txtBuyerMessage"))
        .wordWrap
        = true;
    const qreal captionLeft = 430, amountLeft = 600, amountWidth = kRight_ - amountLeft - 3;
    // Adds one caption and amount pair. An empty caption makes the caption a field named by
    // captionName instead of fixed text, as the tax rows need for their rate. The amount item is
    // returned, so a caller can style it.
    const auto total = [&](const QString &caption, const QString &captionName, const char *f,
                           qreal top, report::Condition when) {
        report::Item &c = caption.isEmpty() ? static_cast<report::Item &>(
                              foot.addField(captionName, QRectF(captionLeft, top, 170, kRow)))
                                            : static_cast<report::Item &>(foot.addLabel(
                                                caption, QRectF(captionLeft, top, 170, kRow)));
        c.named(QStringLiteral("lbl") + QLatin1String(f));
        report::Item &a = foot.addField(QString::fromLatin1(f),
                                  QRectF(amountLeft, top, amountWidth, kRow), kAmountFormat)
                              .aligned(kRight)
                              .named(QStringLiteral("txt") + QLatin1String(f));
        // The condition covers the amount alone; the caption prints whatever its text or field
        // holds.
        if (when)
            a.when(std::move(when));
        return &a;
    };
    total(QStringLiteral("税费小计"), {}, "Subtotal", 6, {});
    const auto notZero = [](const char *f) {
        return [field = QString::fromLatin1(f)](const report::Context &ctx) {
            return !ctx.field(field).value<Money>().isZero();
        };
    };
    total({}, QStringLiteral("Tax1DescriptionRate"), "Tax1Amount", 6 + kRow, notZero("Tax1Amount"));
    total({}, QStringLiteral("Tax2DescriptionRate"), "Tax2Amount", 6 + 2 * kRow,
        notZero("Tax2Amount"));
    total(QStringLiteral("单据总计"), {}, "InvoiceAmount", 10 + 3 * kRow, {})->bold();
    foot.addField(QStringLiteral("CurrencyName"), QRectF(captionLeft, 14 + 4 * kRow, 320, kRow))
        .named(QStringLiteral("txtCurrencyName"));
    foot.addField(QStringLiteral("Terms"), QRectF(captionLeft, 14 + 5 * kRow, 320, kRow))
        .named(QStringLiteral("txtTerms"));
    // The company's invoice message, when it has one.
    report::Band &message = foot.addChild(37);
    message.name = QStringLiteral("FooterChild");
    const QString invoiceMessage = invoiceMessage_;
    message.printIf
        = [invoiceMessage](const report::Context &) { return !invoiceMessage.isEmpty(); };
    message.addLabel(invoiceMessage, QRectF(kQtyLeft, 4, kRight_ - kQtyLeft, 30))
        .named(QStringLiteral("lblARInvoiceMessage"))
        .wordWrap
        = true;

    // The heading again on a page where an invoice goes on, with its page number.
    report::Band &continued = addBand(report::BandType::PageHeader, 354);
    continued.name = QStringLiteral("Header");
    // The count is zero at the top of an invoice's first page, where the master band prints the
    // same heading, and above zero once a line has been printed. The check keeps the heading from
    // appearing twice on a page.
    continued.printIf
        = [printedLines](const report::Context &) { return printedLines->count() > 0; };
    addHeading(continued, QStringLiteral("H"));
    const report::Group *group = &invoice;
    // Counts pages within the run, so the second copy of an invoice starts its numbering again.
    continued
        .addExpr(
            [group](const report::Context &ctx) {
                return QStringLiteral("页 %1").arg(ctx.pageInGroup(*group));
            },
            QRectF(600, 90, 150, kRow))
        .aligned(kRight)
        .named(QStringLiteral("lblPageNumber"));

    report::Band &pageFoot = addBand(report::BandType::PageFooter, 43);
    pageFoot.name = QStringLiteral("PageFooter");
    pageFoot.addLine(QLineF(kQtyLeft, 2, kRight_, 2), 0.5);
    pageFoot.addLabel(heading_.footerFirst, QRectF(kQtyLeft, 6, kRight_ - kQtyLeft, 15))
        .aligned(Qt::AlignCenter)
        .pointSize(8)
        .named(QStringLiteral("lblPageFooter1"));
    pageFoot.addLabel(heading_.footerSecond, QRectF(kQtyLeft, 22, kRight_ - kQtyLeft, 15))
        .aligned(Qt::AlignCenter)
        .pointSize(8)
        .named(QStringLiteral("lblPageFooter2"));
}

} // namespace retail

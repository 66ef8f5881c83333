/*
 * Lays out printed sales invoices as a banded report. The constructor reads the company heading,
 * loads the invoices and their lines into two in-memory row sources joined on the invoice key, and
 * then builds the bands, which name the sources' fields as text. The invoice key drives a group
 * that starts a new page; the heading is the detail band, the lines are a sub-detail and the
 * totals are that sub-detail's footer. A line count per invoice decides whether a page header
 * repeats the heading. One column table places headings, cells and rules alike.
 */
#include "sales/ARInvoiceReport.h"

#include "base/Money.h"
#include "core/RoundOff.h"

#include <QDate>
#include <QHash>

#include <algorithm>

namespace sales {

namespace {

    // Two sections split by the semicolon: amounts from zero up, then negative ones in
    // parentheses, so -1234.5 prints as (1,234.50). The column table spells the same text as plain
    // literals, so a change here has to be made there too.
    const QString kAmountFormat = QStringLiteral("#,###,##0.00#;(#,###,##0.00#)");
    const QString kQuantityFormat = QStringLiteral("#,##0.##");
    // The mm here is the month, unlike in Qt's own date formats, where it means minutes.
    const QString kDateFormat = QStringLiteral("yyyy-mm-dd");
    constexpr int kLeft = Qt::AlignLeft | Qt::AlignVCenter;
    constexpr int kRight = Qt::AlignRight | Qt::AlignVCenter;
    constexpr int kCentre = Qt::AlignHCenter | Qt::AlignVCenter;

    // The printable width between the margins of A4 portrait.
    constexpr qreal kWidth = 718;
    constexpr qreal kRow = 17;

    // The columns of the lines. The description stands at 225 and is 300 wide, in the line band
    // and both headings alike.
    struct Column
    {
        const char *caption;
        // Has to be one of the names load() gives lines_; the printed field is named after it too,
        // as in txtItemNo.
        const char *field;
        qreal left;
        qreal width;
        int alignment;
        const char *format;
    };
    // Each left is the left plus the width of the column before: 525 + 46 = 571, 571 + 62 = 633.
    // The last column ends at 651 + 67 = 718, which is kWidth, where the right rule stands.
    // build() picks columns 2 and 5 by index for the footer, so adding or moving a column means
    // checking those indexes and kDescription.
    const Column kColumns[] = {
        { "商品编号", "ItemNo", 0, 225, kLeft, "" },
        { "商品名称", "LineDescription", 225, 300, kLeft, "" },
        { " 数量", "Quantity", 525, 46, kRight, "#,##0.##" },
        { " 单价", "UnitPrice", 571, 62, kRight, "#,###,##0.00#;(#,###,##0.00#)" },
        { "税", "ApplicableTaxCodes", 633, 18, kCentre, "" },
        { "未付款", "ExtAmount", 651, 67, kRight, "#,###,##0.00#;(#,###,##0.00#)" },
    };
    constexpr int kDescription = 1;

    // For the quantity column this gives 528 to 568 inside 525 to 571.
    QRectF cell(const Column &c, qreal top, qreal height = kRow)
    {
        // A little room inside the rules.
        return QRectF(c.left + 3, top, c.width - 6, height);
    }

    // NULL becomes an empty string, so the isEmpty() tests on addresses and on the line
    // description treat NULL and empty text alike.
    QString text(const QVariant &v)
    {
        return v.isNull() ? QString() : v.toString();
    }

    // Keeps NULL as an empty variant instead of turning it into an amount of 0. The stored integer
    // is Money's raw value, hence fromRaw().
    QVariant money(const QVariant &stored)
    {
        return stored.isNull() ? QVariant()
                               : QVariant::fromValue(Money::fromRaw(stored.toLongLong()));
    }

    // Dates are read as ISO text; text that does not parse gives an invalid QDate, not an
    // exception.
    QVariant date(const QVariant &stored)
    {
        if (stored.isNull())
            return {};
        return QDate::fromString(stored.toString(), Qt::ISODate);
    }

    // "?, ?, ?" for `count` values.
    QString placeholders(qsizetype count)
    {
        QStringList marks;
        marks.fill(QStringLiteral("?"), count);
        return marks.join(QStringLiteral(", "));
    }

    // Reads the rows of `sql`, whose one "%1" takes the placeholders of a batch of keys, for
    // every batch of `keys`.
    template <class Row>
    void readInBatches(
        store::Database &db, const QString &sql, const std::vector<qint64> &keys, Row row)
    {
        // Bounds the number of values bound to one statement, however many invoices are asked for:
        // 1000 keys run as 400, 400 and 200. With no keys the loop does not run, so no statement
        // with an empty IN list is prepared.
        constexpr size_t batch = 400;
        for (size_t from = 0; from < keys.size(); from += batch) {
            const size_t to = std::min(keys.size(), from + batch);
            // Prepared afresh for each batch, because the last one may hold fewer keys and so need
            // fewer question marks.
            store::Statement st = db.prepare(sql.arg(placeholders(qsizetype(to - from))));
            // Parameters count from 1 in every batch: keys[400] is parameter 1 of the second one.
            for (size_t i = from; i < to; ++i)
                st.bind(int(i - from + 1), keys[i]);
            while (st.step())
                row(st);
        }
    }

} // namespace

InvoiceCompanyHeading InvoiceCompanyHeading::from(const QString &companyName,
    const QString &addressLine1, const QString &addressLine2, const QString &addressLine3,
    const QString &phone, const QString &taxNo)
{
    InvoiceCompanyHeading h;
    h.name = companyName;
    h.address = addressLine1;
    // Each optional part brings its own separator, so an empty one leaves no gap: "A", "" and "C"
    // give "A, C".
    if (!addressLine2.isEmpty())
        h.address += QStringLiteral(", ") + addressLine2;
    if (!addressLine3.isEmpty())
        h.address += QStringLiteral(", ") + addressLine3;
    h.phone = phone.isEmpty() ? QString() : QStringLiteral("电话: ") + phone;
    h.footerFirst = companyName;
    if (!taxNo.isEmpty())
        h.footerFirst += QStringLiteral("     ") + taxNo;
    // Joins the finished address and the captioned telephone text, so both have to be set before
    // this.
    h.footerSecond = h.address + QStringLiteral("   ") + h.phone;
    return h;
}

InvoiceCompanyHeading InvoiceCompanyHeading::read(store::Database &db)
{
    // Only the first row is read, so with several companies the lowest CompanyNo supplies the
    // heading.
    store::Statement st = db.prepare(
        QStringLiteral("SELECT CompanyName, AddressLine1, AddressLine2, AddressLine3, Phone, TaxNo "
                       "FROM Company ORDER BY CompanyNo"));
    if (!st.step())
        return from({}, {}, {}, {}, {}, {});
    return from(text(st.column(0)), text(st.column(1)), text(st.column(2)), text(st.column(3)),
        text(st.column(4)), text(st.column(5)));
}

const QStringList &TrptARInvoice::promotionLines()
{
    static const QStringList lines { QStringLiteral("财务进销存管理系统"),
        QStringLiteral("总帐 · 应收 · 应付 · 库存 · 零售"),
        QStringLiteral("一套软件管好您的生意") };
    return lines;
}

TrptARInvoice::TrptARInvoice(const store::DatabasePtr &db, const std::vector<qint64> &invoices)
{
    title = QStringLiteral("销售单据");
    // Has to come before build(), which passes these texts to labels as fixed captions.
    heading_ = InvoiceCompanyHeading::read(*db);
    load(*db, invoices);
    build();
}

TrptARInvoice::~TrptARInvoice() = default;

// Fills both sources. Values are matched to field names by position, so a field added to
// setFields() needs its value at the same place in the rows appended below.
void TrptARInvoice::load(store::Database &db, const std::vector<qint64> &invoices)
{
    invoices_.setFields(
        { "ARInvoiceID", "InvoiceNo", "InvoiceDate", "PurchaseOrderNo", "InvoiceAmount", "Subtotal",
            "TimeInvoice", "CustomerNo", "CustomerName", "WarehouseName" });
    lines_.setFields({ "LineInvoiceID", "ItemNo", "LineDescription", "Quantity", "UnitPrice",
        "ApplicableTaxCodes", "ExtAmount" });

    // The invoices in the order asked for, whatever order the batches come back in.
    QHash<qint64, QVariantList> byKey;
    // The inner join drops an invoice whose customer does not exist, while a missing warehouse
    // only leaves its name empty.
    readInBatches(db,
        QStringLiteral("SELECT I.ARInvoiceID, I.InvoiceNo, I.InvoiceDate, I.PurchaseOrderNo, "
                       "I.InvoiceAmount, I.TimeInvoice, C.CustomerNo, C.CustomerName, "
                       "W.WarehouseName FROM ARInv I "
                       "INNER JOIN Customer C ON I.CustomerID = C.CustomerID "
                       "LEFT JOIN Warehse W ON W.WarehouseID = I.WarehouseID "
                       "WHERE I.ARInvoiceID IN (%1)"),
        invoices, [&byKey](store::Statement &st) {
            // One stored amount fills both InvoiceAmount and Subtotal, so the two totals in the
            // footer show the same figure.
            const QVariant amount = money(st.column(4));
            byKey.insert(st.columnInt64(0),
                { st.columnInt64(0), text(st.column(1)), date(st.column(2)), text(st.column(3)),
                    amount, amount, !st.columnIsNull(5) && st.columnInt64(5) != 0,
                    text(st.column(6)), text(st.column(7)), text(st.column(8)) });
        });
    // A key that brought no row is passed over. The entry is erased once its row has been moved
    // out, so a key given twice yields one invoice row, at its first place.
    for (qint64 key : invoices) {
        auto found = byKey.find(key);
        if (found != byKey.end()) {
            invoices_.append(std::move(found.value()));
            byKey.erase(found);
        }
    }

    // Seq orders the lines within an invoice. The order of the invoices among themselves need not
    // follow the request, since the link below pairs lines with their invoice by key.
    readInBatches(db,
        QStringLiteral("SELECT D.ARInvoiceID, T.ItemNo, D.ItemOvDesc, T.ItemDescription, "
                       "D.Quantity, D.UnitPrice FROM ARInvDet D "
                       "LEFT JOIN Item T ON T.ItemID = D.ItemID "
                       "WHERE D.ARInvoiceID IN (%1) ORDER BY D.ARInvoiceID, D.Seq"),
        invoices, [this](store::Statement &st) {
            const QString override = text(st.column(2));
            // A missing quantity or price counts as 0 in the product but goes into the row as an
            // empty variant, so the line keeps an amount of 0 beside the empty field.
            const double quantity = st.columnIsNull(4) ? 0.0 : st.column(4).toDouble();
            const Money price = Money::fromRaw(st.columnIsNull(5) ? 0 : st.columnInt64(5));
            // Rounded once, on the product and not on the price: 3 at 1.333 is 3.999 and becomes
            // 4.00.
            const Money extended = Money::fromDouble(
                core::roundCents(price.toLongDouble() * static_cast<long double>(quantity)));
            lines_.append({ st.columnInt64(0), text(st.column(1)),
                override.isEmpty() ? text(st.column(3)) : override,
                st.columnIsNull(4) ? QVariant() : QVariant(quantity),
                st.columnIsNull(5) ? QVariant() : QVariant::fromValue(price), QString(),
                QVariant::fromValue(extended) });
        });
    lines_.linkTo(&invoices_, QStringLiteral("ARInvoiceID"), QStringLiteral("LineInvoiceID"));
    setSource(&invoices_);
}

namespace {

    // Company name, address and telephone at the top of a heading.
    void addCompanyBlock(report::Band &band, const InvoiceCompanyHeading &h)
    {
        band.addLabel(h.name, QRectF(0, 0, 460, 24))
            .pointSize(14)
            .bold()
            .named(QStringLiteral("lblCompanyName"));
        band.addLabel(h.address, QRectF(0, 26, 460, 16)).named(QStringLiteral("lblCompanyAddress"));
        band.addLabel(h.phone, QRectF(0, 42, 460, 16)).named(QStringLiteral("lblCompanyPhone"));
    }

    // Number, date, warehouse, order number and customer, from `top` down.
    void addInvoiceBlock(report::Band &band, qreal top, const QString &suffix)
    {
        // The suffix keeps the names apart where both headings use this block: txtInvoiceNo and
        // txtInvoiceNoCont.
        const auto pair = [&](const QString &caption, const QString &field, qreal x, qreal y) {
            band.addLabel(caption, QRectF(x, y, 64, kRow)).bold();
            band.addField(field, QRectF(x + 66, y, 190, kRow),
                    field == QLatin1String("InvoiceDate") ? kDateFormat : QString())
                .named(QStringLiteral("txt") + field + suffix);
        };
        band.addField(QStringLiteral("CustomerNo"), QRectF(0, top, 100, kRow))
            .bold()
            .named(QStringLiteral("txtCustomerNo") + suffix);
        band.addField(QStringLiteral("CustomerName"), QRectF(0, top + kRow + 2, 300, kRow))
            .bold()
            .named(QStringLiteral("txtCustomerName") + suffix);
        // Four rows, 19 apart. With top at 126 the last one ends at 200, clear of the column
        // headings at 212; in the repeated heading top is 62 and it ends at 136, above 144.
        pair(QStringLiteral("单据编号"), QStringLiteral("InvoiceNo"), 380, top);
        pair(QStringLiteral("单据日期"), QStringLiteral("InvoiceDate"), 380, top + kRow + 2);
        pair(
            QStringLiteral("仓库门市"), QStringLiteral("WarehouseName"), 380, top + 2 * (kRow + 2));
        pair(
            QStringLiteral("订单号"), QStringLiteral("PurchaseOrderNo"), 380, top + 3 * (kRow + 2));
    }

    // The column headings in a framed row at `top`.
    void addColumnHeadings(report::Band &band, qreal top)
    {
        // The frame is 21 high and has to fit the band: 212 + 21 = 233 of 236 in the full heading,
        // 144 + 21 = 165 of 170 in the repeated one.
        band.addFrame(QRectF(0, top, kWidth, kRow + 4));
        for (const Column &c : kColumns) {
            band.addLabel(QString::fromUtf8(c.caption), cell(c, top + 2))
                .aligned(c.alignment)
                .bold();
        }
    }

} // namespace

void TrptARInvoice::build()
{
    font = report::reportFont(9);

    // Each invoice begins a page of its own; the group gives the invoice's own page numbers.
    report::Group &invoice = addGroup(report::fieldExpr(QStringLiteral("ARInvoiceID")));
    invoice.header.forceNewPage = true;
    invoice.keepWithDetail = false;

    // The heading, once per invoice.
    report::Band &head = addBand(report::BandType::Detail, 236);
    head.name = QStringLiteral("bandInvoiceHeading");
    addCompanyBlock(head, heading_);
    head.addLabel(QStringLiteral("Velmora"), QRectF(518, 0, 200, 22))
        .pointSize(13)
        .bold()
        .aligned(kRight)
        .named(QStringLiteral("lblProduct"));
    // Three lines end at 24 + 3 * 14 = 66, above the title at 76; a fourth would reach 80 and run
    // into it.
    for (int i = 0; i < promotionLines().size(); ++i) {
        head.addLabel(promotionLines()[i], QRectF(478, 24 + 14 * i, 240, 14))
            .pointSize(7)
            .aligned(kRight)
            .named(QStringLiteral("lblPromotion%1").arg(i + 1));
    }
    head.addLabel(QStringLiteral("销售单据"), QRectF(0, 76, kWidth, 32))
        .pointSize(18)
        .bold()
        .aligned(Qt::AlignCenter)
        .named(QStringLiteral("lblInvoice"));
    head.addLine(QLineF(259, 110, 459, 110), 1.5);
    addInvoiceBlock(head, 126, {});
    addColumnHeadings(head, 212);

    // One row per line, between vertical rules; an invoice made from time sheets has no item
    // number to set apart, so the rule before the description is left out for it.
    report::SubDetail &lines = addSubDetail(&lines_, kRow);
    // The totals are this sub-detail's footer, so it has to print for an invoice without lines as
    // well.
    lines.printIfEmpty = true;
    report::Band &row = lines.band;
    row.name = QStringLiteral("bandLine");
    for (const Column &c : kColumns) {
        row.addField(QString::fromLatin1(c.field), cell(c, 0), QString::fromUtf8(c.format))
            .aligned(c.alignment)
            .named(QStringLiteral("txt") + QString::fromLatin1(c.field));
    }
    row.addLine(QLineF(0, 0, 0, kRow)).named(QStringLiteral("ruleLeft"));
    for (const Column &c : kColumns) {
        // The left edge already has its rule, ruleLeft.
        if (c.left == 0)
            continue;
        report::Item &rule = row.addLine(QLineF(c.left, 0, c.left, kRow));
        // c is a reference into kColumns, so its address tells which column it is; with a copy as
        // loop variable this would never match.
        if (&c == &kColumns[kDescription]) {
            rule.named(QStringLiteral("ruleDescription"));
            // Decided while printing, for the current invoice: TimeInvoice is a field of the
            // invoice row, not of the line, hence masterField().
            rule.when([](const report::Context &ctx) {
                return !ctx.masterField(QStringLiteral("TimeInvoice")).toBool();
            });
        }
    }
    row.addLine(QLineF(kWidth, 0, kWidth, kRow)).named(QStringLiteral("ruleRight"));
    // Counts line rows per invoice group. The pointer is kept for the condition of the page header
    // below.
    const report::Aggregate *printedLines = &addCount(row, report::Aggregate::perGroup(invoice));

    // The invoice's footer.
    report::Band &foot = lines.footer;
    foot.height = 50;
    foot.name = QStringLiteral("bandInvoiceFooter");
    foot.addLine(QLineF(0, 0, kWidth, 0));
    const Column &amount = kColumns[5];
    foot.addLabel(QStringLiteral("小计"), QRectF(kColumns[2].left, 6, 56, kRow)).bold();
    // The totals may be wider than a line's amount: they take the room left of the column too.
    const QRectF totals(amount.left - 60, 0, amount.width + 57, kRow);
    // The totals run from 651 - 60 = 591 to 591 + 124 = 715, the same right edge as the line
    // amounts, and start clear of their captions, which end at 525 + 56 = 581.
    foot.addField(QStringLiteral("Subtotal"), totals.translated(0, 6), kAmountFormat)
        .aligned(kRight)
        .named(QStringLiteral("txtSubtotal"));
    foot.addLabel(QStringLiteral("单据总计"), QRectF(kColumns[2].left, 26, 56, kRow)).bold();
    foot.addField(QStringLiteral("InvoiceAmount"), totals.translated(0, 26), kAmountFormat)
        .aligned(kRight)
        .bold()
        .named(QStringLiteral("txtInvoiceAmount"));

    // The heading again on a page where an invoice goes on, with the invoice's page number.
    report::Band &continued = addBand(report::BandType::PageHeader, 170);
    continued.name = QStringLiteral("bandContinued");
    // A count of 0 means that no line of the invoice has printed yet, so the full heading serves
    // and this one stays off.
    continued.printIf
        = [printedLines](const report::Context &) { return printedLines->count() > 0; };
    addCompanyBlock(continued, heading_);
    // The lambda runs while pages are made, after build() has returned, so it captures the group's
    // address by value.
    const report::Group *group = &invoice;
    continued
        .addExpr(
            [group](const report::Context &ctx) {
                return QStringLiteral("页 %1").arg(ctx.pageInGroup(*group));
            },
            QRectF(578, 0, 140, 20))
        .aligned(kRight)
        .named(QStringLiteral("txtInvoicePage"));
    addInvoiceBlock(continued, 62, QStringLiteral("Cont"));
    addColumnHeadings(continued, 144);

    // Every page ends with the company's name, tax number, address and telephone.
    report::Band &pageFoot = addBand(report::BandType::PageFooter, 40);
    pageFoot.addLine(QLineF(0, 2, kWidth, 2), 0.5);
    pageFoot.addLabel(heading_.footerFirst, QRectF(0, 6, kWidth, 15))
        .aligned(Qt::AlignCenter)
        .pointSize(8)
        .named(QStringLiteral("lblFooterFirst"));
    pageFoot.addLabel(heading_.footerSecond, QRectF(0, 22, kWidth, 15))
        .aligned(Qt::AlignCenter)
        .pointSize(8)
        .named(QStringLiteral("lblFooterSecond"));
}

} // namespace sales

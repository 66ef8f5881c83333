/*
 * Supplies a sample sales report: rows computed from their index, and a list that groups them by
 * customer. Since nothing is random, the same arguments give the same rows on each run. The list's
 * constructor sets up the frame and detail band first, then the group and its totals, because the
 * bands added after them print those totals and the continuation heading tests the customer's line
 * count.
 */
#include "support/DemoReport.h"

#include "report/ListFrame.h"

#include <QDate>

namespace testsupport {

using namespace report;

namespace {

    // Negative amounts take the second section and appear in parentheses. The price and amount
    // columns below spell out the same pattern, so change them together.
    const QString kAmountFormat = QStringLiteral("#,###,##0.00#;(#,###,##0.00#)");

    // demoSalesRows() picks from this list with % 5 and from the item names with % 8; those
    // numbers must follow the lengths of the arrays.
    const char *const kCustomerNames[] = { "华北机电设备有限公司", "上海东方汽配商行",
        "广州南方贸易公司", "成都天府五金店", "武汉长江配件批发部" };
    const char *const kItemNames[] = { "刹车片", "机油滤清器", "火花塞", "雨刮器", "前大灯总成",
        "空气滤清器", "正时皮带", "减震器" };

    const int kLeft = Qt::AlignLeft | Qt::AlignVCenter;
    const int kRight = Qt::AlignRight | Qt::AlignVCenter;

    // The numbers are left edge and width, with a gap of 2 between columns. Amount spans 590 to
    // 718, and the totals further down repeat 590 and 128 to line up beneath it.
    const ListColumn kColumns[] = {
        { "单据编号", "InvoiceNo", 0, 70, kLeft },
        { "日期", "InvoiceDate", 72, 78, kLeft, "yyyy-mm-dd" },
        { "商品编号", "ItemNo", 152, 70, kLeft },
        { "商品名称", "ItemDescription", 224, 200, kLeft },
        { "数量", "Quantity", 426, 60, kRight, "#,##0.##" },
        { "单价", "UnitPrice", 488, 100, kRight, "#,###,##0.00#;(#,###,##0.00#)" },
        { "金额", "Amount", 590, 128, kRight, "#,###,##0.00#;(#,###,##0.00#)" },
    };
    constexpr qreal kBodyWidth = listBodyWidth;
    constexpr qreal kLine = listLineHeight;

} // namespace

std::unique_ptr<VectorSource> demoSalesRows(int rowCount, int rowsPerCustomer)
{
    auto rows = std::make_unique<VectorSource>();
    // The values appended below must keep this order.
    rows->setFields({ "CustomerNo", "CustomerName", "InvoiceNo", "InvoiceDate", "ItemNo",
        "ItemDescription", "Quantity", "UnitPrice", "Amount" });
    const QDate start(2024, 1, 2);
    for (int i = 0; i < rowCount; ++i) {
        // The lower bound of 1 avoids dividing by zero; a count of 0 or less gives each row its
        // own customer.
        const int customer = i / std::max(rowsPerCustomer, 1);
        // 7 and 8 share no factor, so any eight successive rows of one customer show eight
        // different items.
        const int item = (i * 7 + customer) % 8;
        // Runs from 1 to 12; row 1 gives 1 + 37 % 12 = 2.
        const double quantity = 1 + (i * 37) % 12;
        // Prices run from 12.50 to 22.25 in steps of 0.25; row 1 gives 125000 + 2500 * 13 =
        // 157500, which is 15.75.
        const Money price = Money::fromRaw(125000 + 2500 * ((i * 13) % 40));
        // Customer numbers are padded to four digits (C0001). Names repeat after five customers,
        // so a number is added: the first customer gets 1, the sixth the same name with 2. Three
        // successive rows share an invoice number and date, and the next three move both on by
        // one.
        rows->append({ QStringLiteral("C%1").arg(customer + 1, 4, 10, QLatin1Char('0')),
            QString::fromUtf8(kCustomerNames[customer % 5]) + QString::number(customer / 5 + 1),
            QString::number(10001 + i / 3), start.addDays(i / 3),
            QStringLiteral("P%1").arg(item + 100), QString::fromUtf8(kItemNames[item]), quantity,
            QVariant::fromValue(price), QVariant::fromValue((price * quantity).roundedToCents()) });
    }
    return rows;
}

DemoSalesList::DemoSalesList(RowSource *rows)
{
    setSource(rows);
    Band &titleBand = addStandardListFrame(
        *this, QStringLiteral("销售明细表"), kColumns, PageNumbering::PageOfPages);
    // Makes room for the subtitle, which reaches down to 30 + 18 = 48.
    titleBand.height = 52;
    titleBand.addLabel(QStringLiteral("按客户分组"), QRectF(0, 30, kBodyWidth, 18))
        .aligned(Qt::AlignCenter);

    Band &detail = addListDetail(*this, kColumns);

    customer = &addGroup(fieldExpr(QStringLiteral("CustomerNo")), 24, 26);
    // The count and the sum are fed by the detail band and kept per customer, while the grand
    // total below has no group and runs on across customers.
    customerLines = &addCount(detail, Aggregate::perGroup(*customer));
    customerTotal
        = &addSum(fieldExpr(QStringLiteral("Amount")), detail, Aggregate::perGroup(*customer));
    grandTotal = &addSum(fieldExpr(QStringLiteral("Amount")), detail);

    Band &heading = customer->header;
    heading.addLabel(QStringLiteral("客户:"), QRectF(0, 4, 40, kLine)).bold();
    heading.addField(QStringLiteral("CustomerNo"), QRectF(42, 4, 70, kLine)).bold();
    heading.addField(QStringLiteral("CustomerName"), QRectF(114, 4, 300, kLine))
        .bold()
        .named("txtCustomerName");

    Band &footer = customer->footer;
    footer.addLine(QLineF(590, 2, kBodyWidth, 2));
    footer.addLabel(QStringLiteral("客户合计:"), QRectF(224, 4, 100, kLine)).bold();
    footer.addAggregate(*customerLines, QRectF(326, 4, 100, kLine), QStringLiteral("0 笔"))
        .named("totCustomerLines");
    footer.addAggregate(*customerTotal, QRectF(590, 4, 128, kLine), kAmountFormat)
        .aligned(kRight)
        .bold()
        .named("totCustomer");

    Band &summary = addBand(BandType::Summary, 30);
    summary.addLine(QLineF(590, 4, kBodyWidth, 4), 1.5);
    summary.addLabel(QStringLiteral("合计报告:"), QRectF(224, 8, 100, kLine)).bold();
    summary.addAggregate(*grandTotal, QRectF(590, 8, 128, kLine), kAmountFormat)
        .aligned(kRight)
        .bold()
        .named("totGrand");

    // The continuation heading: only on a page where a customer's lines go on
    // from the page before, that is while the customer has printed lines.
    Band &continued = addBand(BandType::PageHeader, 22);
    // The lambda copies this pointer and reads the count whenever the condition is evaluated, so
    // the aggregate must live as long as the band. After four printed lines of a customer the
    // count is 4 and the heading appears.
    const Aggregate *lines = customerLines;
    continued.printIf = [lines](const Context &) { return lines->count() > 0; };
    continued.addLabel(QStringLiteral("(续) 客户:"), QRectF(0, 2, 70, kLine)).named("lblContinued");
    continued.addField(QStringLiteral("CustomerNo"), QRectF(72, 2, 70, kLine));
    continued.addField(QStringLiteral("CustomerName"), QRectF(144, 2, 300, kLine));
    // Copied into the lambda in the same way, so that the page number shown is the one within this
    // customer's group and not that of the report.
    const Group *group = customer;
    continued
        .addExpr(
            [group](const Context &ctx) {
                return QStringLiteral("第 %1 页").arg(ctx.pageInGroup(*group));
            },
            QRectF(598, 2, 120, kLine))
        .aligned(kRight)
        .named("lblCustomerPage");
}

} // namespace testsupport

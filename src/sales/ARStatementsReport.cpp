/*
 * Prints customer statements, each starting on a new page, from lines held in memory. load runs
 * first: it fetches the company, the currencies and the open invoices, drops customers below the
 * minimums and copies each customer's heading into every one of its lines. The bands then print
 * from those lines through rows_. Two marks steer the headings: continuing_ says that a customer's
 * invoices have begun, and statementPage_ counts the pages within that customer's statement.
 */
#include "sales/ARStatementsReport.h"

#include "report/Format.h"
#include "report/ListFrame.h"
#include "store/Query.h"

#include <QHash>

namespace sales {

namespace {

    const QString kStatementMoney = QStringLiteral("#,###,##0.00#;(#,###,##0.00#)");
    constexpr int kStmtLeft = Qt::AlignLeft | Qt::AlignVCenter;
    constexpr int kStmtRight = Qt::AlignRight | Qt::AlignVCenter;
    constexpr qreal kStmtLine = 16;

    // The invoice columns: description, number, date, amount, owing.
    struct StmtColumn
    {
        const char *caption;
        const char *field;
        qreal x;
        qreal width;
        int alignment;
        const char *format;
    };
    // The field names must match those given to rows_. The constructor and addHeading pick columns
    // 2, 3 and 4 by position for the total and the receivables caption, so the order matters.
    constexpr StmtColumn kStmtColumns[] = {
        { "摘要", "Description", 0, 262, kStmtLeft, "" },
        { "单据编号", "InvoiceNo", 268, 84, kStmtLeft, "" },
        { "日期", "InvoiceDate", 356, 70, kStmtLeft, "dd mmm yy" },
        { "金额", "InvoiceAmount", 430, 140, kStmtRight, "#,###,##0.00#;(#,###,##0.00#)" },
        { "未付金额", "Owing", 578, 140, kStmtRight, "#,###,##0.00#;(#,###,##0.00#)" },
    };

    // Both headings have this height, and the captions and the rule are placed upwards from it, so
    // changing it moves them in both.
    constexpr qreal kStmtHeadingHeight = 196;

} // namespace

// Each field has a getter that gives a QVariant. Most text fields add one that returns the stored
// text by reference, and the two money fields one that returns the raw integer, with nullptr in
// the unused text place. rows_ is tied to lines_ here while that is still empty.
TrptARStatements::TrptARStatements(const store::DatabasePtr &db, const StatementChoice &choice)
    // A customer without a currency has nothing under CurrencyName (an empty text where it
    // prints).
    : rows_(
        { { "CustomerID", [](const Line &l) { return QVariant(l.customerId); } },
            { "CustomerNo", [](const Line &l) { return QVariant(l.customerNo); },
                [](const Line &l) -> const QString & { return l.customerNo; } },
            { "CustomerName", [](const Line &l) { return QVariant(l.customerName); },
                [](const Line &l) -> const QString & { return l.customerName; } },
            { "AddressLine1", [](const Line &l) { return QVariant(l.address[0]); },
                [](const Line &l) -> const QString & { return l.address[0]; } },
            { "AddressLine2P", [](const Line &l) { return QVariant(l.address[1]); },
                [](const Line &l) -> const QString & { return l.address[1]; } },
            { "AddressLine3P", [](const Line &l) { return QVariant(l.address[2]); },
                [](const Line &l) -> const QString & { return l.address[2]; } },
            { "AddressLine4P", [](const Line &l) { return QVariant(l.address[3]); },
                [](const Line &l) -> const QString & { return l.address[3]; } },
            { "CurrencyName",
                [](const Line &l) { return l.hasCurrency ? QVariant(l.currencyName) : QVariant(); },
                [](const Line &l) -> const QString & { return l.currencyName; } },
            { "CustomerMessage", [](const Line &l) { return QVariant(l.message); },
                [](const Line &l) -> const QString & { return l.message; } },
            { "InvoiceNo", [](const Line &l) { return QVariant(l.invoiceNo); },
                [](const Line &l) -> const QString & { return l.invoiceNo; } },
            { "InvoiceDate", [](const Line &l) { return QVariant(l.invoiceDate); } },
            { "Description", [](const Line &l) { return QVariant(l.description); },
                [](const Line &l) -> const QString & { return l.description; } },
            { "InvoiceAmount", [](const Line &l) { return QVariant::fromValue(l.amount); }, nullptr,
                [](const Line &l) -> qint64 { return l.amount.raw(); } },
            { "Owing", [](const Line &l) { return QVariant::fromValue(l.owing); }, nullptr,
                [](const Line &l) -> qint64 { return l.owing.raw(); } },
            { "DueDate", [](const Line &l) { return QVariant(l.dueDate); } } },
        &lines_)
{
    title = QStringLiteral("AR Statements");
    font = report::reportFont(8);
    asOfText_ = report::displayText(QVariant(choice.asOf), QStringLiteral("dd mmmm yyyy"));
    // Must come before the headings are built: addHeading puts the company lines into labels as
    // they are at that moment. The same holds for the as-of text above.
    load(db, choice);
    setSource(&rows_);

    // Nothing prints above the statements; the band resets the marks for each preparation.
    report::Band &start = addBand(report::BandType::Title, 0);
    start.beforePrint = [this](report::Band &, const report::Context &) {
        continuing_ = false;
        statementPage_ = 1;
    };

    report::Band &overflow = addBand(report::BandType::ColumnHeader, kStmtHeadingHeight);
    // The repeated heading belongs only on a page where a customer's invoices carry on; the first
    // page has the group's own heading.
    overflow.printIf = [this](const report::Context &) { return continuing_; };
    // Counted before the band prints, so the page number in it is already the new one: the
    // customer's second page shows 2.
    overflow.beforePrint = [this](report::Band &, const report::Context &) {
        if (continuing_)
            ++statementPage_;
    };
    addHeading(overflow, true);

    // The footer is 3 * 16 + 14 = 62 high. The customer message starts at 25 and takes two lines
    // of 16, so it ends at 57 and leaves 5 free.
    report::Group &customer = addGroup(
        report::fieldExpr(QStringLiteral("CustomerID")), kStmtHeadingHeight, 3 * kStmtLine + 14);
    customer.header.forceNewPage = true;
    // Each customer starts afresh: page 1, and no repeated heading until an invoice has been
    // printed.
    customer.header.beforePrint = [this](report::Band &, const report::Context &) {
        continuing_ = false;
        statementPage_ = 1;
    };
    addHeading(customer.header, false);

    report::Band &detail = addBand(report::BandType::Detail, kStmtLine + 2);
    // From the first invoice on, a page break falls inside the statement and calls for the
    // repeated heading.
    detail.beforePrint = [this](report::Band &, const report::Context &) { continuing_ = true; };
    for (const StmtColumn &c : kStmtColumns) {
        const QString field = QString::fromLatin1(c.field);
        detail.addField(field, QRectF(c.x, 1, c.width, kStmtLine), QString::fromUtf8(c.format))
            .aligned(c.alignment)
            .named(field);
    }

    report::Band &footer = customer.footer;
    // The rule runs over the owing column only, the one that is totalled.
    footer.addLine(QLineF(kStmtColumns[4].x, 2, report::listBodyWidth, 2), 0.5);
    footer.addLabel(QStringLiteral("合计:"), QRectF(kStmtColumns[2].x, 5, 70, kStmtLine))
        .bold()
        .named(QStringLiteral("lblTotal"));
    footer.addField(QStringLiteral("CurrencyName"), QRectF(kStmtColumns[3].x, 5, 140, kStmtLine))
        .aligned(kStmtRight)
        .named(QStringLiteral("CurrencyName"));
    // Added up from the invoice lines and kept per customer group, so one customer's total does
    // not run into the next.
    report::Aggregate &owing = addSum(
        report::fieldExpr(QStringLiteral("Owing")), detail, report::Aggregate::perGroup(customer));
    footer
        .addAggregate(
            owing, QRectF(kStmtColumns[4].x, 5, kStmtColumns[4].width, kStmtLine), kStatementMoney)
        .aligned(kStmtRight)
        .bold()
        .named(QStringLiteral("SumOwing"));
    // Placed below the total line; the text wraps within two lines' height.
    auto &message = footer.addField(QStringLiteral("CustomerMessage"),
        QRectF(0, 5 + kStmtLine + 4, report::listBodyWidth, 2 * kStmtLine));
    message.wordWrap = true;
    message.aligned(Qt::AlignLeft | Qt::AlignTop).named(QStringLiteral("CustomerMessage"));
}

// Draws one layout into both the group heading and the repeated one, so a change here shows on
// first and later pages alike. The repeated one also gets the page number and a caption over the
// amounts.
void TrptARStatements::addHeading(report::Band &band, bool overflow)
{
    // Names of the overflow heading's items end in "2", so that a page's texts say which heading
    // printed them.
    const QString tag = overflow ? QStringLiteral("2") : QString();
    const auto name = [&](const char *base) { return QString::fromLatin1(base) + tag; };

    band.addLabel(companyLines_[0], QRectF(0, 0, 400, 20))
        .bold()
        .pointSize(12)
        .named(name("lblCompanyName"));
    for (int n = 1; n <= 3; ++n) {
        band.addLabel(companyLines_[n], QRectF(0, 22 + (n - 1) * kStmtLine, 400, kStmtLine))
            .named(name("lblCompanyAddress") + QString::number(n));
    }
    band.addLabel(QStringLiteral("报告"), QRectF(report::listBodyWidth - 220, 0, 220, 20))
        .bold()
        .pointSize(12)
        .aligned(kStmtRight)
        .named(name("lblReport"));
    band.addLabel(asOfText_, QRectF(report::listBodyWidth - 220, 22, 220, kStmtLine))
        .aligned(kStmtRight)
        .named(name("lblAsOfDate"));
    if (overflow) {
        // An expression and not a label, because the number has to be read when the page prints; a
        // label would keep the value from when the report was built.
        band.addExpr(
                [this](const report::Context &) {
                    return QVariant(QStringLiteral("页 ") + QString::number(statementPage_));
                },
                QRectF(report::listBodyWidth - 220, 22 + kStmtLine, 220, kStmtLine))
            .aligned(kStmtRight)
            .named(QStringLiteral("lblStatementPage"));
    }

    band.addLabel(QStringLiteral("客户:"), QRectF(0, 84, 46, kStmtLine))
        .bold()
        .named(name("lblCustomer"));
    band.addField(QStringLiteral("CustomerNo"), QRectF(50, 84, 90, kStmtLine))
        .bold()
        .named(name("CustomerNo"));
    band.addField(QStringLiteral("CustomerName"), QRectF(144, 84, 300, kStmtLine))
        .bold()
        .named(name("CustomerName"));
    const char *address[] = { "AddressLine1", "AddressLine2P", "AddressLine3P", "AddressLine4P" };
    // The four lines start at 100, 116, 132 and 148 and end at 164, which leaves 10 above the
    // column captions.
    for (int n = 0; n < 4; ++n) {
        band.addField(QString::fromLatin1(address[n]),
                QRectF(50, 84 + (n + 1) * kStmtLine, 300, kStmtLine))
            .named(name(address[n]));
    }

    // 196 - 16 - 6 = 174, so the captions end at 190, just above the rule at 193.
    const qreal captions = kStmtHeadingHeight - kStmtLine - 6;
    if (overflow) {
        // Sits one line above the captions, at 158, and spans the amount and owing columns.
        band.addLabel(QStringLiteral("应收款"),
                QRectF(kStmtColumns[3].x, captions - kStmtLine,
                    report::listBodyWidth - kStmtColumns[3].x, kStmtLine))
            .bold()
            .aligned(Qt::AlignHCenter | Qt::AlignVCenter)
            .named(QStringLiteral("lblReceivable"));
    }
    for (const StmtColumn &c : kStmtColumns) {
        band.addLabel(QString::fromUtf8(c.caption), QRectF(c.x, captions, c.width, kStmtLine))
            .bold()
            .aligned(c.alignment)
            .named(QStringLiteral("lbl") + QString::fromLatin1(c.field) + tag);
    }
    band.addLine(
        QLineF(0, kStmtHeadingHeight - 3, report::listBodyWidth, kStmtHeadingHeight - 3), 0.5);
}

void TrptARStatements::load(const store::DatabasePtr &db, const StatementChoice &choice)
{
    {
        // The column order of this query is the order of companyLines_: the name, then three
        // address lines. Only the first row is used, and without one the lines are left as they
        // were.
        store::Statement company = db->prepare(QStringLiteral(
            "SELECT CompanyName, AddressLine1, AddressLine2, AddressLine3 FROM Company"));
        if (company.step()) {
            for (int n = 0; n < 4; ++n)
                companyLines_[n] = company.column(n).toString();
        }
    }
    // Read once into a map, so that a customer's currency name needs no query of its own.
    QHash<qint64, QString> currencies;
    {
        store::Statement st
            = db->prepare(QStringLiteral("SELECT CurrencyID, CurrencyName FROM Currency"));
        while (st.step()) {
            if (!st.columnIsNull(0))
                currencies.insert(st.columnInt64(0), st.column(1).toString());
        }
    }
    // The summary is read once for the run, not again for every customer.
    const bool test = statementTestNeeded(choice);
    const OwingSummary summary = test ? readOwingSummary(db) : OwingSummary();

    queryLines_ = statementQueryLines(choice);
    store::Query query(db);
    query.setSql(queryLines_);
    // The Query object serves only to translate the SQL; the rows are read through a plain
    // statement.
    store::Statement st = db->prepare(query.translatedSql());
    QHash<QString, int> column;
    for (int i = 0; i < st.columnCount(); ++i) {
        const QString name = st.columnName(i).toLower();
        // The first column of a name wins, whatever its case. Replacing the entry instead would
        // let a customer column displace the invoice's.
        if (!column.contains(name))
            column.insert(name, i);
    }
    // A column the result does not have gives -1, which the readers below turn into empty text or
    // a zero amount instead of failing.
    const auto at
        = [&](const char *name) { return column.value(QString::fromLatin1(name).toLower(), -1); };
    const int cId = at("CustomerID"), cNo = at("CustomerNo"), cName = at("CustomerName"),
              cAddr1 = at("AddressLine1"), cAddr2 = at("AddressLine2"), cCity = at("City"),
              cState = at("StateProv"), cZip = at("ZipCode"), cCountry = at("Country"),
              cCurrency = at("CurrencyID"), cMessage = at("CustomerMessage"),
              cInvoiceNo = at("InvoiceNo"), cDate = at("InvoiceDate"),
              cDescription = at("Description"), cAmount = at("InvoiceAmount"), cOwing = at("Owing"),
              cNetDays = at("NetDays");
    // Both readers work on the row the statement stands on, so a heading has to be taken before
    // the next step.
    const auto text = [&](int c) { return c < 0 ? QString() : st.column(c).toString(); };
    const auto money = [&](int c) {
        return c < 0 || st.columnIsNull(c) ? Money() : Money::fromRaw(st.columnInt64(c));
    };

    // Empty at first, which differs from every id, so the first row opens a customer. Rows for
    // customers 7, 7 and 9 work out two headings.
    std::optional<qint64> current;
    bool shown = false;
    // A customer's heading is worked out once, on its first invoice.
    Line head {};
    while (st.step()) {
        if (cId < 0 || st.columnIsNull(cId))
            continue;
        const qint64 id = st.columnInt64(cId);
        if (current != id) {
            current = id;
            const auto found = summary.constFind(id);
            // With no minimum set the summary is empty and this passes null, which does no harm:
            // statementShown then answers yes before looking at it.
            shown = statementShown(choice, found == summary.cend() ? nullptr : &*found);
            // The answer is kept in shown, so the customer's remaining invoices are skipped
            // further down without another test.
            if (!shown)
                continue;
            ++customers_;
            const StatementAddress address = statementAddress(
                text(cAddr2), text(cCity), text(cState), text(cZip), text(cCountry));
            // Cleared first, so a customer without a currency does not inherit the name from the
            // one before.
            head = Line {};
            head.customerId = id;
            head.customerNo = text(cNo);
            head.customerName = text(cName);
            head.address[0] = text(cAddr1);
            head.address[1] = address.line2;
            head.address[2] = address.line3;
            head.address[3] = address.line4;
            head.hasCurrency = cCurrency >= 0 && !st.columnIsNull(cCurrency);
            // An id that the currency table does not have gives an empty name.
            if (head.hasCurrency)
                head.currencyName = currencies.value(st.columnInt64(cCurrency));
            head.message = text(cMessage);
        }
        if (!shown)
            continue;
        const QDate date = cDate < 0 ? QDate() : statementDate(st.column(cDate));
        // Missing net days count as 0, which makes the invoice due on its own date.
        const int netDays
            = cNetDays < 0 || st.columnIsNull(cNetDays) ? 0 : int(st.columnInt64(cNetDays));
        // Each line carries a full copy of the heading, since the heading and footer fields read
        // from the current row like the invoice fields do.
        Line line = head;
        line.invoiceNo = text(cInvoiceNo);
        line.invoiceDate = date;
        line.description = text(cDescription);
        line.amount = money(cAmount);
        line.owing = money(cOwing);
        // An invoice of 15 March with 30 net days falls due on 14 April; without a valid invoice
        // date there is no due date.
        line.dueDate = date.isValid() ? date.addDays(netDays) : QDate();
        lines_.push_back(std::move(line));
    }
    // Handed over again now that the lines are complete.
    rows_.setRows(&lines_);
}

} // namespace sales

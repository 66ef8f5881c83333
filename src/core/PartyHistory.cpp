/*
 * Builds a printed one-month list of a party family's documents and payments, grouped by party,
 * with a count and total of each at the end. A PartyHistoryTables value supplies the table names,
 * field names and wording, so the same report code serves whichever family it describes. The
 * constructor first runs load(), which reads documents, then payments, through one query shape,
 * sorts the parties by name and flattens their lines into lines_ while adding up the totals. The
 * bands are laid out after that, because the summary labels are made from the finished totals as
 * fixed text.
 */
#include "core/PartyHistory.h"

#include "base/NumberFormat.h"
#include "core/ReportWizard.h"
#include "report/ListFrame.h"
#include "report/Page.h"

#include <QDate>
#include <QHash>

#include <algorithm>

namespace core {

namespace {

    const QString kPartyHistoryMoney = QStringLiteral("#,###,##0.00#;(#,###,##0.00#)");
    constexpr int kHistLeft = Qt::AlignLeft | Qt::AlignVCenter;
    constexpr int kHistRight = Qt::AlignRight | Qt::AlignVCenter;

    // Accepts a stored date either as a real QDate or as text. Null gives an invalid QDate, and so
    // does text that is no date or names an impossible day such as "2024-02-30".
    QDate partyHistoryDate(const QVariant &stored)
    {
        if (stored.isNull())
            return QDate();
        if (stored.typeId() == QMetaType::QDate)
            return stored.toDate();
        const QString text = stored.toString();
        // "yyyy-MM-dd" read digit by digit; anything else as an ISO date.
        const auto digit = [&](int i) { return text.at(i).unicode() - u'0'; };
        const auto isDigit = [&](int i) { return text.at(i) >= u'0' && text.at(i) <= u'9'; };
        // The length test must come first, since at() needs an index inside the text. Whatever
        // follows the tenth character is ignored, so "2024-03-15 08:30" reads as 2*1000 + 0*100 +
        // 2*10 + 4 = 2024, month 0*10 + 3 = 3, day 1*10 + 5 = 15.
        if (text.size() >= 10 && text.at(4) == u'-' && text.at(7) == u'-' && isDigit(0)
            && isDigit(1) && isDigit(2) && isDigit(3) && isDigit(5) && isDigit(6) && isDigit(8)
            && isDigit(9)) {
            return QDate(digit(0) * 1000 + digit(1) * 100 + digit(2) * 10 + digit(3),
                digit(5) * 10 + digit(6), digit(8) * 10 + digit(9));
        }
        return QDate::fromString(text.left(10), Qt::ISODate);
    }

} // namespace

const PartyHistoryTables &customerHistoryTables()
{
    // The values are positional and must stay in the order of the struct's members; members after
    // the last one given keep their defaults. The static is built once, so the returned reference
    // stays valid for later callers.
    static const PartyHistoryTables tables { QStringLiteral("Customer"),
        QStringLiteral("CustomerID"), QStringLiteral("CustomerNo"), QStringLiteral("CustomerName"),
        QStringLiteral("ARInv"), QStringLiteral("InvoiceNo"), QStringLiteral("InvoiceDate"),
        QStringLiteral("InvoiceAmount"), QStringLiteral("ARPmt"), QStringLiteral("ChequeNo"),
        QStringLiteral("PaymentDate"), QStringLiteral("ChequeAmount"), QStringLiteral("客户"),
        QStringLiteral("客户: "), QStringLiteral("收款单编号"), QStringLiteral(" 单据"),
        QStringLiteral(" 收款结帐") };
    return tables;
}

// Names only the choices that narrow the report; with neither made the text is empty. Each part
// brings its own five leading spaces, so the two can stand side by side without a separator.
QString partySelectionText(const PartyHistoryTables &tables, const PartyHistoryChoice &choice)
{
    QString selection;
    if (choice.currencyId)
        selection += QStringLiteral("     货币: ") + choice.currencyName;
    if (choice.partyId)
        selection += QStringLiteral("     ") + tables.partySelection + choice.partyName;
    return selection;
}

QString partyHistoryPeriodText(int period, int year)
{
    return QStringLiteral("月份: ") + periodText(period, year);
}

// The word carries its own leading space: 3 with " 单据" gives "3 单据", then three spaces and the
// total. A count of zero shows no amount at all.
QString partyHistoryCountText(int count, const QString &word, Money total)
{
    QString text = QString::number(count) + word;
    if (count > 0)
        text += QStringLiteral("   ") + base::formatNumber(kPartyHistoryMoney, total);
    return text;
}

PartyHistoryReport::PartyHistoryReport(const store::DatabasePtr &db,
    const PartyHistoryTables &tables, const PartyHistoryChoice &choice)
    : tables_(tables)
    // A document prints its number under DocumentNo, a payment under PaymentNo; the other
    // column holds nothing (an empty text where it prints).
    , rows_({ { "PartyKey", [](const Line &l) { return QVariant(l.partyKey); } },
                { "PartyNo", [](const Line &l) { return QVariant(l.partyNo); },
                    [](const Line &l) -> const QString & { return l.partyNo; } },
                { "PartyName", [](const Line &l) { return QVariant(l.partyName); },
                    [](const Line &l) -> const QString & { return l.partyName; } },
                { "DocumentNo",
                    [](const Line &l) { return l.payment ? QVariant() : QVariant(l.number); },
                    [](const Line &l) -> const QString & {
                        // The accessor returns a reference, so the empty text must outlive the
                        // call; a local or temporary string would leave it dangling.
                        static const QString none;
                        return l.payment ? none : l.number;
                    } },
                { "PaymentNo",
                    [](const Line &l) { return l.payment ? QVariant(l.number) : QVariant(); },
                    [](const Line &l) -> const QString & {
                        static const QString none;
                        return l.payment ? l.number : none;
                    } },
                { "Date", [](const Line &l) { return QVariant(l.date); } },
                { "Amount", [](const Line &l) { return QVariant::fromValue(l.amount); }, nullptr,
                    [](const Line &l) -> qint64 { return l.amount.raw(); } } },
          &lines_)
{
    title = QStringLiteral("历史记录");
    font = report::reportFont(8);
    // Must run before the summary band is built: its labels take documents_, payments_ and both
    // totals as they stand at that moment.
    load(db, choice);
    setSource(&rows_);

    static const report::ListColumn columns[] = {
        { "", "PartyNo", 0, 78, kHistLeft },
        { "名称", "PartyName", 80, 210, kHistLeft },
        { "单据编号", "DocumentNo", 294, 80, kHistLeft },
        { "日期", "Date", 378, 70, kHistLeft, "dd mmm yy" },
        { "金额", "Amount", 452, 110, kHistRight, "#,###,##0.00#;(#,###,##0.00#)" },
        { "", "PaymentNo", 580, 100, kHistLeft },
    };
    // Owns the UTF-8 bytes that the caption pointers in heads refer to, so it has to live as long
    // as heads is in use. The date column keeps its caption from the static table.
    const QByteArray captions[6] = { tables_.partyCaption.toUtf8(), tables_.nameCaption.toUtf8(),
        tables_.documentNoCaption.toUtf8(), QByteArray(columns[3].caption),
        tables_.amountCaption.toUtf8(), tables_.paymentNoCaption.toUtf8() };
    report::ListColumn heads[6];
    // The static columns are shared by every report of this class, so the family's captions go
    // into a copy.
    std::copy(std::begin(columns), std::end(columns), heads);
    for (int c = 0; c < 6; ++c)
        heads[c].caption = captions[c].constData();
    // The frame comes before the changes below it, which adjust its title band and look up lblPage
    // in its page footer.
    report::Band &titleBand = report::addStandardListFrame(*this, title, heads);
    if (auto *page = dynamic_cast<report::SystemText *>(
            band(report::BandType::PageFooter)->item(QStringLiteral("lblPage"))))
        page->pattern = tables_.pageCaption + QStringLiteral(" %1");
    // Leaves room for the two labels at 36 with height 16, which end at 52.
    titleBand.height = 56;
    lblPeriod = &titleBand.addLabel(
        partyHistoryPeriodText(choice.period, choice.year), QRectF(0, 36, 200, 16));
    lblPeriod->named(QStringLiteral("lblPeriod"));
    lblSelection = &titleBand.addLabel(
        partySelectionText(tables_, choice), QRectF(report::listBodyWidth - 420, 36, 420, 16));
    lblSelection->aligned(kHistRight).named(QStringLiteral("lblSelection"));

    // Groups by key, not by name, so two parties with the same name keep separate headings. It
    // relies on load() placing all lines of a party next to each other.
    report::Group &party = addGroup(report::fieldExpr(QStringLiteral("PartyKey")), 18, 4);
    party.header.addField(QStringLiteral("PartyNo"), report::listCell(columns[0], 1))
        .bold()
        .named(QStringLiteral("PartyNo"));
    party.header.addField(QStringLiteral("PartyName"), report::listCell(columns[1], 1))
        .bold()
        .named(QStringLiteral("PartyName"));
    report::Band &detail = addBand(report::BandType::Detail, report::listLineHeight);
    // Starts at column 2 because the party's number and name stand in the group header, not on
    // each line.
    for (int c = 2; c < 6; ++c) {
        const QString field = QString::fromLatin1(columns[c].field);
        detail.addField(field, report::listCell(columns[c]), QString::fromUtf8(columns[c].format))
            .aligned(columns[c].alignment)
            .named(field);
    }

    report::Band &summary = addBand(report::BandType::Summary, 44);
    summary.addLine(QLineF(0, 2, report::listBodyWidth, 2), 0.5);
    summary.addLabel(QStringLiteral("合计报告:"), QRectF(0, 6, 100, 16))
        .bold()
        .named(QStringLiteral("lblSummary"));
    summary
        .addLabel(partyHistoryCountText(documents_, tables_.documentsWord, documentTotal_),
            QRectF(294, 6, 300, 16))
        .named(QStringLiteral("lblDocuments"));
    summary
        .addLabel(partyHistoryCountText(payments_, tables_.paymentsWord, paymentTotal_),
            QRectF(294, 24, 300, 16))
        .named(QStringLiteral("lblPayments"));
}

void PartyHistoryReport::load(const store::DatabasePtr &db, const PartyHistoryChoice &choice)
{
    const PartyHistoryTables &t = tables_;
    struct PartyLines
    {
        qint64 key;
        QString number;
        QString name;
        std::vector<Line> lines;
    };
    // Only the parties with a line in the month are read, each joined to its lines by its key;
    // the choices narrow the parties (keys bound).
    QString partyFilter;
    // The order must match the question marks in the query: period, year, then currency, then
    // party. March 2024 with currency 2 and party 15 binds 3, 2024, 2, 15. Both reads use the same
    // list, so a condition added for only one of them must not bring a parameter.
    QVariantList binds { choice.period, choice.year };
    if (choice.currencyId) {
        partyFilter += QStringLiteral("AND P.CurrencyID = ? ");
        binds << *choice.currencyId;
    }
    if (choice.partyId) {
        partyFilter += QStringLiteral("AND P.%1 = ? ").arg(t.partyKey);
        binds << *choice.partyId;
    }
    std::vector<PartyLines> parties;
    // Maps a key to its index in parties and is shared by both reads, so payments join the entry
    // their party's documents made. An index stays good when push_back moves the vector's
    // elements, where a pointer would not.
    QHash<qint64, size_t> partyAt;
    const auto readMonth = [&](const QString &table, const QString &number, const QString &date,
                               const QString &amount, bool payment) {
        // Applies to payments only, and only when the family names a void field. A null there
        // counts as not void.
        const QString notVoid = payment && !t.paymentVoid.isEmpty()
            ? QStringLiteral("AND (D.%1 IS NULL OR D.%1 = 0) ").arg(t.paymentVoid)
            : QString();
        // The first arg() call fills %1 to %9 and leaves %10, which the second one fills with the
        // party conditions.
        store::Statement st = db->prepare(
            QStringLiteral("SELECT D.%1, D.%2, D.%3, D.%4, P.%5, P.%6 FROM %7 D INNER JOIN %8 P "
                           "ON P.%1 = D.%1 WHERE D.GLPeriod = ? AND D.GLYear = ? %9%10"
                           "ORDER BY D.%1, D.%2")
                .arg(t.partyKey, number, date, amount, t.partyNo, t.partyName, table, t.partyTable,
                    notVoid)
                .arg(partyFilter));
        st.bindAll(binds);
        // The rows come by party key: the party is looked up once per run of its lines.
        std::optional<qint64> lastKey;
        size_t party = 0;
        while (st.step()) {
            const qint64 key = st.columnInt64(0);
            // The empty optional differs from every key, so the first row always does the lookup,
            // even for key 0.
            if (key != lastKey) {
                lastKey = key;
                const auto found = partyAt.constFind(key);
                if (found == partyAt.cend()) {
                    party = parties.size();
                    partyAt.insert(key, party);
                    parties.push_back(
                        { key, st.column(4).toString(), st.column(5).toString(), {} });
                } else {
                    party = *found;
                }
            }
            // A line without an amount is still listed and counted, adding zero to the total.
            const Money value = st.columnIsNull(3) ? Money() : Money::fromRaw(st.columnInt64(3));
            PartyLines &p = parties[party];
            p.lines.push_back({ p.key, p.number, p.name, st.column(1).toString(), payment,
                partyHistoryDate(st.column(2)), value });
        }
    };
    // Documents are read before payments, which fixes the order inside each party: documents by
    // number, then payments by number.
    readMonth(t.documentTable, t.documentNo, t.documentDate, t.documentAmount, false);
    readMonth(t.paymentTable, t.paymentNo, t.paymentDate, t.paymentAmount, true);

    // Name order without regard to case, then the key.
    std::sort(parties.begin(), parties.end(), [](const PartyLines &a, const PartyLines &b) {
        const int c = a.name.compare(b.name, Qt::CaseInsensitive);
        // The key settles equal names, so the order is the same on every run: "acme" with key 9
        // comes after "ACME" with key 4.
        return c != 0 ? c < 0 : a.key < b.key;
    });

    std::size_t count = 0;
    for (const PartyLines &p : parties)
        count += p.lines.size();
    lines_.reserve(count);
    for (PartyLines &p : parties) {
        for (Line &l : p.lines) {
            if (l.payment) {
                ++payments_;
                paymentTotal_ += l.amount;
            } else {
                ++documents_;
                documentTotal_ += l.amount;
            }
            // The line is moved out of its party, so its amount has to be added to the totals
            // before this.
            lines_.push_back(std::move(l));
        }
    }
    rows_.setRows(&lines_);
}

} // namespace core

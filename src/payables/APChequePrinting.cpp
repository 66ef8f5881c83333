/*
 * Gives unnumbered cheques their numbers while laying them out on forms, and can take the numbers
 * back. numberChequesForPrint() walks the list from chequesToPrint(), reads each cheque, stores
 * its number and draws the face and allocation lines through FormWriter into the caller's report;
 * lines that do not fit go on to another form, which uses up a number. Number and page come from
 * the same loop, so the order of the list is the order of the paper. numberAndPostCheques() does
 * this bank by bank, drops the pages and then posts.
 */
#include "payables/APChequePrinting.h"

#include "core/PostingRun.h"
#include "payables/APChequePosting.h"
#include "report/Format.h"
#include "report/Page.h"
#include "store/Database.h"
#include "store/Transaction.h"

#include <QPageLayout>
#include <QPageSize>

namespace payables {

namespace {

    constexpr qreal kFormWidth = 816;
    constexpr qreal kFormHeight = 1056;
    // The allocation lines start at this height, on a cheque's first form and on its overflow
    // forms alike; chequeLinesPerForm() counts from it too.
    constexpr qreal kFaceHeight = 367;
    constexpr qreal kLineHeight = 17;
    constexpr qreal kTextWidth = 400;
    // A right-aligned item is a box of this width from its left position.
    constexpr qreal kNumberWidth = 100;
    const char *const kFormAmountFormat = "#,###,##0.00#;(#,###,##0.00#)";

    struct FormLine
    {
        QString invoiceNo;
        QDate invoiceDate;
        Money payment;
    };

    struct FormCheque
    {
        qint64 id = 0;
        QString vendorName, address1, address2, cityLine, country, currencyName;
        QDate date;
        Money amount;
        std::vector<FormLine> lines;
    };

    QString formMoney(Money m)
    {
        return report::displayText(QVariant::fromValue(m), QString::fromLatin1(kFormAmountFormat));
    }

    class FormWriter
    {
    public:
        explicit FormWriter(report::PreparedReport &pages)
            : pages_(pages)
        { }

        // The local page has been moved from by the end, so the caller gets the stored one, the
        // last in the report.
        report::Page &newForm()
        {
            report::Page page;
            page.size = QSizeF(kFormWidth, kFormHeight);
            pages_.addPage(std::move(page));
            return pages_.page(pages_.pageCount() - 1);
        }

        static void left(
            report::Page &page, const QString &name, qreal x, qreal y, const QString &text)
        {
            page.texts.push_back({ name, QRectF(x, y, kTextWidth, kLineHeight), text,
                report::reportFont(9), Qt::AlignLeft | Qt::AlignVCenter, Qt::black });
        }
        static void right(
            report::Page &page, const QString &name, qreal x, qreal y, const QString &text)
        {
            page.texts.push_back({ name, QRectF(x, y, kNumberWidth, kLineHeight), text,
                report::reportFont(9), Qt::AlignRight | Qt::AlignVCenter, Qt::black });
        }

    private:
        report::PreparedReport &pages_;
    };

    std::optional<FormCheque> readFormCheque(store::Database &db, qint64 id)
    {
        // The test on ChequeNo makes a cheque numbered since the list was read come back as
        // nothing, and the caller passes it over.
        store::Statement st = db.prepare(
            QStringLiteral("SELECT V.VendorName, V.AddressLine1, V.AddressLine2, V.City,"
                           " V.StateProv, V.ZipCode, V.Country, Y.CurrencyName, C.ChequeDate,"
                           " C.ChequeAmount FROM APCheq C INNER JOIN Vendor V"
                           " ON C.VendorID = V.VendorID LEFT OUTER JOIN Currency Y"
                           " ON V.CurrencyID = Y.CurrencyID"
                           " WHERE C.ChequeID = ? AND C.ChequeNo IS NULL"));
        st.bind(1, id);
        if (!st.step())
            return std::nullopt;
        FormCheque c;
        c.id = id;
        c.vendorName = st.column(0).toString();
        c.address1 = st.column(1).toString();
        c.address2 = st.column(2).toString();
        c.cityLine = cityStateZip(
            st.column(3).toString(), st.column(4).toString(), st.column(5).toString());
        c.country = st.column(6).toString();
        c.currencyName = st.column(7).toString();
        c.date = st.column(8).toDate();
        c.amount = Money::fromRaw(st.column(9).isNull() ? 0 : st.columnInt64(9));
        // The outer join keeps an allocation whose invoice is gone, so its payment still prints,
        // beside an empty invoice number.
        store::Statement lines = db.prepare(
            QStringLiteral("SELECT I.InvoiceNo, I.InvoiceDate, A.PaymentAmount FROM APInvChq A"
                           " LEFT OUTER JOIN APInv I ON A.APInvoiceID = I.APInvoiceID"
                           " WHERE A.ChequeID = ? ORDER BY A.Seq"));
        lines.bind(1, id);
        while (lines.step()) {
            c.lines.push_back({ lines.column(0).toString(), lines.column(1).toDate(),
                Money::fromRaw(lines.column(2).isNull() ? 0 : lines.columnInt64(2)) });
        }
        return c;
    }

    void writeFace(report::Page &page, const FormCheque &c, qint64 number)
    {
        FormWriter::right(page, QStringLiteral("ChequeNo"), 680, 50, QString::number(number));
        FormWriter::left(page, QStringLiteral("GuardedAmount"), 104, 117,
            QStringLiteral("****") + formMoney(c.amount) + QStringLiteral(" ") + c.currencyName);
        FormWriter::left(page, QStringLiteral("ChequeDate"), 500, 160,
            report::displayText(QVariant(c.date), QStringLiteral("dd mmm yy")));
        FormWriter::right(page, QStringLiteral("ChequeAmount"), 620, 160, formMoney(c.amount));
        FormWriter::left(page, QStringLiteral("VendorName"), 60, 179, c.vendorName);
        FormWriter::left(page, QStringLiteral("AddressLine1"), 60, 196, c.address1);
        // Without a second address line the city and country move up one line, to 213 and 230, so
        // the address shows no gap.
        const bool second = !c.address2.isEmpty();
        if (second)
            FormWriter::left(page, QStringLiteral("AddressLine2"), 60, 213, c.address2);
        FormWriter::left(page, QStringLiteral("CityStateZip"), 60, second ? 230 : 213, c.cityLine);
        FormWriter::left(page, QStringLiteral("Country"), 60, second ? 247 : 230, c.country);
    }

    // The number printed here is that of the cheque whose lines go on, not the one this form uses
    // up, so the lines can be matched to their cheque.
    void writeVoidFace(report::Page &page, qint64 continuing)
    {
        FormWriter::left(page, QStringLiteral("VoidPayee"), 68, 179,
            QStringLiteral("********** VOID **********"));
        FormWriter::right(
            page, QStringLiteral("VoidGuard"), 64, 117, QStringLiteral("***** VOID *****"));
        FormWriter::right(
            page, QStringLiteral("VoidAmount"), 620, 160, QStringLiteral("***** VOID *****"));
        FormWriter::left(
            page, QStringLiteral("VoidDate"), 500, 160, QStringLiteral("*** VOID ***"));
        FormWriter::right(page, QStringLiteral("ChequeNo"), 680, 50, QString::number(continuing));
    }

} // namespace

// Each separator is added together with the part after it, so a missing province or postcode
// leaves no stray comma or blanks at the end.
QString cityStateZip(const QString &city, const QString &stateProv, const QString &zipCode)
{
    QString text = city;
    if (!stateProv.isEmpty())
        text += QStringLiteral(", ") + stateProv;
    if (!zipCode.isEmpty())
        text += QStringLiteral("     ") + zipCode;
    return text;
}

std::vector<qint64> chequesToPrint(store::Database &db, std::optional<qint64> bankId)
{
    std::vector<qint64> ids;
    if (!bankId)
        return ids;
    // ChequeID comes last in the order so that several cheques to one vendor keep the same
    // sequence from run to run.
    store::Statement st = db.prepare(
        QStringLiteral("SELECT C.ChequeID FROM APCheq C INNER JOIN Vendor V"
                       " ON C.VendorID = V.VendorID WHERE C.ChequeNo IS NULL AND C.BankID = ?"
                       " ORDER BY V.VendorName, V.VendorNo, C.ChequeID"));
    st.bind(1, *bankId);
    while (st.step())
        ids.push_back(st.columnInt64(0));
    return ids;
}

// The free height is 1056 - 367 = 689 units, and 689 / 17 = 40.5 is cut to 40 whole lines. The
// overflow test in numberChequesForPrint() must give the same count.
int chequeLinesPerForm()
{
    return int((kFormHeight - kFaceHeight) / kLineHeight);
}

// The transaction covers the stored numbers but not pages: if a store error ends the run, the
// forms laid out so far stay in pages although no number was kept.
ChequePrintRun numberChequesForPrint(store::Database &db, std::optional<qint64> bankId,
    qint64 firstNumber, report::PreparedReport &pages)
{
    pages.clear();
    pages.title = QStringLiteral("付款冲帐");
    pages.layout = QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF());
    FormWriter forms(pages);
    ChequePrintRun run;
    run.nextNumber = firstNumber;
    store::Transaction tx(db);
    for (qint64 id : chequesToPrint(db, bankId)) {
        const std::optional<FormCheque> cheque = readFormCheque(db, id);
        // Skipping comes before a number is taken, so a cheque left out does not cost a form.
        if (!cheque)
            continue;
        const qint64 number = run.nextNumber++;
        db.exec(
            QStringLiteral("UPDATE APCheq SET ChequeNo = ? WHERE ChequeID = ?"), { number, id });
        run.numbered.push_back(id);
        report::Page *page = &forms.newForm();
        ++run.forms;
        writeFace(*page, *cheque, number);
        qreal y = kFaceHeight;
        for (const FormLine &line : cheque->lines) {
            // The test runs before a line is drawn, so 40 lines fill one form without opening a
            // second: the 40th ends at 367 + 40 * 17 = 1047, the 41st would end at 1064, past
            // 1056.
            if (y + kLineHeight > kFormHeight) {
                // The lines run onto another form, whose face is spoiled and whose number goes.
                page = &forms.newForm();
                ++run.forms;
                writeVoidFace(*page, number);
                // With a first number of 100, a cheque of 41 lines prints on forms 100 and 101,
                // only 100 is stored, and the next cheque gets 102.
                ++run.nextNumber;
                y = kFaceHeight;
            }
            FormWriter::left(*page, QStringLiteral("InvoiceNo"), 30, y, line.invoiceNo);
            FormWriter::left(*page, QStringLiteral("InvoiceDate"), 120, y,
                report::displayText(QVariant(line.invoiceDate), QStringLiteral("dd mmm yy")));
            FormWriter::right(
                *page, QStringLiteral("PaymentAmount"), 190, y, formMoney(line.payment));
            y += kLineHeight;
        }
    }
    tx.commit();
    return run;
}

// step counts the cheques handled, including posted ones that kept their number, and runs before
// the commit, so it shows progress and not stored results.
void takeBackChequeNumbers(store::Database &db, const std::vector<qint64> &cheques,
    const std::function<void(int done)> &step)
{
    store::Transaction tx(db);
    int done = 0;
    for (qint64 id : cheques) {
        db.exec(QStringLiteral("UPDATE APCheq SET ChequeNo = NULL WHERE ChequeID = ?"
                               " AND (Posted = 0 OR Posted IS NULL)"),
            { id });
        if (step)
            step(++done);
    }
    tx.commit();
}

core::PostingResult numberAndPostCheques(store::Database &db)
{
    std::vector<qint64> banks;
    store::Statement st = db.prepare(QStringLiteral("SELECT BankID FROM Bank ORDER BY BankID"));
    while (st.step())
        banks.push_back(st.columnInt64(0));
    for (qint64 bank : banks) {
        // The highest number is read again for each bank because the run before may have raised
        // it. It is taken over all banks: after 5010 the next bank starts at 5011, and when no
        // cheque has a number the start is 1.
        store::Statement highest = db.prepare(QStringLiteral("SELECT MAX(ChequeNo) FROM APCheq"));
        const qint64 first
            = highest.step() && !highest.column(0).isNull() ? highest.columnInt64(0) + 1 : 1;
        report::PreparedReport pages;
        numberChequesForPrint(db, bank, first, pages);
    }
    // Cheques that already had a number before this call are posted as well.
    return postNumberedCheques(db);
}

} // namespace payables

// The bank book: the running balance over the account's history by date and history id, exact in
// Money, its window of the last rows, the number and party columns, and the window itself.
#include "ledger/BankBook.h"
#include "GLAccountFixture.h"
#include "ledger/BankBookForm.h"
#include "ui/Application.h"

#include <QApplication>
#include <QComboBox>
#include <QLocale>
#include <QRandomGenerator>
#include <QTableWidget>

#include <algorithm>

namespace {

struct HistRow
{
    qint64 id;
    QDate date;
    qint64 amount; // ten-thousandths
};

class BankBookTest : public accounttest::GLAccountFixture
{
protected:
    void SetUp() override
    {
        GLAccountFixture::SetUp();
        addAccounts({ { 6, "1002", "银行存款", 1 }, { 7, "1001", "现金", 1 } });
        // Bank 3 ties currency 1 to account 6. The window test relies on both links: the currency
        // finds the default bank and the account supplies its rows.
        db()->exec(QStringLiteral("INSERT INTO Bank (BankID, BankName, CurrencyID,"
                                  " BankGLAccountID) VALUES (3, '工行', 1, 6)"));
    }

    // `amount` is in raw ten-thousandths, so 10000 is 1.00. Vendor and customer default to 0, for
    // no party. Year and period stay 2024 and 1 whatever the date is, so only `date` and `id`
    // place a row in the history.
    void addHist(qint64 id, qint64 account, const QDate &date, qint64 amount,
        const QString &source = QStringLiteral("总账"),
        const QString &text = QStringLiteral("凭证"), qint64 vendor = 0, qint64 customer = 0)
    {
        db()->exec(
            QStringLiteral("INSERT INTO GLHist (GLHistID, GLAccountID, GLYear, GLPeriod,"
                           " JVNumber, TransDate, Amount, Source, TransDescription,"
                           " VendorID, CustomerID) VALUES (?, ?, 2024, 1, 1, ?, ?, ?, ?, ?, ?)"),
            { id, account, date.toString(Qt::ISODate), amount, source, text, vendor, customer });
    }
};

TEST_F(BankBookTest, TheBalanceRunsOverEveryRowAndTheLast300AreShown)
{
    // Ids out of date order and several rows a day, so the order by date then id matters.
    QRandomGenerator random(22);
    std::vector<HistRow> rows;
    db()->exec(QStringLiteral("BEGIN"));
    for (qint64 id = 1; id <= 1000; ++id) {
        // Amounts run from -1000000 to 999999 raw, that is -100.00 to 99.9999, so the balance
        // moves both ways.
        const HistRow row { id, QDate(2024, 1, 1).addDays(random.bounded(200)),
            qint64(random.bounded(2000000)) - 1000000 };
        rows.push_back(row);
        addHist(row.id, 6, row.date, row.amount);
        if (id % 7 == 0)
            addHist(5000 + id, 7, row.date, 123456); // another account's rows stay out
    }
    db()->exec(QStringLiteral("COMMIT"));
    std::sort(rows.begin(), rows.end(), [](const HistRow &a, const HistRow &b) {
        return a.date != b.date ? a.date < b.date : a.id < b.id;
    });
    // balances[n] is the sum of rows 0 to n in sorted order, so it also counts the rows too old to
    // be shown.
    std::vector<qint64> balances;
    qint64 sum = 0;
    for (const HistRow &row : rows)
        balances.push_back(sum += row.amount);

    const QVector<ledger::BankBookRow> shown = ledger::readBankBook(*db(), 6);
    ASSERT_EQ(shown.size(), 300);
    for (int i = 0; i < 300; ++i) {
        // With 1,000 rows, `at` runs from 700 to 999. The balance of shown[0] must therefore
        // already include the 700 rows before the window.
        const size_t at = rows.size() - 300 + i;
        EXPECT_EQ(shown[i].date, rows[at].date);
        EXPECT_EQ(shown[i].amount.raw(), rows[at].amount) << i;
        EXPECT_EQ(shown[i].balance.raw(), balances[at]) << i;
    }
}

// One row more than the window holds, so just row 1 drops out. The first shown row is row 2 with
// balance 1 + 2 = 3; a sum started at the window's edge would give 2 instead.
TEST_F(BankBookTest, With301MovementsTheFirstShownBalanceHoldsTheFirstTwo)
{
    for (int i = 1; i <= 301; ++i)
        addHist(i, 6, QDate(2024, 1, 1).addDays(i), 10000 * i);
    const QVector<ledger::BankBookRow> shown = ledger::readBankBook(*db(), 6);
    ASSERT_EQ(shown.size(), 300);
    EXPECT_EQ(shown.front().balance, Money::fromInt(1 + 2));
    EXPECT_EQ(shown.back().balance, Money::fromInt(301 * 302 / 2));
}

TEST_F(BankBookTest, TenTenthsSumToExactlyOneAndNegativesShowInBrackets)
{
    // Raw 1000 is 0.1. Added ten times in binary floating point it ends just short of 1, so the
    // exact comparison with 1 needs a sum kept in fixed-point units.
    for (int i = 1; i <= 10; ++i)
        addHist(i, 6, QDate(2024, 3, i), 1000);
    // Raw -12345000 is -1234.50. Added to the 1.00 so far it makes -1233.50, which the formatter
    // writes in brackets with a thousands separator and two decimals.
    addHist(11, 6, QDate(2024, 3, 20), -12345000);
    const QVector<ledger::BankBookRow> shown = ledger::readBankBook(*db(), 6);
    ASSERT_EQ(shown.size(), 11);
    EXPECT_EQ(shown[9].balance, Money::fromInt(1));
    EXPECT_EQ(ledger::bankBookAmount(shown[9].balance), QStringLiteral("1.00"));
    EXPECT_EQ(ledger::bankBookAmount(shown[10].balance), QStringLiteral("(1,233.50)"));
}

TEST_F(BankBookTest, NumbersAndPartiesFollowTheSource)
{
    db()->exec(QStringLiteral(
        "INSERT INTO Vendor (VendorID, VendorNo, VendorName) VALUES (4, 'V01', '供应商甲')"));
    db()->exec(QStringLiteral(
        "INSERT INTO Customer (CustomerID, CustomerNo, CustomerName) VALUES (5, 'C01', '客户乙')"));
    // The number shown is the part of the description after the space, and the party text is
    // looked up from vendor 4.
    addHist(1, 6, QDate(2024, 1, 1), -10000, QStringLiteral("应付"),
        QStringLiteral("付款单 CHQ000123"), 4);
    addHist(
        2, 6, QDate(2024, 1, 2), 20000, QStringLiteral("销售"), QStringLiteral("收款单 77"), 0, 5);
    addHist(3, 6, QDate(2024, 1, 3), 30000, QStringLiteral("销售"), QStringLiteral("收款单 78"));
    // Customer 99 is never inserted, so the lookup finds nothing and the text stays empty; the
    // description does not take its place.
    addHist(
        4, 6, QDate(2024, 1, 4), 40000, QStringLiteral("销售"), QStringLiteral("收款单 79"), 0, 99);
    addHist(5, 6, QDate(2024, 1, 5), 50000);
    const QVector<ledger::BankBookRow> shown = ledger::readBankBook(*db(), 6);
    ASSERT_EQ(shown.size(), 5);
    EXPECT_EQ(shown[0].number, QStringLiteral("CHQ000123")); // the whole number, none cut off
    EXPECT_EQ(shown[0].text, QStringLiteral("供应商甲 (V01)"));
    EXPECT_EQ(shown[1].number, QStringLiteral("存款"));
    EXPECT_EQ(shown[1].text, QStringLiteral("客户乙 (C01)"));
    EXPECT_EQ(shown[2].text, QString()); // a retail receipt names no customer
    EXPECT_EQ(shown[3].text, QString()); // the customer is gone
    EXPECT_EQ(shown[4].number, QString());
    EXPECT_EQ(shown[4].text, QStringLiteral("凭证"));
}

TEST_F(BankBookTest, TheWindowShowsTheChosenBankAndKeepsItsRowsWithoutOne)
{
    addHist(1, 6, QDate(2024, 1, 1), 15000);
    addHist(2, 6, QDate(2024, 1, 2), 25000);
    auto *book = new ledger::TfrmBankBook(db());
    QStringList headings;
    QList<int> widths;
    for (int c = 0; c < book->StringGrid1->columnCount(); ++c) {
        headings << book->StringGrid1->horizontalHeaderItem(c)->text();
        widths << book->StringGrid1->columnWidth(c);
    }
    EXPECT_EQ(headings, (QStringList { "日期", "编号", "摘要", "金额", "余额" }));
    EXPECT_GE(widths[0], 58); // wider where the month names need it
    EXPECT_EQ(widths.mid(1), (QList<int> { 67, 278, 82, 82 }));
    EXPECT_EQ(book->StringGrid1->horizontalHeaderItem(3)->textAlignment() & Qt::AlignHCenter,
        Qt::AlignHCenter);
    book->SetDefaultBankID(); // no home currency: no bank
    EXPECT_EQ(book->bankId(), std::nullopt);
    book->Refresh();
    EXPECT_EQ(book->StringGrid1->rowCount(), 1);
    book->SetBankID(3);
    book->Refresh();
    ASSERT_EQ(book->StringGrid1->rowCount(), 2);
    // Row 2 holds 1.50 + 2.50 = 4.00, and the refresh leaves this last row current.
    EXPECT_EQ(book->StringGrid1->item(1, 4)->text(), QStringLiteral("4.00"));
    EXPECT_EQ(book->StringGrid1->currentRow(), 1);
    // No bank 0 exists in this test, so the refresh has no account to read and the two rows of
    // bank 3 stay in place.
    book->SetBankID(0);
    book->Refresh();
    EXPECT_EQ(book->StringGrid1->rowCount(), 2);

    // An UPDATE changes nothing in an empty table, so a Company row has to exist before the home
    // currency is set. Bank 3 is in currency 1 and so becomes the default.
    if (scalar(QStringLiteral("SELECT count(*) FROM Company")).toInt() == 0)
        addReference(QStringLiteral("Company"), QStringLiteral("DefaultCurrencyID"), 1);
    db()->exec(QStringLiteral("UPDATE Company SET DefaultCurrencyID = 1"));
    book->SetDefaultBankID();
    EXPECT_EQ(book->bankId(), 3);
    delete book;
}

// "19 12月 26" in a column made for "19 Dec 26" showed as "19 12月 2".
TEST_F(BankBookTest, EveryDateShowsWholeInTheChineseAndEnglishLocalesAtBothScales)
{
    const QLocale before;
    const QFont font = QApplication::font();
    // The days run from 19 to 28, so each is two digits wide and valid in its month, February
    // included: m = 2 gives 21, m = 9 gives 28, m = 10 gives 19.
    for (int m = 1; m <= 12; ++m)
        addHist(m, 6, QDate(2026, m, 19 + m % 10), 10000);
    for (const QLocale &locale :
        { QLocale(QLocale::Chinese, QLocale::China), QLocale(QLocale::English) }) {
        QLocale::setDefault(locale);
        for (const double scale : { 1.0, 1.5 }) {
            QFont scaled = font;
            scaled.setPointSizeF(font.pointSizeF() * scale);
            QApplication::setFont(scaled);
            ui::setScreenScale(scale);
            // A new window is built in each pass, after the locale, font and scale are set, so no
            // column width is carried over from the pass before.
            ledger::TfrmBankBook book(db());
            book.SetBankID(3);
            book.Refresh();
            const QTableWidget *grid = book.StringGrid1;
            ASSERT_EQ(grid->rowCount(), 12);
            for (int row = 0; row < 12; ++row) {
                const QString date = grid->item(row, 0)->text();
                EXPECT_LE(grid->fontMetrics().horizontalAdvance(date) + 2, grid->columnWidth(0))
                    << date.toStdString() << " at scale " << scale;
            }
        }
    }
    // Font, scale and default locale are process-wide, so they are put back for the tests that run
    // later.
    ui::setScreenScale(1.0);
    QApplication::setFont(font);
    QLocale::setDefault(before);
}

// A company keyed from 0: its home currency 0 has bank 0, which is the default bank and shows its
// account's rows.
TEST_F(BankBookTest, BankZeroInCurrencyZeroIsTheDefaultAndShowsItsRows)
{
    db()->exec(QStringLiteral("INSERT INTO Bank (BankID, BankName, CurrencyID, BankGLAccountID)"
                              " VALUES (0, '现金户', 0, 7)"));
    addHist(1, 7, QDate(2024, 1, 5), 20000);
    addHist(2, 6, QDate(2024, 1, 6), 90000);
    if (scalar(QStringLiteral("SELECT count(*) FROM Company")).toInt() == 0)
        addReference(QStringLiteral("Company"), QStringLiteral("DefaultCurrencyID"), 0);
    db()->exec(QStringLiteral("UPDATE Company SET DefaultCurrencyID = 0"));
    // The 0 must come back inside the optional; a check for a nonzero id would mistake this bank
    // for no bank at all.
    EXPECT_EQ(ledger::defaultBankId(*db()), std::optional<qint64>(0));
    EXPECT_EQ(ledger::bankAccountOf(*db(), 0), std::optional<qint64>(7));
    auto *book = new ledger::TfrmBankBook(db());
    book->SetDefaultBankID();
    EXPECT_EQ(book->bankId(), std::optional<qint64>(0));
    book->Refresh();
    // A grid without a bank also counts one row, as the window test sees, so the count alone does
    // not prove that bank 0 was read. The 2.00 below does: it is account 7's only row, without the
    // 9.00 of account 6.
    ASSERT_EQ(book->StringGrid1->rowCount(), 1);
    EXPECT_EQ(book->StringGrid1->item(0, 4)->text(), QStringLiteral("2.00"));
    delete book;
}

} // namespace

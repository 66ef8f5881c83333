/*
 * Keeps a retail invoice's line amounts summed per tax letter and turns the sums into tax figures
 * and text. When a line changes, moveLineTaxes takes its old letters out and puts its new ones in
 * through AddTaxableAmount; taxAmount then reads the buckets and taxText words the result. Nothing
 * is kept here between calls: the buckets belong to the caller.
 */
#include "retail/ARInvoicePOSTaxes.h"

#include "base/NumberFormat.h"

namespace retail {

QString tooManyTaxCodesText()
{
    return QStringLiteral(
        "税代码太多...\r最多3个税代码字母处理该单据的商品. \r请检查商品资料确定税代码正确输入");
}

bool AddTaxableAmount(TaxBuckets &buckets, const QString &letter, Money amount)
{
    for (int b = 0; b < 3; ++b) {
        if (buckets.codes[b] != letter)
            continue;
        buckets.amounts[b] = buckets.amounts[b] + amount;
        if (buckets.amounts[b] == Money()) {
            buckets.codes[b].clear();
            buckets.amounts[b] = Money();
        }
        return true;
    }
    // Reached only when no bucket holds the letter, so a letter already present is not given a
    // second bucket.
    for (int b = 0; b < 3; ++b) {
        if (!buckets.codes[b].isEmpty())
            continue;
        buckets.codes[b] = letter;
        buckets.amounts[b] = amount;
        return true;
    }
    return false;
}

bool moveLineTaxes(TaxBuckets &buckets, const QString &previousCodes, Money previousAmount,
    const QString &codes, Money amount)
{
    // Working on a copy leaves the caller's buckets as they were if a letter fails halfway. Old
    // letters go first because that can free a bucket: with A, B and C held, a line that alone
    // carried C can change to D, as C falls to 0 and D takes its place.
    TaxBuckets moved = buckets;
    for (const QChar letter : previousCodes.left(3)) {
        if (!AddTaxableAmount(moved, QString(letter), -previousAmount))
            return false;
    }
    for (const QChar letter : codes.left(3)) {
        if (!AddTaxableAmount(moved, QString(letter), amount))
            return false;
    }
    buckets = moved;
    return true;
}

Money taxAmount(const QString &code, double rate, const TaxBuckets &buckets)
{
    return sales::invoiceTax(code, rate, buckets);
}

QString taxText(const QString &description1, Money tax1, const QString &description2, Money tax2)
{
    const QString format = QStringLiteral("#,###,##0.00#;(#,###,##0.00#)");
    QString text;
    if (tax1 != Money())
        text = description1 + QStringLiteral(": ") + base::formatNumber(format, tax1)
            + QStringLiteral("     ");
    if (tax2 != Money())
        text += description2 + QStringLiteral(": ") + base::formatNumber(format, tax2);
    return text;
}

QString termsText(
    bool cod, std::optional<double> discPC, std::optional<int> discDays, std::optional<int> netDays)
{
    QString text = QStringLiteral("条款: ");
    if (cod)
        return text + QStringLiteral("C.O.D.");
    if (discPC && *discPC > 0)
        text += QString::number(*discPC) + QStringLiteral("% ")
            + QString::number(discDays.value_or(0)) + QStringLiteral("   ");
    return text + QStringLiteral("剩下 ") + QString::number(netDays.value_or(0));
}

} // namespace retail

#pragma once
#include "base/Money.h"
#include "sales/ARInvoicePosting.h"

#include <QString>

#include <optional>

// The sales taxes of a retail invoice, without widgets: the three taxable buckets kept beside the
// header (one tax-code letter and the sum of the line amounts carrying it each) and the two tax
// amounts computed from them. The editor, the posting and the printing all use these.
namespace retail {

using TaxBuckets = sales::TaxableAmounts;

// "税代码太多...\r最多3个税代码字母处理该单据的商品. \r请检查商品资料确定税代码正确输入"
QString tooManyTaxCodesText();

// Adds the signed `amount` to the bucket of `letter`: the first bucket whose code is the letter
// (1, 2, 3) takes it, and is freed (empty code, amount 0) when it reaches exactly 0; else the
// lowest free bucket takes the letter and the amount. Returns false, with nothing changed, when
// no bucket holds the letter and none is free.
bool AddTaxableAmount(TaxBuckets &buckets, const QString &letter, Money amount);

// A line's tax letters leaving the buckets (`previousCodes` with `previousAmount`, each of its
// first three letters) and coming in (`codes` with `amount`). False, with `buckets` unchanged,
// when a letter finds no bucket.
bool moveLineTaxes(TaxBuckets &buckets, const QString &previousCodes, Money previousAmount,
    const QString &codes, Money amount);

// The tax of `code` at `rate` per cent: RoundOff(T x rate) / 100 of the first bucket whose code
// equals it (an empty code equals a free bucket), 0 when none does.
Money taxAmount(const QString &code, double rate, const TaxBuckets &buckets);

// The hidden tax text of the editor: "<description 1>: <tax 1>" and five blanks when tax 1 is
// not 0, then "<description 2>: <tax 2>" when tax 2 is not 0.
QString taxText(const QString &description1, Money tax1, const QString &description2, Money tax2);

// The terms text: "条款: " then "C.O.D." for a C.O.D. invoice, else the discount ("2% 10" and
// three blanks, when DiscPC > 0) and "剩下 " with the net days ("剩下 0" when none).
QString termsText(bool cod, std::optional<double> discPC, std::optional<int> discDays,
    std::optional<int> netDays);

} // namespace retail

#pragma once
#include "retail/ARInvoicePOSTaxes.h"
#include "sales/ARInvoiceForm.h"

class QLabel;

namespace retail {

// The retail invoice's words and tables for the invoice editor and the document frame.
const sales::InvoiceWindows &retailInvoiceWindows();

// The retail invoice editor (零售单据): the sales invoice editor on ARInvPOS, ARInvDetPOS and
// ARInvCtlPOS with a buyer, and the two sales taxes.
//  - The header keeps three taxable buckets (a tax-code letter and the sum of the amounts of the
//    lines carrying it); every stored or deleted line moves its amount out of the buckets of its
//    former letters and into those of its letters, and InvoiceAmount = the lines + tax 1 + tax 2.
//    A line whose letters would need a fourth bucket is refused before it is stored: the line
//    stays in editing, buckets and total as they were.
//  - A buyer copies its taxes (none where it holds an exemption number), their codes and rates,
//    and its terms; no buyer clears them; the total follows the tax difference.
//  - RecalcTaxes() computes both taxes from the buckets (the tax's code against the buckets,
//    RoundOff(T x rate) / 100) and the hidden tax text; it never changes InvoiceAmount. Whoever
//    opens an existing invoice runs it before showing the editor (showInvoice does).
//  - OK rebuilds buckets and total from the stored lines when they disagree (another editor of
//    the same invoice, an import), in the transaction that stores the header.
class TfrmARInvoicePOS : public sales::TfrmARInvoice
{
    Q_OBJECT
public:
    explicit TfrmARInvoicePOS(store::DatabasePtr db, QWidget *parent = nullptr);

    // Made and shown modeless; frees itself when closed. Throws store::Error when no number can
    // be had.
    static TfrmARInvoicePOS *showNew(
        const store::DatabasePtr &db, const core::ModuleContext *context = nullptr);
    // Positioned on the invoice `id`, its taxes computed, shown; nullptr when there is none.
    static TfrmARInvoicePOS *showInvoice(
        const store::DatabasePtr &db, qint64 id, const core::ModuleContext *context = nullptr);

    QLineEdit *editBuyerNo;
    ui::DbLookupCombo *cboBuyer;
    QPushButton *btnBuyer;
    store::Table *tblBuyer;
    store::Table *tblTax;
    QLabel *lblTaxes; // hidden: receives the tax text
    QLabel *txtTerms; // hidden: the terms text

    void RecalcTaxes();
    Money tax1() const { return tax1_; }
    Money tax2() const { return tax2_; }
    // The header's buckets as they stand.
    TaxBuckets buckets() const;
    // The terms text of the header row.
    QString Terms() const;

protected:
    void itemChanged() override;
    void customerChanged() override;
    void checkLine() override;
    void lineStored(Money previous, Money current) override;
    void lineDeleted(Money previous) override;
    void totalsChanged(Money linesTotal) override;
    void updateDisplay() override;

private:
    void setBuckets(const TaxBuckets &buckets);
    // Recomputes the taxes and moves InvoiceAmount by their difference.
    void followTaxes();
    void copyTax(int n, const QVariant &taxId);
    QString lineCodes() const;

    QString previousCodes_;
    Money previousAmount_;
    Money tax1_, tax2_;
};

} // namespace retail

/*
 * Runs the sales invoice editor on the retail tables and keeps the header's tax buckets, taxes and
 * total in step with the lines. Dataset hooks remember a line's letters and amount before it
 * changes, checkLine() tries the move on a copy of the buckets, and lineStored() or lineDeleted()
 * then writes it to the header. These handlers adjust the total by differences, so tax1_ and tax2_
 * must already be the taxes contained in InvoiceAmount. totalsChanged() instead works everything
 * out again from the stored lines.
 */
#include "retail/ARInvoicePOSForm.h"

#include "core/WindowCommands.h"
#include "store/Table.h"
#include "ui/DbGrid.h"
#include "ui/DbLookupCombo.h"
#include "ui/Errors.h"
#include "ui/Hourglass.h"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

#include <map>

namespace retail {

namespace {

    core::DocumentFamily retailFamily()
    {
        core::DocumentFamily f;
        f.formName = QStringLiteral("frmARInvoicePOS");
        f.caption = QStringLiteral("零售单据");
        f.newCaption = QStringLiteral("新零售单据");
        f.headerTable = QStringLiteral("ARInvPOS");
        f.keyField = QStringLiteral("ARInvoicePOSID");
        f.numberField = QStringLiteral("InvoiceNo");
        f.partyField = QStringLiteral("BuyerID");
        f.amountField = QStringLiteral("InvoiceAmount");
        f.lines.table = QStringLiteral("ARInvDetPOS");
        f.lines.keyField = QStringLiteral("ARInvoicePOSID");
        f.lines.savedFields = QStringList { "ARInvoicePOSID", "Seq", "Quantity", "ItemID",
            "UnitPrice", "TaxCodes", "ItemOvDesc" };
        f.lineAmountField = QStringLiteral("ExtAmount");
        f.totalFromStoredLines = true;
        f.listFormName = QStringLiteral("frmARInvoicesPOS");
        f.periodLabel = QStringLiteral("期间:");
        f.periodTexts = core::PostingPeriodTexts::documentFrame();
        // The four texts set from here on replace the frame's; whatever else documentFrame()
        // filled in stays.
        f.periodTexts.fiscalYearUndefined
            = QStringLiteral("当前财务年度未定义...\r请查看 \"你的公司\"");
        f.periodTexts.beforeFiscalYear
            = QStringLiteral("月份超前于当前财务年度 \r定义于 \"你的公司\"");
        f.periodTexts.outsideAllowed = QStringLiteral("月份不在允许范围内 \r定义于\"你的公司\"");
        f.periodTexts.outsideExpected = QStringLiteral("月份不在期望范围 \r定义于\"你的公司\".");
        f.requiredFields = {
            { QStringLiteral("InvoiceNo"), QStringLiteral("InvoiceNo"),
                QStringLiteral("editInvoiceNo") },
            { QStringLiteral("InvoiceDate"), QStringLiteral("InvoiceDate"),
                QStringLiteral("editInvoiceDate") },
            { QStringLiteral("GLPeriod"), QStringLiteral("GLPeriod"),
                QStringLiteral("editGLPeriod") },
            { QStringLiteral("GLYear"), QStringLiteral("GLYear"), QStringLiteral("editGLYear") },
        };
        return f;
    }

    // Null becomes nullopt rather than 0, so termsText() receives a missing discount as something
    // other than a discount of 0.
    std::optional<double> floatOf(const store::Field *f)
    {
        if (f->isNull())
            return std::nullopt;
        return f->asFloat();
    }
    std::optional<int> intOf(const store::Field *f)
    {
        if (f->isNull())
            return std::nullopt;
        return int(f->asInteger());
    }

    // The sums by letter the buckets hold, for comparing two sets of buckets whatever their order.
    std::map<QString, Money> byLetter(const TaxBuckets &buckets)
    {
        // Slots without a letter or with a zero amount are left out, and a letter found twice is
        // summed. Buckets A 10, B 5 and buckets B 5, A 10, C 0 both give A 10, B 5 and so compare
        // equal.
        std::map<QString, Money> sums;
        for (int b = 0; b < 3; ++b) {
            if (!buckets.codes[b].isEmpty() && buckets.amounts[b] != Money())
                sums[buckets.codes[b]] += buckets.amounts[b];
        }
        return sums;
    }

} // namespace

const sales::InvoiceWindows &retailInvoiceWindows()
{
    // Built on the first call and kept until the program ends, so the reference handed to the base
    // constructor stays valid for every editor.
    static const sales::InvoiceWindows windows = [] {
        sales::InvoiceWindows w;
        w.family = retailFamily();
        w.counterTable = QStringLiteral("ARInvCtlPOS");
        w.party = { QStringLiteral("Buyer"), QStringLiteral("BuyerID"), QStringLiteral("BuyerNo"),
            QStringLiteral("BuyerName"), QStringLiteral("Suspended"), QStringLiteral("顾客编号"),
            QStringLiteral("顾客") };
        w.partyIndex = QStringLiteral("BuyerName1");
        w.partyLabel = QStringLiteral("顾客：");
        w.salesmanLabel = QStringLiteral("销售员：");
        w.paidLabel = QStringLiteral("已付款：");
        w.owingLabel = QStringLiteral("未付款：");
        w.partyMissing = QStringLiteral("顾客不存在");
        w.partyList.right = QStringLiteral("Buyers");
        w.partyList.description = QStringLiteral("顾客");
        w.partyList.formName = QStringLiteral("frmBuyers");
        w.partyList.dataset = QStringLiteral("tblBuyer");
        w.partyList.keyField = QStringLiteral("BuyerID");
        w.partyList.filterDialog = QStringLiteral("frmBuyersFilter");
        w.itemNotFound = QStringLiteral("商品未找到...\r按 Esc 键取消或者输入一个不同的商品编号");
        w.itemSuspended = QStringLiteral("商品已经暂停");
        w.itemSuspendedPrefix = QStringLiteral("商品 '");
        w.itemSuspendedSuffix = QStringLiteral(" 该已经暂停");
        return w;
    }();
    return windows;
}

// The buyer members are second names for the base editor's customer controls and table, not
// objects of their own. The base constructor must have made them before these initialisers copy
// the pointers.
TfrmARInvoicePOS::TfrmARInvoicePOS(store::DatabasePtr db, QWidget *parent)
    : sales::TfrmARInvoice(retailInvoiceWindows(), std::move(db), parent)
    , editBuyerNo(editCustomerNo)
    , cboBuyer(cboCustomer)
    , btnBuyer(btnCustomer)
    , tblBuyer(tblCustomer)
{
    setHelpContext(220);
    // Opened once for the lookups of copyTax() and RecalcTaxes(), so it has to be open before a
    // buyer is chosen or an invoice is shown.
    tblTax = new store::Table(database(), QStringLiteral("Tax"), this);
    tblTax->setObjectName(QStringLiteral("tblTax"));
    tblTax->setReadOnly(true);
    tblTax->open();

    lblTaxes = new QLabel(this);
    lblTaxes->setObjectName(QStringLiteral("lblTaxes"));
    lblTaxes->setVisible(false);
    txtTerms = new QLabel(this);
    txtTerms->setObjectName(QStringLiteral("txtTerms"));
    txtTerms->setVisible(false);
    layout()->addWidget(lblTaxes);
    layout()->addWidget(txtTerms);

    // A buyer key that names no buyer is refused as the customer's is ("客户未找到"); a suspended
    // one in the buyer's words by the frame's own check.
    store::Field *buyer = header()->fieldByName(QStringLiteral("BuyerID"));
    // The hook already installed is kept and called from the new one; replacing it outright would
    // lose the suspended check. It is called without a test for empty, so the base must have set
    // it. The line hooks below are chained the same way.
    auto checkBuyer = buyer->hooks.validate;
    buyer->hooks.validate = [this, checkBuyer](store::Field &f, const QVariant &key) {
        // Looking up BuyerID by BuyerID is an existence test: a null result means no such row. A
        // null key skips the test, since having no buyer is allowed here, and goes on to the
        // earlier check.
        if (!key.isNull()
            && tblBuyer->lookup(QStringLiteral("BuyerID"), { key }, QStringLiteral("BuyerID"))
                   .isNull())
            throw ui::UserError(QStringLiteral("客户未找到"));
        checkBuyer(f, key);
    };

    // The line's tax letters and amount before a change, beside the amount the frame keeps: a
    // stored line moves its amount out of the buckets of the letters it had.
    using store::Dataset;
    const auto codesNow
        = [this] { return lines()->fieldByName(QStringLiteral("TaxCodes"))->asString(); };
    auto beforeInsert = lines()->hooks.beforeInsert;
    lines()->hooks.beforeInsert = [this, beforeInsert](Dataset &ds) {
        beforeInsert(ds);
        if (isRestoring())
            return;
        // A new line has no former share in the buckets, so storing it must take nothing out.
        // Without this reset, the letters of a line edited earlier could be taken out again.
        previousCodes_.clear();
        previousAmount_ = Money();
    };
    auto beforeEdit = lines()->hooks.beforeEdit;
    lines()->hooks.beforeEdit = [this, beforeEdit, codesNow](Dataset &ds) {
        beforeEdit(ds);
        if (isRestoring())
            return;
        // Read before the user can change the line. Once it is posted, the fields hold the new
        // letters, and the old ones could no longer be found to take their amount out.
        previousCodes_ = codesNow();
        previousAmount_ = lineAmount();
    };
    auto beforeDelete = lines()->hooks.beforeDelete;
    lines()->hooks.beforeDelete = [this, beforeDelete, codesNow](Dataset &ds) {
        // Sampled before the frame's hook runs, so that a change of state made there cannot hide
        // an unfinished edit.
        const bool changing = lines()->state() == store::DatasetState::Edit
            || lines()->state() == store::DatasetState::Insert;
        beforeDelete(ds);
        // A line already in editing keeps what beforeEdit remembered. If a line stored as A 10 is
        // changed to B 12 and deleted without being posted, the buckets still hold A 10, and that
        // is what has to come out; the fields would give B 12.
        if (isRestoring() || changing)
            return;
        previousCodes_ = codesNow();
        previousAmount_ = lineAmount();
    };
}

TaxBuckets TfrmARInvoicePOS::buckets() const
{
    TaxBuckets b;
    // The header fields are numbered from 1 and the arrays from 0: slot 0 is TaxableAmtCode1 with
    // TaxableAmount1.
    for (int n = 0; n < 3; ++n) {
        b.codes[n]
            = header()->fieldByName(QStringLiteral("TaxableAmtCode%1").arg(n + 1))->asString();
        b.amounts[n]
            = header()->fieldByName(QStringLiteral("TaxableAmount%1").arg(n + 1))->asMoney();
    }
    return b;
}

void TfrmARInvoicePOS::setBuckets(const TaxBuckets &b)
{
    for (int n = 0; n < 3; ++n) {
        store::Field *code = header()->fieldByName(QStringLiteral("TaxableAmtCode%1").arg(n + 1));
        store::Field *amount = header()->fieldByName(QStringLiteral("TaxableAmount%1").arg(n + 1));
        // Only fields that differ are assigned, so buckets that already agree leave the header row
        // untouched.
        if (code->asString() != b.codes[n]) {
            if (b.codes[n].isEmpty())
                code->clear();
            else
                code->setAsString(b.codes[n]);
        }
        // Null is tested apart from the value because a slot with a letter and a zero amount must
        // hold 0, while a slot with neither letter nor amount is cleared to null.
        if (amount->isNull() || amount->asMoney() != b.amounts[n]) {
            if (b.codes[n].isEmpty() && b.amounts[n] == Money())
                amount->clear();
            else
                amount->setAsMoney(b.amounts[n]);
        }
    }
}

void TfrmARInvoicePOS::RecalcTaxes()
{
    const auto text = [this](const char *field) {
        return header()->fieldByName(QLatin1String(field))->asString();
    };
    const auto rate = [this](const char *field) {
        return header()->fieldByName(QLatin1String(field))->asFloat();
    };
    // The taxes are computed from the header's fields, so changed buckets, codes or rates have to
    // be written there before this method is called.
    const TaxBuckets b = buckets();
    tax1_ = taxAmount(text("Tax1Code"), rate("Tax1Rate"), b);
    tax2_ = taxAmount(text("Tax2Code"), rate("Tax2Rate"), b);
    const auto description = [this](const char *field) {
        const store::Field *tax = header()->fieldByName(QLatin1String(field));
        // A tax that is not set gives an empty description without a lookup.
        if (tax->isNull())
            return QString();
        return tblTax
            ->lookup(QStringLiteral("TaxID"), { tax->value() }, QStringLiteral("TaxDescription"))
            .toString();
    };
    lblTaxes->setText(taxText(description("Tax1ID"), tax1_, description("Tax2ID"), tax2_));
}

void TfrmARInvoicePOS::followTaxes()
{
    // Must be read before RecalcTaxes(), which overwrites both members. Their sum has to be the
    // tax InvoiceAmount contains at this moment, or the difference applied below is wrong.
    const Money before = tax1_ + tax2_;
    RecalcTaxes();
    const Money after = tax1_ + tax2_;
    // Equal sums leave InvoiceAmount alone, even when the two taxes have shifted between
    // themselves.
    if (after == before)
        return;
    store::Field *amount = header()->fieldByName(QStringLiteral("InvoiceAmount"));
    // With 110 in the field and taxes going from 10 to 12, this gives 110 - 10 + 12 = 112; the 100
    // from the lines is not touched.
    amount->setAsMoney(amount->asMoney() - before + after);
}

QString TfrmARInvoicePOS::Terms() const
{
    const auto field
        = [this](const char *name) { return header()->fieldByName(QLatin1String(name)); };
    return termsText(field("COD")->asBool(), floatOf(field("DiscPC")), intOf(field("DiscDays")),
        intOf(field("NetDays")));
}

QString TfrmARInvoicePOS::lineCodes() const
{
    return lines()->fieldByName(QStringLiteral("TaxCodes"))->asString();
}

// n is 1 or 2. The code and rate are copied into the header beside the id, and RecalcTaxes()
// computes from these copies; only the description is read from tblTax again. A rate changed later
// in the Tax table therefore does not alter an invoice until its tax is copied anew.
void TfrmARInvoicePOS::copyTax(int n, const QVariant &taxId)
{
    store::Field *id = header()->fieldByName(QStringLiteral("Tax%1ID").arg(n));
    store::Field *code = header()->fieldByName(QStringLiteral("Tax%1Code").arg(n));
    store::Field *rate = header()->fieldByName(QStringLiteral("Tax%1Rate").arg(n));
    if (taxId.isNull()) {
        id->clear();
        code->clear();
        // The rate becomes 0 instead of null, unlike the id and the code.
        rate->setAsFloat(0);
        return;
    }
    id->setValue(taxId);
    const QVariant taxCode
        = tblTax->lookup(QStringLiteral("TaxID"), { taxId }, QStringLiteral("TaxCode"));
    const QVariant taxRate
        = tblTax->lookup(QStringLiteral("TaxID"), { taxId }, QStringLiteral("Rate"));
    if (taxCode.toString().isEmpty())
        code->clear();
    else
        code->setAsString(taxCode.toString());
    // An id without a row in the Tax table, or with a null rate there, counts as a rate of 0.
    rate->setAsFloat(taxRate.isNull() ? 0 : taxRate.toDouble());
}

void TfrmARInvoicePOS::customerChanged()
{
    // While the editor is restoring, the header keeps the taxes and terms it has; copying the
    // buyer's again would overwrite them.
    if (isRestoring())
        return;
    const store::Field *buyer = header()->fieldByName(QStringLiteral("BuyerID"));
    const auto set = [this](const char *name, const QVariant &value) {
        store::Field *f = header()->fieldByName(QLatin1String(name));
        if (value.isNull())
            f->clear();
        else
            f->setValue(value);
    };
    if (buyer->isNull()) {
        copyTax(1, QVariant());
        copyTax(2, QVariant());
        for (const char *name : { "DiscPC", "DiscDays", "NetDays", "COD" })
            set(name, QVariant());
    } else {
        const auto of = [&](const char *name) {
            return tblBuyer->lookup(
                QStringLiteral("BuyerID"), { buyer->value() }, QLatin1String(name));
        };
        for (int n : { 1, 2 }) {
            const QByteArray exemption = QByteArray("Tax") + QByteArray::number(n) + "ExemptionNo";
            const QByteArray tax = QByteArray("Tax") + QByteArray::number(n) + "ID";
            // An exemption number of blanks only does not exempt. A buyer with a Tax1ExemptionNo
            // and none for tax 2 gets tax 1 cleared and tax 2 copied.
            const bool exempt = !of(exemption.constData()).toString().trimmed().isEmpty();
            copyTax(n, exempt ? QVariant() : of(tax.constData()));
        }
        for (const char *name : { "DiscPC", "DiscDays", "NetDays", "COD" })
            set(name, of(name));
    }
    // Called once, after both taxes are in the header, so the total moves by their combined
    // difference. The amount owing follows because it has to see the new total.
    followTaxes();
    updateOwing();
    updateDisplay();
}

void TfrmARInvoicePOS::itemChanged()
{
    sales::TfrmARInvoice::itemChanged();
    if (isRestoring())
        return;
    const store::Field *item = lines()->fieldByName(QStringLiteral("ItemID"));
    // With no item the line keeps the letters it has.
    if (item->isNull())
        return;
    const QVariant codes
        = tblItem->lookup(QStringLiteral("ItemID"), { item->value() }, QStringLiteral("TaxCodes"));
    // Only the line changes here. The buckets still hold its former letters until the line is
    // stored, when lineStored() moves the amount.
    store::Field *lineCodesField = lines()->fieldByName(QStringLiteral("TaxCodes"));
    if (codes.toString().isEmpty())
        lineCodesField->clear();
    else
        lineCodesField->setAsString(codes.toString());
}

void TfrmARInvoicePOS::checkLine()
{
    sales::TfrmARInvoice::checkLine();
    if (isRestoring())
        return;
    // The line is refused before it is stored when its letters find no bucket: nothing of it is
    // counted then.
    TaxBuckets b = buckets();
    // A trial on a local copy: the changed buckets are thrown away and the remembered letters and
    // amount are kept, because lineStored() needs the letters for the real move.
    if (!moveLineTaxes(b, previousCodes_, previousAmount_, lineCodes(), lineAmount()))
        throw ui::UserError(tooManyTaxCodesText(), DBGrid1);
}

void TfrmARInvoicePOS::lineStored(Money previous, Money current)
{
    store::Field *amount = header()->fieldByName(QStringLiteral("InvoiceAmount"));
    // Only the line's own difference is applied here: a line going from 30 to 50 adds 20. The
    // change in tax is added by followTaxes() below.
    amount->setAsMoney(amount->asMoney() - previous + current);
    TaxBuckets b = buckets();
    if (!moveLineTaxes(b, std::exchange(previousCodes_, QString()), previous, lineCodes(), current))
        throw ui::UserError(tooManyTaxCodesText(), DBGrid1);
    previousAmount_ = Money();
    // The buckets go into the header before followTaxes(), which reads them from there; the other
    // way round, the taxes would still be those of the old line.
    setBuckets(b);
    followTaxes();
    updateOwing();
}

void TfrmARInvoicePOS::lineDeleted(Money previous)
{
    // The letters are taken and both remembered values reset before the branch, so neither way out
    // leaves them behind for the next line.
    const QString codes = std::exchange(previousCodes_, QString());
    previousAmount_ = Money();
    store::Field *amount = header()->fieldByName(QStringLiteral("InvoiceAmount"));
    // With the last line gone, the total and buckets are cleared rather than reduced, leaving null
    // and not 0. RecalcTaxes() is used because followTaxes() would subtract the former taxes from
    // the amount just cleared.
    if (lines()->isEmpty()) {
        amount->clear();
        setBuckets({});
        RecalcTaxes();
        updateOwing();
        return;
    }
    amount->setAsMoney(amount->asMoney() - previous);
    TaxBuckets b = buckets();
    // No new letters and a zero amount make this a plain removal of the deleted line's share.
    moveLineTaxes(b, codes, previous, QString(), Money());
    setBuckets(b);
    followTaxes();
    updateOwing();
}

// The line events keep the header here without the frame's total, so this runs only when OK
// took the total from the stored lines (just re-read): the buckets and the taxes follow them too.
void TfrmARInvoicePOS::totalsChanged(Money)
{
    // Starts from empty buckets and passes no former letters, so each line is counted as if it
    // were new.
    TaxBuckets fromLines;
    Money total;
    const int count = lines()->recordCount();
    bool fits = true;
    // withRow() is given row numbers from 1 to recordCount().
    for (int row = 1; row <= count; ++row) {
        lines()->withRow(row, [&] {
            const Money amount = lineAmount();
            total += amount;
            // After the first line that finds no bucket, the && stops further moves; the error is
            // raised only once the loop is done, before the header is touched.
            fits = fits && moveLineTaxes(fromLines, QString(), Money(), lineCodes(), amount);
        });
    }
    if (!fits)
        throw ui::UserError(tooManyTaxCodesText(), DBGrid1);
    // With one editor the buckets already hold what the lines give; their order stays then.
    if (byLetter(fromLines) != byLetter(buckets()))
        setBuckets(fromLines);
    // RecalcTaxes() and not followTaxes(), since the total is set outright below. Lines of 40 and
    // 60 with taxes of 5 and 3 give 108, whatever InvoiceAmount held before.
    RecalcTaxes();
    store::Field *amount = header()->fieldByName(QStringLiteral("InvoiceAmount"));
    if (count == 0) {
        amount->clear();
    } else {
        const Money value = total + tax1_ + tax2_;
        // An amount that already agrees is not written again; null is tested apart so that a
        // computed 0 still replaces it.
        if (amount->isNull() || amount->asMoney() != value)
            amount->setAsMoney(value);
    }
    updateOwing();
}

void TfrmARInvoicePOS::updateDisplay()
{
    sales::TfrmARInvoice::updateDisplay();
    const bool buyer = !header()->fieldByName(QStringLiteral("BuyerID"))->isNull();
    // The terms depend on the buyer, so without one the label is blank whatever termsText() would
    // make of empty fields.
    txtTerms->setText(buyer ? Terms() : QString());
}

TfrmARInvoicePOS *TfrmARInvoicePOS::showNew(
    const store::DatabasePtr &db, const core::ModuleContext *context)
{
    ui::Hourglass hourglass;
    return core::showPrepared(new TfrmARInvoicePOS(db), [context](TfrmARInvoicePOS &f) {
        f.setContext(context);
        f.newInvoice();
    });
}

TfrmARInvoicePOS *TfrmARInvoicePOS::showInvoice(
    const store::DatabasePtr &db, qint64 id, const core::ModuleContext *context)
{
    return core::showPrepared(new TfrmARInvoicePOS(db), [&](TfrmARInvoicePOS &f) {
        f.setContext(context);
        // Returning false tells showPrepared() that there is nothing to show.
        if (!f.openInvoice(id))
            return false;
        // tax1_ and tax2_ belong to the editor, while the stored InvoiceAmount already contains
        // the taxes. Without this call, an invoice of 110 with 10 of tax would start from taxes of
        // 0, and the next followTaxes() would make it 110 - 0 + 10 = 120.
        f.RecalcTaxes();
        return true;
    });
}

} // namespace retail

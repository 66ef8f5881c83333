/*
 * Reads the invoices that a receipt line may name and shows them in a modal pick list.
 * offeredInvoices queries them into a vector, and the dialog keeps that vector's order: row i of
 * the list is element i of invoices_, which is how select and chosen translate between a key and a
 * row. The dialog runs no query of its own; its caller passes the vector in and reads the result
 * through chosen().
 */
#include "sales/ReceiptInvoiceChoice.h"

#include "store/Database.h"
#include "store/Values.h"

#include <QDialogButtonBox>
#include <QListView>
#include <QStringListModel>
#include <QVBoxLayout>

namespace sales {

std::vector<OfferedInvoice> offeredInvoices(store::Database &db, const ReceiptTables &t,
    std::optional<qint64> party, std::optional<qint64> lineInvoice, bool postedOnly)
{
    std::vector<OfferedInvoice> offered;
    if (!party)
        return offered;
    // Owing is stored in ten-thousandths: "not 0 to four decimals" is "not 0".
    store::Statement st = db.prepare(
        QStringLiteral("SELECT %1, InvoiceNo, InvoiceDate, Owing, Posted FROM %2"
                       " WHERE %3 = ? AND (Owing <> 0 OR %1 = ?)%4 ORDER BY InvoiceNo, %1")
            .arg(t.invoiceKeyField, t.invoiceTable, t.partyField,
                postedOnly ? QStringLiteral(" AND Posted = 1") : QString()));
    st.bind(1, *party);
    // Without a line invoice the key is compared with NULL, which is never true, so only invoices
    // that still owe something remain. With postedOnly the Posted test also applies to the line's
    // own invoice.
    st.bind(2, lineInvoice ? QVariant(*lineInvoice) : QVariant());
    while (st.step()) {
        OfferedInvoice o;
        o.id = st.columnInt64(0);
        o.number = st.column(1).toString();
        // An empty date leaves o.date invalid, and the dialog then shows an empty string in its
        // place.
        if (!st.columnIsNull(2))
            o.date = store::dateFromStorage(st.column(2).toString());
        o.owing = Money::fromRaw(st.columnInt64(3));
        o.posted = st.column(4).toBool();
        offered.push_back(std::move(o));
    }
    return offered;
}

TfrmReceiptInvoices::TfrmReceiptInvoices(
    std::vector<OfferedInvoice> invoices, std::optional<qint64> current, QWidget *parent)
    : ui::Dialog(QStringLiteral("frmReceiptInvoices"), parent)
    , invoices_(std::move(invoices))
{
    setWindowTitle(QStringLiteral("应收单据编号"));
    QStringList rows;
    rows.reserve(qsizetype(invoices_.size()));
    for (const OfferedInvoice &o : invoices_) {
        // All three values go into one arg() call, so an invoice number that happens to contain
        // "%2" is not substituted again.
        rows << QStringLiteral("%1    %2    %3")
                    .arg(o.number, o.date.toString(QStringLiteral("yyyy-MM-dd")),
                        o.owing.toString(2));
    }
    model_ = new QStringListModel(rows, this);
    lstInvoices = new QListView(this);
    lstInvoices->setObjectName(QStringLiteral("lstInvoices"));
    lstInvoices->setUniformItemSizes(true);
    lstInvoices->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstInvoices->setModel(model_);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(lstInvoices, &QListView::doubleClicked, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lstInvoices);
    layout->addWidget(buttons);
    resize(360, 300);
    // When the current invoice is not among those offered, select returns false and no row is made
    // current here.
    if (current)
        select(*current);
    else if (!invoices_.empty())
        lstInvoices->setCurrentIndex(model_->index(0));
}

bool TfrmReceiptInvoices::select(qint64 id)
{
    for (std::size_t i = 0; i < invoices_.size(); ++i) {
        if (invoices_[i].id == id) {
            lstInvoices->setCurrentIndex(model_->index(int(i)));
            return true;
        }
    }
    return false;
}

// Follows the view's current index, and the range check keeps the row inside invoices_.
std::optional<qint64> TfrmReceiptInvoices::chosen() const
{
    const QModelIndex index = lstInvoices->currentIndex();
    if (!index.isValid() || index.row() >= int(invoices_.size()))
        return std::nullopt;
    return invoices_[std::size_t(index.row())].id;
}

} // namespace sales

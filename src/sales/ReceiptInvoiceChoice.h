#pragma once
#include "base/Money.h"
#include "sales/ReceiptPosting.h"
#include "ui/Dialog.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

class QListView;
class QStringListModel;

namespace sales {

// An invoice a receipt's line may name.
struct OfferedInvoice
{
    qint64 id = 0;
    QString number;
    QDate date;
    Money owing;
    bool posted = false;
};

// The invoice drop-down of a receipt's line: the party's invoices whose Owing is not 0, and the
// line's own invoice (so a line keeps showing its invoice once it is settled), in invoice-number
// order. Unposted invoices are offered too (choosing one is refused) unless `postedOnly`. No
// party: none.
std::vector<OfferedInvoice> offeredInvoices(store::Database &db, const ReceiptTables &tables,
    std::optional<qint64> party, std::optional<qint64> lineInvoice, bool postedOnly = false);

// The drop-down as a small modal list (object name "frmReceiptInvoices"): the invoices offered,
// the line's own current; OK (or a double click) chooses.
class TfrmReceiptInvoices : public ui::Dialog
{
    Q_OBJECT
public:
    TfrmReceiptInvoices(std::vector<OfferedInvoice> invoices, std::optional<qint64> current,
        QWidget *parent = nullptr);

    QListView *lstInvoices;
    const std::vector<OfferedInvoice> &invoices() const { return invoices_; }
    // Makes the invoice `id` the current row; false when it is not offered.
    bool select(qint64 id);
    // The invoice of the current row; nothing when none is.
    std::optional<qint64> chosen() const;

private:
    std::vector<OfferedInvoice> invoices_;
    QStringListModel *model_;
};

} // namespace sales

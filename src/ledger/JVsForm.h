#pragma once
#include "core/DocumentListWindow.h"

#include <memory>

namespace ledger {

class TfrmJVsFilter;
class TfrmJVsFind;
class TrptJVs;

// The voucher list: every journal voucher of the company, newest period first, with the commands
// to write, open, delete, filter, find, sort, print and post them. Only manual vouchers are
// deleted here. Closing it offers the voucher posting when vouchers wait; it is then hidden and
// reused.
class TfrmJVs : public core::DocumentListWindow
{
    Q_OBJECT
public:
    explicit TfrmJVs(store::DatabasePtr db, QWidget *parent = nullptr);

    store::Table *tblJV;
    store::Table *tblJVDet;
    ui::DataSource *dsJV;
    QAction *mnuSortDate, *mnuSortAscending, *mnuSortDescending, *mnuSortNumber;

    // Makes the voucher `jvId` current (the voucher editor's positioning); false when the list
    // (as filtered) does not hold it.
    bool locateVoucher(qint64 jvId) { return locateKey(jvId); }

    // The printed list over the rows the list shows, in its order; not yet prepared.
    std::unique_ptr<TrptJVs> makeReport() const;
    // The filter and find dialogs, made on first use and kept.
    TfrmJVsFilter *filterDialog();
    TfrmJVsFind *findDialog();
};

} // namespace ledger

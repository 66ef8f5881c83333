#pragma once
#include "core/DocumentListWindow.h"

#include <memory>

namespace inventory {

class TfrmInvAdjustmentsFilter;
class TrptInvAdjustments;

// The stock count list (frmInvAdjustments): every count of the company, newest period first,
// with the commands to write, open, delete, filter, print and post them. Closing it offers the
// count posting when counts wait; it is then hidden and reused.
class TfrmInvAdjustments : public core::DocumentListWindow
{
    Q_OBJECT
public:
    explicit TfrmInvAdjustments(store::DatabasePtr db, QWidget *parent = nullptr);

    store::Table *tblIAdjust;
    store::Table *tblWarehse; // names for the grid
    store::Table *tblIAdjustType;
    ui::DataSource *dsIAdjust;

    // Makes the count current; false when the list (as filtered) does not hold it.
    bool locateCount(qint64 adjustmentId) { return locateKey(adjustmentId); }

    // The printed list over the rows the list shows; not yet prepared.
    std::unique_ptr<TrptInvAdjustments> makeReport() const;
    // The filter dialog, made on first use and kept.
    TfrmInvAdjustmentsFilter *filterDialog();
};

} // namespace inventory

#pragma once
#include "core/DocumentListWindow.h"

#include <QString>

#include <memory>

namespace inventory {

class ReceiptsFilterDialog;
class ReceiptsFindDialog;

// What tells the receipt list from the return list: tables, window names and words.
struct ReceiptListWords
{
    QString formName; // "frmInvReceipts"
    QString caption; // "进货单"
    QString table; // "IReceipt"
    QString keyField; // "ReceiptID"
    QString lineTable; // "IRecDet"
    QString documentWord; // "入库单": the delete and find messages name it
    QString helpText; // "进货单 帮助(&H)"
    bool hasHelp = true;
};

// The list of purchase receipts or returns: newest period first, with the commands to write,
// open, delete, filter, find, print and post them. Closing it offers the posting when documents
// wait; it is then hidden and reused.
class ReceiptList : public core::DocumentListWindow
{
    Q_OBJECT
public:
    const ReceiptListWords &words() const { return words_; }

    store::Table *tblReceipt; // tblIReceipt or tblUnIReceipt
    ui::DataSource *dsReceipt;

    // Puts the list on the first of its rows (as filtered) numbered `number`; false when none.
    bool findNumber(const QString &number);

    // The printed list over the rows the list shows; not yet prepared.
    std::unique_ptr<report::Report> makeReport() const;
    ReceiptsFilterDialog *filterDialog();
    ReceiptsFindDialog *findDialog();

protected:
    ReceiptList(ReceiptListWords words, core::DocumentListFamily family, store::DatabasePtr db,
        QWidget *parent);

private:
    ReceiptListWords words_;
};

// The purchase receipt list (进货单).
class TfrmInvReceipts : public ReceiptList
{
    Q_OBJECT
public:
    explicit TfrmInvReceipts(store::DatabasePtr db, QWidget *parent = nullptr);
};

// The purchase return list (进货退货单).
class TfrmUnInvReceipts : public ReceiptList
{
    Q_OBJECT
public:
    explicit TfrmUnInvReceipts(store::DatabasePtr db, QWidget *parent = nullptr);
};

} // namespace inventory

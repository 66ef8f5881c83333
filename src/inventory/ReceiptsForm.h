#pragma once
#include "core/DocumentEditor.h"
#include "core/ListWindow.h"
#include "store/Database.h"
#include "ui/Dialog.h"
#include "ui/ListForm.h"

#include <QString>

#include <memory>

class QAction;
class QMenu;
class QMenuBar;
class QToolBar;

namespace store {
class Table;
}
namespace ui {
class DataSource;
class DbGrid;
} // namespace ui
namespace report {
class Report;
}

namespace inventory {

class ReceiptsFilterDialog;
class ReceiptsFindDialog;
class ReceiptsPostDialog;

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
class ReceiptList : public ui::ListForm, public core::ListWindow, public core::DocumentList
{
    Q_OBJECT
public:
    ~ReceiptList() override;

    const store::DatabasePtr &database() const { return db_; }
    const ReceiptListWords &words() const { return words_; }

    store::Table *tblReceipt; // tblIReceipt or tblUnIReceipt
    ui::DataSource *dsReceipt;
    ui::DbGrid *DBGrid1;
    QMenuBar *MainMenu1;
    QToolBar *ToolBar1;
    QMenu *PopupMenu1;
    QAction *mnuNew, *mnuEdit, *mnuDelete, *mnuFilter, *mnuFind, *mnuPost, *mnuPrint;
    QAction *mnuRefresh, *mnuExit, *mnuHelp;

    void mnuNewClick();
    void mnuEditClick();
    void mnuDeleteClick();
    void mnuFilterClick();
    void mnuFindClick();
    void mnuPostClick();
    void mnuPrintClick();
    void mnuRefreshClick();
    void mnuHelpClick();

    // The filter its dialog chose: an empty text switches filtering off; either way the list
    // goes to its first row and sets its caption.
    void applyFilter(const QString &text);
    QString filterText() const { return filterText_; }
    // Puts the list on the first of its rows (as filtered) numbered `number`; false when none.
    bool findNumber(const QString &number);

    // The printed list over the rows the list shows; not yet prepared.
    virtual std::unique_ptr<report::Report> makeReport() const = 0;
    virtual ReceiptsFilterDialog *filterDialog() = 0;
    virtual ReceiptsFindDialog *findDialog() = 0;

    // core::ListWindow, core::DocumentList.
    void FormShow() override;
    void refreshDataset(const QString &name) override;
    void setDatasetFilter(const QString &name, const QString &text) override;
    void setDatasetFiltered(const QString &name, bool filtered) override;
    void locateDocument(qint64 id) override;
    void editCurrentRow() override { mnuEditClick(); }

protected:
    ReceiptList(ReceiptListWords words, store::DatabasePtr db, QWidget *parent);
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    virtual void showNew() = 0;
    virtual void showDocument(qint64 id) = 0;
    virtual std::unique_ptr<ReceiptsPostDialog> makePostDialog() = 0;

private:
    void buildWindow();
    void checkName(const QString &name) const;
    // Shows the posting dialog (when `always` or documents wait); refreshes after OK.
    void offerPosting(bool always);

    ReceiptListWords words_;
    store::DatabasePtr db_;
    QString filterText_;
};

// The purchase receipt list (进货单).
class TfrmInvReceipts : public ReceiptList
{
    Q_OBJECT
public:
    explicit TfrmInvReceipts(store::DatabasePtr db, QWidget *parent = nullptr);
    std::unique_ptr<report::Report> makeReport() const override;
    ReceiptsFilterDialog *filterDialog() override;
    ReceiptsFindDialog *findDialog() override;

protected:
    void showNew() override;
    void showDocument(qint64 id) override;
    std::unique_ptr<ReceiptsPostDialog> makePostDialog() override;
};

// The purchase return list (进货退货单).
class TfrmUnInvReceipts : public ReceiptList
{
    Q_OBJECT
public:
    explicit TfrmUnInvReceipts(store::DatabasePtr db, QWidget *parent = nullptr);
    std::unique_ptr<report::Report> makeReport() const override;
    ReceiptsFilterDialog *filterDialog() override;
    ReceiptsFindDialog *findDialog() override;

protected:
    void showNew() override;
    void showDocument(qint64 id) override;
    std::unique_ptr<ReceiptsPostDialog> makePostDialog() override;
};

// The receipt list's help text.
class TfrmInvReceiptsHelp : public ui::Dialog
{
    Q_OBJECT
public:
    explicit TfrmInvReceiptsHelp(QWidget *parent = nullptr);
};

} // namespace inventory

#pragma once
#include "core/ContextWindow.h"
#include "store/Database.h"
#include "ui/EditForm.h"

#include <QHash>

class QCheckBox;
class QComboBox;
class QPushButton;
class QTabWidget;

namespace store {
class Table;
}
namespace ui {
class AccountEntryRow;
class DataSource;
class DbCheck;
class DbEdit;
class DbMemo;
} // namespace ui

namespace inventory {

// The editor of one item (frmItem): a new item takes its number and key from ItemCtl and the
// company's default accounts; the three accounts are checked against the chart; the weighted
// average cost stays read-only until 只读 is unticked. Several may be open; each frees itself.
class TfrmItem : public ui::EditForm, public core::ContextWindow
{
    Q_OBJECT
public:
    explicit TfrmItem(const store::DatabasePtr &db, QWidget *parent = nullptr);
    ~TfrmItem() override;

    store::Table *tblItem;
    ui::DataSource *dsItem;
    store::Table *tblGLAccnt;
    store::Table *tblItemType;
    QTabWidget *PageControl1;
    ui::DbEdit *editItemNo, *editItemHuoHao, *editItemDescription, *editItemDescriptionPinYin;
    ui::DbEdit *editItemDanWei, *editXingHao, *editGuiGe, *editUnitPrice, *editTaxCodes;
    ui::DbEdit *editWgtAvgCost, *editStandardCost;
    QComboBox *DBLookUpTreeView1; // the item's type, shown with its ancestors
    ui::DbCheck *chkSuspended;
    QCheckBox *chkReadOnly;
    QPushButton *btnItemType, *btnItemCarNameCode;
    ui::AccountEntryRow *rowSalesGLAccount, *rowCOGSGLAccount, *rowInventoryGLAccount;
    ui::DbMemo *memoNotes;
    QPushButton *btnOK, *btnCancel;

    // A new row numbered from ItemCtl (a few tries with a short pause; when all fail the number
    // and key stay empty) with the new item's defaults.
    void NewRecord();
    bool EditRecord(qint64 itemId);
    // The checks in order, a key taken now when the item has none (refused when the counter
    // cannot be had), then the row stored and the item list put on it.
    void SaveRecord();
    void btnOKClick();
    void btnCancelClick();
    // 只读: locks or unlocks the weighted average cost.
    void chkReadOnlyClick();
    // The item type tree on the item's type (its first type when the item has none).
    void btnItemTypeClick();
    // The part-name pick list: its name and pinyin code into the item.
    void btnItemCarNameCodeClick();
    void FormShow();

    void saveChanges() override { SaveRecord(); }
    // Delete in the type box clears the item's type.
    bool keyPreview(QWidget *target, QKeyEvent *event) override;
    void discardChanges() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void updateCaption();
    void fillTypes();
    void showType();
    void typeChosen(int index);
    QWidget *controlOf(const QString &field) const;

    store::DatabasePtr db_;
    QHash<QString, QWidget *> controls_;
    bool showingType_ = false;
};

// How many times, and how far apart, a new item tries the counter; each try itself waits up to
// the company's busy timeout for a lock another copy holds.
inline constexpr int itemNumberAttempts = 2;
inline constexpr int itemNumberPauseMs = 50;

} // namespace inventory

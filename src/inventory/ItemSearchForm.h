#pragma once
#include "core/LookupColumn.h"
#include "store/Database.h"
#include "ui/Dialog.h"

#include <QStringList>

#include <optional>

class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace core {
class ModuleContext;
}
namespace store {
class Table;
}
namespace ui {
class DataSource;
class DbGrid;
class DbTree;
} // namespace ui

namespace inventory {

// The item picker (frmItemSearch) of every editor with item lines: a modal list of every item,
// suspended ones too, searched by the start of the number (letter case as typed), of the pinyin
// code or of the description (any case), narrowed to one type by the combo or to a branch of the
// type tree. Made once and kept; each showing starts unfiltered with empty boxes, but the list
// keeps the order of the last search and the row the caller put it on.
class TfrmItemSearch : public ui::Dialog
{
    Q_OBJECT
public:
    explicit TfrmItemSearch(const store::DatabasePtr &db, QWidget *parent = nullptr);
    ~TfrmItemSearch() override;
    // The picker on `db`, made on first use (owned by the application).
    static TfrmItemSearch *instance(const store::DatabasePtr &db);

    store::Table *tblItem;
    store::Table *tblItemSeek; // tblItem's order and filter, for the searches' seeks
    store::Table *tblItemType; // the type lookup: grid names, combo and tree
    store::Table *tblItemTypeFilter; // turns a branch's names into type keys
    ui::DataSource *dsItem;
    ui::DataSource *dsItemType;
    QLineEdit *editFindItemNo;
    QLineEdit *editFindItemDescriptionPinYin;
    QLineEdit *editFindItemDescription; // hidden, with its label
    QLabel *lblFindItemDescription;
    QComboBox *cboItemType;
    QGroupBox *grpItemType;
    ui::DbTree *DBTreeView1;
    ui::DbGrid *DBGrid1;
    QPushButton *btnOK;
    QPushButton *btnCancel;

    // Puts the list on the item (exact match), else on its first row. Callers that reach the
    // picker through the window registry invoke these two by name.
    Q_INVOKABLE void SetItemID(int itemId);
    // ItemID of the current row (0 when the list is empty).
    Q_INVOKABLE int GetItemID() const;

    // The searches behind the three boxes: the list switched to the box's index and put on the
    // first row whose field begins with `text`; false, leaving the row, when there is none.
    bool findItemNo(const QString &text);
    bool findPinYin(const QString &text);
    bool findDescription(const QString &text);

    // Choosing combo entry `item` lists the items of that one type; -1 (none) lists every item.
    void cboItemTypeChange(int item);
    // A click on the type tree: the items of the selected type and of every type below it (and
    // of the types elsewhere in the tree that bear one of those names).
    void DBTreeView1Click();

    // The designed sizes times `scale`: grid columns, grid and client width, search boxes.
    void applyScale(double scale);

    bool keyPreview(QWidget *target, QKeyEvent *event) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillTypeCombo();
    // Switches the item list to `index` when another one orders it.
    void useIndex(const QString &index);
    bool findPrefix(
        const QString &index, const QString &field, const QString &text, bool caseInsensitive);

    store::DatabasePtr db_;
    QGridLayout *searchLayout_ = nullptr;
};

// The item column of a line grid: the picker on `db`, its filter off, positioned on
// `currentItemId` (nothing: the first row), shown modally. The chosen ItemID on OK, nothing on
// Cancel or when there are no items.
std::optional<qint64> chooseItem(const store::DatabasePtr &db, std::optional<qint64> currentItemId);

// The kind under which inventory offers its item picker to the other modules.
QString itemPickerKind();
// The item number column of a document's line grid (counts, receipts, returns and the editors
// after them): the number typed (up to 20 characters) and looked up, the item search opening
// from the column (also on entering it).
core::LookupWords itemCodeWords();
// Registers frmItemSearch's factory and offers the picker as the "item" picker of `context`
// (whose life the registrations last); unregisterItemSearch takes both back.
void registerItemSearch(core::ModuleContext &context);

} // namespace inventory

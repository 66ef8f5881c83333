#pragma once
#include "core/ListWindow.h"
#include "core/TypeTree.h"
#include "store/Database.h"
#include "ui/Form.h"

class QAction;
class QSplitter;
class QTabWidget;
class QToolBar;

namespace store {
class Table;
}
namespace ui {
class DataSource;
class DbTree;
} // namespace ui

namespace core {

// The editor of one type tree (the item types' frmItemTypesTree, the customer, vendor and buyer
// types), driven by its TypeTreeKind: the tree at the left, where types are added beside or
// under the selected one, renamed in place, moved by dragging or one level up (never under
// themselves: "循环"), and deleted through the guard of every column that names a type; a page
// at the right for the kind's own settings of the selected type. Every change is stored at once.
// The window frees itself when closed.
class TypeTreeForm : public ui::Form, public ListWindow
{
    Q_OBJECT
public:
    TypeTreeForm(const TypeTreeKind &kind, const store::DatabasePtr &db, QWidget *parent = nullptr);
    ~TypeTreeForm() override;

    const TypeTreeKind &kind() const { return kind_; }
    const store::DatabasePtr &database() const { return db_; }

    store::Table *table; // tblItemType, ...
    ui::DataSource *source;
    ui::DbTree *DBTreeView1;
    QToolBar *ToolBar;
    QTabWidget *PageControl1; // the settings page(s) at the right; empty for a kind without any
    QAction *btnNew, *SpeedButton1, *btnEdit, *btnDelete, *SpeedButton2;
    QAction *mnuPrint, *mnuExit, *mnuNew, *mnuEdit, *mnuDelete, *mnuRefresh, *mnuHelp;

    // Goes to the first type.
    void FormShow() override;
    // 新建分类: a type named as the kind says beside the selected one (top level: none selected).
    void btnNewClick();
    // 新建子类: a child of the selected type named after it with the kind's suffix.
    void SpeedButton1Click();
    // 编辑: renames the selected type in place.
    void btnEditClick();
    // 删除: refuses a type when a row elsewhere names it or a type below it, else deletes it and
    // the types below it, each asked and guarded again.
    void btnDeleteClick();
    // 移到父级: under the grandparent, or to the top level when the parent is at the top.
    void SpeedButton2Click();
    void mnuRefreshClick();
    void mnuPrintClick();
    void mnuHelpClick();
    void mnuExitClick() { close(); }
    // A Ctrl+drop: `key` and the types below it copied under `target` (nothing: the top level);
    // the copy is selected.
    void copyType(qint64 key, std::optional<qint64> target);
    // The node of type `key` selected and its row current; false when there is none.
    bool locateType(qint64 key);

    bool keyPreview(QWidget *target, QKeyEvent *event) override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QString text(const char *utf8) const { return QString::fromUtf8(utf8); }
    void checkMove(const QVariant &key, const QVariant &newParent);
    bool confirmDelete(const QString &name) const;

    const TypeTreeKind &kind_;
    store::DatabasePtr db_;
};

} // namespace core

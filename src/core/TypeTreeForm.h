#pragma once
#include "core/ListWindow.h"
#include "core/TypeTree.h"
#include "store/Database.h"
#include "ui/Dialog.h"
#include "ui/Form.h"

#include <QIcon>

#include <memory>

class QAction;
class QLabel;
class QPushButton;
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
// themselves: "循环"), and deleted through the guard of every column that names a type (and, for
// a kind that says so, of the types below it); a page at the right for the kind's own settings
// of the selected type. Every change is stored at once. The window frees itself when closed.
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
    // 删除: refuses a type when a row elsewhere names it or a type below it, or (for a kind with
    // a children refusal) when types hang below it; else deletes it and the types below it, each
    // asked and guarded again.
    void btnDeleteClick();
    // 移到父级: under the grandparent, or to the top level when the parent is at the top.
    void SpeedButton2Click();
    void mnuRefreshClick();
    // The kind's printed list; nothing for a kind without one (its menu has no print entry).
    void mnuPrintClick();
    // The window's help box, modal; a kind without one shows its help text in an information
    // box, and a kind without a text shows nothing.
    void mnuHelpClick();
    void mnuExitClick() { close(); }
    // A Ctrl+drop: `key` and the types below it copied under `target` (nothing: the top level);
    // the copy is selected.
    void copyType(qint64 key, std::optional<qint64> target);
    // The node of type `key` selected and its row current; false when there is none.
    bool locateType(qint64 key);
    // The node of `key` selected, else the first type.
    bool locateRecord(
        const QString &name, const QString &keyField, std::optional<qint64> key) override;

    // The image of a node: the first for a top-level type, the second below one. A kind with
    // images of its own overrides it.
    virtual QIcon nodeImage(const QModelIndex &node) const;
    QIcon ImageList1[2];

    bool keyPreview(QWidget *target, QKeyEvent *event) override;

protected:
    // The help box of a kind that has one.
    virtual std::unique_ptr<ui::Dialog> createHelp() { return nullptr; }
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QString text(const char *utf8) const { return QString::fromUtf8(utf8); }
    void checkMove(const QVariant &key, const QVariant &newParent);
    bool confirmDelete(const QString &name) const;
    // Throws the refusal when types hang below `key` and the kind keeps such a type.
    void refuseWithChildren(qint64 key, const QString &name) const;

    const TypeTreeKind &kind_;
    store::DatabasePtr db_;
};

} // namespace core

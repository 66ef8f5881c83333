#pragma once
#include "store/Database.h"
#include "ui/Dialog.h"

class QLineEdit;

namespace store {
class Table;
}
namespace ui {
class DbGrid;
}

namespace inventory {

// The pick list of generic part names (frmItemCarNameCodeSearch, "通用配件名称") over the
// read-only ItemCarNameCode: type a pinyin code or a name to move to the first entry starting
// with it; a double click takes the entry. Made once and kept.
class TfrmItemCarNameCodeSearch : public ui::Dialog
{
    Q_OBJECT
public:
    explicit TfrmItemCarNameCodeSearch(const store::DatabasePtr &db, QWidget *parent = nullptr);
    static TfrmItemCarNameCodeSearch &instance(const store::DatabasePtr &db);

    store::Table *table;
    ui::DbGrid *DBGrid1;
    QLineEdit *editFindCode, *editFindItemCarName;

    // Typing `text` into the box of `field` (Code or ItemCarName): that order, and the first
    // entry starting with the text, letter case ignored; false (and a beep) when none does.
    bool findFrom(const QString &field, const QString &text);

    bool keyPreview(QWidget *target, QKeyEvent *event) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    store::DatabasePtr db_;
};

} // namespace inventory

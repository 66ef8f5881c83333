#pragma once
#include "store/Database.h"
#include "ui/EditForm.h"

class QAction;
class QPushButton;
class QTabWidget;

namespace store {
class Table;
}
namespace ui {
class DataSource;
class DbEdit;
class DbMemo;
} // namespace ui

namespace sales {

// The salesman editor (frmSalesman): a new salesman or one stored, several open at once, each
// freed when closed. Saving takes the next identifier inside its transaction and puts the open
// salesman list on the salesman saved.
class TfrmSalesman : public ui::EditForm
{
    Q_OBJECT
public:
    explicit TfrmSalesman(const store::DatabasePtr &db, QWidget *parent = nullptr);
    ~TfrmSalesman() override;

    void NewRecord();
    // False when there is no such salesman.
    bool EditRecord(qint64 salesmanId);

    store::Table *tblSalesman;
    ui::DataSource *dsSalesman;
    QTabWidget *PageControl1;
    QWidget *tabGeneral, *tabNotes;
    ui::DbEdit *editFirstName, *editLastName, *editJobTitle;
    ui::DbEdit *editBusinessPhone, *editBusinessPhoneExt, *editBusinessPhone2,
        *editBusinessPhone2Ext, *editHomePhone, *editFax, *editCellular, *editPager, *editEMail;
    ui::DbMemo *memoNotes;
    QAction *mnuWordWrap;
    QPushButton *btnEMail;
    QPushButton *btnOK, *btnCancel;

    void FormShow();
    // The save of the record (Algorithms of the OK button); throws ui::UserError.
    void SaveRecord();
    void btnOKClick();
    void btnCancelClick();
    void mnuWordWrapClick();

    void saveChanges() override { SaveRecord(); }
    void discardChanges() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void updateCaption();

    store::DatabasePtr db_;
};

} // namespace sales

#pragma once
#include "shell/CompanyDatabaseForm.h"
#include "shell/SelectCompanyForm.h"
#include "ui/Dialog.h"

class QKeyEvent;
class QLineEdit;
class QListWidget;
class QPushButton;
namespace shell {

// The registry editor "管理帐套". Returns whether the registry changed, on
// which the main window rebuilds its company entries. Creating the sample
// company through its entry also logs in and enables the modules.
bool runOrganizeCompanies(const CompanyHost &host, QWidget *parent);

// The registry editor: the registered names, with new, edit and delete. The
// sample company's entry cannot be deleted. Its result is ui::Button::Yes
// when the registry was changed, ui::Button::No otherwise, however it closes.
class TfrmOrganizeCompanies : public ui::Dialog
{
    Q_OBJECT
public:
    explicit TfrmOrganizeCompanies(shell::CompanyHost host, QWidget *parent = nullptr);

    void btnNewClick();
    void btnEditClick();
    void btnDeleteClick();
    bool keyPreview(QWidget *target, QKeyEvent *event) override;
    void done(int result) override;

    bool changed() const { return changed_; }
    // The creation dialog registered `name`: it replaces the selected entry
    // when `replaceSelected` (an edit), and becomes the selected entry.
    void companyRegistered(const QString &name, bool replaceSelected);

    QLineEdit *editCompany;
    QListWidget *lboCompanies;
    QPushButton *btnNew;
    QPushButton *btnEdit;
    QPushButton *btnDelete;
    QPushButton *btnClose;

private:
    void updateButtons();

    shell::CompanyHost host_;
    shell::CompanyListKeys keys_;
    bool changed_ = false;
};

} // namespace shell

#pragma once
#include "shell/CompanyDatabaseForm.h"
#include "ui/Dialog.h"

#include <QStringList>

#include <functional>

class QKeyEvent;
class QLineEdit;
class QListWidget;
class QPushButton;
namespace shell {

// The registered names in the order the menu and the company lists show
// them: without regard to letter case, in the locale's collation.
QStringList sortedCompanyNames(QStringList names);

// The first of `names` that begins with `prefix`, letters compared in upper
// case; -1 when none does.
int findCompanyByPrefix(const QStringList &names, const QString &prefix);

// The name box and sorted list shared by the chooser and the registry
// editor: the type-ahead of the box over the list, Up and Down in the box,
// and a click in the list.
class CompanyListKeys
{
public:
    void attach(QLineEdit *edit, QListWidget *list);

    // Fills the list with the names of the settings file, sorted.
    void fill(const QStringList &names);
    QStringList names() const;
    // Selects `row` and shows its name in the box, all of it selected.
    void select(int row);
    // The selected name; empty when none is selected.
    QString selectedName() const;
    int selectedRow() const;
    // A key aimed at the name box; true when it was consumed.
    bool keyPress(QKeyEvent *event);

private:
    QLineEdit *edit_ = nullptr;
    QListWidget *list_ = nullptr;
};

// The open sequence of every path that switches to a registered company that
// exists (the company entries, the chooser, the creation dialog): open; on
// failure disable the modules unless a company is still open (a failed switch
// keeps the previous company usable); else log in (a failed login, the program
// ending, disables them too) and, when that succeeds, enable the modules and
// run the new-company wizard (host.wizard, its company name preset to `name`)
// when the company has no settings row yet. Calls `beforeModal` (when given)
// before the wizard shows. Returns whether the company was opened and the
// user logged in.
bool runOpenSequence(const CompanyHost &host, QWidget *parent, const QString &name,
    const QString &directory, const std::function<void()> &beforeModal = {});

// What choosing a registered name does (a company entry of the file menu
// other than "更多...", or the chooser's OK): the sample company whose folder
// holds no company yet is created through the sample mode dialog, followed by
// a login and, when that succeeds, the modules enabled; every other name runs
// the open sequence. `beforeModal` runs before a dialog shows.
CompanyChoice openRegisteredCompany(const CompanyHost &host, QWidget *parent, const QString &name,
    const std::function<void()> &beforeModal = {});

// The company chooser: OK opens the chosen company as openRegisteredCompany
// does and returns what that returned (Accepted once the company is open or,
// for the sample company, created); Rejected with no name when cancelled.
CompanyChoice runSelectCompany(const CompanyHost &host, QWidget *parent);

// The company chooser "选择帐套", reached through the file menu's "更多...".
class TfrmSelectCompany : public ui::Dialog
{
    Q_OBJECT
public:
    explicit TfrmSelectCompany(shell::CompanyHost host, QWidget *parent = nullptr);

    // Refuses OK without a selection ("未选择帐套"); else opens the company
    // and closes.
    void btnOKClick();
    bool keyPreview(QWidget *target, QKeyEvent *event) override;

    // The company the chooser opened.
    const shell::CompanyChoice &choice() const { return choice_; }

    QLineEdit *editCompany;
    QListWidget *lboCompanies;
    QPushButton *btnOK;
    QPushButton *btnCancel;

private:
    shell::CompanyHost host_;
    shell::CompanyListKeys keys_;
    shell::CompanyChoice choice_;
};

} // namespace shell

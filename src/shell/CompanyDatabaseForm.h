#pragma once
#include "ui/Dialog.h"

#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
namespace shell {

// What a company dialog leaves for the main window: its result and the
// company it was about (the name and directory of the entry chosen or made;
// empty when cancelled).
struct CompanyChoice
{
    int result = QDialog::Rejected;
    QString name;
    QString directory;
    bool accepted() const { return result == QDialog::Accepted; }
};

// What the company dialogs (creation, welcome, chooser, registry editor) need
// of the main window. The main window fills it with its own methods; a hook
// left empty is skipped (openCompany and logIn then count as succeeded).
struct CompanyHost
{
    // The program's directory: "Korvanta.ini" and the proposed company
    // folders Data, Data1, ... lie in it.
    QString programDir;
    // TfrmKorvanta.OpenCompany(name, directory): true when the company is
    // open. It reports its own failures; a refused switch is an exception,
    // which the dialogs let through to the error boundary.
    std::function<bool(const QString &name, const QString &directory)> openCompany;
    // TfrmKorvanta.LogIn: false when the user gave up (the program is ending).
    std::function<bool()> logIn;
    // TfrmKorvanta.EnableMenus: the module menus and navigator buttons.
    std::function<void(bool enable)> enableMenus;
    // Whether a company is open now (tblCompany). Empty: none counts as open.
    std::function<bool()> companyOpen;
    // TfrmKorvanta.BuildCompanyMenu: the company entries of the file menu.
    std::function<void()> buildCompanyMenu;
    // Re-reads the main window's company table after new settings were written.
    std::function<void()> reloadCompany;
    // The new-company wizard over the company just opened in `directory`, its
    // company name preset to `name`; returns its result. Empty:
    // shell::runGettingStarted, with reloadCompany when it finishes.
    std::function<int(QWidget *parent, const QString &directory, const QString &name)> runWizard;
    // The company database dialog in its sample mode, which creates,
    // registers and opens the sample company. Empty: shell::runSampleCompany.
    std::function<CompanyChoice(QWidget *parent)> runSample;

    QString settingsPath() const;
    bool open(const QString &name, const QString &directory) const;
    bool login() const;
    void setMenusEnabled(bool enable) const;
    bool isCompanyOpen() const;
    int wizard(QWidget *parent, const QString &directory, const QString &name) const;
    CompanyChoice sample(QWidget *parent) const;
};

// Why `name` cannot be a company's display name, the key of the settings
// file's section "Companies": a text for the refusal, empty when it can. The
// file cannot hold a key with "=" or a line break, one starting with "[" or
// ";", or one with blanks around it (they would be lost); "更多..." is the
// caption of the menu entry that opens the chooser.
QString companyNameProblem(const QString &name);

// The first of the folders Data1 to Data999 under `programDir` that does not
// exist; empty when all do.
QString proposeCompanyDirectory(const QString &programDir);

// The company creation dialog in its add mode ("增加新帐套"): registers,
// creates (when the folder holds no company yet), opens, logs in and runs the
// new-company wizard. Accepted once the entry is registered.
CompanyChoice runNewCompany(const CompanyHost &host, QWidget *parent);

// The dialog in its sample mode ("创建演示帐套"): registers and creates the
// sample company with its sample rows and opens it. It does not log in and
// does not touch the menus: the caller does both when it returns Accepted.
CompanyChoice runSampleCompany(const CompanyHost &host, QWidget *parent);

// The modal dialog in which a company is registered under a display name with
// the directory of its tables. Its caption is its mode (the caller sets it
// with setMode before showing it): adding a company, editing a registered
// entry, or creating the sample company.
//
// An entry is registered only once its folder holds a company, so a failed
// creation never leaves a name in the file menu that cannot be opened.
class TfrmCompanyDatabase : public ui::Dialog
{
    Q_OBJECT
public:
    enum class Mode { Add, Edit, Sample };
    static inline const QString addCaption = QStringLiteral("增加新帐套");
    static inline const QString editCaption = QStringLiteral("编辑帐套信息");
    static inline const QString sampleCaption = QStringLiteral("创建演示帐套");

    explicit TfrmCompanyDatabase(shell::CompanyHost host, QWidget *parent = nullptr);

    void setMode(Mode mode);
    Mode mode() const;
    // The name box as the sample entry has it: read-only, skipped by Tab and
    // coloured like a button face.
    void fixName();
    // The sample mode as every caller sets it up: caption, the fixed name
    // "演示帐套" and the folder "Data" under the program's directory.
    void setupSampleMode();
    // Edit mode: the entry being edited, whose key is replaced on OK.
    void setOriginalName(const QString &name) { originalName_ = name; }

    void btnBrowseClick();
    void chkServerClick();
    // Checks, creates the tables when needed, registers, opens. Refusals are
    // ui::UserError; table store and settings file errors pass through.
    void btnOKClick();
    // The sample company's rows, into the company in `editDatabase`.
    void WriteSampleData();

    QLineEdit *editCompanyName;
    QLineEdit *editDatabase;
    QPushButton *btnBrowse;
    // A company on a database server: the box then takes a connection text
    // (postgresql://user@host:port/dbname or the keyword form) in place of a
    // folder; several computers share such a company over the network.
    QCheckBox *chkServer;
    QPushButton *btnOK;
    QPushButton *btnCancel;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void checkEntry(const QString &name, const QString &dir);
    void afterRegistration(const QString &name, const QString &dir, bool created);
    void setButtonsEnabled(bool on);

    shell::CompanyHost host_;
    QString originalName_;
};

} // namespace shell

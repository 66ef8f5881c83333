/*
 * Asks for a company's name and its folder or server connection text, checks both, creates the
 * tables where needed, writes the entry to the settings file and, for a company being added,
 * starts the opening sequence. The main program is reached through CompanyHost, whose hooks may be
 * left unset. OK works in a fixed order of checks, tables, entry and opening: a failure before the
 * entry is written keeps the dialog open, while a later one still closes it as accepted. The
 * window title doubles as the mode, which decides the checks and what follows registration.
 */
#include "shell/CompanyDatabaseForm.h"

#include "base/Gbk.h"
#include "sample/SampleCompanyMinimal.h"
#include "shell/GettingStartedForm.h"
#include "shell/IniFile.h"
#include "shell/KorvantaSettings.h"
#include "shell/OrganizeCompaniesForm.h"
#include "shell/SelectCompanyForm.h"
#include "store/Company.h"
#include "store/ServerConnection.h"
#include "ui/Buttons.h"
#include "ui/Errors.h"
#include "ui/FormRegistry.h"
#include "ui/Hourglass.h"
#include "ui/Messages.h"
#include "ui/Skins.h"

#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>
namespace shell {

namespace {

    // Accepts either slash as an existing ending, so a native Windows path does not get a second
    // separator.
    QString withSeparator(const QString &dir)
    {
        return dir.endsWith(u'/') || dir.endsWith(u'\\') ? dir : dir + u'/';
    }

} // namespace

QString CompanyHost::settingsPath() const
{
    return KorvantaSettings::pathIn(programDir);
}

// Without a hook, opening counts as successful, so a caller that tests the result carries on;
// login() treats a missing hook in the same way.
bool CompanyHost::open(const QString &name, const QString &directory) const
{
    return !openCompany || openCompany(name, directory);
}

bool CompanyHost::login() const
{
    return !logIn || logIn();
}

void CompanyHost::setMenusEnabled(bool enable) const
{
    if (enableMenus)
        enableMenus(enable);
}

// Here a missing hook means no, the opposite of open() and login().
bool CompanyHost::isCompanyOpen() const
{
    return companyOpen && companyOpen();
}

// A hook replaces the built-in wizard entirely. The built-in one is handed reloadCompany, which
// the hook does not receive.
int CompanyHost::wizard(QWidget *parent, const QString &directory, const QString &name) const
{
    if (runWizard)
        return runWizard(parent, directory, name);
    return runGettingStarted(parent, directory, name, reloadCompany);
}

CompanyChoice CompanyHost::sample(QWidget *parent) const
{
    if (runSample)
        return runSample(parent);
    return runSampleCompany(*this, parent);
}

// Returns the message to show, or an empty string when the name can be used. The name becomes a
// key in the settings file, where '=' ends a key, '[' begins a section and ';' a comment. The
// specific tests come first so that the user gets the most exact reason, and isValidKey catches
// the rest.
QString companyNameProblem(const QString &name)
{
    if (name.contains(u'='))
        return QStringLiteral("帐套名称不能包含等号 '='");
    if (name.startsWith(u'[') || name.startsWith(u';'))
        return QStringLiteral("帐套名称不能以 '[' 或 ';' 开头");
    if (name != name.trimmed())
        return QStringLiteral("帐套名称的前后不能有空格");
    if (name == QStringLiteral("更多..."))
        return QStringLiteral("帐套名称 '更多...' 被菜单用来显示更多的帐套, 请换一个名称");
    for (const QChar c : name) {
        // The category covers tabs as well as line breaks. One at either end is already reported
        // by the trimming test above; one in the middle, as in "A\tB", is caught here.
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("帐套名称不能包含换行符或者控制字符");
    }
    if (!IniFile::isValidKey(name))
        return QStringLiteral("该帐套名称不能保存到设置文件中, 请换一个名称");
    return {};
}

// Takes the lowest free number: with Data1 and Data3 present it gives Data2. A plain file of that
// name also counts as taken. Nothing is created, and the result is empty once all 999 are in use.
QString proposeCompanyDirectory(const QString &programDir)
{
    const QString base = withSeparator(programDir) + QStringLiteral("Data");
    for (int n = 1; n <= 999; ++n) {
        const QString dir = base + QString::number(n);
        if (!QFileInfo::exists(dir))
            return dir;
    }
    return {};
}

namespace {

    // Reads the fields while the dialog still exists, which its callers ensure by holding it until
    // they return. After a cancel the name and directory stay empty.
    CompanyChoice choiceOf(TfrmCompanyDatabase &dialog, int result)
    {
        CompanyChoice choice;
        choice.result = result;
        if (choice.accepted()) {
            choice.name = dialog.editCompanyName->text();
            choice.directory = dialog.editDatabase->text();
        }
        return choice;
    }

} // namespace

CompanyChoice runNewCompany(const CompanyHost &host, QWidget *parent)
{
    // The constructor's title already makes this an Add dialog, so no mode is set here.
    const auto dialog = ui::makeUnderHourglass<TfrmCompanyDatabase>(host, parent);
    const int result = dialog->execute();
    return choiceOf(*dialog, result);
}

CompanyChoice runSampleCompany(const CompanyHost &host, QWidget *parent)
{
    const auto dialog = ui::makeUnderHourglass<TfrmCompanyDatabase>(host, parent);
    // Must come before execute(): showing the dialog runs FormShow, which in Add mode would
    // replace the folder with a proposed one.
    dialog->setupSampleMode();
    const int result = dialog->execute();
    return choiceOf(*dialog, result);
}

TfrmCompanyDatabase::TfrmCompanyDatabase(shell::CompanyHost host, QWidget *parent)
    : ui::Dialog(QStringLiteral("frmCompanyDatabase"), parent)
    , host_(std::move(host))
{
    setWindowTitle(addCaption);

    editCompanyName = new QLineEdit(this);
    editCompanyName->setObjectName(QStringLiteral("editCompanyName"));
    editDatabase = new QLineEdit(this);
    editDatabase->setObjectName(QStringLiteral("editDatabase"));
    editDatabase->setMinimumWidth(320);
    btnBrowse = new QPushButton(QStringLiteral("浏览(&B)..."), this);
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    // An auto-default button takes over the Enter key when it gets the focus. Switching that off
    // here and on Cancel keeps Enter from triggering them by accident.
    btnBrowse->setAutoDefault(false);
    chkServer = new QCheckBox(QStringLiteral("帐套在数据库服务器上(&S)"), this);
    chkServer->setObjectName(QStringLiteral("chkServer"));
    btnOK = ui::okButton(this, &TfrmCompanyDatabase::btnOKClick);
    btnCancel = ui::cancelButton(this, &QDialog::reject);
    btnCancel->setAutoDefault(false);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("帐套名称:"), this), 0, 0);
    grid->addWidget(editCompanyName, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("数据库存放目录:"), this), 1, 0);
    grid->addWidget(editDatabase, 1, 1);
    grid->addWidget(btnBrowse, 1, 2);
    grid->addWidget(chkServer, 2, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(ui::buttonRow({ btnOK, btnCancel }));

    ui::connectHandler(
        btnBrowse, &QPushButton::clicked, this, &TfrmCompanyDatabase::btnBrowseClick);
    // Connected to clicked and not to toggled, so the setChecked call in FormShow does not run the
    // handler, which could clear the folder and move the focus.
    ui::connectHandler(chkServer, &QCheckBox::clicked, this, &TfrmCompanyDatabase::chkServerClick);
}

// The title is where the mode is kept, so setting another title elsewhere would change how the
// dialog behaves.
void TfrmCompanyDatabase::setMode(Mode mode)
{
    switch (mode) {
    case Mode::Add:
        setWindowTitle(addCaption);
        break;
    case Mode::Edit:
        setWindowTitle(editCaption);
        break;
    case Mode::Sample:
        setWindowTitle(sampleCaption);
        break;
    }
}

// A title that is neither the edit nor the sample caption reads as Add. The three captions
// therefore have to differ from one another.
TfrmCompanyDatabase::Mode TfrmCompanyDatabase::mode() const
{
    if (windowTitle() == editCaption)
        return Mode::Edit;
    if (windowTitle() == sampleCaption)
        return Mode::Sample;
    return Mode::Add;
}

// The read-only state also tells checkEntry that the reserved sample name is allowed. ClickFocus
// takes the field out of the Tab order while its text can still be selected with the mouse.
void TfrmCompanyDatabase::fixName()
{
    editCompanyName->setReadOnly(true);
    editCompanyName->setFocusPolicy(Qt::ClickFocus);
    ui::showAsButtonFace(editCompanyName);
}

void TfrmCompanyDatabase::setupSampleMode()
{
    setMode(Mode::Sample);
    editCompanyName->setText(shell::KorvantaSettings::sampleCompanyName);
    fixName();
    editDatabase->setText(shell::KorvantaSettings::sampleCompanyDirectory(host_.programDir));
}

void TfrmCompanyDatabase::showEvent(QShowEvent *event)
{
    ui::Dialog::showEvent(event);
    // Runs on each show event, so an Add dialog that is shown again gets a freshly proposed
    // folder.
    FormShow();
}

void TfrmCompanyDatabase::FormShow()
{
    // The box is derived from the text, so in Edit and Sample mode the folder must be filled in
    // before the dialog is shown.
    chkServer->setChecked(store::isConnectionText(editDatabase->text()));
    btnBrowse->setEnabled(!chkServer->isChecked());
    if (mode() != Mode::Add)
        return;
    const QString proposed = shell::proposeCompanyDirectory(host_.programDir);
    // When no number is free the field keeps what it had.
    if (!proposed.isEmpty())
        editDatabase->setText(QDir::toNativeSeparators(proposed));
}

void TfrmCompanyDatabase::btnBrowseClick()
{
    QFileDialog browser(this, QStringLiteral("选择一个路径"));
    browser.setObjectName(QStringLiteral("dlgBrowse"));
    browser.setFileMode(QFileDialog::Directory);
    browser.setOption(QFileDialog::ShowDirsOnly);
    // Names only: the detail view's type and date columns come in English whatever the
    // program's language.
    browser.setViewMode(QFileDialog::List);
    // Browsing starts in the entered folder if it exists. Otherwise, as with connection text, the
    // file dialog picks its own starting place.
    if (QFileInfo(editDatabase->text()).isDir())
        browser.setDirectory(editDatabase->text());
    if (ui::exec(browser) == QDialog::Accepted && !browser.selectedFiles().isEmpty())
        editDatabase->setText(QDir::toNativeSeparators(browser.selectedFiles().constFirst()));
    editDatabase->setFocus(Qt::OtherFocusReason);
}

void TfrmCompanyDatabase::chkServerClick()
{
    const bool server = chkServer->isChecked();
    btnBrowse->setEnabled(!server);
    editDatabase->setPlaceholderText(
        server ? QStringLiteral("postgresql://用户@主机:端口/数据库") : QString());
    // Text of the wrong kind is dropped: a folder path when the box is ticked, connection text
    // when it is unticked. Text that already fits is kept.
    if (server != store::isConnectionText(editDatabase->text()))
        editDatabase->clear();
    editDatabase->setFocus(Qt::OtherFocusReason);
}

void TfrmCompanyDatabase::setButtonsEnabled(bool on)
{
    btnOK->setEnabled(on);
    btnCancel->setEnabled(on);
}

// Throws at the first problem and returns normally only when the entry may be registered.
// UserError carries the field concerned, while Abort ends the attempt after the user declines a
// question. It can leave one trace, a newly created folder, so the tests that need no folder come
// first.
void TfrmCompanyDatabase::checkEntry(const QString &name, const QString &dir)
{
    using ui::UserError;
    const QString &sample = shell::KorvantaSettings::sampleCompanyName;
    if (name.isEmpty())
        throw UserError(QStringLiteral("必须输入帐套名称"), editCompanyName);
    // A read-only name means fixName has run, as in the sample dialog, where this name is the
    // expected one.
    if (name == sample && !editCompanyName->isReadOnly())
        throw UserError(
            QStringLiteral("帐套名称 '演示帐套' 被系统用来产生演示帐套!"), editCompanyName);
    if (const QString problem = shell::companyNameProblem(name); !problem.isEmpty())
        throw UserError(problem, editCompanyName);
    if (dir.isEmpty())
        throw UserError(QStringLiteral("必须输入数据库路径"), editDatabase);
    // Counts GBK bytes, not characters: "C:\" has 3 and is refused, "C:\A" has 4 and passes. A
    // Chinese character counts as two.
    if (gbk::byteLength(dir) < 4)
        throw UserError(QStringLiteral("不合法的数据库路径"), editDatabase);

    // A name is taken when another entry holds it; the file's keys ignore the
    // letter case, so an edit that only changes the case keeps its own entry.
    // Checked before the folder questions, so that a refused name leaves no
    // new folder behind.
    const shell::KorvantaSettings settings(host_.settingsPath());
    // Changing "Abc" to "ABC" in Edit mode would find the old entry under the new name; this
    // recognises it as the same one.
    const bool ownEntry = mode() == Mode::Edit && !originalName_.isEmpty()
        && name.compare(originalName_, Qt::CaseInsensitive) == 0;
    // Sample mode skips the test for a taken name, so making the sample company again simply
    // rewrites its entry.
    const bool checked = mode() == Mode::Edit || (mode() == Mode::Add && name != sample);
    if (checked && !ownEntry && !settings.companyDirectory(name).isEmpty())
        throw UserError(QStringLiteral("帐套名称 '%1' 已经存在").arg(name), editCompanyName);

    if (store::isConnectionText(dir)) {
        // The settings file is plain text: the password stays in the
        // server's password file or is asked for at open.
        if (store::connectionTextHasPassword(dir))
            throw UserError(
                QStringLiteral("连接文本中不能包含密码, 请使用服务器的密码文件"), editDatabase);
        // The server follows the folder rules: an edit needs a company that is already there,
        // while an addition that finds one asks whether to register just a shortcut to it.
        const bool held = store::isCompanyDirectory(dir);
        if (mode() == Mode::Edit && !held)
            throw UserError(QStringLiteral("指定的数据库服务器上没有帐套"), editDatabase);
        if (mode() != Mode::Edit && held
            && !ui::Messages::confirm(
                QStringLiteral("指定的路径已经包含一个数据库. 创建一个帐套快捷方式吗?\r\r"
                               "如果多台电脑需要通过网络访问一个共享数据库建议创建."))) {
            throw ui::Abort();
        }
    } else if (chkServer->isChecked()) {
        // Reached when the box is ticked but the text is not connection text, which would
        // otherwise be taken for a folder.
        throw UserError(QStringLiteral("请输入数据库服务器的连接文本"), editDatabase);
    } else if (mode() != Mode::Edit) {
        if (!QFileInfo(dir).isDir()) {
            if (!ui::Messages::confirm(QStringLiteral("您指定的目录路径还没有建立，现在创建吗？")))
                throw ui::Abort();
            // mkpath creates missing parent folders too. A folder made here holds no company yet,
            // so the shortcut question below does not come up for it.
            if (!QDir().mkpath(dir))
                throw UserError(QStringLiteral("不能创建目录 '%1'").arg(dir), editDatabase);
        }
        if (store::isCompanyDirectory(dir)
            && !ui::Messages::confirm(
                QStringLiteral("指定的路径已经包含一个数据库. 创建一个帐套快捷方式吗?\r\r"
                               "如果多台电脑需要通过网络访问一个共享数据库建议创建."))) {
            throw ui::Abort();
        }
    } else {
        const QString keepsData
            = QStringLiteral("\r\r该选项不会删除或者创建一个数据库,"
                             "但是可以用来再删除一个数据库后更新一个正在删除的帐套的快捷方式.");
        if (!QFileInfo(dir).isDir()) {
            throw UserError(
                QStringLiteral("指定的目录不存在.目录必须存在并包含一个已有的数据库.") + keepsData,
                editDatabase);
        }
        if (!store::isCompanyDirectory(dir))
            throw UserError(
                QStringLiteral("指定的路径不包含一个已有数据库.") + keepsData, editDatabase);
    }
}

void TfrmCompanyDatabase::btnOKClick()
{
    const QString name = editCompanyName->text();
    const QString dir = editDatabase->text();
    // OK on a completely empty dialog counts as Cancel; with one field filled, checkEntry names
    // the missing one.
    if (name.isEmpty() && dir.isEmpty()) {
        reject();
        return;
    }
    checkEntry(name, dir);

    const Mode m = mode();
    // Must be worked out before the tables are made, since afterwards the directory counts as a
    // company. For a directory that already holds one it is false, and just the entry is written.
    // An edit never creates tables.
    const bool create = m != Mode::Edit && !store::isCompanyDirectory(dir)
        && (m == Mode::Add || name == shell::KorvantaSettings::sampleCompanyName);
    if (create) {
        // Tables first, entry second: a creation that fails registers nothing
        // and leaves the dialog open for another folder.
        setButtonsEnabled(false);
        try {
            ui::Hourglass hourglass;
            store::createCompanyTables(dir);
        } catch (...) {
            setButtonsEnabled(true);
            throw;
        }
    }

    shell::KorvantaSettings settings(host_.settingsPath());
    try {
        // The old entry goes first, so a rename does not leave the company listed twice and a
        // change of letter case alone stores the new spelling.
        if (m == Mode::Edit && !originalName_.isEmpty())
            settings.removeCompany(originalName_);
        settings.setCompanyDirectory(name, dir);
    } catch (...) {
        // The buttons may still be off from creating the tables; the dialog stays open after this
        // error and needs them again.
        setButtonsEnabled(true);
        throw;
    }
    // Records the outcome before anything can hide the dialog, as the opening sequence below is
    // given a callback that does so ahead of accept().
    setResult(QDialog::Accepted);

    // Updates the list of companies if that window exists; the second argument is false for an
    // added company and true for an edited or sample one.
    if (auto *organizer = ui::formRegistry().find<TfrmOrganizeCompanies>(u"frmOrganizeCompanies"))
        organizer->companyRegistered(name, m != Mode::Add);

    // From here the entry is registered: whatever fails next, the dialog
    // closes with OK so that its caller rebuilds the menu.
    try {
        afterRegistration(name, dir, create);
    } catch (...) {
        // Closes first and then passes the error on, so that it is still reported.
        accept();
        throw;
    }
    accept();
}

// Sample data is written only into tables made in this run, so an existing sample company keeps
// its contents. In Add mode the opening sequence runs whether the tables are new or just a
// shortcut was registered.
void TfrmCompanyDatabase::afterRegistration(const QString &name, const QString &dir, bool created)
{
    switch (mode()) {
    case Mode::Edit:
        return;
    case Mode::Sample:
        if (created) {
            host_.open(name, dir);
            WriteSampleData();
        }
        return;
    case Mode::Add:
        break;
    }
    // They are not switched on again, because btnOKClick closes the dialog whether or not the
    // sequence succeeds.
    setButtonsEnabled(false);
    // The parent window is passed on instead of this dialog, which the callback hides while the
    // sequence is running.
    shell::runOpenSequence(host_, parentWidget(), name, dir, [this] { hide(); });
}

void TfrmCompanyDatabase::WriteSampleData()
{
    ui::Hourglass hourglass;
    // Takes the directory from the field, which must still hold the one whose tables were just
    // created.
    sample::writeSampleCompanyMinimal(editDatabase->text(), QDate::currentDate());
    // Reloading comes after the writing, so that the company already opened picks up the new
    // records.
    if (host_.reloadCompany)
        host_.reloadCompany();
}

} // namespace shell

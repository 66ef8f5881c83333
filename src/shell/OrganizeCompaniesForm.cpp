/*
 * Shows the registered companies in a list and lets the user create, edit or remove their entries.
 * Names come from the settings file when the dialog is built, and keys_ ties the edit field to the
 * list and supplies the selected name. Each successful change sets changed_, which done() turns
 * into the dialog's result, so the caller learns whether anything was altered. Directories are
 * looked up in the settings only when an entry is edited.
 */
#include "shell/OrganizeCompaniesForm.h"

#include "shell/KorvantaSettings.h"
#include "store/Company.h"
#include "ui/Errors.h"
#include "ui/Hourglass.h"
#include "ui/Messages.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>
namespace shell {

bool runOrganizeCompanies(const CompanyHost &host, QWidget *parent)
{
    const auto editor = ui::makeUnderHourglass<TfrmOrganizeCompanies>(host, parent);
    // The result is Yes or No as set by done(), not the usual Accepted or Rejected.
    return editor->execute() == int(ui::Button::Yes);
}

TfrmOrganizeCompanies::TfrmOrganizeCompanies(shell::CompanyHost host, QWidget *parent)
    : ui::Dialog(QStringLiteral("frmOrganizeCompanies"), parent)
    , host_(std::move(host))
{
    setWindowTitle(QStringLiteral("管理帐套"));
    editCompany = new QLineEdit(this);
    editCompany->setObjectName(QStringLiteral("editCompany"));
    lboCompanies = new QListWidget(this);
    lboCompanies->setObjectName(QStringLiteral("lboCompanies"));
    auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        // Qt makes push buttons in a dialog auto-default, so the focused one would take over the
        // Enter key; with this off, Enter stays with btnEdit.
        b->setAutoDefault(false);
        return b;
    };
    btnNew = button("btnNew", QStringLiteral("新建(&N)"));
    btnEdit = button("btnEdit", QStringLiteral("编辑(&E)"));
    btnEdit->setDefault(true);
    btnDelete = button("btnDelete", QStringLiteral("删除(&D)"));
    btnClose = button("btnClose", QStringLiteral("关闭(&C)"));

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(btnNew);
    buttons->addWidget(btnEdit);
    buttons->addWidget(btnDelete);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto *layout = new QGridLayout(this);
    layout->addWidget(editCompany, 0, 0);
    layout->addWidget(lboCompanies, 1, 0);
    layout->addLayout(buttons, 0, 1, 2, 1);

    keys_.attach(editCompany, lboCompanies);
    ui::connectHandler(btnNew, &QPushButton::clicked, this, &TfrmOrganizeCompanies::btnNewClick);
    ui::connectHandler(btnEdit, &QPushButton::clicked, this, &TfrmOrganizeCompanies::btnEditClick);
    ui::connectHandler(
        lboCompanies, &QListWidget::itemDoubleClicked, this, &TfrmOrganizeCompanies::btnEditClick);
    ui::connectHandler(
        btnDelete, &QPushButton::clicked, this, &TfrmOrganizeCompanies::btnDeleteClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // Both signals are needed: the current row and the selection can change independently in a
    // QListWidget, and the Delete button depends on the selected name.
    connect(lboCompanies, &QListWidget::currentRowChanged, this, [this] { updateButtons(); });
    connect(lboCompanies, &QListWidget::itemSelectionChanged, this, [this] { updateButtons(); });

    keys_.fill(shell::KorvantaSettings(host_.settingsPath()).companyNames());
    if (lboCompanies->count() > 0)
        keys_.select(0);
    updateButtons();
}

void TfrmOrganizeCompanies::updateButtons()
{
    const QString name = keys_.selectedName();
    // Edit needs only a non-empty list, so it can be enabled with nothing selected; btnEditClick
    // checks for that. Delete also needs a selected name other than the sample company's.
    btnEdit->setEnabled(lboCompanies->count() > 0);
    btnDelete->setEnabled(!name.isEmpty() && name != shell::KorvantaSettings::sampleCompanyName);
}

bool TfrmOrganizeCompanies::keyPreview(QWidget *target, QKeyEvent *event)
{
    if (target == editCompany && keys_.keyPress(event))
        return true;
    return ui::Dialog::keyPreview(target, event);
}

void TfrmOrganizeCompanies::done(int)
{
    // The code passed in is ignored. The Close button arrives here through reject(), and its
    // result still has to say whether a company was changed.
    ui::Dialog::done(int(changed_ ? ui::Button::Yes : ui::Button::No));
}

void TfrmOrganizeCompanies::btnNewClick()
{
    if (shell::runNewCompany(host_, this).accepted())
        changed_ = true;
    updateButtons();
}

void TfrmOrganizeCompanies::btnEditClick()
{
    const QString name = keys_.selectedName();
    if (name.isEmpty())
        return;
    const QString &sample = shell::KorvantaSettings::sampleCompanyName;
    const QString dir = shell::KorvantaSettings(host_.settingsPath()).companyDirectory(name);

    std::unique_ptr<TfrmCompanyDatabase> dialog;
    bool makesSample = false;
    {
        ui::Hourglass hourglass;
        dialog = std::make_unique<TfrmCompanyDatabase>(host_, this);
        dialog->setMode(TfrmCompanyDatabase::Mode::Edit);
        dialog->setOriginalName(name);
        dialog->editCompanyName->setText(name);
        dialog->editDatabase->setText(dir);
        // The sample company keeps its fixed name. When its directory is unset or holds no
        // company, the dialog is switched to sample mode, and makesSample remembers this for the
        // step after it closes.
        if (name == sample) {
            dialog->fixName();
            if (dir.isEmpty() || !store::isCompanyDirectory(dir)) {
                dialog->setupSampleMode();
                makesSample = true;
            }
        }
    }
    if (dialog->execute() != QDialog::Accepted)
        return;
    changed_ = true;
    // Menus are enabled only after a login that succeeds; with makesSample false, login() is not
    // called at all.
    if (makesSample && host_.login())
        host_.setMenusEnabled(true);
}

void TfrmOrganizeCompanies::btnDeleteClick()
{
    const int row = keys_.selectedRow();
    const QString name = keys_.selectedName();
    // Repeats the condition behind the button's enabled state, so the sample company's entry stays
    // even if this handler is called directly.
    if (name.isEmpty() || name == shell::KorvantaSettings::sampleCompanyName)
        return;
    const ui::Button answer = ui::Messages::question(
        QStringLiteral("删除帐套快捷方式 '%1'?").arg(name), ui::Button::Ok | ui::Button::Cancel);
    if (answer != ui::Button::Ok)
        return;
    // The settings entry goes first: if this throws, the list still shows the company and changed_
    // is not set by this call.
    shell::KorvantaSettings(host_.settingsPath()).removeCompany(name);
    changed_ = true;
    // takeItem hands ownership of the item to the caller, so it must be deleted here.
    delete lboCompanies->takeItem(row);
    if (lboCompanies->count() == 0) {
        editCompany->clear();
        updateButtons();
        return;
    }
    // Selects the entry that moved up into the deleted row, or the new last one: with three
    // entries and row 2 deleted, min(2, 1) selects row 1.
    keys_.select(std::min(row, lboCompanies->count() - 1));
    updateButtons();
}

void TfrmOrganizeCompanies::companyRegistered(const QString &name, bool replaceSelected)
{
    QStringList names = keys_.names();
    // The replaced entry is removed by its row before the filter below, which could shift the
    // rows. That filter ignores case, so registering "abc" replaces a listed "ABC" instead of
    // adding a second entry.
    if (replaceSelected && keys_.selectedRow() >= 0)
        names.removeAt(keys_.selectedRow());
    names.removeIf([&](const QString &n) { return n.compare(name, Qt::CaseInsensitive) == 0; });
    names << name;
    keys_.fill(names);
    // The position is looked up after fill() rather than taken as the last one, so it holds
    // whatever order keys_ gives the names.
    keys_.select(int(keys_.names().indexOf(name)));
    updateButtons();
}

} // namespace shell

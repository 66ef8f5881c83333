/*
 * Lets the user choose a registered company and opens it. The dialog lists the names from the
 * settings, and CompanyListKeys keeps edit and list in step as the user types, clicks or uses the
 * arrows. OK passes the selected name to openRegisteredCompany, which goes through open, login,
 * enabling the modules and, when settings are missing, the wizard. A sample company without a
 * usable directory is handed to host.sample instead. The outcome travels back in a CompanyChoice.
 */
#include "shell/SelectCompanyForm.h"

#include "shell/GettingStartedForm.h"
#include "shell/KorvantaSettings.h"
#include "store/Company.h"
#include "ui/Buttons.h"
#include "ui/Errors.h"
#include "ui/Hourglass.h"

#include <QApplication>
#include <QCollator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
namespace shell {

QStringList sortedCompanyNames(QStringList names)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Names that compare equal, such as "Acme" and "ACME", keep the order they came in.
    std::stable_sort(names.begin(), names.end(),
        [&](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    return names;
}

int findCompanyByPrefix(const QStringList &names, const QString &prefix)
{
    // An empty prefix matches the first name, giving 0 unless the list is empty.
    const QString wanted = prefix.toUpper();
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names.at(i).toUpper().startsWith(wanted))
            return int(i);
    }
    return -1;
}

void CompanyListKeys::attach(QLineEdit *edit, QListWidget *list)
{
    edit_ = edit;
    list_ = list;
    QObject::connect(list_, &QListWidget::itemClicked, edit_,
        [this](QListWidgetItem *item) { edit_->setText(item->text()); });
}

void CompanyListKeys::fill(const QStringList &names)
{
    list_->clear();
    list_->addItems(sortedCompanyNames(names));
}

QStringList CompanyListKeys::names() const
{
    QStringList all;
    for (int i = 0; i < list_->count(); ++i)
        all << list_->item(i)->text();
    return all;
}

void CompanyListKeys::select(int row)
{
    list_->setCurrentRow(row);
    // A row outside the list leaves the edit as it was. Selecting the whole text makes the next
    // typed character start a new prefix.
    if (QListWidgetItem *item = list_->item(row)) {
        edit_->setText(item->text());
        edit_->selectAll();
    }
}

QString CompanyListKeys::selectedName() const
{
    const int row = selectedRow();
    return row < 0 ? QString() : list_->item(row)->text();
}

int CompanyListKeys::selectedRow() const
{
    QListWidgetItem *item = list_->currentItem();
    return item && item->isSelected() ? list_->row(item) : -1;
}

// Returns true when the key is used up, false when it must go on to the edit or the dialog.
bool CompanyListKeys::keyPress(QKeyEvent *event)
{
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        if (list_->count() > 0) {
            const int step = event->key() == Qt::Key_Down ? 1 : -1;
            // With nothing selected (-1), Down gives 0 and Up gives -2, clamped to 0. On the last
            // of 3 rows, Down gives 3, clamped to 2.
            select(std::clamp(selectedRow() + step, 0, list_->count() - 1));
        }
        return true;
    }

    const bool backspace = event->key() == Qt::Key_Backspace;
    const QString typed = event->text();
    // Enter, Escape and Tab carry control characters and are passed on. Backspace does too, so it
    // is recognised by its key.
    if (!backspace && (typed.isEmpty() || typed.front().category() == QChar::Other_Control))
        return false;

    const QString text = edit_->text();
    // Typing replaces the completed tail: with "Acme" shown and "cme" selected, the selection
    // starts at 1, so typing "c" gives "Ac".
    QString prefix;
    if (backspace)
        prefix = text.left(text.size() - 1);
    else if (edit_->hasSelectedText())
        prefix = text.left(edit_->selectionStart()) + typed;
    else
        prefix = text + typed;

    const int row = findCompanyByPrefix(names(), prefix);
    if (row < 0) {
        QApplication::beep();
        return true;
    }
    list_->setCurrentRow(row);
    // The row has moved, but the edit must still delete the text itself; completing the name here
    // would put it back.
    if (backspace)
        return false;
    const QString name = list_->item(row)->text();
    edit_->setText(name);
    // For the prefix "ac" and the name "Acme" this selects 2 characters from position 2, the tail
    // that the next typed character overwrites.
    edit_->setSelection(int(prefix.size()), int(name.size() - prefix.size()));
    return true;
}

bool runOpenSequence(const CompanyHost &host, QWidget *parent, const QString &name,
    const QString &directory, const std::function<void()> &beforeModal)
{
    if (!host.open(name, directory)) {
        // A company that could not be opened leaves the one open before it usable; only when
        // none is open any more do the modules go off.
        if (!host.isCompanyOpen())
            host.setMenusEnabled(false);
        return false;
    }
    // A failed login means the program is ending; the modules go off with it.
    if (!host.login()) {
        host.setMenusEnabled(false);
        return false;
    }
    host.setMenusEnabled(true);
    if (companySettingsMissing(directory)) {
        if (beforeModal)
            beforeModal();
        host.wizard(parent, directory, name);
    }
    return true;
}

CompanyChoice openRegisteredCompany(const CompanyHost &host, QWidget *parent, const QString &name,
    const std::function<void()> &beforeModal)
{
    const QString directory = KorvantaSettings(host.settingsPath()).companyDirectory(name);
    if (name == KorvantaSettings::sampleCompanyName
        && (directory.isEmpty() || !store::isCompanyDirectory(directory))) {
        if (beforeModal)
            beforeModal();
        // This path does not go through runOpenSequence, so login and modules are handled here; no
        // login is asked for when the sample was not accepted.
        const CompanyChoice made = host.sample(parent);
        if (made.accepted() && host.login())
            host.setMenusEnabled(true);
        return made;
    }
    CompanyChoice choice;
    choice.name = name;
    choice.directory = directory;
    if (runOpenSequence(host, parent, name, directory, beforeModal))
        choice.result = QDialog::Accepted;
    return choice;
}

CompanyChoice runSelectCompany(const CompanyHost &host, QWidget *parent)
{
    const auto chooser = ui::makeUnderHourglass<TfrmSelectCompany>(host, parent);
    if (chooser->execute() != QDialog::Accepted)
        return {};
    // An accepted dialog can still hold a choice that is not accepted, because OK closes it also
    // when opening fails. Callers must look at the choice itself.
    return chooser->choice();
}

TfrmSelectCompany::TfrmSelectCompany(shell::CompanyHost host, QWidget *parent)
    : ui::Dialog(QStringLiteral("frmSelectCompany"), parent)
    , host_(std::move(host))
{
    setWindowTitle(QStringLiteral("选择帐套"));
    editCompany = new QLineEdit(this);
    editCompany->setObjectName(QStringLiteral("editCompany"));
    lboCompanies = new QListWidget(this);
    lboCompanies->setObjectName(QStringLiteral("lboCompanies"));
    btnOK = ui::okButton(this, &TfrmSelectCompany::btnOKClick);
    btnCancel = ui::cancelButton(this, &QDialog::reject);
    btnCancel->setAutoDefault(false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(editCompany);
    layout->addWidget(lboCompanies, 1);
    layout->addLayout(ui::buttonRow({ btnOK, btnCancel }));

    // This comes before fill and select, which use the two widgets it stores.
    keys_.attach(editCompany, lboCompanies);
    ui::connectHandler(
        lboCompanies, &QListWidget::itemDoubleClicked, this, &TfrmSelectCompany::btnOKClick);

    keys_.fill(shell::KorvantaSettings(host_.settingsPath()).companyNames());
    if (lboCompanies->count() > 0)
        keys_.select(0);
}

bool TfrmSelectCompany::keyPreview(QWidget *target, QKeyEvent *event)
{
    if (target == editCompany && keys_.keyPress(event))
        return true;
    return ui::Dialog::keyPreview(target, event);
}

void TfrmSelectCompany::btnOKClick()
{
    const QString name = keys_.selectedName();
    if (name.isEmpty())
        throw ui::UserError(QStringLiteral("未选择帐套"));
    // The callback hides this dialog before the wizard or the sample's dialog appears, so those
    // get the parent window as their parent.
    choice_ = shell::openRegisteredCompany(host_, parentWidget(), name, [this] { hide(); });
    accept();
}

} // namespace shell

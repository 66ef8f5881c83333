/*
 * Finds an account by number or by name and moves the calling window to it. The name list holds
 * the choice: each item carries its GLAccountID, a typed number selects the matching item, and a
 * chosen name writes its number into the edit box. The list is filled anew on each showing, which
 * also opens the table the lookups need. OK takes the identifier from the list and gives it to the
 * window registered under caller_.
 */
#include "ledger/GLAccountsFindForm.h"

#include "ledger/AccountWindows.h"
#include "store/Table.h"
#include "ui/Buttons.h"
#include "ui/Errors.h"
#include "ui/FormRegistry.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
namespace ledger {

TfrmGLAccountsFind::TfrmGLAccountsFind(const store::DatabasePtr &db, QWidget *parent)
    : ui::Dialog(QStringLiteral("frmGLAccountsFind"), parent)
    , db_(db)
{
    setWindowTitle(QStringLiteral("科目查询"));
    setHelpContext(310);

    tblGLAccnt = new store::Table(db, QStringLiteral("GLAccnt"), this);
    tblGLAccnt->setObjectName(QStringLiteral("tblGLAccnt"));
    // fillNames reads the rows in this index's order, which becomes the order of the name list.
    tblGLAccnt->setIndexName(QStringLiteral("AccountName1"));
    tblGLAccnt->setReadOnly(true);

    editAccount = new QLineEdit(this);
    editAccount->setObjectName(QStringLiteral("editAccount"));
    editAccount->installEventFilter(this);
    cboAccount = new QComboBox(this);
    cboAccount->setObjectName(QStringLiteral("cboAccount"));
    cboAccount->setMinimumWidth(220);
    btnOK = ui::okButton(this, &TfrmGLAccountsFind::btnOKClick);
    btnCancel = ui::cancelButton(this, &QDialog::reject);
    btnCancel->setAutoDefault(false);

    // Both signals come only from the user, not from setText or setCurrentIndex. The number and
    // the name can thus update each other without the handlers calling one another in a loop.
    ui::connectHandler(
        editAccount, &QLineEdit::textEdited, this, &TfrmGLAccountsFind::editAccountChange);
    ui::connectHandler(
        cboAccount, &QComboBox::activated, this, &TfrmGLAccountsFind::cboAccountChange);

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("科目编号"), editAccount);
    fields->addRow(QStringLiteral("名称"), cboAccount);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(ui::buttonRow({ btnOK, btnCancel }));
}

// A dialog on another database is deleted and replaced, so pointers to it must not be kept across
// calls.
TfrmGLAccountsFind *TfrmGLAccountsFind::instance(const store::DatabasePtr &db)
{
    auto *dialog = ui::formRegistry().find<TfrmGLAccountsFind>(u"frmGLAccountsFind");
    if (dialog && dialog->db_ != db) {
        // Made for a company no longer open.
        delete dialog;
        dialog = nullptr;
    }
    return dialog ? dialog : new TfrmGLAccountsFind(db);
}

std::optional<qint64> TfrmGLAccountsFind::chosenAccountId() const
{
    if (cboAccount->currentIndex() < 0)
        return std::nullopt;
    return cboAccount->currentData().toLongLong();
}

// Compares the whole number, not its start. An empty text, a table not yet opened and an unknown
// number all give nothing.
std::optional<qint64> TfrmGLAccountsFind::accountOfNumber(const QString &number) const
{
    if (number.isEmpty() || !tblGLAccnt->isOpen())
        return std::nullopt;
    const QVariant id = tblGLAccnt->lookup(
        QStringLiteral("GLAccount"), { number }, QStringLiteral("GLAccountID"));
    if (id.isNull())
        return std::nullopt;
    return id.toLongLong();
}

// The first showing opens the table; later ones refresh it, so accounts added or renamed since
// then appear. Record numbers run from 1 to recordCount, and the two field objects are fetched
// once and read inside withRow for each record.
void TfrmGLAccountsFind::fillNames()
{
    if (tblGLAccnt->isOpen())
        tblGLAccnt->refresh();
    else
        tblGLAccnt->open();
    cboAccount->clear();
    const store::Field *id = tblGLAccnt->fieldByName(QStringLiteral("GLAccountID"));
    const store::Field *name = tblGLAccnt->fieldByName(QStringLiteral("AccountName"));
    const int rows = tblGLAccnt->recordCount();
    for (int recNo = 1; recNo <= rows; ++recNo)
        tblGLAccnt->withRow(
            recNo, [&] { cboAccount->addItem(name->asString(), id->asLargeInt()); });
    // Adding the first item selected it; without this, OK would go to the first account though
    // nothing was chosen.
    cboAccount->setCurrentIndex(-1);
}

// findData gives -1 for an identifier not in the list, so an unknown account clears the selection
// just as no account does.
void TfrmGLAccountsFind::choose(std::optional<qint64> accountId)
{
    cboAccount->setCurrentIndex(accountId ? cboAccount->findData(*accountId) : -1);
}

// The strict check of a finished number. The selection is cleared and the focus put back before
// the throw, so the user can type over the marked text at once. An empty number is no error.
void TfrmGLAccountsFind::editAccountExit()
{
    const QString number = editAccount->text();
    if (number.isEmpty())
        return;
    const std::optional<qint64> id = accountOfNumber(number);
    if (!id) {
        cboAccount->setCurrentIndex(-1);
        editAccount->setFocus();
        editAccount->selectAll();
        throw ui::UserError(
            QStringLiteral("科目编号 '") + number + QStringLiteral("'") + QStringLiteral(" 未找到"),
            editAccount);
    }
    choose(id);
}

// Runs at each edit and stays silent on a miss: on the way to "1000", the text "10" merely clears
// the name unless it is itself an account's number.
void TfrmGLAccountsFind::editAccountChange()
{
    choose(accountOfNumber(editAccount->text()));
}

void TfrmGLAccountsFind::cboAccountChange(int index)
{
    if (index < 0)
        return;
    const qint64 id = cboAccount->itemData(index).toLongLong();
    editAccount->setText(
        tblGLAccnt->lookup(QStringLiteral("GLAccountID"), { id }, QStringLiteral("GLAccount"))
            .toString());
}

// Order matters: an open name list is closed, a number without a matching name is checked, and
// only then is the choice handed on. Either throw leaves the handler before accept, so the dialog
// stays open. With both fields empty it simply closes.
void TfrmGLAccountsFind::btnOKClick()
{
    if (cboAccount->view()->isVisible())
        cboAccount->hidePopup();
    if (!editAccount->text().isEmpty() && cboAccount->currentIndex() < 0)
        editAccountExit();
    if (const std::optional<qint64> id = chosenAccountId()) {
        // The cast gives null when the caller is gone or is no AccountLocator; the dialog then
        // closes without moving anything.
        auto *window = dynamic_cast<ledger::AccountLocator *>(ui::formRegistry().find(caller_));
        if (window && !window->locateAccount(*id)) {
            throw ui::UserError(QStringLiteral("'") + cboAccount->currentText()
                + QStringLiteral("'") + QStringLiteral(" not found"));
        }
    }
    accept();
}

// Delete on the name list clears the number too, as a number left behind would be checked again by
// OK.
bool TfrmGLAccountsFind::keyPreview(QWidget *target, QKeyEvent *event)
{
    if (target == cboAccount && event->key() == Qt::Key_Delete
        && event->modifiers() == Qt::NoModifier) {
        cboAccount->setCurrentIndex(-1);
        editAccount->clear();
        return true;
    }
    return ui::Dialog::keyPreview(target, event);
}

void TfrmGLAccountsFind::showEvent(QShowEvent *event)
{
    fillNames();
    editAccount->setFocus();
    ui::Dialog::showEvent(event);
}

// Clears the entries on every way of closing, so the next showing does not start with an old
// number.
void TfrmGLAccountsFind::hideEvent(QHideEvent *event)
{
    editAccount->clear();
    cboAccount->setCurrentIndex(-1);
    editAccount->setFocus();
    ui::Dialog::hideEvent(event);
}

bool TfrmGLAccountsFind::eventFilter(QObject *watched, QEvent *event)
{
    // Leaving the number for the name list checks the number; the buttons check it themselves.
    if (watched == editAccount && event->type() == QEvent::FocusOut
        && QApplication::focusWidget() == cboAccount) {
        // editAccountExit may throw, and an exception must not pass through Qt's event delivery,
        // hence the guarded call.
        ui::guarded([this] { editAccountExit(); });
    }
    return ui::Dialog::eventFilter(watched, event);
}

} // namespace ledger

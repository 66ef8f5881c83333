/*
 * Edits one account of the chart in a window with a general and a notes tab. The controls are
 * bound through dsGLAccnt to tblGLAccnt, so the table's current record and its state are what the
 * whole form works on. A caller first picks the record with NewRecord or EditRecord; SaveRecord
 * then checks it, numbers it if new, posts it in a transaction and moves the chart windows to it.
 * The OK button and saveChanges both save through SaveRecord, which throws when the record is
 * refused.
 */
#include "ledger/GLAccountForm.h"

#include "ledger/AccountTypes.h"
#include "ledger/AccountWindows.h"
#include "store/Error.h"
#include "store/Query.h"
#include "store/Table.h"
#include "store/Transaction.h"
#include "ui/Buttons.h"
#include "ui/DataSource.h"
#include "ui/DbCheck.h"
#include "ui/DbEdit.h"
#include "ui/DbMemo.h"
#include "ui/DbRadioGroup.h"
#include "ui/Errors.h"
#include "ui/FormRegistry.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>
namespace ledger {

namespace {

    // True while the record has an edit or insert under way; saving and cancelling do nothing
    // otherwise.
    bool isEditing(const store::Dataset *dataset)
    {
        return dataset->state() == store::DatasetState::Edit
            || dataset->state() == store::DatasetState::Insert;
    }

    // Does not return, so each check in SaveRecord ends the save at the first empty field. The
    // widget goes along with the error as the place to correct it.
    [[noreturn]] void missing(const QString &label, QWidget *focus)
    {
        throw ui::UserError(QStringLiteral("字段 '%1' 必须输入数值！").arg(label), focus);
    }

} // namespace

TfrmGLAccount::TfrmGLAccount(const store::DatabasePtr &db, QWidget *parent)
    : ui::EditForm(QStringLiteral("frmGLAccount"), parent)
    , db_(db)
{
    setWindowTitle(QStringLiteral("会计科目"));
    setSaveQuestion(QStringLiteral("需要保存改变吗?"));
    setSaveQuestionIcon(ui::Icon::Question);
    setHelpContext(310);

    tblGLAccnt = new store::Table(db, QStringLiteral("GLAccnt"), this);
    tblGLAccnt->setObjectName(QStringLiteral("tblGLAccnt"));
    // Gives a new account a definite false rather than an unset value; NewRecord does not set this
    // field itself.
    tblGLAccnt->hooks.newRecord = [](store::Dataset &account) {
        account.fieldByName(QStringLiteral("Suspended"))->setAsBool(false);
    };
    tblGLAccnt->open();
    qryLastID = new store::Query(db, this);
    qryLastID->setObjectName(QStringLiteral("qryLastID"));
    qryLastID->setSql(QStringLiteral("SELECT max(GLAccountID) FROM GLAccnt"));
    dsGLAccnt = new ui::DataSource(tblGLAccnt, this);
    dsGLAccnt->setObjectName(QStringLiteral("dsGLAccnt"));
    setRecordDataset(tblGLAccnt);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    tabGeneral = new QWidget;
    tabGeneral->setObjectName(QStringLiteral("tabGeneral"));
    tabNotes = new QWidget;
    tabNotes->setObjectName(QStringLiteral("tabNotes"));
    PageControl1->addTab(tabGeneral, QStringLiteral("概要"));
    PageControl1->addTab(tabNotes, QStringLiteral("备注"));

    editGLAccount = new ui::DbEdit(dsGLAccnt, QStringLiteral("GLAccount"), tabGeneral);
    editGLAccount->setObjectName(QStringLiteral("editGLAccount"));
    chkSuspended = new ui::DbCheck(
        dsGLAccnt, QStringLiteral("Suspended"), QStringLiteral("暂停"), tabGeneral);
    chkSuspended->setObjectName(QStringLiteral("chkSuspended"));
    chkSuspended->setToolTip(
        QStringLiteral("Check here to prevent further transactions from being entered"));
    editAccountName = new ui::DbEdit(dsGLAccnt, QStringLiteral("AccountName"), tabGeneral);
    editAccountName->setObjectName(QStringLiteral("editAccountName"));
    QVariantList types;
    // Values run from 1 in step with the names, so the first button stores 1. That leaves 0 free
    // to mean that no type is chosen, which SaveRecord relies on.
    for (int type = 1; type <= ledger::accountTypeCount; ++type)
        types << type;
    radioAccountType = new ui::DbRadioGroup(dsGLAccnt, QStringLiteral("AccountType"),
        QStringLiteral("类型"), ledger::accountTypeNames(), types, tabGeneral);
    radioAccountType->setObjectName(QStringLiteral("radioAccountType"));
    memoNotes = new ui::DbMemo(dsGLAccnt, QStringLiteral("Notes"), tabNotes);
    memoNotes->setObjectName(QStringLiteral("memoNotes"));

    auto *number = new QHBoxLayout;
    number->addWidget(editGLAccount);
    number->addSpacing(12);
    number->addWidget(chkSuspended);
    number->addStretch();
    editGLAccount->setFixedWidth(110);
    auto *general = new QFormLayout(tabGeneral);
    general->addRow(QStringLiteral("科目编号:"), number);
    general->addRow(QStringLiteral("科目名称:"), editAccountName);
    general->addRow(radioAccountType);
    auto *notes = new QVBoxLayout(tabNotes);
    notes->addWidget(memoNotes);

    btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    ui::connectHandler(btnOK, &QPushButton::clicked, this, &TfrmGLAccount::btnOKClick);
    ui::connectHandler(btnCancel, &QPushButton::clicked, this, &TfrmGLAccount::btnCancelClick);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(ui::buttonRow({ btnOK, btnCancel }));
    resize(400, 330);

    // The caption depends on both the record's state and its name, so it is refreshed on a change
    // of state, of record or of a field.
    connect(dsGLAccnt, &ui::DataSource::stateChanged, this, [this] { updateCaption(); });
    connect(dsGLAccnt, &ui::DataSource::currentChanged, this, [this] { updateCaption(); });
    connect(dsGLAccnt, &ui::DataSource::fieldChanged, this, [this] { updateCaption(); });
}

TfrmGLAccount::~TfrmGLAccount()
{
    // The table goes before the data source: its last notices must not reach this form's
    // caption, which is gone by then.
    disconnect(dsGLAccnt, nullptr, this, nullptr);
}

// Starts an insert and fills in only what the caller knows: an empty name, no parent or a type of
// 0 leaves that field untouched. Nothing is stored until SaveRecord posts it.
void TfrmGLAccount::NewRecord(const QString &name, std::optional<qint64> parentId, int accountType)
{
    tblGLAccnt->append();
    if (!name.isEmpty())
        tblGLAccnt->fieldByName(QStringLiteral("AccountName"))->setAsString(name);
    if (parentId)
        tblGLAccnt->fieldByName(QStringLiteral("GLA_parent"))->setAsInteger(*parentId);
    if (accountType)
        tblGLAccnt->fieldByName(QStringLiteral("AccountType"))->setAsInteger(accountType);
    updateCaption();
}

// Only moves the table to the account and does not start an edit. The caller must check the
// result: false means that no account has this identifier.
bool TfrmGLAccount::EditRecord(qint64 accountId)
{
    const bool found = tblGLAccnt->locate(QStringLiteral("GLAccountID"), { accountId });
    updateCaption();
    return found;
}

// For a new account this is meaningful only after SaveRecord, which assigns the identifier.
qint64 TfrmGLAccount::accountId() const
{
    return tblGLAccnt->fieldByName(QStringLiteral("GLAccountID"))->asLargeInt();
}

void TfrmGLAccount::updateCaption()
{
    if (!tblGLAccnt->isOpen())
        return;
    const QString name = tblGLAccnt->fieldByName(QStringLiteral("AccountName"))->asString();
    // An insert without a name shows the "new account" caption; once a name is entered, the name
    // replaces it.
    if (tblGLAccnt->state() == store::DatasetState::Insert && name.isEmpty())
        setWindowTitle(QStringLiteral("新会计科目"));
    else
        setWindowTitle(name);
}

void TfrmGLAccount::SaveRecord()
{
    if (!isEditing(tblGLAccnt))
        return;
    // Brings the controls' contents into the record first, so the checks below test what the user
    // sees.
    dsGLAccnt->updateRecord();
    if (tblGLAccnt->fieldByName(QStringLiteral("GLAccount"))->asString().isEmpty())
        missing(QStringLiteral("科目编号"), editGLAccount);
    if (tblGLAccnt->fieldByName(QStringLiteral("AccountName"))->asString().isEmpty())
        missing(QStringLiteral("科目名称"), editAccountName);
    if (tblGLAccnt->fieldByName(QStringLiteral("AccountType"))->asInteger() == 0)
        missing(QStringLiteral("科目类型"), radioAccountType);

    // The highest identifier is read inside the write transaction, so no other copy of the
    // program can store the same one in between; the key violation below is the last guard.
    store::Transaction transaction(db_);
    // Only a new account is numbered; an edited one keeps its identifier. The query is closed and
    // reopened to read the current maximum instead of an earlier result.
    if (tblGLAccnt->state() == store::DatasetState::Insert) {
        qryLastID->close();
        qryLastID->open();
        const store::Field *last = qryLastID->fields().value(0);
        // With a highest identifier of 41 the new one is 42. On an empty table max() yields null,
        // and numbering starts at 1.
        const qint64 id = last && !last->isNull() ? last->asLargeInt() + 1 : 1;
        tblGLAccnt->fieldByName(QStringLiteral("GLAccountID"))->setAsInteger(id);
    }
    try {
        tblGLAccnt->post();
    } catch (const store::Error &e) {
        // A key violation is shown as a duplicate account number, pointing at that field; any
        // other store error passes on unchanged. Either way commit() is not reached.
        if (e.code() == store::code::keyViolation)
            throw ui::UserError(QStringLiteral("科目编号已经存在！"), editGLAccount);
        throw;
    }
    transaction.commit();

    // The windows that show the chart go to the account saved (the tree adds through here).
    const qint64 id = accountId();
    for (const QString &name :
        { QStringLiteral("frmGLAccounts"), QStringLiteral("frmGLAccountsTree") }) {
        // The cast gives null for a null pointer and for a window that is not an AccountLocator,
        // so such windows are skipped. This runs after the commit, so the account is already
        // stored when they look for it.
        if (auto *window = dynamic_cast<ledger::AccountLocator *>(ui::formRegistry().find(name)))
            window->locateAccount(id);
    }
}

void TfrmGLAccount::btnOKClick()
{
    // If the save throws, close() is skipped and the window stays open with the user's input.
    SaveRecord();
    close();
}

void TfrmGLAccount::btnCancelClick()
{
    // The edit is dropped before close(), so the window does not close with a change still
    // pending.
    if (isEditing(tblGLAccnt))
        tblGLAccnt->cancel();
    close();
}

void TfrmGLAccount::saveChanges()
{
    SaveRecord();
}

// Cancels like the button but leaves closing to the caller.
void TfrmGLAccount::discardChanges()
{
    if (isEditing(tblGLAccnt))
        tblGLAccnt->cancel();
}

void TfrmGLAccount::FormShow()
{
    // Returns to the general tab, because the window may have been left on the notes and the
    // account number can take the focus only on a visible page.
    PageControl1->setCurrentWidget(tabGeneral);
    editGLAccount->setFocus();
}

void TfrmGLAccount::showEvent(QShowEvent *event)
{
    ui::EditForm::showEvent(event);
    // Spontaneous show events come from the window system, such as restoring a minimised window;
    // skipping them keeps the user's tab and focus.
    if (!event->spontaneous())
        FormShow();
}

} // namespace ledger

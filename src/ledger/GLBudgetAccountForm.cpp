/*
 * Edits one budget row: an account, a year and thirteen amounts, each with a text box and a
 * slider. NewRecord or EditRecord positions the table, and showing the window then fixes the
 * slider scale. The record's fields are the shared state: a typed amount changes its field, which
 * moves the slider, and a dragged slider writes its field, which the box displays. writingBar_,
 * focus tests and signal blockers keep these two paths from feeding each other. SaveRecord checks
 * the row, posts it and refreshes an open budget list.
 */
#include "ledger/GLBudgetAccountForm.h"

#include "base/NumberFormat.h"
#include "core/WindowCommands.h"
#include "ledger/AccountWindows.h"
#include "ledger/GLBudget.h"
#include "ledger/GLBudgetForm.h"
#include "ledger/LedgerError.h"
#include "store/Error.h"
#include "store/Key.h"
#include "store/Table.h"
#include "ui/Buttons.h"
#include "ui/DataSource.h"
#include "ui/DbEdit.h"
#include "ui/DbLookupCombo.h"
#include "ui/Errors.h"
#include "ui/FormRegistry.h"

#include <QAbstractItemView>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShowEvent>
#include <QSlider>
#include <QVBoxLayout>

namespace ledger {

namespace {

    const QString kAmountFormat = QStringLiteral("#,###,##0.00#;(#,###,##0.00#)");
    // Without the separators and parentheses of the display format, so the user edits a plain
    // number.
    const QString kAmountEditFormat = QStringLiteral("0.00#");

    // Insert counts as editing too. Callers test this before edit(), post() or cancel(), so a new
    // row is not switched to another state.
    bool isEditing(const store::Dataset *dataset)
    {
        return dataset->state() == store::DatasetState::Edit
            || dataset->state() == store::DatasetState::Insert;
    }

    // Sets the numbering used throughout the form: bar 0 is the opening balance and bars 1 to 12
    // are the periods, so bar 3 is "Amount3". The boxes, sliders and BudgetAmounts use the same
    // index.
    QString barFieldName(int bar)
    {
        return bar == 0 ? QStringLiteral("OpeningBal") : QStringLiteral("Amount%1").arg(bar);
    }

} // namespace

// Fields and hooks are set up before the tables open, and the account table opens first because
// the budget table's lookup fields draw on it. buildWindow needs both data sources, since its
// bound widgets attach to them.
TfrmGLBudgetAccount::TfrmGLBudgetAccount(
    store::DatabasePtr db, const core::ModuleContext *context, QWidget *parent)
    : ui::EditForm(QStringLiteral("frmGLBudgetAccount"), parent)
    , BarScale(newBudgetBarScale())
    , db_(std::move(db))
{
    setContext(context);
    setWindowTitle(QStringLiteral("科目预算"));
    tblGLAccnt = new store::Table(db_, QStringLiteral("GLAccnt"), this);
    tblGLAccnt->setObjectName(QStringLiteral("tblGLAccnt"));
    tblGLAccnt->setReadOnly(true);
    tblGLAccnt->setIndexName(QStringLiteral("AccountName1"));
    tblGLBudget = new store::Table(db_, QStringLiteral("GLBudget"), this);
    tblGLBudget->setObjectName(QStringLiteral("tblGLBudget"));
    setUpFields();
    dsGLAccnt = new ui::DataSource(tblGLAccnt, this);
    dsGLAccnt->setObjectName(QStringLiteral("dsGLAccnt"));
    dsGLBudget = new ui::DataSource(tblGLBudget, this);
    dsGLBudget->setObjectName(QStringLiteral("dsGLBudget"));
    setRecordDataset(tblGLBudget);
    tblGLAccnt->open();
    tblGLBudget->open();
    buildWindow();
}

TfrmGLBudgetAccount::~TfrmGLBudgetAccount()
{
    // The tables go after this form's widgets: their last notices must not reach them.
    disconnect(dsGLBudget, nullptr, this, nullptr);
    disconnect(tblGLBudget, nullptr, this, nullptr);
}

// Adds the lookup fields and the hooks that check and format values. The hooks capture this and
// read editGLAccount and editGLYear when they run, because those boxes are not created until
// buildWindow.
void TfrmGLBudgetAccount::setUpFields()
{
    const QString id = QStringLiteral("GLAccountID");
    tblGLBudget->addLookupField(QStringLiteral("GLAccount"), store::FieldType::Text, 10, id,
        tblGLAccnt, id, QStringLiteral("GLAccount"));
    // Name and type by the account itself: two accounts may share a number.
    tblGLBudget->addLookupField(QStringLiteral("AccountName"), store::FieldType::Text, 50, id,
        tblGLAccnt, id, QStringLiteral("AccountName"));
    tblGLBudget->addLookupField(QStringLiteral("AccountType"), store::FieldType::SmallInt, 0, id,
        tblGLAccnt, id, QStringLiteral("AccountType"));
    // newAccountId_ has a value just while NewRecord appends, so a row appended in another way
    // starts without an account.
    tblGLBudget->hooks.newRecord = [this](store::Dataset &ds) {
        ds.fieldByName(QStringLiteral("ActualBudget"))->setAsString(budgetKind());
        if (newAccountId_)
            ds.fieldByName(QStringLiteral("GLAccountID"))->setAsInteger(*newAccountId_);
    };
    tblGLBudget->fieldByName(id)->hooks.validate = [this](store::Field &, const QVariant &value) {
        // Null passes, so that the account can be cleared while editing; SaveRecord refuses a row
        // that still has none.
        if (value.isNull())
            return;
        if (tblGLAccnt
                ->lookup(QStringLiteral("GLAccountID"), { value }, QStringLiteral("GLAccountID"))
                .isNull())
            throw ui::UserError(QStringLiteral("科目未找到"), editGLAccount);
    };
    store::Field *year = tblGLBudget->fieldByName(QStringLiteral("GLYear"));
    // A year reads in full, such as 2005, while displayed, and as "05" while being edited.
    year->hooks.getText = [](const store::Field &f, bool display) {
        return display ? f.asString() : budgetYearEditText(f.value());
    };
    year->hooks.setText = [this](store::Field &f, const QString &text) {
        // Blank text clears the year. An error from the parser is rethrown as a UserError that
        // names the year box, the form in which this window reports its other input errors.
        try {
            const QVariant value = budgetYearOfText(text.trimmed());
            if (value.isNull())
                f.clear();
            else
                f.setAsInteger(value.toInt());
        } catch (const Error &e) {
            throw ui::UserError(e.text(), editGLYear);
        }
    };
    for (int bar = 0; bar < 13; ++bar) {
        tblGLBudget->fieldByName(barFieldName(bar))->hooks.getText = [](const store::Field &f,
                                                                         bool display) {
            // An amount not entered shows as empty text, which keeps it distinct from 0.00.
            if (f.isNull())
                return QString();
            return base::formatNumber(display ? kAmountFormat : kAmountEditFormat, f.asMoney());
        };
    }
}

// The account number box is a plain line edit, not bound to the record: its text has to be turned
// into an account ID by editGLAccountExit. The combo beside it writes GLAccountID directly, and
// showAccountNumber then brings the box into line.
void TfrmGLBudgetAccount::buildWindow()
{
    editGLAccount = new QLineEdit(this);
    editGLAccount->setObjectName(QStringLiteral("editGLAccount"));
    editGLAccount->setMaxLength(10);
    editGLAccount->setFixedWidth(90);
    // Lets eventFilter see Escape before the box does.
    editGLAccount->installEventFilter(this);
    cboGLAccount = new ui::DbLookupCombo(this);
    cboGLAccount->setObjectName(QStringLiteral("cboGLAccount"));
    cboGLAccount->setDataSource(dsGLBudget);
    cboGLAccount->setDataField(QStringLiteral("GLAccountID"));
    cboGLAccount->setListSource(dsGLAccnt);
    cboGLAccount->setKeyField(QStringLiteral("GLAccountID"));
    cboGLAccount->setListFields(QStringLiteral("AccountName;GLAccount"));
    cboGLAccount->view()->setMinimumWidth(270);
    btnGLAccount = ui::lookupButton(this, QStringLiteral("btnGLAccount"));
    editGLYear = new ui::DbEdit(dsGLBudget, QStringLiteral("GLYear"), this);
    editGLYear->setObjectName(QStringLiteral("editGLYear"));
    editGLYear->setFixedWidth(60);

    auto *account = new QHBoxLayout;
    account->addWidget(editGLAccount);
    account->addWidget(cboGLAccount, 1);
    account->addWidget(btnGLAccount);
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("科目:"), this), 0, 0);
    grid->addLayout(account, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("会计年度:"), this), 1, 0);
    grid->addWidget(editGLYear, 1, 1);
    for (int bar = 0; bar < 13; ++bar) {
        auto *edit = new ui::DbEdit(dsGLBudget, barFieldName(bar), this);
        edit->setObjectName(
            bar == 0 ? QStringLiteral("editOpeningBal") : QStringLiteral("editAmount%1").arg(bar));
        edit->setAlignment(Qt::AlignRight);
        edit->setFixedWidth(120);
        amountEdits[bar] = edit;
        auto *slider = new QSlider(Qt::Horizontal, this);
        slider->setObjectName(QStringLiteral("TrackBar%1").arg(bar));
        slider->setRange(0, trackBarMax);
        slider->setTickPosition(QSlider::NoTicks);
        slider->setMinimumWidth(200);
        trackBars[bar] = slider;
        const QString label
            = bar == 0 ? QStringLiteral("期初余额:") : QStringLiteral("会计期间%1月:").arg(bar);
        grid->addWidget(new QLabel(label, this), bar + 2, 0);
        grid->addWidget(edit, bar + 2, 1);
        grid->addWidget(slider, bar + 2, 2);
        // bar is captured by value, so each slider keeps its own index after the loop.
        // valueChanged also fires when code moves a slider, which is why trackBarChange tests the
        // focus.
        connect(slider, &QSlider::valueChanged, this,
            [this, bar] { ui::guarded([&] { trackBarChange(bar); }); });
    }

    btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    ui::connectHandler(btnOK, &QPushButton::clicked, this, &TfrmGLBudgetAccount::btnOKClick);
    ui::connectHandler(
        btnCancel, &QPushButton::clicked, this, &TfrmGLBudgetAccount::btnCancelClick);
    ui::connectHandler(
        btnGLAccount, &QPushButton::clicked, this, &TfrmGLBudgetAccount::btnGLAccountClick);
    // editingFinished comes both on Enter and when the box loses the focus, so the number is
    // resolved either way.
    ui::connectHandler(
        editGLAccount, &QLineEdit::editingFinished, this, &TfrmGLBudgetAccount::editGLAccountExit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(ui::buttonRow({ btnOK, btnCancel }));

    // Central reaction to a changed field. An amount moves its own bar, while a new account moves
    // all of them, because its type may turn debit into credit and so reverse which sign counts as
    // natural. The stored amounts stay as they are.
    connect(tblGLBudget, &store::Dataset::fieldChanged, this, [this](store::Field *field) {
        const QString name = field->name();
        for (int bar = 0; bar < 13; ++bar) {
            if (name.compare(barFieldName(bar), Qt::CaseInsensitive) == 0)
                amountChange(bar);
        }
        if (name.compare(QLatin1String("GLAccountID"), Qt::CaseInsensitive) == 0) {
            if (BarScale.raw() > 0)
                positionBars();
        }
        if (name.compare(QLatin1String("GLAccountID"), Qt::CaseInsensitive) == 0
            || name.compare(QLatin1String("GLYear"), Qt::CaseInsensitive) == 0)
            updateCaption();
        showAccountNumber();
    });
    connect(dsGLBudget, &ui::DataSource::currentChanged, this, [this] { showAccountNumber(); });
    connect(dsGLBudget, &ui::DataSource::stateChanged, this, [this] { showAccountNumber(); });
}

store::Field *TfrmGLBudgetAccount::amountField(int bar) const
{
    return tblGLBudget->fieldByName(barFieldName(bar));
}

QString TfrmGLBudgetAccount::storedAccountNumber() const
{
    return tblGLBudget->fieldByName(QStringLiteral("GLAccount"))->asString();
}

// While the box has the focus its text belongs to the user, so a notice from the record must not
// overwrite a half-typed number.
void TfrmGLBudgetAccount::showAccountNumber()
{
    if (!editGLAccount->hasFocus())
        editGLAccount->setText(storedAccountNumber());
}

// Empty when the row has no account type. Bars then stand at 0, whereas the callers that need a
// definite answer fall back to credit.
std::optional<bool> TfrmGLBudgetAccount::debitAccount() const
{
    const store::Field *type = tblGLBudget->fieldByName(QStringLiteral("AccountType"));
    if (type->isNull())
        return std::nullopt;
    return isDebitAccount(type->asInteger());
}

// The account must be set before append(), as the newRecord hook copies it into the row, and is
// reset afterwards so it does not carry over to a later new row. Call this before showing the
// window, since FormShow chooses the scale by the table's state.
void TfrmGLBudgetAccount::NewRecord(std::optional<qint64> accountId)
{
    newAccountId_ = accountId;
    tblGLBudget->append();
    newAccountId_.reset();
    showAccountNumber();
    updateCaption();
}

// Returns false if no row has this account and year. Number and caption are refreshed in either
// case, so the caller has to check the result before showing the window.
bool TfrmGLBudgetAccount::EditRecord(qint64 accountId, int year)
{
    const bool found
        = tblGLBudget->locate(QStringLiteral("GLAccountID;GLYear"), { accountId, year });
    showAccountNumber();
    updateCaption();
    return found;
}

// Puts year and account name around the fixed word, such as "2024 预算: " and the name; a missing
// year or name is left out.
void TfrmGLBudgetAccount::updateCaption()
{
    const store::Field *year = tblGLBudget->fieldByName(QStringLiteral("GLYear"));
    QString caption
        = year->isNull() ? QStringLiteral("预算") : year->asString() + QStringLiteral(" 预算");
    const QString name = tblGLBudget->fieldByName(QStringLiteral("AccountName"))->asString();
    if (!name.isEmpty())
        caption += QStringLiteral(": ") + name;
    setWindowTitle(caption);
}

int TfrmGLBudgetAccount::TrackBarPosition(std::optional<Money> amount) const
{
    return trackBarPosition(amount, BarScale, debitAccount());
}

// Has a side effect: it puts the table into edit state, so that the caller can write the amount
// straight away. Position 3750 under a scale of 4,000.00 gives 1,500.00 for a debit account and
// -1,500.00 for a credit one.
Money TfrmGLBudgetAccount::AmountViaTrackBar(int position)
{
    if (!isEditing(tblGLBudget))
        tblGLBudget->edit();
    return amountViaTrackBar(position, BarScale, debitAccount().value_or(false));
}

void TfrmGLBudgetAccount::showBar(int bar)
{
    const store::Field *field = amountField(bar);
    const QSignalBlocker block(trackBars[bar]);
    trackBars[bar]->setValue(
        TrackBarPosition(field->isNull() ? std::nullopt : std::optional(field->asMoney())));
}

void TfrmGLBudgetAccount::positionBars()
{
    for (int bar = 0; bar < 13; ++bar)
        showBar(bar);
}

void TfrmGLBudgetAccount::trackBarChange(int bar)
{
    // Only a bar the user moves writes its amount.
    if (!trackBars[bar]->hasFocus())
        return;
    const Money amount = AmountViaTrackBar(trackBars[bar]->value());
    // Marks this bar as the source while the field changes, so amountChange leaves it alone. The
    // rollback restores the old value even if setAsMoney throws.
    QScopedValueRollback writing(writingBar_, bar);
    amountField(bar)->setAsMoney(amount);
}

void TfrmGLBudgetAccount::amountChange(int bar)
{
    // The amount a bar just wrote does not move that bar again. A typed amount does, even when
    // it is stored as the box is left for its bar (Tab or Enter), which then has the focus.
    if (bar != writingBar_)
        showBar(bar);
}

// Chooses the scale for the row at hand. Later edits do not recompute it, so the bars keep their
// meaning while the user works, and an amount typed beyond the scale puts its bar at the end.
void TfrmGLBudgetAccount::FormShow()
{
    editGLAccount->setFocus();
    updateCaption();
    // A new row gets the fixed scale and bars at 0; there are no stored amounts to measure.
    if (tblGLBudget->state() == store::DatasetState::Insert) {
        BarScale = newBudgetBarScale();
        for (QSlider *slider : trackBars) {
            const QSignalBlocker block(slider);
            slider->setValue(0);
        }
        return;
    }
    BudgetAmounts amounts;
    for (int bar = 0; bar < 13; ++bar) {
        const store::Field *field = amountField(bar);
        if (!field->isNull())
            amounts[bar] = field->asMoney();
    }
    // The scale has to be set before the bars are placed, because each position is a share of it.
    BarScale = budgetBarScale(debitAccount().value_or(false), amounts);
    positionBars();
}

void TfrmGLBudgetAccount::showEvent(QShowEvent *event)
{
    ui::EditForm::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored. Skipping them keeps scale and focus as the user left them.
    if (!event->spontaneous())
        FormShow();
}

// Escape in the number box takes back the typed text and selects the stored number. Returning true
// consumes the key, so it goes no further.
bool TfrmGLBudgetAccount::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == editGLAccount && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        editGLAccount->setText(storedAccountNumber());
        editGLAccount->selectAll();
        return true;
    }
    return ui::EditForm::eventFilter(watched, event);
}

// Enter in a filled number box moves on to the year. Losing the focus makes the box emit
// editingFinished, which resolves the number. With an empty box the base class handles the key.
bool TfrmGLBudgetAccount::keyPreview(QWidget *target, QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && target == editGLAccount && !editGLAccount->text().isEmpty()) {
        editGLYear->setFocus();
        return true;
    }
    return ui::EditForm::keyPreview(target, event);
}

// Turns the typed number into an account ID. The lookup comes before edit(), so an unknown number
// throws without having touched the record.
void TfrmGLBudgetAccount::editGLAccountExit()
{
    const QString text = editGLAccount->text();
    // Besides saving a lookup, this keeps the chosen account where two share a number: searching
    // again by number could pick the other one.
    if (text == storedAccountNumber())
        return;
    store::Field *account = tblGLBudget->fieldByName(QStringLiteral("GLAccountID"));
    if (text.isEmpty()) {
        if (!isEditing(tblGLBudget))
            tblGLBudget->edit();
        account->clear();
        return;
    }
    const QVariant id
        = tblGLAccnt->lookup(QStringLiteral("GLAccount"), { text }, QStringLiteral("GLAccountID"));
    if (id.isNull()) {
        throw ui::UserError(
            QStringLiteral("科目编号 '") + text + QStringLiteral("'") + QStringLiteral(" 未找到"),
            editGLAccount);
    }
    if (!isEditing(tblGLBudget))
        tblGLBudget->edit();
    account->setAsInteger(id.toLongLong());
}

void TfrmGLBudgetAccount::btnGLAccountClick()
{
    openGLAccountsAt(
        context(), store::keyOf(*tblGLBudget->fieldByName(QStringLiteral("GLAccountID"))));
}

// Checks and posts the row, throwing at the first problem so that nothing is stored and the row
// stays in edit. Without pending changes it does nothing, which lets OK simply close the window.
void TfrmGLBudgetAccount::SaveRecord()
{
    if (!isEditing(tblGLBudget))
        return;
    // A save can arrive while the number box still holds unresolved text, so that text is resolved
    // first; an unknown number stops the save here.
    if (editGLAccount->text() != storedAccountNumber())
        editGLAccountExit();
    // Has to precede the checks below, which read the record and not the boxes.
    dsGLBudget->updateRecord();
    const store::Field *account = tblGLBudget->fieldByName(QStringLiteral("GLAccountID"));
    // An ID of 0 counts as no account, just like null.
    if (account->isNull() || account->asLargeInt() == 0)
        throw ui::UserError(QStringLiteral("字段 '科目' 必须输入数值"), editGLAccount);
    if (tblGLAccnt
            ->lookup(
                QStringLiteral("GLAccountID"), { account->value() }, QStringLiteral("GLAccountID"))
            .isNull())
        throw ui::UserError(QStringLiteral("科目不存在"), editGLAccount);
    if (tblGLBudget->fieldByName(QStringLiteral("GLYear"))->isNull())
        throw ui::UserError(QStringLiteral("字段 '会计年度' 必须输入数值"), editGLYear);
    try {
        tblGLBudget->post();
    } catch (const store::Error &e) {
        // A duplicate of account and year is reported in plain words at the account box; other
        // store errors pass through unchanged.
        if (e.code() == store::code::keyViolation)
            throw ui::UserError(
                QStringLiteral("Budget for this account and year already exists"), editGLAccount);
        throw;
    }
    tblGLBudget->flush();

    // The list shows the saved row at once.
    const qint64 id = account->asLargeInt();
    const int year = tblGLBudget->fieldByName(QStringLiteral("GLYear"))->asInteger();
    // The row is already stored at this point, so a failure to refresh the list is ignored and
    // does not look like a failed save. If the list is not open there is nothing to do.
    if (auto *list = ui::formRegistry().find<TfrmGLBudget>(u"frmGLBudget"))
        core::ignoringErrors([&] { list->reopenAt(id, year); });
}

// If SaveRecord throws, close() is not reached and the window stays open with the input intact.
void TfrmGLBudgetAccount::btnOKClick()
{
    SaveRecord();
    close();
}

void TfrmGLBudgetAccount::btnCancelClick()
{
    // Blocks the data source's signals until the method returns, so neither the cancel nor the
    // closing sends notices to the widgets. The edit is dropped before close(), which therefore
    // finds no pending changes.
    const QSignalBlocker block(dsGLBudget);
    if (isEditing(tblGLBudget))
        tblGLBudget->cancel();
    close();
}

void TfrmGLBudgetAccount::saveChanges()
{
    SaveRecord();
}

// Drops the pending edit but leaves the window open; without one there is nothing to cancel.
void TfrmGLBudgetAccount::discardChanges()
{
    if (isEditing(tblGLBudget))
        tblGLBudget->cancel();
}

} // namespace ledger

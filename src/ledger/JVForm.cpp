/*
 * Runs the journal voucher editor: TfrmJV plugs its own rules into core::DocumentEditor through
 * overridden methods and field hooks. The constructor adds the lookup fields, builds the window,
 * connects the hooks and opens the tables last. From then on debit_ and credit_ carry the balance,
 * credits as negative amounts: documentStarting or documentEditing sets them, lineStored and
 * lineDeleted move them and copy the debits to JVAmount, and checkDocument judges them. An account
 * reaches a line by typing, handled by accountColumn_, or through pickLineAccount, and
 * checkLineAccount guards the other ways in.
 */
#include "ledger/JVForm.h"

#include "base/NumberFormat.h"
#include "core/DateText.h"
#include "core/LookupColumn.h"
#include "core/PostingDialog.h"
#include "core/PostingPeriod.h"
#include "core/WindowCommands.h"
#include "ledger/AccountWindows.h"
#include "ledger/JVNumbering.h"
#include "ledger/JVPosting.h"
#include "store/Key.h"
#include "store/LockGuard.h"
#include "store/Table.h"
#include "ui/DataSource.h"
#include "ui/DateButton.h"
#include "ui/DbCheck.h"
#include "ui/DbDateEdit.h"
#include "ui/DbEdit.h"
#include "ui/DbGrid.h"
#include "ui/Errors.h"
#include "ui/Hourglass.h"
#include "ui/Messages.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QVBoxLayout>
namespace ledger {

// The account search dialog of the chart, reached by its form name so
// the editor does not depend on how it is built.
std::optional<qint64> pickAccount(std::optional<qint64> current, QWidget *)
{
    QWidget *window = core::findOrCreateWindow(u"frmGLAccountSearch");
    if (!window)
        return std::nullopt;
    // A window found under that name that is not a QDialog cannot be run for a result, so it
    // counts as no choice.
    auto *dialog = qobject_cast<QDialog *>(window);
    if (!dialog)
        return std::nullopt;
    // No account: an empty number matches none, so the list stands on its first row.
    if (current)
        QMetaObject::invokeMethod(dialog, "SetAccountID", Q_ARG(int, int(*current)));
    else
        QMetaObject::invokeMethod(dialog, "SetAccountNumber", Q_ARG(QString, QString()));
    if (ui::exec(*dialog) != QDialog::Accepted)
        return std::nullopt;
    // The number is asked for before the ID because an ID of 0 is a valid account and cannot mean
    // that nothing was chosen, while an empty number can. invokeMethod returns false when the
    // dialog lacks the method, which also ends as no choice.
    QString number;
    if (!QMetaObject::invokeMethod(dialog, "GetAccountNumber", Q_RETURN_ARG(QString, number))
        || number.isEmpty())
        return std::nullopt;
    int chosen = 0;
    if (!QMetaObject::invokeMethod(dialog, "GetAccountID", Q_RETURN_ARG(int, chosen)))
        return std::nullopt;
    return chosen;
}

namespace {

    // The part after the semicolon is for negative amounts: 1234.5 shows as 1,234.50 and -1234.5
    // as (1,234.50).
    const QString kAmountFormat = QStringLiteral("#,###,##0.00#;(#,###,##0.00#)");
    // For a cell being edited, without thousands separators: 1234.5 becomes 1234.50.
    const QString kAmountEditFormat = QStringLiteral("0.00#");

    // JVAmount is written only while this holds for the header, since a dataset takes field values
    // only in Edit or Insert state.
    bool isEditing(const store::Dataset *ds)
    {
        return ds->state() == store::DatasetState::Edit
            || ds->state() == store::DatasetState::Insert;
    }

    // Settings for the account column: the user sees and types GLAccount, while the line stores
    // GLAccountID. The code width of 10 matches the size of the GLAccount lookup field that the
    // constructor adds to the lines.
    core::LookupWords accountCodeWords()
    {
        core::LookupWords w;
        w.keyField = QStringLiteral("GLAccountID");
        w.codeField = QStringLiteral("GLAccount");
        w.notFoundText = QStringLiteral("科目未找到...\r请按下 Esc 键或者输入一个不同的科目编号");
        w.suspendedText = QStringLiteral("科目已经暂停");
        w.codeWidth = 10;
        w.widthInBytes = true;
        w.pickAction = QStringLiteral("actPickAccount");
        w.pickTip = QStringLiteral("选择科目");
        w.pickOnEntering = false;
        return w;
    }

} // namespace

core::DocumentFamily journalVouchers()
{
    core::DocumentFamily f;
    f.formName = QStringLiteral("frmJV");
    f.caption = QStringLiteral("记帐凭证");
    f.newCaption = QStringLiteral("新记帐凭证");
    f.headerTable = QStringLiteral("JV");
    f.keyField = QStringLiteral("JVID");
    f.numberField = QStringLiteral("JVNumber");
    f.partyField = QStringLiteral("TransDescription");
    f.lines.table = QStringLiteral("JVDet");
    f.lines.keyField = QStringLiteral("JVID");
    // The lookup fields GLAccount and AccountName are left out because they follow from
    // GLAccountID and are not columns of JVDet.
    f.lines.savedFields = QStringList { "JVID", "Seq", "GLAccountID", "GLAmount" };
    f.lineAmountField = QStringLiteral("GLAmount");
    f.periodTexts = core::PostingPeriodTexts::journalVoucher();
    f.numberExistsText = ledger::jvNumberExistsText();
    f.listFormName = QStringLiteral("frmJVs");
    return f;
}

TfrmJV::TfrmJV(store::DatabasePtr db, QWidget *parent)
    : core::DocumentEditor(journalVouchers(), std::move(db), parent)
    , tblJV(header())
    , tblJVDet(lines())
    , dsJV(headerSource())
    , dsJVDet(lineSource())
{
    setSaveQuestion(QStringLiteral("要保存改变吗？"));
    setSaveQuestionIcon(ui::Icon::Question);

    tblGLAccnt = new store::Table(database(), QStringLiteral("GLAccnt"), this);
    tblGLAccnt->setObjectName(QStringLiteral("tblGLAccnt"));
    tblGLAccnt->setReadOnly(true);
    // Both lookup fields take the line's GLAccountID, find the chart row with the same ID in
    // tblGLAccnt and show one of its columns, so they change with the account and are never
    // stored.
    tblJVDet->addLookupField(QStringLiteral("GLAccount"), store::FieldType::Text, 10,
        QStringLiteral("GLAccountID"), tblGLAccnt, QStringLiteral("GLAccountID"),
        QStringLiteral("GLAccount"));
    tblJVDet->addLookupField(QStringLiteral("AccountName"), store::FieldType::Text, 50,
        QStringLiteral("GLAccountID"), tblGLAccnt, QStringLiteral("GLAccountID"),
        QStringLiteral("AccountName"));

    buildWindow();
    connectEvents();

    // The chart is opened ahead of the voucher tables because the lookup fields of the lines read
    // from it.
    tblGLAccnt->open();
    openTables();
}

TfrmJV::~TfrmJV() = default;

void TfrmJV::buildWindow()
{
    auto named = [](QWidget *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };

    editJVNumber = new ui::DbEdit(dsJV, QStringLiteral("JVNumber"), this);
    named(editJVNumber, "editJVNumber");
    editTransDescription = new ui::DbEdit(dsJV, QStringLiteral("TransDescription"), this);
    named(editTransDescription, "editTransDescription");
    editTransDate = new ui::DbDateEdit(dsJV, QStringLiteral("TransDate"), this);
    named(editTransDate, "editTransDate");
    editTransDate->setParser([](const QString &text) { return core::TextToDate(text); });
    editTransDate->setFormatter([](const QDate &d) { return core::DateToText(d); });
    editTransDate->setToday([] { return core::today(); });
    editTransDate->setCaption(QStringLiteral("交易日期"));
    btnTransDate = editTransDate->button();
    named(btnTransDate, "btnTransDate");

    btnUnpost = new QPushButton(QStringLiteral("反过帐(&U)"), this);
    named(btnUnpost, "btnUnpost");
    btnUnpost->setToolTip(QStringLiteral("反登帐该凭证"));
    chkAutoReverse
        = new ui::DbCheck(dsJV, QStringLiteral("AutoReverse"), QStringLiteral("自动颠倒"), this);
    named(chkAutoReverse, "chkAutoReverse");
    chkAutoReverse->setToolTip(QStringLiteral("Create reversing JV in next period"));
    chkAutoReverse->hide();

    DBGrid1 = new ui::DbGrid(dsJVDet, this);
    named(DBGrid1, "DBGrid1");
    // The order here must match colAccount, colAccountName and colAmount (0, 1, 2): the checks and
    // the focus moves address the columns by these positions.
    DBGrid1->setColumns({
        ui::GridColumn(QStringLiteral("GLAccountID"), QStringLiteral("总账科目"), 100)
            .withAlignment(Qt::AlignLeft | Qt::AlignVCenter),
        ui::GridColumn(QStringLiteral("AccountName"), QStringLiteral("科目名称"), 260)
            .withReadOnly(),
        ui::GridColumn(QStringLiteral("GLAmount"), QStringLiteral("金额"), 130),
    });
    // The column calls pickLineAccount when the user asks for the picker, and asks isEditable each
    // time it needs to know, so its answer follows the voucher now shown.
    accountColumn_ = new core::LookupColumn(
        DBGrid1, colAccount, tblGLAccnt, accountCodeWords(), [this] { pickLineAccount(); },
        [this] { return isEditable(); });
    DBGrid1->horizontalHeader()->setSectionResizeMode(colAccountName, QHeaderView::Stretch);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);

    lblTotals = new QLabel(this);
    named(lblTotals, "lblTotals");

    editJVNumber->setFixedWidth(90);
    editTransDate->setFixedWidth(120);
    auto *header = new QGridLayout;
    header->addWidget(new QLabel(QStringLiteral("编号:"), this), 0, 0);
    header->addLayout(
        makePeriodLine({ { QString(), editJVNumber }, { QStringLiteral("日期:"), editTransDate } },
            {}, { btnUnpost, chkAutoReverse }),
        0, 1);
    // These two boxes come from the frame; they are kept here because checkHeaderFields names them
    // as the place of a period or year error.
    editGLPeriod = periodEdit();
    editGLYear = yearEdit();
    header->addWidget(new QLabel(QStringLiteral("摘要:"), this), 1, 0);
    header->addWidget(editTransDescription, 1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(makeButtonPanel(lblTotals));
    resize(560, 380);
    setTabOrderFromLayout();
    setDataControls(editJVNumber, editTransDescription, editGLPeriod, editGLYear, editTransDate,
        chkAutoReverse);
    setNumberEdit(editJVNumber);
    setLineGrid(DBGrid1, editTransDescription);
}

void TfrmJV::connectEvents()
{
    using store::Field;

    tblJV->fieldByName(QStringLiteral("TransDescription"))->hooks.getText
        = [this](const Field &f, bool) { return descriptionText(f.asString()); };

    Field *account = tblJVDet->fieldByName(QStringLiteral("GLAccountID"));
    accountColumn_->bind(account);
    // Runs before a new account value is accepted; an exception thrown by checkLineAccount refuses
    // the value.
    account->hooks.validate = [this](Field &, const QVariant &value) { checkLineAccount(value); };
    tblJVDet->fieldByName(QStringLiteral("GLAmount"))->hooks.getText
        = [](const Field &f, bool display) {
              // A missing amount stays blank, which keeps it distinct from an entered zero, shown
              // as 0.00.
              if (f.isNull())
                  return QString();
              return base::formatNumber(display ? kAmountFormat : kAmountEditFormat, f.asMoney());
          };

    ui::connectHandler(btnUnpost, &QPushButton::clicked, this, &TfrmJV::btnUnpostClick);
}

// Opening ----------------------------------------------------------------------------------------

void TfrmJV::newVoucher()
{
    newDocument();
    // Only the label is written here; debit_ and credit_ are left alone.
    showTotalsFormatted(Money(), Money());
}

bool TfrmJV::openVoucher(qint64 jvId)
{
    if (!openDocument(jvId))
        return false;
    // The header stores a single amount, the debits. A stored voucher is taken as balanced, so the
    // credit side is the same amount negated: a JVAmount of 500 shows as 500.00 and (500.00). The
    // running totals are not set here but in documentEditing, once a change begins.
    const Money amount = tblJV->fieldByName(QStringLiteral("JVAmount"))->asMoney();
    showTotalsFormatted(amount, -amount);
    return true;
}

bool TfrmJV::openVoucherByNumber(int year, int period, qint64 number)
{
    store::Statement st = database()->prepare(QStringLiteral(
        "SELECT JVID FROM JV WHERE GLYear = ? AND GLPeriod = ? AND JVNumber = ? ORDER BY JVID"));
    st.bindAll({ year, period, number });
    // The ordering makes the lowest JVID win when several vouchers share the number. With no match
    // step() is false and openVoucher is not called, so the editor stays where it was.
    return st.step() && openVoucher(st.columnInt64(0));
}

TfrmJV *TfrmJV::showNew(const store::DatabasePtr &db, const core::ModuleContext *context)
{
    return core::showPrepared(new TfrmJV(db), [context](TfrmJV &f) {
        // The context goes in first, so that its pickers are in place before a document is
        // started.
        f.setContext(context);
        f.newVoucher();
    });
}

TfrmJV *TfrmJV::showVoucher(
    const store::DatabasePtr &db, qint64 jvId, const core::ModuleContext *context)
{
    return core::showPrepared(new TfrmJV(db), [&](TfrmJV &f) {
        f.setContext(context);
        // The result is handed to showPrepared, which is how a voucher that does not exist keeps
        // the window from being shown.
        return f.openVoucher(jvId);
    });
}

// Voucher header ---------------------------------------------------------------------------------

bool TfrmJV::isEditable() const
{
    // A voucher being inserted is accepted without looking at Source, which is still unset until
    // assignNewDocument has filled it in. A stored one must carry the manual source, so vouchers
    // from other modules stay read-only.
    return core::DocumentEditor::isEditable()
        && (tblJV->state() == store::DatasetState::Insert
            || tblJV->fieldByName(QStringLiteral("Source"))->asString() == ledger::manualSource());
}

void TfrmJV::documentStarting()
{
    debit_ = credit_ = Money();
    showTotals();
}

void TfrmJV::assignNewDocument()
{
    // The number is committed in a transaction of its own before any field is set. That is why
    // cancelling the voucher does not give it back, and why a failure here leaves the fields
    // untouched.
    const ledger::VoucherKey key = ledger::allocateVoucherNumber(*database());
    auto set = [this](const char *field, const QVariant &value) {
        tblJV->fieldByName(QLatin1String(field))->setValue(value);
    };
    set("JVID", key.jvId);
    set("JVNumber", key.jvNumber);
    set("TransDate", core::today());
    set("AutoReverse", false);
    set("Source", ledger::manualSource());
    set("TransType", ledger::manualType());
}

void TfrmJV::documentEditing()
{
    // During unposting a change to the header is not the user starting to edit, so the totals and
    // their label stay as they are.
    if (unposting_)
        return;
    // The totals start from the header instead of a sum over the lines. This relies on JVAmount
    // being equal to the debits, which lineStored and lineDeleted maintain, and on the stored
    // voucher being balanced: 500 gives debit_ 500 and credit_ -500.
    const Money amount = tblJV->fieldByName(QStringLiteral("JVAmount"))->asMoney();
    debit_ = amount;
    credit_ = -amount;
    showTotals();
}

void TfrmJV::checkHeaderFields()
{
    // What the posting could never post is refused here, with the focus on its box.
    const auto value = [this](const char *name) {
        return tblJV->fieldByName(QString::fromLatin1(name))->value();
    };
    // The values are passed as raw variants, so an empty box arrives as null and not as 0. One
    // error comes back at a time, and its field decides which box the exception points to.
    const ledger::HeaderError header = ledger::voucherHeaderError(
        value("JVNumber"), value("TransDate"), value("GLPeriod"), value("GLYear"));
    switch (header.field) {
    case ledger::HeaderField::None:
        break;
    case ledger::HeaderField::Number:
        throw ui::UserError(header.text, editJVNumber);
    case ledger::HeaderField::Date:
        throw ui::UserError(header.text, editTransDate);
    case ledger::HeaderField::Period:
        throw ui::UserError(header.text, editGLPeriod);
    case ledger::HeaderField::Year:
        throw ui::UserError(header.text, editGLYear);
    }
}

void TfrmJV::checkDocument()
{
    // Judges the running totals, not the stored rows, so any path that changes a line has to go
    // through lineStored or lineDeleted for this check to be right.
    if (const QString error = ledger::voucherBalanceError(debit_, credit_); !error.isEmpty())
        throw ui::UserError(error, DBGrid1);
}

// Lines ------------------------------------------------------------------------------------------

void TfrmJV::checkLine()
{
    const store::Field *account = tblJVDet->fieldByName(QStringLiteral("GLAccountID"));
    if (account->isNull() || account->asLargeInt() == 0) {
        focusGridColumn(colAccountName);
        throw ui::UserError(
            QStringLiteral("字段 '科目' 必须输入数值...\r改变或者按下 Esc 键撤销操作"), DBGrid1);
    }
    // Looking up the key by itself tests for existence: the result is null only when no chart row
    // matches. It is needed here because checkLineAccount lets an unknown account pass while the
    // amount column is current.
    if (tblGLAccnt
            ->lookup(QStringLiteral("GLAccountID"), { account->asLargeInt() },
                QStringLiteral("GLAccountID"))
            .isNull()) {
        focusGridColumn(colAccountName);
        throw ui::UserError(QStringLiteral("科目未找到...\r改变或者按下 Esc 键撤销操作"), DBGrid1);
    }
}

// The totals keep debits and credits apart; JVAmount follows the debits.
void TfrmJV::addToTotals(Money amount, int sign)
{
    // The side is chosen by the sign of the amount and not by `sign`, so a removal comes off the
    // side the amount was added to: removing -40 adds 40 to credit_. A zero amount changes neither
    // total.
    if (amount > Money())
        debit_ += sign > 0 ? amount : -amount;
    else
        credit_ += sign > 0 ? amount : -amount;
}

void TfrmJV::lineStored(Money previous, Money current)
{
    // The old amount is taken out before the new one goes in, so a line may change sides. With
    // totals of 300 and -300, changing a line from 100 to -40 gives 200 and -340, and JVAmount
    // becomes 200.
    addToTotals(previous, -1);
    addToTotals(current, +1);
    showTotals();
    if (isEditing(tblJV))
        tblJV->fieldByName(QStringLiteral("JVAmount"))->setAsMoney(debit_);
}

void TfrmJV::lineDeleted(Money previous)
{
    // Nothing replaces the removed amount. Deleting a line of -40 from totals of 200 and -340
    // leaves 200 and -300, and JVAmount stays 200.
    addToTotals(previous, -1);
    showTotals();
    if (isEditing(tblJV))
        tblJV->fieldByName(QStringLiteral("JVAmount"))->setAsMoney(debit_);
}

QString TfrmJV::accountText(qint64 id, const QString &field) const
{
    return tblGLAccnt->lookup(QStringLiteral("GLAccountID"), { id }, field).toString();
}

bool TfrmJV::accountSuspended(qint64 id) const
{
    return tblGLAccnt->lookup(QStringLiteral("GLAccountID"), { id }, QStringLiteral("Suspended"))
        .toBool();
}

void TfrmJV::checkLineAccount(const QVariant &value)
{
    // The picker and the typed number (the account column) are checked where
    // the account is chosen; a restore puts back what was stored.
    if (isRestoring() || pickingAccount_ || value.isNull())
        return;
    // The rule depends on where the user is in the grid, since the validate hook is not told what
    // caused the change.
    const int column = DBGrid1->currentIndex().column();
    if (column == colAccount)
        return;
    const qint64 id = value.toLongLong();
    const bool exists
        = !tblGLAccnt->lookup(QStringLiteral("GLAccountID"), { id }, QStringLiteral("GLAccountID"))
               .isNull();
    // Here only a suspended account is refused, with its code and name in the message; an unknown
    // one is left for checkLine to report when the line is stored.
    if (column == colAmount) {
        if (exists && accountSuspended(id)) {
            focusGridColumn(colAccountName);
            throw ui::UserError(QStringLiteral("科目 '")
                    + accountText(id, QStringLiteral("GLAccount")) + QStringLiteral(": ")
                    + accountText(id, QStringLiteral("AccountName")) + QStringLiteral("'")
                    + QStringLiteral(" 已经暂停"),
                DBGrid1);
        }
        return;
    }
    // Reached from the name column or with no current cell: both an unknown and a suspended
    // account are refused, the unknown one first because it has no row from which to read
    // Suspended.
    if (!exists)
        throw ui::UserError(
            QStringLiteral("科目未找到...\r请按下 Esc 键或者输入一个不同的科目编号"), DBGrid1);
    if (accountSuspended(id))
        throw ui::UserError(QStringLiteral("科目已经暂停"), DBGrid1);
}

void TfrmJV::pickLineAccount()
{
    // Pending input in the controls is written to the datasets first, so the picker starts from
    // the account the line really has. edit() then has to succeed before the dialog opens, as the
    // choice could not be stored otherwise.
    commitControls();
    if (!isEditable() || !dsJVDet->edit())
        return;
    store::Field *account = tblJVDet->fieldByName(QStringLiteral("GLAccountID"));
    // The lambda is the fallback for when the context offers no account picker; either way the
    // line's present account is passed along as the starting point.
    const std::optional<qint64> chosen = pick(accountPickerKind(), store::keyOf(*account),
        [this](std::optional<qint64> current) { return pickAccount(current, this); });
    if (!chosen)
        return;
    // Keeps checkLineAccount from testing the picked account again. The flag is reset when the
    // method is left, also by an exception, so later typing is checked as usual.
    QScopedValueRollback picking(pickingAccount_, true);
    account->setAsInteger(*chosen);
    focusGridColumn(colAmount);
}

// Totals and display -----------------------------------------------------------------------------

void TfrmJV::showTotals()
{
    lblTotals->setText(QStringLiteral("借: ") + base::formatNumber(QString(), debit_)
        + QStringLiteral("   贷: ") + base::formatNumber(QString(), credit_));
}

void TfrmJV::showTotalsFormatted(Money debit, Money credit)
{
    lblTotals->setText(QStringLiteral("借: ") + base::formatNumber(kAmountFormat, debit)
        + QStringLiteral("   贷: ") + base::formatNumber(kAmountFormat, credit));
}

// Builds the text from the voucher's Source: a source listed in the table selects which party
// table to read, and the party's name and number are appended. Any other source, a null party key
// or a party row that is gone returns the stored text unchanged.
QString TfrmJV::descriptionText(const QString &stored) const
{
    // Vouchers of the other modules name their party after the text.
    struct Party
    {
        const char *source, *table, *key, *name, *number;
    };
    // The key name serves twice, as the JV field holding the party's ID and as the key column of
    // the party table, so it must be the same in both.
    static const Party parties[] = {
        { "应付", "Vendor", "VendorID", "VendorName", "VendorNo" },
        { "销售", "Customer", "CustomerID", "CustomerName", "CustomerNo" },
        { "零售", "Buyer", "BuyerID", "BuyerName", "BuyerNo" },
    };
    if (!tblJV->isOpen())
        return stored;
    const QString source = tblJV->fieldByName(QStringLiteral("Source"))->asString();
    for (const Party &p : parties) {
        if (source != QString::fromUtf8(p.source))
            continue;
        const store::Field *key = tblJV->fieldByName(QLatin1String(p.key));
        if (key->isNull())
            return stored;
        // Table and column names cannot be bound as parameters, so they are inserted from the
        // constant table above; the ID itself is bound. A stored text T for vendor V numbered 12
        // becomes "T 属于 V (12)".
        store::Statement st
            = database()->prepare(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ?")
                                      .arg(QLatin1String(p.name), QLatin1String(p.number),
                                          QLatin1String(p.table), QLatin1String(p.key)));
        st.bind(1, key->asLargeInt());
        if (!st.step())
            return stored;
        return stored + QStringLiteral(" 属于 ") + st.column(0).toString() + QStringLiteral(" (")
            + st.column(1).toString() + QStringLiteral(")");
    }
    return stored;
}

void TfrmJV::updateDisplay()
{
    core::DocumentEditor::updateDisplay();
    if (!tblJV->isOpen())
        return;
    // The button appears on posted vouchers only, and is enabled only if canUnpost also accepts
    // the source and year. The fiscal year is read from the database at each update, so a year
    // change made elsewhere is noticed.
    const bool posted = isPosted();
    btnUnpost->setVisible(posted);
    btnUnpost->setEnabled(posted
        && ledger::canUnpost(posted, tblJV->fieldByName(QStringLiteral("Source"))->asString(),
            tblJV->fieldByName(QStringLiteral("GLYear"))->asInteger(),
            core::PeriodSettings::read(*database()).fiscalYear));
}

// Grid keys and focus ----------------------------------------------------------------------------

bool TfrmJV::keyPreview(QWidget *target, QKeyEvent *event)
{
    // The account column gets the key first; the frame sees it only if the column did not use it.
    return accountColumn_->handleKey(target, event)
        || core::DocumentEditor::keyPreview(target, event);
}

// Unposting --------------------------------------------------------------------------------------

void TfrmJV::btnUnpostClick()
{
    if (ui::Messages::question(QStringLiteral("反过帐该凭证？")) != ui::Button::Yes)
        return;
    // The ID is read before the datasets are suspended and is all that unpostVoucher needs.
    const qint64 id = tblJV->fieldByName(QStringLiteral("JVID"))->asLargeInt();
    {
        // Whatever happens the lock goes and the form works again.
        store::TableLockGuard locks(*database());
        core::lockWithRetry(locks, QStringLiteral("GLActual"),
            QStringLiteral("无法锁定总账决算表... 该表正在被另一任务更新."));
        ui::Hourglass hourglass;
        Suspend suspend(*this);
        unposting_ = true;
        tblJV->disableControls();
        tblJVDet->disableControls();
        // Runs on success and on an exception alike, and undoes the steps above in reverse order,
        // so a failed unposting does not leave the grid frozen or unposting_ set.
        auto cleanUp = qScopeGuard([this] {
            unposting_ = false;
            tblJVDet->enableControls();
            tblJV->enableControls();
        });
        ledger::unpostVoucher(*database(), id);
    }
    // Reached only when unposting succeeded. The header row was changed in the database behind the
    // dataset, so it must be read again before updateDisplay can see that the voucher is no longer
    // posted.
    tblJV->refresh();
    updateDisplay();
    setSaved(true);
    positionList();
}

} // namespace ledger

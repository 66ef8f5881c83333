#include "ledger/JVForm.h"

#include "base/NumberFormat.h"
#include "core/DateText.h"
#include "core/PostingPeriod.h"
#include "core/Registry.h"
#include "ledger/JVNumbering.h"
#include "ledger/JVPosting.h"
#include "ledger/JVsForm.h"
#include "ledger/JVsPostForm.h"
#include "store/Table.h"
#include "ui/DataSource.h"
#include "ui/DateButton.h"
#include "ui/DbCheck.h"
#include "ui/DbDateEdit.h"
#include "ui/DbEdit.h"
#include "ui/DbGrid.h"
#include "ui/Errors.h"
#include "ui/FormRegistry.h"
#include "ui/Hourglass.h"
#include "ui/Messages.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace ledger {

namespace {

    AccountPicker &installedPicker()
    {
        static AccountPicker picker;
        return picker;
    }

    // The account search dialog of the chart, reached by its form name so
    // the editor does not depend on how it is built.
    std::optional<qint64> searchDialogPicker(qint64 current, QWidget *)
    {
        const QString name = QStringLiteral("frmGLAccountSearch");
        QWidget *window = ui::formRegistry().find(name);
        if (!window) {
            window = core::registry().createWindow(name);
            if (!window)
                return std::nullopt;
            if (!ui::formRegistry().contains(window))
                ui::formRegistry().add(window);
        }
        auto *dialog = qobject_cast<QDialog *>(window);
        if (!dialog)
            return std::nullopt;
        QMetaObject::invokeMethod(dialog, "SetAccountID", Q_ARG(int, int(current)));
        if (ui::exec(*dialog) != QDialog::Accepted)
            return std::nullopt;
        int chosen = 0;
        if (!QMetaObject::invokeMethod(dialog, "GetAccountID", Q_RETURN_ARG(int, chosen)))
            return std::nullopt;
        return chosen;
    }

} // namespace

void setAccountPicker(AccountPicker picker)
{
    installedPicker() = std::move(picker);
}

std::optional<qint64> pickAccount(qint64 current, QWidget *parent)
{
    if (const AccountPicker &picker = installedPicker())
        return picker(current, parent);
    return searchDialogPicker(current, parent);
}

} // namespace ledger

namespace {

const QString kAmountFormat = QStringLiteral("#,###,##0.00#;(#,###,##0.00#)");
const QString kAmountEditFormat = QStringLiteral("0.00#");

bool isEditing(const store::Dataset *ds)
{
    return ds->state() == store::DatasetState::Edit || ds->state() == store::DatasetState::Insert;
}

// The account cell: the account number typed as text, with the picker's
// ellipsis inside its right edge.
class AccountCellDelegate final : public QStyledItemDelegate
{
public:
    explicit AccountCellDelegate(TfrmJV *form)
        : QStyledItemDelegate(form)
        , form_(form)
    { }

    QWidget *createEditor(
        QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *edit = new QLineEdit(parent);
        new ui::ByteWidthValidator(10, edit);
        QPixmap dots(16, 16);
        dots.fill(Qt::transparent);
        {
            QPainter p(&dots);
            p.drawText(dots.rect(), Qt::AlignCenter, QStringLiteral("…"));
        }
        QAction *pick = edit->addAction(QIcon(dots), QLineEdit::TrailingPosition);
        pick->setObjectName(QStringLiteral("actPickAccount"));
        pick->setToolTip(QStringLiteral("选择科目"));
        TfrmJV *form = form_;
        QObject::connect(pick, &QAction::triggered, form, [form, edit, this] {
            // The picker's choice replaces whatever was typed.
            emit const_cast<AccountCellDelegate *>(this)->closeEditor(edit, NoHint);
            ui::guarded([form] { form->pickLineAccount(); });
        });
        return edit;
    }

private:
    TfrmJV *form_;
};

} // namespace

TfrmJV::TfrmJV(store::DatabasePtr db, QWidget *parent)
    : ui::EditForm(QStringLiteral("frmJV"), parent)
    , db_(std::move(db))
{
    setWindowTitle(QStringLiteral("记帐凭证"));
    setSaveQuestion(QStringLiteral("要保存改变吗？"));

    tblGLAccnt = new store::Table(db_, QStringLiteral("GLAccnt"), this);
    tblGLAccnt->setObjectName(QStringLiteral("tblGLAccnt"));
    tblGLAccnt->setReadOnly(true);

    tblJV = new store::Table(db_, QStringLiteral("JV"), this);
    tblJV->setObjectName(QStringLiteral("tblJV"));

    tblJVDet = new store::Table(db_, QStringLiteral("JVDet"), this);
    tblJVDet->setObjectName(QStringLiteral("tblJVDet"));
    tblJVDet->addLookupField(QStringLiteral("GLAccount"), store::FieldType::Text, 10,
        QStringLiteral("GLAccountID"), tblGLAccnt, QStringLiteral("GLAccountID"),
        QStringLiteral("GLAccount"));
    tblJVDet->addLookupField(QStringLiteral("AccountName"), store::FieldType::Text, 50,
        QStringLiteral("GLAccountID"), tblGLAccnt, QStringLiteral("GLAccountID"),
        QStringLiteral("AccountName"));

    dsJV = new ui::DataSource(tblJV, this);
    dsJV->setObjectName(QStringLiteral("dsJV"));
    dsJVDet = new ui::DataSource(tblJVDet, this);
    dsJVDet->setObjectName(QStringLiteral("dsJVDet"));

    buildWindow();
    connectEvents();

    tblGLAccnt->open();
    tblJV->open();
    tblJVDet->setMasterSource(tblJV, QStringLiteral("JVID"), QStringLiteral("JVID"));
    tblJVDet->open();
    updateDisplay();
    scaleEditorWindow(DBGrid1);
}

TfrmJV::~TfrmJV()
{
    // The children go after this; nothing of theirs may call back into a
    // form that is half gone.
    QObject::disconnect(focusWatch_);
    dsJV->disconnect(this);
    dsJVDet->disconnect(this);
    tblJV->hooks = {};
    tblJVDet->hooks = {};
}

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
    editGLPeriod = new ui::DbEdit(dsJV, QStringLiteral("GLPeriod"), this);
    named(editGLPeriod, "editGLPeriod");
    editGLPeriod->setMaxLength(2);
    editGLPeriod->setFixedWidth(36);
    editGLYear = new ui::DbEdit(dsJV, QStringLiteral("GLYear"), this);
    named(editGLYear, "editGLYear");
    editGLYear->setFixedWidth(52);

    lblPosted = new QLabel(QStringLiteral("已登帐"), this);
    named(lblPosted, "lblPosted");
    QFont postedFont = lblPosted->font();
    postedFont.setBold(true);
    lblPosted->setFont(postedFont);
    lblPosted->setStyleSheet(QStringLiteral("color: #b00000;"));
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
    DBGrid1->setColumns({
        ui::GridColumn(QStringLiteral("GLAccountID"), QStringLiteral("总账科目"), 100)
            .withAlignment(Qt::AlignLeft | Qt::AlignVCenter),
        ui::GridColumn(QStringLiteral("AccountName"), QStringLiteral("科目名称"), 260)
            .withReadOnly(),
        ui::GridColumn(QStringLiteral("GLAmount"), QStringLiteral("金额"), 130),
    });
    DBGrid1->setItemDelegateForColumn(colAccount, new AccountCellDelegate(this));
    DBGrid1->horizontalHeader()->setSectionResizeMode(colAccountName, QHeaderView::Stretch);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    DBGrid1->viewport()->installEventFilter(this);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    mnuNewLine = PopupMenu1->addAction(QStringLiteral("新建"));
    mnuNewLine->setObjectName(QStringLiteral("mnuNewLine"));
    mnuNewLine->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Insert));
    mnuDeleteLine = PopupMenu1->addAction(QStringLiteral("删除"));
    mnuDeleteLine->setObjectName(QStringLiteral("mnuDeleteLine"));
    mnuDeleteLine->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    for (QAction *a : { mnuNewLine, mnuDeleteLine }) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        DBGrid1->addAction(a);
    }

    lblTotals = new QLabel(this);
    named(lblTotals, "lblTotals");
    btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    named(btnOK, "btnOK");
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    named(btnCancel, "btnCancel");

    editJVNumber->setFixedWidth(90);
    editTransDate->setFixedWidth(120);
    auto *header = new QGridLayout;
    header->addWidget(new QLabel(QStringLiteral("编号:"), this), 0, 0);
    auto *first = new QHBoxLayout;
    first->addWidget(editJVNumber);
    first->addSpacing(12);
    first->addWidget(new QLabel(QStringLiteral("日期:"), this));
    first->addWidget(editTransDate);
    first->addSpacing(12);
    first->addWidget(new QLabel(QStringLiteral("会计期间:"), this));
    first->addWidget(editGLPeriod);
    first->addWidget(new QLabel(QStringLiteral("/"), this));
    first->addWidget(editGLYear);
    first->addStretch(1);
    first->addWidget(lblPosted);
    first->addWidget(btnUnpost);
    first->addWidget(chkAutoReverse);
    header->addLayout(first, 0, 1);
    header->addWidget(new QLabel(QStringLiteral("摘要:"), this), 1, 0);
    header->addWidget(editTransDescription, 1, 1);

    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("Panel2"));
    auto *buttons = new QHBoxLayout(bottom);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(lblTotals, 1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    setSizeRestorePanel(bottom);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(bottom);
    resize(560, 380);
    setTabOrder(editJVNumber, editTransDate);
    setTabOrder(editTransDate, editGLPeriod);
    setTabOrder(editGLPeriod, editGLYear);
    setTabOrder(editGLYear, editTransDescription);
    setTabOrder(editTransDescription, DBGrid1);
    setTabOrder(DBGrid1, btnOK);
    setTabOrder(btnOK, btnCancel);
}

void TfrmJV::connectEvents()
{
    using store::Dataset;
    using store::Field;

    tblJV->hooks.beforeInsert = [this](Dataset &) { tblJVBeforeInsert(); };
    tblJV->hooks.newRecord = [this](Dataset &) { tblJVNewRecord(); };
    tblJV->hooks.beforeEdit = [this](Dataset &) { tblJVBeforeEdit(); };
    tblJV->hooks.afterEdit = [this](Dataset &) { tblJVAfterEdit(); };
    tblJV->hooks.beforePost = [this](Dataset &) { tblJVBeforePost(); };
    tblJV->hooks.afterPost = [this](Dataset &) { saved_ = true; };

    // The year is kept whole and typed as its last two digits.
    Field *year = tblJV->fieldByName(QStringLiteral("GLYear"));
    year->hooks.getText = [](const Field &f, bool display) {
        if (f.isNull())
            return QString();
        return display ? QString::number(f.asInteger()) : core::twoDigitYearText(f.asInteger());
    };
    year->hooks.setText = [this](Field &f, const QString &text) {
        const core::TwoDigitYear typed = core::readTwoDigitYear(text);
        switch (typed.status) {
        case core::TwoDigitYear::Cleared:
            f.clear();
            return;
        case core::TwoDigitYear::Accepted:
            f.setAsInteger(typed.year);
            return;
        case core::TwoDigitYear::OutOfRange:
            throw ui::UserError(
                core::PostingPeriodTexts::journalVoucher().yearNotTwoDigits, editGLYear);
        case core::TwoDigitYear::NotANumber:
            throw ui::UserError(core::notAnIntegerText(text), editGLYear);
        }
    };
    tblJV->fieldByName(QStringLiteral("TransDescription"))->hooks.getText
        = [this](const Field &f, bool) { return descriptionText(f.asString()); };

    tblJVDet->hooks.beforeInsert = [this](Dataset &) { tblJVDetBeforeInsert(); };
    tblJVDet->hooks.beforeEdit = [this](Dataset &) { tblJVDetBeforeEdit(); };
    tblJVDet->hooks.beforeDelete = [this](Dataset &) { tblJVDetBeforeDelete(); };
    tblJVDet->hooks.beforePost = [this](Dataset &) { tblJVDetBeforePost(); };
    tblJVDet->hooks.afterPost = [this](Dataset &) { tblJVDetAfterPost(); };
    tblJVDet->hooks.afterDelete = [this](Dataset &) { tblJVDetAfterDelete(); };

    Field *account = tblJVDet->fieldByName(QStringLiteral("GLAccountID"));
    account->hooks.getText = [this](const Field &f, bool) {
        return f.isNull() ? QString() : accountText(f.asLargeInt(), QStringLiteral("GLAccount"));
    };
    account->hooks.setText = [this](Field &, const QString &text) { setLineAccountText(text); };
    account->hooks.validate = [this](Field &, const QVariant &value) { checkLineAccount(value); };
    tblJVDet->fieldByName(QStringLiteral("GLAmount"))->hooks.getText
        = [](const Field &f, bool display) {
              if (f.isNull())
                  return QString();
              return base::formatNumber(display ? kAmountFormat : kAmountEditFormat, f.asMoney());
          };

    connect(dsJV, &ui::DataSource::currentChanged, this, &TfrmJV::updateDisplay);
    connect(dsJV, &ui::DataSource::stateChanged, this, &TfrmJV::updateDisplay);
    connect(dsJV, &ui::DataSource::dataReset, this, &TfrmJV::updateDisplay);
    connect(dsJV, &ui::DataSource::fieldChanged, this, &TfrmJV::updateDisplay);

    ui::connectHandler(btnOK, &QPushButton::clicked, this, &TfrmJV::btnOKClick);
    ui::connectHandler(btnCancel, &QPushButton::clicked, this, &TfrmJV::btnCancelClick);
    ui::connectHandler(btnUnpost, &QPushButton::clicked, this, &TfrmJV::btnUnpostClick);
    ui::connectHandler(mnuNewLine, &QAction::triggered, this, &TfrmJV::mnuNewLineClick);
    ui::connectHandler(mnuDeleteLine, &QAction::triggered, this, &TfrmJV::mnuDeleteLineClick);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (!tblJV->fieldByName(QStringLiteral("Posted"))->asBool())
            PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(pos));
    });
    // Entering the grid starts at the account; leaving it stores the line.
    focusWatch_
        = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
              auto inGrid
                  = [this](QWidget *w) { return w && (w == DBGrid1 || DBGrid1->isAncestorOf(w)); };
              if (!now || now->window() != this || inGrid(old) == inGrid(now))
                  return;
              if (inGrid(now)) {
                  // A grid without lines has no account cell to make current: entering it is
                  // going past its last line, which starts a new line, as Enter there does.
                  if (DBGrid1->model()->rowCount() == 0 && isEditable()) {
                      ui::guarded([this] { mnuNewLineClick(); });
                      return;
                  }
                  const QModelIndex current = DBGrid1->currentIndex();
                  if (current.isValid() && current.column() != colAccount)
                      focusGridColumn(colAccount);
                  return;
              }
              const bool stored = ui::guarded([this] { storePendingLine(); });
              if (!stored) {
                  DBGrid1->setFocus();
                  return;
              }
              if (DBGrid1->model()->rowCount() > 0)
                  DBGrid1->setCurrentIndex(DBGrid1->model()->index(0, colAccount));
          });
}

// Opening ----------------------------------------------------------------------------------------

void TfrmJV::newVoucher()
{
    tblJV->append();
    showTotalsFormatted(Money(), Money());
    updateDisplay();
}

bool TfrmJV::openVoucher(qint64 jvId)
{
    if (!tblJV->locate(QStringLiteral("JVID"), { jvId }))
        return false;
    const Money amount = tblJV->fieldByName(QStringLiteral("JVAmount"))->asMoney();
    showTotalsFormatted(amount, -amount);
    updateDisplay();
    return true;
}

bool TfrmJV::openVoucherByNumber(int year, int period, qint64 number)
{
    store::Statement st = db_->prepare(QStringLiteral(
        "SELECT JVID FROM JV WHERE GLYear = ? AND GLPeriod = ? AND JVNumber = ? ORDER BY JVID"));
    st.bindAll({ year, period, number });
    return st.step() && openVoucher(st.columnInt64(0));
}

TfrmJV *TfrmJV::showNew(const store::DatabasePtr &db)
{
    auto *form = new TfrmJV(db);
    try {
        form->newVoucher();
    } catch (...) {
        delete form;
        throw;
    }
    form->showModeless();
    return form;
}

TfrmJV *TfrmJV::showVoucher(const store::DatabasePtr &db, qint64 jvId)
{
    auto *form = new TfrmJV(db);
    if (!form->openVoucher(jvId)) {
        delete form;
        return nullptr;
    }
    form->showModeless();
    return form;
}

// Voucher header ---------------------------------------------------------------------------------

bool TfrmJV::isEditable() const
{
    if (!tblJV->isOpen())
        return false;
    if (tblJV->state() == store::DatasetState::Insert)
        return true;
    if (tblJV->isEmpty())
        return false;
    return !tblJV->fieldByName(QStringLiteral("Posted"))->asBool()
        && tblJV->fieldByName(QStringLiteral("Source"))->asString() == ledger::manualSource();
}

void TfrmJV::tblJVBeforeInsert()
{
    debit_ = credit_ = Money();
    nextLine_ = 1;
    savedLines_.clear();
    showTotals();
}

void TfrmJV::tblJVNewRecord()
{
    const ledger::VoucherKey key = ledger::allocateVoucherNumber(*db_);
    const QDate today = core::today();
    const core::YearPeriod period
        = core::defaultPostingPeriod(core::PeriodSettings::read(*db_), today);
    auto set = [this](const char *field, const QVariant &value) {
        tblJV->fieldByName(QLatin1String(field))->setValue(value);
    };
    set("JVID", key.jvId);
    set("JVNumber", key.jvNumber);
    set("TransDate", today);
    set("AutoReverse", false);
    set("Posted", false);
    set("Source", ledger::manualSource());
    set("TransType", ledger::manualType());
    set("GLPeriod", period.period);
    set("GLYear", period.year);
}

void TfrmJV::tblJVBeforeEdit()
{
    if (unposting_)
        return;
    if (!isEditable())
        throw ui::Abort();
    const Money amount = tblJV->fieldByName(QStringLiteral("JVAmount"))->asMoney();
    debit_ = amount;
    credit_ = -amount;
    showTotals();
    nextLine_
        = ledger::nextLineNumber(*db_, tblJV->fieldByName(QStringLiteral("JVID"))->asLargeInt());
}

void TfrmJV::tblJVAfterEdit()
{
    if (!unposting_)
        SaveDetailLines();
}

void TfrmJV::SaveDetailLines()
{
    savedLines_
        = ledger::saveDetailLines(*db_, tblJV->fieldByName(QStringLiteral("JVID"))->asLargeInt());
}

void TfrmJV::tblJVBeforePost()
{
    if (unposting_ || tblJV->fieldByName(QStringLiteral("Posted"))->asBool())
        return;
    const auto value = [this](const char *name) {
        return tblJV->fieldByName(QString::fromLatin1(name))->value();
    };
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
    core::CheckPostingPeriod(core::PeriodSettings::read(*db_),
        tblJV->fieldByName(QStringLiteral("GLYear"))->asInteger(),
        tblJV->fieldByName(QStringLiteral("GLPeriod"))->asInteger(),
        core::PostingPeriodTexts::journalVoucher(), editGLPeriod);
    if (const QString error = ledger::voucherBalanceError(debit_, credit_); !error.isEmpty())
        throw ui::UserError(error, DBGrid1);
}

// Lines ------------------------------------------------------------------------------------------

void TfrmJV::ensureHeaderEditing()
{
    if (!isEditing(tblJV))
        tblJV->edit();
}

void TfrmJV::tblJVDetBeforeInsert()
{
    if (restoring_)
        return;
    ensureHeaderEditing();
    previousAmount_ = Money();
}

void TfrmJV::tblJVDetBeforeEdit()
{
    if (restoring_)
        return;
    ensureHeaderEditing();
    previousAmount_ = tblJVDet->fieldByName(QStringLiteral("GLAmount"))->asMoney();
}

void TfrmJV::tblJVDetBeforeDelete()
{
    if (restoring_)
        return;
    ensureHeaderEditing();
    previousAmount_ = tblJVDet->fieldByName(QStringLiteral("GLAmount"))->asMoney();
}

void TfrmJV::tblJVDetBeforePost()
{
    if (restoring_)
        return;
    const store::Field *account = tblJVDet->fieldByName(QStringLiteral("GLAccountID"));
    if (account->isNull() || account->asLargeInt() == 0) {
        focusGridColumn(colAccountName);
        throw ui::UserError(
            QStringLiteral("字段 '科目' 必须输入数值...\r改变或者按下 Esc 键撤销操作"), DBGrid1);
    }
    if (tblGLAccnt
            ->lookup(QStringLiteral("GLAccountID"), { account->asLargeInt() },
                QStringLiteral("GLAccountID"))
            .isNull()) {
        focusGridColumn(colAccountName);
        throw ui::UserError(QStringLiteral("科目未找到...\r改变或者按下 Esc 键撤销操作"), DBGrid1);
    }
    store::Field *seq = tblJVDet->fieldByName(QStringLiteral("Seq"));
    if (seq->isNull())
        seq->setAsInteger(nextLine_++);
}

void TfrmJV::tblJVDetAfterPost()
{
    if (restoring_)
        return;
    if (previousAmount_ > Money())
        debit_ -= previousAmount_;
    else
        credit_ -= previousAmount_;
    const Money amount = tblJVDet->fieldByName(QStringLiteral("GLAmount"))->asMoney();
    if (amount > Money())
        debit_ += amount;
    else
        credit_ += amount;
    previousAmount_ = Money();
    showTotals();
    if (isEditing(tblJV))
        tblJV->fieldByName(QStringLiteral("JVAmount"))->setAsMoney(debit_);
}

void TfrmJV::tblJVDetAfterDelete()
{
    if (restoring_)
        return;
    if (previousAmount_ > Money())
        debit_ -= previousAmount_;
    else
        credit_ -= previousAmount_;
    previousAmount_ = Money();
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
    if (restoring_ || pickingAccount_ || value.isNull() || value.toLongLong() == 0)
        return;
    const int column = DBGrid1->currentIndex().column();
    if (column == colAccount)
        return;
    const qint64 id = value.toLongLong();
    const bool exists
        = !tblGLAccnt->lookup(QStringLiteral("GLAccountID"), { id }, QStringLiteral("GLAccountID"))
               .isNull();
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
    if (!exists)
        throw ui::UserError(
            QStringLiteral("科目未找到...\r请按下 Esc 键或者输入一个不同的科目编号"), DBGrid1);
    if (accountSuspended(id))
        throw ui::UserError(QStringLiteral("科目已经暂停"), DBGrid1);
}

void TfrmJV::setLineAccountText(const QString &text)
{
    store::Field *account = tblJVDet->fieldByName(QStringLiteral("GLAccountID"));
    const QString number = text.trimmed();
    if (number.isEmpty()) {
        account->clear();
        return;
    }
    const QVariant id = tblGLAccnt->lookup(
        QStringLiteral("GLAccount"), { number }, QStringLiteral("GLAccountID"));
    if (id.isNull())
        throw ui::UserError(
            QStringLiteral("科目未找到...\r请按下 Esc 键或者输入一个不同的科目编号"), DBGrid1);
    if (accountSuspended(id.toLongLong()))
        throw ui::UserError(QStringLiteral("科目已经暂停"), DBGrid1);
    account->setAsInteger(id.toLongLong());
}

void TfrmJV::pickLineAccount()
{
    commitGridEditor();
    if (!isEditable() || !dsJVDet->edit())
        return;
    store::Field *account = tblJVDet->fieldByName(QStringLiteral("GLAccountID"));
    const std::optional<qint64> chosen = ledger::pickAccount(account->asLargeInt(), this);
    if (!chosen)
        return;
    QScopedValueRollback picking(pickingAccount_, true);
    account->setAsInteger(*chosen);
    focusGridColumn(colAmount);
}

void TfrmJV::mnuNewLineClick()
{
    if (!isEditable())
        return;
    commitGridEditor();
    DBGrid1->setFocus();
    DBGrid1->appendRow();
    focusGridColumn(colAccount);
}

void TfrmJV::mnuDeleteLineClick()
{
    commitGridEditor();
    if (!isEditable() || (tblJVDet->isEmpty() && !isEditing(tblJVDet)))
        return;
    DBGrid1->deleteRow();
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

QString TfrmJV::descriptionText(const QString &stored) const
{
    // Vouchers of the other modules name their party after the text.
    struct Party
    {
        const char *source, *table, *key, *name, *number;
    };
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
        store::Statement st = db_->prepare(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ?")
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
    if (!tblJV->isOpen())
        return;
    const bool inserting = tblJV->state() == store::DatasetState::Insert;
    const bool hasRow = inserting || !tblJV->isEmpty();
    const QString number
        = hasRow ? tblJV->fieldByName(QStringLiteral("JVNumber"))->asString() : QString();
    if (inserting) {
        const bool named = !tblJV->fieldByName(QStringLiteral("JVNumber"))->isNull()
            && !tblJV->fieldByName(QStringLiteral("TransDescription"))->asString().isEmpty();
        setWindowTitle(named ? QStringLiteral("记帐凭证 ") + number : QStringLiteral("新记帐凭证"));
    } else {
        setWindowTitle(QStringLiteral("记帐凭证 ") + number);
    }

    const bool posted = hasRow && tblJV->fieldByName(QStringLiteral("Posted"))->asBool();
    lblPosted->setVisible(posted);
    btnUnpost->setVisible(posted);
    btnUnpost->setEnabled(posted
        && ledger::canUnpost(posted, tblJV->fieldByName(QStringLiteral("Source"))->asString(),
            tblJV->fieldByName(QStringLiteral("GLYear"))->asInteger(),
            core::PeriodSettings::read(*db_).fiscalYear));

    // A voucher that cannot change shows so instead of refusing each key.
    const bool readOnly = !isEditable();
    ui::DbEdit *const edits[]
        = { editJVNumber, editTransDescription, editGLPeriod, editGLYear, editTransDate };
    for (ui::DbEdit *edit : edits)
        edit->setDataReadOnly(readOnly);
    chkAutoReverse->setDataReadOnly(readOnly);
    if (DBGrid1->isReadOnly() != readOnly)
        DBGrid1->setReadOnly(readOnly);
}

// Grid keys and focus ----------------------------------------------------------------------------

void TfrmJV::commitGridEditor()
{
    // The cell editor open, if any (the grid's state is not public).
    const QModelIndex index = DBGrid1->currentIndex();
    QWidget *editor = DBGrid1->indexWidget(index);
    if (!editor)
        return;
    QAbstractItemDelegate *delegate = DBGrid1->itemDelegateForIndex(index);
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TfrmJV::focusGridColumn(int column)
{
    QAbstractItemModel *model = DBGrid1->model();
    int row = DBGrid1->currentIndex().row();
    if (row < 0)
        row = 0;
    if (row >= model->rowCount())
        return;
    DBGrid1->setCurrentIndex(model->index(row, column));
}

void TfrmJV::gridEnter()
{
    commitGridEditor();
    QAbstractItemModel *model = DBGrid1->model();
    const QModelIndex current = DBGrid1->currentIndex();
    if (current.isValid() && current.column() < colAmount) {
        // The account name is looked up, not typed: Enter passes over it.
        const QModelIndex next = model->index(current.row(), colAmount);
        DBGrid1->setCurrentIndex(next);
        if (!DBGrid1->isReadOnly())
            DBGrid1->edit(next);
        return;
    }
    const int row = current.isValid() ? current.row() : -1;
    if (row + 1 < model->rowCount()) {
        DBGrid1->setCurrentIndex(model->index(row + 1, colAccount));
        return;
    }
    mnuNewLineClick();
}

bool TfrmJV::keyPreview(QWidget *target, QKeyEvent *event)
{
    const bool inGrid = target && (target == DBGrid1 || DBGrid1->isAncestorOf(target));
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (inGrid) {
        if (enter && mods == Qt::NoModifier) {
            gridEnter();
            return true;
        }
        if (enter && mods == Qt::ControlModifier
            && DBGrid1->currentIndex().column() == colAccount) {
            pickLineAccount();
            return true;
        }
        if (event->key() == Qt::Key_PageDown && mods == Qt::NoModifier) {
            mnuNewLineClick();
            return true;
        }
        if (event->key() == Qt::Key_Backtab && DBGrid1->currentIndex().row() <= 0
            && DBGrid1->currentIndex().column() == colAccount) {
            commitGridEditor();
            editTransDescription->setFocus(Qt::BacktabFocusReason);
            return true;
        }
        return ui::EditForm::keyPreview(target, event);
    }
    if (event->key() == Qt::Key_PageDown && mods == Qt::NoModifier) {
        DBGrid1->setFocus();
        if (DBGrid1->model()->rowCount() > 0)
            DBGrid1->setCurrentIndex(DBGrid1->model()->index(0, colAccount));
        return true;
    }
    return ui::EditForm::keyPreview(target, event);
}

bool TfrmJV::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBGrid1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QModelIndex index = DBGrid1->indexAt(mouse->position().toPoint());
        if (index.isValid() && index.column() == colAccount) {
            DBGrid1->setCurrentIndex(index);
            ui::guarded([this] { pickLineAccount(); });
            return true;
        }
    }
    return ui::EditForm::eventFilter(watched, event);
}

// Saving, cancelling, closing --------------------------------------------------------------------

void TfrmJV::storePendingLine()
{
    // A line started and left empty is dropped, as leaving it in the grid does.
    if (!isEditing(tblJVDet))
        return;
    if (tblJVDet->modified())
        tblJVDet->post();
    else
        tblJVDet->cancel();
}

bool TfrmJV::hasPendingChanges() const
{
    return isEditing(tblJV) || isEditing(tblJVDet);
}

bool TfrmJV::isUntouchedNew() const
{
    // The defaults of tblJVNewRecord do not count as modifications.
    return tblJV->state() == store::DatasetState::Insert && !tblJV->modified()
        && !(isEditing(tblJVDet) && tblJVDet->modified());
}

void TfrmJV::saveChanges()
{
    commitGridEditor();
    dsJV->updateRecord();
    // The line still being entered is stored first, so that the balance
    // checks of the header see it in the totals.
    storePendingLine();
    if (isEditing(tblJV))
        ledger::translateVoucherKeyViolation([this] { tblJV->post(); }, editJVNumber);
    positionList();
}

void TfrmJV::discardChanges()
{
    if (!hasPendingChanges())
        return;
    ui::Hourglass hourglass;
    tblJV->disableControls();
    tblJVDet->disableControls();
    restoring_ = true;
    auto cleanUp = qScopeGuard([this] {
        restoring_ = false;
        tblJVDet->enableControls();
        tblJV->enableControls();
    });
    {
        if (QWidget *editor = DBGrid1->indexWidget(DBGrid1->currentIndex()))
            emit DBGrid1->itemDelegateForIndex(DBGrid1->currentIndex())
                ->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    }
    tblJVDet->cancel();
    if (isEditing(tblJV)) {
        ledger::restoreDetailLines(
            *db_, tblJV->fieldByName(QStringLiteral("JVID"))->asLargeInt(), savedLines_);
        tblJV->cancel();
    }
}

void TfrmJV::btnOKClick()
{
    saveChanges();
    close();
}

void TfrmJV::btnCancelClick()
{
    discardChanges();
    close();
}

void TfrmJV::closeEvent(QCloseEvent *event)
{
    bool closes = true;
    if (hasPendingChanges()) {
        if (isUntouchedNew()) {
            closes = ui::guarded([this] { discardChanges(); });
        } else {
            switch (ui::Messages::ask(
                ui::MessageRequest(ui::MessageKind::Question, saveQuestion())
                    .withButtons(ui::Button::Yes | ui::Button::No | ui::Button::Cancel)
                    .withDefault(ui::Button::Yes)
                    .withIcon(ui::Icon::Question)
                    .withParent(this))) {
            case ui::Button::Yes:
                closes = ui::guarded([this] { saveChanges(); });
                break;
            case ui::Button::No:
                closes = ui::guarded([this] { discardChanges(); });
                break;
            default:
                closes = false;
            }
        }
    }
    if (closes)
        event->accept();
    else
        event->ignore();
}

void TfrmJV::positionList()
{
    if (!saved_)
        return;
    const qint64 id = tblJV->fieldByName(QStringLiteral("JVID"))->asLargeInt();
    if (auto *list = ui::formRegistry().find<TfrmJVs>(u"frmJVs")) {
        try {
            list->locateVoucher(id);
        } catch (const std::exception &) {
            // The list only follows the editor; it may be closed or busy.
        }
    }
}

// Unposting --------------------------------------------------------------------------------------

void TfrmJV::btnUnpostClick()
{
    if (ui::Messages::question(QStringLiteral("反过帐该凭证？")) != ui::Button::Yes)
        return;
    const qint64 id = tblJV->fieldByName(QStringLiteral("JVID"))->asLargeInt();
    ledger::lockTableWithRetry(*db_, QStringLiteral("GLActual"),
        QStringLiteral("无法锁定总账决算表... 该表正在被另一任务更新."));
    {
        // Whatever happens the lock goes and the form works again.
        ui::Hourglass hourglass;
        unposting_ = true;
        tblJV->disableControls();
        tblJVDet->disableControls();
        auto cleanUp = qScopeGuard([this] {
            unposting_ = false;
            tblJVDet->enableControls();
            tblJV->enableControls();
            db_->unlockTable(QStringLiteral("GLActual"));
        });
        ledger::unpostVoucher(*db_, id);
    }
    tblJV->refresh();
    updateDisplay();
    saved_ = true;
    positionList();
}

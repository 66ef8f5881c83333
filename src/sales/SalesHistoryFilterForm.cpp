/*
 * Asks for the sales history's filter and hands the result to the browser window. FormShow
 * prepares the fields and copies their state into copy_; OK turns them into a SalesHistoryFilter,
 * has salesHistoryLines write the query lines and applies these to an open or new browser, while
 * Cancel puts the copy back. An item can be entered by number in editItem or picked in cboItem,
 * and the handlers keep the two in step. Input errors are thrown as ui::UserError, which stops OK
 * before the browser is touched.
 */
#include "sales/SalesHistoryFilterForm.h"

#include "core/LookUpsData.h"
#include "core/ModuleContext.h"
#include "core/ReportWizard.h"
#include "core/WindowCommands.h"
#include "sales/SalesHistoryForm.h"
#include "ui/DbLookupCombo.h"
#include "ui/Errors.h"
#include "ui/FormRegistry.h"
#include "ui/Hourglass.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

namespace sales {

namespace {

    // Stands in the year or month field while its "全部" box is ticked. It is not a number, so
    // wholeNumberOf would reject it.
    const QString kAllText = QStringLiteral("<全部>");

    QVariant comboKey(const ui::DbLookupCombo *box)
    {
        return box->key();
    }

    void setComboKey(ui::DbLookupCombo *box, const QVariant &key)
    {
        box->setKey(key);
    }

    // A box choosing `keyField` of the rows of `list`, showing `shownField`.
    ui::DbLookupCombo *lookupBox(QWidget *parent, const char *name, ui::DataSource *list,
        const QString &keyField, const QString &shownField)
    {
        auto *box = new ui::DbLookupCombo(parent);
        box->setObjectName(QString::fromLatin1(name));
        box->setUnbound(true);
        box->setKeyField(keyField);
        box->setListFields(shownField);
        box->setListSource(list);
        return box;
    }

    // A key chosen counts only above 0.
    qint64 chosenAbove0(const QVariant &key)
    {
        // Null, 0 and negative keys all become 0, which salesHistoryLines reads as no choice.
        return key.isNull() || key.toLongLong() <= 0 ? 0 : key.toLongLong();
    }

    // Blanks around the number are ignored, so " 2024 " gives 2024. Empty text, letters and a
    // value too large for int throw, and the message quotes the text as typed.
    int wholeNumberOf(const QLineEdit *edit)
    {
        bool ok = false;
        const int n = edit->text().trimmed().toInt(&ok);
        if (!ok)
            throw ui::UserError(
                QStringLiteral("'%1' is not a valid integer value").arg(edit->text()),
                const_cast<QLineEdit *>(edit));
        return n;
    }

} // namespace

// An existing dialog is used again, with the state it still holds. A new one is handed out by
// reference, and nothing here deletes it.
TfrmSalesHistoryFilter &salesHistoryFilter(const store::DatabasePtr &db)
{
    if (auto *dialog
        = dynamic_cast<TfrmSalesHistoryFilter *>(core::findWindow(u"frmSalesHistoryFilter")))
        return *dialog;
    return *new TfrmSalesHistoryFilter(db);
}

void registerSalesHistoryWindows(core::ModuleContext &context)
{
    // The factory keeps this pointer and asks for the company only when the window is created, so
    // the context must live as long as the registration.
    core::ModuleContext *ctx = &context;
    context.registerWindow(QStringLiteral("frmSalesHistoryFilter"),
        [ctx] { return new TfrmSalesHistoryFilter(ctx->company()); });
}

TfrmSalesHistoryFilter::TfrmSalesHistoryFilter(store::DatabasePtr db, QWidget *parent)
    : ui::Dialog(QStringLiteral("frmSalesHistoryFilter"), parent)
    , db_(std::move(db))
{
    setWindowTitle(QStringLiteral("销售历史记录 筛选"));
    // The lookup tables are opened before buildWindow gives their data sources to the combos.
    core::TdmLookUps &lookUps = core::lookUpsOf(db_);
    lookUps.openTables(
        { lookUps.tblCustomer, lookUps.tblItemType, lookUps.tblItem, lookUps.tblJob });
    buildWindow();
}

TfrmSalesHistoryFilter::~TfrmSalesHistoryFilter() = default;

void TfrmSalesHistoryFilter::buildWindow()
{
    const auto named = [](QWidget *w, const char *name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    core::TdmLookUps &lookUps = core::lookUpsOf(db_);
    cboCustomer = lookupBox(this, "cboCustomer", lookUps.dsCustomer, QStringLiteral("CustomerID"),
        QStringLiteral("CustomerName"));
    cboItemType = lookupBox(this, "cboItemType", lookUps.dsItemType, QStringLiteral("ItemTypeID"),
        QStringLiteral("TypeName"));
    editItem = new QLineEdit(this);
    named(editItem, "editItem");
    editItem->setMaxLength(20);
    cboItem = lookupBox(this, "cboItem", lookUps.dsItem, QStringLiteral("ItemID"),
        QStringLiteral("ItemDescription"));
    chkTime = new QCheckBox(QStringLiteral("时间"), this);
    named(chkTime, "chkTime");
    editYear = new QLineEdit(this);
    named(editYear, "editYear");
    UpDownYear = new QSpinBox(this);
    named(UpDownYear, "UpDownYear");
    UpDownYear->setRange(0, 2050);
    chkYearAll = new QCheckBox(QStringLiteral("全部"), this);
    named(chkYearAll, "chkYearAll");
    editPeriod = new QLineEdit(this);
    named(editPeriod, "editPeriod");
    UpDownPeriod = new QSpinBox(this);
    named(UpDownPeriod, "UpDownPeriod");
    UpDownPeriod->setRange(1, 12);
    chkPeriodAll = new QCheckBox(QStringLiteral("全部"), this);
    named(chkPeriodAll, "chkPeriodAll");
    editInvoiceNo = new QLineEdit(this);
    named(editInvoiceNo, "editInvoiceNo");
    editInvoiceNo->setMaxLength(10);
    btnReset = new QPushButton(QStringLiteral("重置(&R)"), this);
    named(btnReset, "btnReset");
    btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    named(btnOK, "btnOK");
    // Enter in a text field triggers the default button without moving the focus, so btnOKClick
    // has to check the item number itself.
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    named(btnCancel, "btnCancel");

    // eventFilter sees the events of these four before they do: it needs the Delete key on the
    // combos and the loss of focus on editItem.
    for (QWidget *w : { static_cast<QWidget *>(cboCustomer), static_cast<QWidget *>(cboItemType),
             static_cast<QWidget *>(cboItem), static_cast<QWidget *>(editItem) })
        w->installEventFilter(this);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("客户:"), cboCustomer);
    form->addRow(QStringLiteral("类型:"), cboItemType);
    auto *itemRow = new QHBoxLayout;
    itemRow->addWidget(editItem);
    itemRow->addWidget(cboItem, 1);
    form->addRow(QStringLiteral("商品:"), itemRow);
    form->addRow(QString(), chkTime);
    auto *yearRow = new QHBoxLayout;
    yearRow->addWidget(editYear);
    yearRow->addWidget(UpDownYear);
    yearRow->addWidget(chkYearAll);
    form->addRow(QStringLiteral("年度:"), yearRow);
    auto *periodRow = new QHBoxLayout;
    periodRow->addWidget(editPeriod);
    periodRow->addWidget(UpDownPeriod);
    periodRow->addWidget(chkPeriodAll);
    form->addRow(QStringLiteral("月份:"), periodRow);
    form->addRow(QStringLiteral("票据编号:"), editInvoiceNo);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnReset);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    ui::connectHandler(btnOK, &QPushButton::clicked, this, &TfrmSalesHistoryFilter::btnOKClick);
    ui::connectHandler(
        btnCancel, &QPushButton::clicked, this, &TfrmSalesHistoryFilter::btnCancelClick);
    ui::connectHandler(
        btnReset, &QPushButton::clicked, this, &TfrmSalesHistoryFilter::btnResetClick);
    // clicked fires for the user's click but not for setChecked, so btnCancelClick can restore a
    // box and its text without this handler overwriting the text.
    connect(chkYearAll, &QCheckBox::clicked, this, [this](bool on) { setYearAll(on); });
    connect(chkPeriodAll, &QCheckBox::clicked, this, [this](bool on) { setPeriodAll(on); });
    // The value reaches the field only while the spin box has the focus, so a change made
    // elsewhere leaves the year alone. "全部" is unticked as well, since currentFilter would
    // otherwise ignore the year.
    connect(UpDownYear, &QSpinBox::valueChanged, this, [this](int value) {
        if (!UpDownYear->hasFocus())
            return;
        chkYearAll->setChecked(false);
        editYear->setText(QString::number(value));
    });
    connect(UpDownPeriod, &QSpinBox::valueChanged, this, [this](int value) {
        if (!UpDownPeriod->hasFocus())
            return;
        chkPeriodAll->setChecked(false);
        editPeriod->setText(QString::number(value));
    });
    // Time and a choice of type or item exclude each other: ticking this box clears both, and the
    // handlers below untick it when a type or an item is chosen.
    connect(chkTime, &QCheckBox::clicked, this, [this](bool on) {
        if (!on)
            return;
        cboItemType->setKey(QVariant());
        chooseItem(QVariant());
    });
    connect(
        cboItemType, &ui::DbLookupCombo::activated, this, [this] { chkTime->setChecked(false); });
    connect(cboItem, &ui::DbLookupCombo::activated, this, [this] {
        chkTime->setChecked(false);
        editItem->setText(numberOfItem(comboKey(cboItem)));
    });
    // textEdited fires for the user's edits only. With textChanged, each setText on editItem would
    // come back into editItemChange and start another lookup.
    ui::connectHandler(
        editItem, &QLineEdit::textEdited, this, &TfrmSalesHistoryFilter::editItemChange);
}

QString TfrmSalesHistoryFilter::fiscalYearText() const
{
    store::Statement st = db_->prepare(QStringLiteral("SELECT FiscalYear FROM Company"));
    // A missing row, a null and a year of 0 or below all lead to the fixed text in the next line.
    const qint64 year = st.step() && !st.columnIsNull(0) ? st.columnInt64(0) : 0;
    return year > 0 ? QString::number(year) : QStringLiteral("1997");
}

// Box and text are set together, because the text must be a number whenever the box is unticked.
// Going back from "全部" brings the company's fiscal year, not the year typed before.
void TfrmSalesHistoryFilter::setYearAll(bool all)
{
    chkYearAll->setChecked(all);
    editYear->setText(all ? kAllText : fiscalYearText());
}

// Works like setYearAll, but going back from "全部" starts at month 1.
void TfrmSalesHistoryFilter::setPeriodAll(bool all)
{
    chkPeriodAll->setChecked(all);
    editPeriod->setText(all ? kAllText : QStringLiteral("1"));
}

// The number must match an item exactly. Without a match the key is null, which empties the combo
// in editItemChange and means an unknown number in editItemExit.
QVariant TfrmSalesHistoryFilter::itemOfNumber(const QString &number) const
{
    store::Statement st = db_->prepare(QStringLiteral("SELECT ItemID FROM Item WHERE ItemNo = ?"));
    st.bind(1, number);
    if (st.step() && !st.columnIsNull(0))
        return st.columnInt64(0);
    return QVariant();
}

// The way back from itemOfNumber: a null key or one without an item gives empty text, so clearing
// the item clears its number too.
QString TfrmSalesHistoryFilter::numberOfItem(const QVariant &key) const
{
    if (key.isNull())
        return QString();
    store::Statement st = db_->prepare(QStringLiteral("SELECT ItemNo FROM Item WHERE ItemID = ?"));
    st.bind(1, key.toLongLong());
    return st.step() ? st.column(0).toString() : QString();
}

void TfrmSalesHistoryFilter::chooseItem(const QVariant &key)
{
    setComboKey(cboItem, key);
    editItem->setText(numberOfItem(key));
}

// Runs at each edit and raises no error, since a half-typed number is normal. While A10 is being
// typed the combo stays empty at A and A1, unless these are items themselves, and shows the item
// once the number is complete.
void TfrmSalesHistoryFilter::editItemChange()
{
    chkTime->setChecked(false);
    setComboKey(cboItem, itemOfNumber(editItem->text()));
}

// Empty text and a known number pass. For an unknown one the combo is emptied and the text
// selected for typing over, and the throw also stops btnOKClick when that is the caller.
void TfrmSalesHistoryFilter::editItemExit()
{
    const QString number = editItem->text();
    if (number.isEmpty() || !itemOfNumber(number).isNull())
        return;
    cboItem->setKey(QVariant());
    editItem->setFocus();
    editItem->selectAll();
    throw ui::UserError(
        QStringLiteral("商品编号 '") + number + QStringLiteral("'") + QStringLiteral(" 未找到"),
        editItem);
}

void TfrmSalesHistoryFilter::showEvent(QShowEvent *event)
{
    ui::Dialog::showEvent(event);
    // A spontaneous show event comes from the window system, for example when a minimized window
    // is restored. Running FormShow then would clear the combos while the user is still choosing.
    if (!event->spontaneous())
        ui::guarded([this] { FormShow(); });
}

void TfrmSalesHistoryFilter::FormShow()
{
    // The starting values, the fiscal year and all months, are set at the first showing only.
    // Later showings keep the year and month last used.
    if (!shownBefore_) {
        shownBefore_ = true;
        if (copy_.yearText.isEmpty())
            setYearAll(false);
        if (copy_.periodText.isEmpty())
            setPeriodAll(true);
    }
    cboCustomer->setKey(QVariant());
    cboItemType->setKey(QVariant());
    cboItem->setKey(QVariant());
    copy_.item = QVariant();
    copy_.customer = QVariant();
    copy_.itemType = QVariant();
    // The boxes and texts are copied as they stand, after the first showing's defaults are in
    // place, so Cancel goes back to what the user saw on opening.
    copy_.time = chkTime->isChecked();
    copy_.yearAll = chkYearAll->isChecked();
    copy_.yearText = editYear->text();
    copy_.periodAll = chkPeriodAll->isChecked();
    copy_.periodText = editPeriod->text();
    copy_.invoiceNo = editInvoiceNo->text();
    editItem->selectAll();
}

// Throws ui::UserError when the year or month is not a whole number, but only if its "全部" box is
// unticked; a ticked box leaves the optional empty and the text unread.
SalesHistoryFilter TfrmSalesHistoryFilter::currentFilter() const
{
    SalesHistoryFilter f;
    f.itemId = chosenAbove0(comboKey(cboItem));
    f.customerId = chosenAbove0(comboKey(cboCustomer));
    f.itemTypeId = chosenAbove0(comboKey(cboItemType));
    f.time = chkTime->isChecked();
    if (!chkYearAll->isChecked())
        f.year = wholeNumberOf(editYear);
    if (!chkPeriodAll->isChecked())
        f.period = wholeNumberOf(editPeriod);
    f.invoiceNo = editInvoiceNo->text();
    return f;
}

void TfrmSalesHistoryFilter::btnOKClick()
{
    // This comes before the keys are read, so that a change it makes to a combo still counts in
    // the filter.
    for (ui::DbLookupCombo *box : { cboCustomer, cboItemType, cboItem })
        core::acceptDroppedDown(box);
    if (!editItem->text().isEmpty() && comboKey(cboItem).isNull())
        editItemExit();
    // The filter is read before the browser is looked up or created, so a wrong year or month
    // throws with no window opened or changed.
    const SalesHistoryLines lines = salesHistoryLines(currentFilter());
    ui::Hourglass hourglass;
    auto *browser = dynamic_cast<TfrmSalesHistory *>(core::findWindow(u"frmSalesHistory"));
    if (!browser)
        browser = new TfrmSalesHistory(db_);
    browser->applyFilter(lines);
    if (browser->isMinimized())
        browser->showNormal();
    // show() sends no show event to a window that is already visible, so FormShow has to be called
    // directly for it.
    if (browser->isVisible())
        browser->FormShow();
    browser->show();
    // The focus is left on the first field for the next time the dialog opens.
    cboCustomer->setFocus();
    accept();
}

void TfrmSalesHistoryFilter::btnCancelClick()
{
    // The item number is put back before the focus moves below. Leaving editItem with an unknown
    // number would otherwise raise the not-found error during Cancel.
    setComboKey(cboItem, copy_.item);
    editItem->setText(numberOfItem(copy_.item));
    setComboKey(cboCustomer, copy_.customer);
    setComboKey(cboItemType, copy_.itemType);
    chkTime->setChecked(copy_.time);
    chkYearAll->setChecked(copy_.yearAll);
    editYear->setText(copy_.yearText);
    chkPeriodAll->setChecked(copy_.periodAll);
    editPeriod->setText(copy_.periodText);
    editInvoiceNo->setText(copy_.invoiceNo);
    cboCustomer->setFocus();
    // The base class is called directly, because this class's reject leads back here and would
    // recurse without end.
    ui::Dialog::reject();
}

// Escape and the window's close button arrive here in a QDialog, so they restore the fields just
// as the Cancel button does.
void TfrmSalesHistoryFilter::reject()
{
    btnCancelClick();
}

// Goes back to the first showing's values and clears the other fields. The browser keeps its rows
// until OK is pressed, and copy_ is untouched, so Cancel can still undo a reset.
void TfrmSalesHistoryFilter::btnResetClick()
{
    chooseItem(QVariant());
    cboCustomer->setKey(QVariant());
    cboItemType->setKey(QVariant());
    chkTime->setChecked(false);
    setYearAll(false);
    setPeriodAll(true);
    editInvoiceNo->clear();
    if (isVisible())
        cboCustomer->setFocus();
}

bool TfrmSalesHistoryFilter::eventFilter(QObject *watched, QEvent *event)
{
    // Delete empties a combo and is consumed here. For the item it goes through chooseItem, so
    // that the number goes too; in editItem the key is not caught and edits the text as usual.
    if (event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete
        && (watched == cboCustomer || watched == cboItemType || watched == cboItem)) {
        if (watched == cboItem)
            chooseItem(QVariant());
        else
            static_cast<ui::DbLookupCombo *>(watched)->setKey(QVariant());
        return true;
    }
    // The check runs only while the dialog is visible, so losing the focus after it is hidden
    // raises no error. It runs inside ui::guarded because Qt does not support exceptions leaving
    // an event handler, and the event still goes on to the field.
    if (watched == editItem && event->type() == QEvent::FocusOut && isVisible())
        ui::guarded([this] { editItemExit(); });
    return ui::Dialog::eventFilter(watched, event);
}

} // namespace sales

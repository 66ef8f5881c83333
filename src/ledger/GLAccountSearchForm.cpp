/*
 * Lets the user pick one account from a read-only view of the GLAccnt table. The search boxes, the
 * type list and the grid all work on one table object, so its current row is the dialog's result.
 * A caller gets the shared picker from instance, sets a starting row, runs it, and reads the row
 * back after OK; chooseAccount does this in one call. Each search box switches the table to its
 * own index, which also changes the order of the grid. Filter, index and row outlive a closing, so
 * a caller that needs a known start must set it.
 */
#include "ledger/GLAccountSearchForm.h"

#include "ledger/AccountTypes.h"
#include "store/Table.h"
#include "ui/Buttons.h"
#include "ui/DataSource.h"
#include "ui/DbGrid.h"
#include "ui/Errors.h"
#include "ui/FormRegistry.h"
#include "ui/Hourglass.h"
#include "ui/PrefixSearch.h"
#include "ui/Scaling.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ledger {

namespace {

    // One line of the type list. Its place in typeItems is its index in the combo box, and `type`
    // is the value compared with the AccountType field.
    struct TypeItem
    {
        const char *text;
        int type;
    };

    // The picker's own order of the types.
    constexpr TypeItem typeItems[] = {
        { "Asset", 1 },
        { "Liability", 2 },
        { "Expense", 4 },
        { "Revenue", 3 },
        { "Ret. Earnings", 5 },
    };

} // namespace

// Builds the table first, then the controls that use it. Index, read-only mode and the type name
// field are all set before the table is opened.
TfrmGLAccountSearch::TfrmGLAccountSearch(const store::DatabasePtr &db, QWidget *parent)
    : ui::Dialog(QStringLiteral("frmGLAccountSearch"), parent)
    , db_(db)
{
    setWindowTitle(QStringLiteral("科目"));

    tblGLAccnt = new store::Table(db, QStringLiteral("GLAccnt"), this);
    tblGLAccnt->setObjectName(QStringLiteral("tblGLAccnt"));
    tblGLAccnt->setIndexName(QStringLiteral("GLAccount"));
    tblGLAccnt->setReadOnly(true);
    ledger::addAccountTypeNameField(*tblGLAccnt);
    tblGLAccnt->open();
    dsGLAccnt = new ui::DataSource(tblGLAccnt, this);
    dsGLAccnt->setObjectName(QStringLiteral("dsGLAccnt"));

    editFindGLAccount = new QLineEdit(this);
    editFindGLAccount->setObjectName(QStringLiteral("editFindGLAccount"));
    editFindAccountName = new QLineEdit(this);
    editFindAccountName->setObjectName(QStringLiteral("editFindAccountName"));
    cboAccountType = new QComboBox(this);
    cboAccountType->setObjectName(QStringLiteral("cboAccountType"));
    // Items go in without data of their own, so accountTypeOfItem relies on the combo box keeping
    // exactly the order of typeItems.
    for (const TypeItem &item : typeItems)
        cboAccountType->addItem(QString::fromLatin1(item.text));
    // Qt selects the first item added to an empty combo box. Without this the list would show
    // "Asset" while no filter is in force.
    cboAccountType->setCurrentIndex(-1);
    // Each character typed must leave a text that begins some row, else it is refused with a
    // beep; deleting edits the text without a search.
    ui::PrefixSearch::attach(
        editFindGLAccount, [this](const QString &text) { return findNumber(text); });
    ui::PrefixSearch::attach(
        editFindAccountName, [this](const QString &text) { return findName(text); });
    // Needed for eventFilter to see focus reaching these three; the destructor removes the filters
    // again.
    for (QWidget *w : { static_cast<QWidget *>(editFindGLAccount),
             static_cast<QWidget *>(editFindAccountName), static_cast<QWidget *>(cboAccountType) })
        w->installEventFilter(this);

    DBGrid1 = new ui::DbGrid(dsGLAccnt, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setColumns(
        { { QStringLiteral("GLAccount"), {}, 64 }, { QStringLiteral("AccountName"), {}, 227 },
            { QStringLiteral("AccountTypeName"), {}, 79 } });
    DBGrid1->setReadOnly(true);
    DBGrid1->horizontalHeader()->hide();
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    ui::scaleGridColumns(DBGrid1);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, &QDialog::accept);

    btnOK = ui::okButton(this, &QDialog::accept, QStringLiteral("&OK"));
    btnCancel = ui::cancelButton(this, &QDialog::reject, QStringLiteral("&Cancel"));
    btnCancel->setAutoDefault(false);
    // `activated` comes only from a choice by the user. Setting the index in code does not run the
    // handler, so such code has to deal with the table's filter itself.
    ui::connectHandler(
        cboAccountType, &QComboBox::activated, this, &TfrmGLAccountSearch::cboAccountTypeChange);

    // The search boxes stand over the grid's columns.
    editFindGLAccount->setFixedWidth(ui::scaled(64));
    editFindAccountName->setFixedWidth(ui::scaled(227));
    cboAccountType->setFixedWidth(ui::scaled(97));
    auto *search = new QHBoxLayout;
    search->setSpacing(ui::scaled(1));
    search->addWidget(editFindGLAccount);
    search->addWidget(editFindAccountName);
    search->addWidget(cboAccountType);
    search->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(search);
    layout->addWidget(DBGrid1);
    layout->addLayout(ui::buttonRow({ btnOK, btnCancel }));

    // Room for ten rows, and for the three columns at the widths they have after scaling. With
    // columns of 64, 227 and 79 pixels the width comes to 370 + 20 = 390, plus the frame on both
    // sides.
    const int rowHeight = DBGrid1->verticalHeader()->defaultSectionSize();
    DBGrid1->setMinimumHeight(10 * rowHeight + 2 * DBGrid1->frameWidth());
    int width = 2 * DBGrid1->frameWidth() + 20;
    for (int column = 0; column < 3; ++column)
        width += DBGrid1->columnWidth(column);
    DBGrid1->setMinimumWidth(width);
    // The layout has to settle first, so that the size recorded is the fitted one.
    adjustSize();
    recordClientSize();
}

TfrmGLAccountSearch::~TfrmGLAccountSearch()
{
    // The children outlive this part of the object, the table among the first to go: a search
    // box losing focus on its way out would run its search on them, and a focus change would
    // reach eventFilter. Neither may happen once this destructor has begun.
    for (QWidget *w : { static_cast<QWidget *>(editFindGLAccount),
             static_cast<QWidget *>(editFindAccountName), static_cast<QWidget *>(cboAccountType) })
        w->removeEventFilter(this);
    ui::PrefixSearch::detach(editFindGLAccount);
    ui::PrefixSearch::detach(editFindAccountName);
}

// Keeps one picker per open database. A picker found on a different `db` is deleted, so a pointer
// kept from an earlier call is dead once this is called with another database. The new picker gets
// no parent and so does not go away with any window.
TfrmGLAccountSearch *TfrmGLAccountSearch::instance(const store::DatabasePtr &db)
{
    auto *picker = ui::formRegistry().find<TfrmGLAccountSearch>(u"frmGLAccountSearch");
    if (picker && picker->db_ != db) {
        // Made for a company no longer open.
        delete picker;
        picker = nullptr;
    }
    return picker ? picker : new TfrmGLAccountSearch(db);
}

// Maps a list position to an account type: item 2 gives 4 (Expense), item 3 gives 3 (Revenue). An
// index outside the list, such as -1 for no selection, gives 0, which cboAccountTypeChange takes
// as no filter.
int TfrmGLAccountSearch::accountTypeOfItem(int item)
{
    return item >= 0 && item < int(std::size(typeItems)) ? typeItems[item].type : 0;
}

void TfrmGLAccountSearch::SetAccountID(int accountId)
{
    if (!tblGLAccnt->locate(QStringLiteral("GLAccountID"), { accountId }))
        tblGLAccnt->first();
}

// The empty check comes first because there is then no row to read; a filter that matches nothing
// also leads here.
int TfrmGLAccountSearch::GetAccountID() const
{
    return tblGLAccnt->isEmpty()
        ? 0
        : tblGLAccnt->fieldByName(QStringLiteral("GLAccountID"))->asInteger();
}

// Located without partialKey, unlike findNumber: the start of a number is no match here and sends
// the list to its first row.
void TfrmGLAccountSearch::SetAccountNumber(const QString &number)
{
    if (!tblGLAccnt->locate(QStringLiteral("GLAccount"), { number }))
        tblGLAccnt->first();
}

QString TfrmGLAccountSearch::GetAccountNumber() const
{
    return tblGLAccnt->isEmpty() ? QString()
                                 : tblGLAccnt->fieldByName(QStringLiteral("GLAccount"))->asString();
}

// Item 2, for example, sets the filter "AccountType = 4". The text is set before the filter is
// switched on, so the type of an earlier choice is not applied in between.
void TfrmGLAccountSearch::cboAccountTypeChange(int item)
{
    const int type = accountTypeOfItem(item);
    if (type) {
        tblGLAccnt->setFilter(QStringLiteral("AccountType = %1").arg(type));
        tblGLAccnt->setFiltered(true);
    } else {
        tblGLAccnt->setFiltered(false);
    }
}

// Runs for typed text, and its result tells PrefixSearch whether the text may stand. The index is
// switched only when the name search has left another one, not on each keystroke.
bool TfrmGLAccountSearch::findNumber(const QString &text)
{
    if (tblGLAccnt->indexName() != QLatin1String("GLAccount"))
        tblGLAccnt->setIndexName(QStringLiteral("GLAccount"));
    store::LocateOptions prefix;
    prefix.partialKey = true;
    return tblGLAccnt->locate(QStringLiteral("GLAccount"), { text }, prefix);
}

// The counterpart of findNumber on the name index. Case is ignored, so "ca" finds "Cash".
bool TfrmGLAccountSearch::findName(const QString &text)
{
    if (tblGLAccnt->indexName() != QLatin1String("AccountName1"))
        tblGLAccnt->setIndexName(QStringLiteral("AccountName1"));
    store::LocateOptions prefix;
    prefix.partialKey = true;
    prefix.caseInsensitive = true;
    return tblGLAccnt->locate(QStringLiteral("AccountName"), { text }, prefix);
}

// Down in a search box moves on to the grid, where the arrow keys can then walk the rows from the
// one found. Delete on the type list removes the type. A key pressed with a modifier goes to the
// base class.
bool TfrmGLAccountSearch::keyPreview(QWidget *target, QKeyEvent *event)
{
    const bool searchBox = target == editFindGLAccount || target == editFindAccountName;
    if (searchBox && event->key() == Qt::Key_Down && event->modifiers() == Qt::NoModifier) {
        DBGrid1->setFocus();
        return true;
    }
    if (target == cboAccountType && event->key() == Qt::Key_Delete
        && event->modifiers() == Qt::NoModifier) {
        cboAccountType->setCurrentIndex(-1);
        // Setting the index to -1 does not emit `activated`, so the filter has to be switched off
        // here as well.
        tblGLAccnt->setFiltered(false);
        return true;
    }
    return ui::Dialog::keyPreview(target, event);
}

void TfrmGLAccountSearch::showEvent(QShowEvent *event)
{
    // chooseAccount switches the filter off without touching the type list, so the list is brought
    // into line here. A filter still on keeps its type on display.
    if (!tblGLAccnt->filtered())
        cboAccountType->setCurrentIndex(-1);
    editFindGLAccount->clear();
    editFindAccountName->clear();
    editFindGLAccount->setFocus();
    ui::Dialog::showEvent(event);
}

// Entering one search box empties the other, so the text shown belongs to the search in use.
// Entering the type list empties both. The type itself stays, since a search may run within a
// filtered list.
bool TfrmGLAccountSearch::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == editFindGLAccount) {
            editFindAccountName->clear();
        } else if (watched == editFindAccountName) {
            editFindGLAccount->clear();
        } else if (watched == cboAccountType) {
            editFindGLAccount->clear();
            editFindAccountName->clear();
        }
    }
    return ui::Dialog::eventFilter(watched, event);
}

std::optional<qint64> chooseAccount(
    const store::DatabasePtr &db, std::optional<qint64> currentAccountId)
{
    TfrmGLAccountSearch *picker = nullptr;
    {
        ui::Hourglass hourglass;
        picker = TfrmGLAccountSearch::instance(db);
        if (picker->tblGLAccnt->filtered())
            picker->tblGLAccnt->setFiltered(false);
        if (currentAccountId)
            picker->SetAccountID(int(*currentAccountId));
        else
            picker->tblGLAccnt->first();
    }
    // The user may choose a type with no accounts and still press OK. The empty check turns that
    // into no choice, where GetAccountID would give 0.
    if (picker->execute() != QDialog::Accepted || picker->tblGLAccnt->isEmpty())
        return std::nullopt;
    return picker->GetAccountID();
}

} // namespace ledger

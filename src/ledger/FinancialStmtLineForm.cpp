/*
 * Edits the details of one statement line on two tabs: the account ranges it covers and the total
 * lines it adds into. The window has no tables of its own; it works on the editor's range and link
 * tables, which follow the editor's current line, and sets hooks on them for as long as it exists.
 * The hooks store the pending line, mark the statement as edited and refuse duplicates before a
 * row is posted. OK and Cancel store or drop the rows still being entered and set closing_ so that
 * closeEvent does not store them again.
 */
#include "ledger/FinancialStmtLineForm.h"

#include "core/WindowCommands.h"
#include "ledger/FinancialStmtForm.h"
#include "store/Database.h"
#include "store/Table.h"
#include "ui/DataSource.h"
#include "ui/DbEdit.h"
#include "ui/DbGrid.h"
#include "ui/Errors.h"
#include "ui/Hourglass.h"
#include "ui/Messages.h"
#include "ui/Placement.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QVBoxLayout>

namespace ledger {

namespace {

    bool isEditing(const store::Dataset *ds)
    {
        return ds->state() == store::DatasetState::Edit
            || ds->state() == store::DatasetState::Insert;
    }

    // The totals column: the heading of a total line of the statement, chosen from a list of
    // them; the link keeps the chosen line's Seq.
    class TotalLineDelegate final : public QStyledItemDelegate
    {
    public:
        TotalLineDelegate(store::Table *totals, store::Dataset *links, QObject *parent)
            : QStyledItemDelegate(parent)
            , totals_(totals)
            , links_(links)
        { }

        QWidget *createEditor(
            QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
        {
            auto *combo = new QComboBox(parent);
            combo->setObjectName(QStringLiteral("cboTotalLine"));
            // Walking the totals moves only their own cursor, not the editor's current line. Each
            // entry carries its line's Seq as data, so two totals with the same heading remain
            // distinct choices.
            for (totals_->first(); !totals_->eof(); totals_->next()) {
                combo->addItem(totals_->fieldByName(QStringLiteral("LineHeading"))->asString(),
                    totals_->fieldByName(QStringLiteral("Seq"))->value());
            }
            return combo;
        }
        // The index is ignored: the cell shows a looked-up heading, so the selection is found by
        // the Seq held in the current link row.
        void setEditorData(QWidget *editor, const QModelIndex &) const override
        {
            auto *combo = static_cast<QComboBox *>(editor);
            combo->setCurrentIndex(
                combo->findData(links_->fieldByName(QStringLiteral("TotalLineSeq"))->value()));
        }
        void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &) const override
        {
            auto *combo = static_cast<QComboBox *>(editor);
            if (combo->currentIndex() < 0)
                return;
            // Qt calls this from its own event handling, which exceptions must not cross, and
            // edit() can throw from the beforeEdit hook. A link being inserted is already
            // writable, so only a browsed one is put into editing.
            ui::guarded([this, combo] {
                if (links_->state() == store::DatasetState::Browse)
                    links_->edit();
                links_->fieldByName(QStringLiteral("TotalLineSeq"))->setValue(combo->currentData());
            });
        }

    private:
        // Both tables belong to the editor; the delegate only uses them and must not outlive them.
        store::Table *totals_;
        store::Dataset *links_;
    };

    // The account columns: the number typed as text, with the picker's button inside the cell.
    class AccountCellDelegate final : public QStyledItemDelegate
    {
    public:
        explicit AccountCellDelegate(TfrmFinancialStmtLine *form)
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
                // The painter has to be finished before the pixmap is made into an icon, hence the
                // inner block.
                QPainter p(&dots);
                p.drawText(dots.rect(), Qt::AlignCenter, QStringLiteral("…"));
            }
            QAction *pick = edit->addAction(QIcon(dots), QLineEdit::TrailingPosition);
            pick->setObjectName(QStringLiteral("actPickAccount"));
            pick->setToolTip(QStringLiteral("选择科目"));
            TfrmFinancialStmtLine *form = form_;
            // No commitData is emitted, so typed text is dropped even if the search is then
            // cancelled. NoHint keeps the current cell where it is, and pickAccount reads its
            // column to know which field to fill. The cast is needed because createEditor is const
            // and the signal is not.
            QObject::connect(pick, &QAction::triggered, form, [form, edit, this] {
                // The picker's choice replaces whatever was typed.
                emit const_cast<AccountCellDelegate *>(this)->closeEditor(edit, NoHint);
                ui::guarded([form] { form->pickAccount(); });
            });
            return edit;
        }

    private:
        TfrmFinancialStmtLine *form_;
    };

} // namespace

// The search window is found and called by name, so this code does not depend on its class. No
// such window, a cancelled search and a missing getter all give nullopt, which callers take as
// leaving the field alone. An empty string is a different result: it would be written as the
// choice.
std::optional<QString> pickAccountNumber(const QString &current)
{
    auto *dialog = qobject_cast<QDialog *>(core::findOrCreateWindow(u"frmGLAccountSearch"));
    if (!dialog)
        return std::nullopt;
    QMetaObject::invokeMethod(dialog, "SetAccountNumber", Q_ARG(QString, current));
    if (ui::exec(*dialog) != QDialog::Accepted)
        return std::nullopt;
    QString chosen;
    if (!QMetaObject::invokeMethod(dialog, "GetAccountNumber", Q_RETURN_ARG(QString, chosen)))
        return std::nullopt;
    return chosen;
}

TfrmFinancialStmtLine::TfrmFinancialStmtLine(TfrmFinancialStmt *editor)
    : ui::Form(QStringLiteral("frmFinancialStmtLine"), editor)
    , editor_(editor)
{
    // On top of the editor, but an ordinary window: a tool window's keys would be taken for its
    // parent's, so Alt+O and Alt+C would miss this window's own buttons.
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    setWindowTitle(QStringLiteral("财务报表行列"));
    setHelpContext(420);
    buildWindow();
    connectEvents();
}

// Some hooks capture this window, and a table posting after it is gone would call into a destroyed
// object. The whole hook set of both tables is cleared, so the editor cannot keep hooks of its own
// on them.
TfrmFinancialStmtLine::~TfrmFinancialStmtLine()
{
    // The editor's tables outlive this window only while the editor closes; its hooks go first.
    for (store::Dataset *ds : { static_cast<store::Dataset *>(editor_->tblFStmtLAc),
             static_cast<store::Dataset *>(editor_->tblFStmtLTo) })
        ds->hooks = {};
}

void TfrmFinancialStmtLine::buildWindow()
{
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    tabAccounts = new QWidget;
    tabAccounts->setObjectName(QStringLiteral("tabAccounts"));
    tabTotals = new QWidget;
    tabTotals->setObjectName(QStringLiteral("tabTotals"));
    PageControl1->addTab(tabAccounts, QStringLiteral("科目"));
    PageControl1->addTab(tabTotals, QStringLiteral("合计"));

    // The grid shows the editor's own data source, so it changes to another line's ranges whenever
    // the editor's current line changes.
    gridAccounts = new ui::DbGrid(editor_->dsFStmtLAc, tabAccounts);
    gridAccounts->setObjectName(QStringLiteral("gridAccounts"));
    gridAccounts->setColumns(
        { ui::GridColumn(QStringLiteral("AccountFrom"), QStringLiteral("从"), 100),
            ui::GridColumn(QStringLiteral("AccountTo"), QStringLiteral("到"), 100) });
    // The column constants must match the order given to setColumns; pickAccount uses the same
    // position to tell the two fields apart.
    for (int column : { colAccountFrom, colAccountTo })
        gridAccounts->setItemDelegateForColumn(column, new AccountCellDelegate(this));
    auto *accounts = new QVBoxLayout(tabAccounts);
    accounts->addWidget(new QLabel(QStringLiteral("包括在该明细行列中的科目... "), tabAccounts));
    accounts->addWidget(gridAccounts);

    gridTotals = new ui::DbGrid(editor_->dsFStmtLTo, tabTotals);
    gridTotals->setObjectName(QStringLiteral("gridTotals"));
    gridTotals->setColumns({ ui::GridColumn(QStringLiteral("LineHeading"), QString(), 220) });
    gridTotals->horizontalHeader()->hide();
    // The first table supplies the choices and the second receives the chosen Seq.
    gridTotals->setItemDelegateForColumn(
        0, new TotalLineDelegate(editor_->tblFStmtLinT, editor_->tblFStmtLTo, gridTotals));
    gridTotals->horizontalHeader()->setStretchLastSection(true);
    auto *totals = new QVBoxLayout(tabTotals);
    totals->addWidget(new QLabel(QStringLiteral("该明细行列加入合计... "), tabTotals));
    totals->addWidget(gridTotals);

    for (ui::DbGrid *grid : { gridAccounts, gridTotals }) {
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        grid->installEventFilter(this);
        grid->viewport()->installEventFilter(this);
    }

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    popNew = PopupMenu1->addAction(QStringLiteral("新建"));
    popNew->setObjectName(QStringLiteral("popNew"));
    popNew->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Insert));
    popDelete = PopupMenu1->addAction(QStringLiteral("删除"));
    popDelete->setObjectName(QStringLiteral("popDelete"));
    popDelete->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    for (QAction *a : { popNew, popDelete }) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }

    btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(buttons);
    resize(300, 280);
}

void TfrmFinancialStmtLine::connectEvents()
{
    ui::connectHandler(btnOK, &QPushButton::clicked, this, &TfrmFinancialStmtLine::btnOKClick);
    ui::connectHandler(
        btnCancel, &QPushButton::clicked, this, &TfrmFinancialStmtLine::btnCancelClick);
    ui::connectHandler(popNew, &QAction::triggered, this, &TfrmFinancialStmtLine::popNewClick);
    ui::connectHandler(
        popDelete, &QAction::triggered, this, &TfrmFinancialStmtLine::popDeleteClick);
    for (ui::DbGrid *grid : { gridAccounts, gridTotals }) {
        connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint &at) {
            // The click that opens the menu need not give the grid focus, so the grid is
            // remembered for focusedGrid to find when an action is chosen.
            lastGrid_ = grid;
            PopupMenu1->popup(grid->viewport()->mapToGlobal(at));
        });
    }

    TfrmFinancialStmt *editor = editor_;
    for (store::Dataset *ds : { static_cast<store::Dataset *>(editor->tblFStmtLAc),
             static_cast<store::Dataset *>(editor->tblFStmtLTo) }) {
        // Ranges and links carry the line's Seq, which a new line gets only when it is posted. The
        // line is therefore stored before the first range or link row is begun.
        ds->hooks.beforeInsert = [editor](store::Dataset &) {
            editor->storePendingLine();
            editor->editStatement();
        };
        ds->hooks.beforeDelete = [editor](store::Dataset &) { editor->editStatement(); };
        // A posted or deleted row is beyond what discardPending can undo, so Cancel goes off.
        ds->hooks.afterPost = [this](store::Dataset &) { btnCancel->setEnabled(false); };
        ds->hooks.afterDelete = [this](store::Dataset &) { btnCancel->setEnabled(false); };
    }
    editor->tblFStmtLAc->hooks.beforeEdit = [this, editor](store::Dataset &ds) {
        editor->editStatement();
        // Kept so that checkRange can tell a changed starting account from an edit that touched
        // only the end of the range.
        rangeKeyBeforeEdit_ = ds.fieldByName(QStringLiteral("AccountFrom"))->asString();
    };
    editor->tblFStmtLAc->hooks.beforePost = [this](store::Dataset &ds) { checkRange(ds); };
    editor->tblFStmtLTo->hooks.beforeEdit = [this, editor](store::Dataset &ds) {
        editor->editStatement();
        const store::Field *total = ds.fieldByName(QStringLiteral("TotalLineSeq"));
        // An empty optional stands for a link without a total; it equals no number, so a total
        // chosen later is always checked.
        linkBeforeEdit_ = total->isNull() ? std::nullopt : std::optional(total->asInteger());
    };
    editor->tblFStmtLTo->hooks.beforePost = [this](store::Dataset &ds) { checkLink(ds); };
}

// Never returns: it brings up the tab and cell concerned and then throws, which stops the post
// that called it. The tab is changed first because a grid on a hidden page cannot take the focus.
void TfrmFinancialStmtLine::refuse(ui::DbGrid *grid, const QString &text)
{
    PageControl1->setCurrentWidget(grid == gridAccounts ? tabAccounts : tabTotals);
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(grid->currentIndex().row(), 0));
    throw ui::UserError(text, grid);
}

// Refuses a range without a starting account or with one the line already has. Only AccountFrom is
// compared: beside a range 1000 to 1999, a second one from 1000 is refused, while 1500 to 1600
// passes although it overlaps.
void TfrmFinancialStmtLine::checkRange(store::Dataset &ds)
{
    const QString from = ds.fieldByName(QStringLiteral("AccountFrom"))->asString();
    const bool keyChanged
        = ds.state() == store::DatasetState::Insert || from != rangeKeyBeforeEdit_;
    bool taken = from.isEmpty();
    // An edited row with an unchanged start is skipped, since the query would find the row itself
    // and report it as its own duplicate.
    if (!taken && keyChanged) {
        store::Statement st = editor_->database()->prepare(QStringLiteral(
            "SELECT 1 FROM FStmtLAc WHERE StmtID = ? AND Seq = ? AND AccountFrom = ?"));
        st.bindAll({ ds.fieldByName(QStringLiteral("StmtID"))->value(),
            ds.fieldByName(QStringLiteral("Seq"))->value(), from });
        taken = st.step();
    }
    if (taken)
        refuse(gridAccounts, QStringLiteral("'科目' 已经指定"));
}

void TfrmFinancialStmtLine::checkLink(store::Dataset &ds)
{
    const store::Field *total = ds.fieldByName(QStringLiteral("TotalLineSeq"));
    if (total->isNull())
        return; // the store names the missing field
    // As with ranges, a link whose total was not changed would match its own stored row. An
    // inserted link is always looked up.
    if (ds.state() == store::DatasetState::Edit && linkBeforeEdit_ == total->asInteger())
        return;
    store::Statement st = editor_->database()->prepare(
        QStringLiteral("SELECT 1 FROM FStmtLTo WHERE StmtID = ? AND Seq = ? AND TotalLineSeq = ?"));
    st.bindAll({ ds.fieldByName(QStringLiteral("StmtID"))->value(),
        ds.fieldByName(QStringLiteral("Seq"))->value(), total->value() });
    if (st.step())
        refuse(gridTotals, QStringLiteral("'合计' 已经指定"));
}

// Opens the window on the editor's current line, or brings an open one up to date. The totals are
// re-read for the pick list, and both tabs are shown again because followLine may have hidden
// them.
void TfrmFinancialStmtLine::showFor(const QString &heading)
{
    editor_->tblFStmtLinT->refresh();
    btnCancel->setEnabled(true);
    setWindowTitle(heading);
    PageControl1->setTabVisible(0, true);
    PageControl1->setTabVisible(1, true);
    // Only a hidden window is placed; one that is already open stays where the user has put it.
    // Without a valid work area the position is left alone.
    if (!isVisible()) {
        // Beside the editor, where it hides none of the lines it belongs to.
        const QRect area = ui::workAreaOf(editor_);
        if (area.isValid()) {
            const QMargins frame = ui::windowFrame(this);
            ui::placeWindow(
                this, ui::besideWindow(editor_->frameGeometry(), size(), area, frame), frame);
        }
    }
    showModeless();
    PageControl1->setCurrentWidget(tabAccounts);
    editor_->tblFStmtLAc->first();
    editor_->tblFStmtLTo->first();
    gridAccounts->setFocus();
    lastGrid_ = gridAccounts;
}

// On a heading or total line both tabs disappear but the window stays open, ready for the next
// detail line. Cancel is switched on again, whatever was stored for the line before.
void TfrmFinancialStmtLine::followLine(const QString &heading, bool detailLine)
{
    setWindowTitle(heading);
    PageControl1->setTabVisible(0, detailLine);
    PageControl1->setTabVisible(1, detailLine);
    btnCancel->setEnabled(true);
}

// Finds the grid that the New and Delete actions mean. The totals tab being in front is enough,
// even with the focus on a button; otherwise the accounts grid counts if focused, then the grid
// last used, and the accounts grid before any was used.
ui::DbGrid *TfrmFinancialStmtLine::focusedGrid() const
{
    if (gridTotals->hasFocus() || PageControl1->currentWidget() == tabTotals)
        return gridTotals;
    if (gridAccounts->hasFocus())
        return gridAccounts;
    return lastGrid_ ? lastGrid_ : gridAccounts;
}

// Open cells are written first, because that can start editing a row that the tests below must
// see. A refused range throws, so the link is then not stored and stays pending.
void TfrmFinancialStmtLine::storePending()
{
    for (ui::DbGrid *grid : { gridAccounts, gridTotals })
        commitCellEditor(grid);
    store::Table *ranges = editor_->tblFStmtLAc;
    if (isEditing(ranges))
        ranges->post();
    store::Table *links = editor_->tblFStmtLTo;
    if (isEditing(links)) {
        // A link row begun without choosing a total holds nothing worth keeping, so it is dropped
        // quietly; posting it would raise an error about the empty field and keep the window from
        // closing.
        if (links->fieldByName(QStringLiteral("TotalLineSeq"))->isNull())
            links->cancel();
        else
            links->post();
    }
}

// Affects at most one range and one link, those still being entered. The editor's Cancel calls
// this as well, before it drops the line and the statement.
void TfrmFinancialStmtLine::discardPending()
{
    for (store::Table *ds : { editor_->tblFStmtLAc, editor_->tblFStmtLTo }) {
        if (isEditing(ds))
            ds->cancel();
    }
}

void TfrmFinancialStmtLine::btnOKClick()
{
    // When a row is refused this throws, so the window stays open on it and closing_ is never set.
    storePending();
    closing_ = true;
    close();
    closing_ = false;
}

void TfrmFinancialStmtLine::btnCancelClick()
{
    discardPending();
    closing_ = true;
    close();
    // Reset after every close, because the window object can be shown again and a later close by
    // other means must store.
    closing_ = false;
}

void TfrmFinancialStmtLine::closeEvent(QCloseEvent *event)
{
    // Closing without the buttons stores as OK does. If that fails, the window stays open so the
    // row can be corrected or cancelled.
    if (!closing_ && !ui::guarded([this] { storePending(); })) {
        event->ignore();
        return;
    }
    ui::Form::closeEvent(event);
}

void TfrmFinancialStmtLine::popNewClick()
{
    ui::DbGrid *grid = focusedGrid();
    grid->setFocus();
    grid->appendRow();
}

void TfrmFinancialStmtLine::popDeleteClick()
{
    // Errors are ignored: an empty grid has nothing to delete.
    try {
        focusedGrid()->deleteRow();
    } catch (...) { }
}

void TfrmFinancialStmtLine::pickAccount()
{
    ui::Hourglass hourglass;
    store::Table *ranges = editor_->tblFStmtLAc;
    // Any position other than the second column, including no current cell at all, counts as the
    // starting account.
    const bool toColumn = gridAccounts->currentIndex().column() == colAccountTo;
    const QString field = toColumn ? QStringLiteral("AccountTo") : QStringLiteral("AccountFrom");
    // An empty table has no row to read an account from, so the search starts with an empty text.
    // A first range still being inserted does have fields.
    const std::optional<QString> chosen
        = pickAccountNumber(ranges->isEmpty() && ranges->state() != store::DatasetState::Insert
                ? QString()
                : ranges->fieldByName(field)->asString());
    if (!chosen)
        return;
    // A row is begun only after an account was chosen, so a cancelled search leaves no empty range
    // behind. The account is set but not posted; checkRange sees it when the row is stored.
    if (ranges->isEmpty() && ranges->state() != store::DatasetState::Insert)
        ranges->append();
    else if (ranges->state() == store::DatasetState::Browse)
        ranges->edit();
    ranges->fieldByName(field)->setAsString(*chosen);
}

bool TfrmFinancialStmtLine::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == gridAccounts || watched == gridTotals) {
        auto *grid = static_cast<ui::DbGrid *>(watched);
        // Keeps track of the grid last used for focusedGrid, which needs it once the focus has
        // moved to a button.
        if (event->type() == QEvent::FocusIn)
            lastGrid_ = grid;
        else if (event->type() == QEvent::FocusOut)
            leaveStmtGrid(grid);
    }
    // Takes a double click anywhere in the accounts grid, also below the last row; in an empty
    // grid the chosen account then starts the first range.
    if (watched == gridAccounts->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        ui::guarded([this] { pickAccount(); });
        return true;
    }
    return ui::Form::eventFilter(watched, event);
}

bool TfrmFinancialStmtLine::keyPreview(QWidget *target, QKeyEvent *event)
{
    const bool enter = event->type() == QEvent::KeyPress
        && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter);
    const bool inAccounts = inStmtGrid(gridAccounts, target);
    // Must come before the plain Enter handling further down, which does not look at the modifiers
    // and would move to the next cell instead.
    if (enter && inAccounts && (event->modifiers() & Qt::ControlModifier)) {
        ui::guarded([this] { pickAccount(); });
        return true;
    }
    // Text typed into a grid without rows starts its first row and goes into that row's first
    // cell (the grid opens the cell with the key), as if Ctrl+Insert had been pressed first.
    const Qt::KeyboardModifiers commandKeys
        = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (event->type() == QEvent::KeyPress && !event->text().isEmpty()
        && event->text().at(0).isPrint() && !(event->modifiers() & commandKeys)) {
        for (ui::DbGrid *grid : { gridAccounts, gridTotals }) {
            if (target == grid && grid->model()->rowCount() == 0) {
                ui::guarded([this, grid] {
                    lastGrid_ = grid;
                    popNewClick();
                });
                // The key is not consumed: it goes on to the grid, which now has a row to put it
                // in.
                return false;
            }
        }
    }
    for (ui::DbGrid *grid : { gridAccounts, gridTotals }) {
        if (enter && inStmtGrid(grid, target)) {
            ui::guarded([this, grid] {
                // Set before moving on, since Enter after the last row ends in popNewClick, which
                // asks focusedGrid where to add the row.
                lastGrid_ = grid;
                enterInStmtGrid(grid, [this] { popNewClick(); });
            });
            return true;
        }
    }
    return ui::Form::keyPreview(target, event);
}

} // namespace ledger

/*
 * Edits one statement through master-linked tables: the statement row selects its lines, and the
 * current line selects its account ranges and its links to total lines. Buttons, menu actions and
 * keys end in a few handlers, while table hooks do the bookkeeping: numbering, refreshing the
 * second view of the lines, checking types and marking the statement as edited. The hooks are
 * installed before the tables open, so they see the first scroll and state changes too. The
 * closing_ flag tells closeEvent that a button has already stored or dropped the pending rows.
 */
#include "ledger/FinancialStmtForm.h"

#include "core/WindowCommands.h"
#include "ledger/FinancialStmtEditing.h"
#include "ledger/FinancialStmtFigures.h"
#include "ledger/FinancialStmtGrid.h"
#include "ledger/FinancialStmtLineForm.h"
#include "store/Query.h"
#include "store/Table.h"
#include "ui/DataSource.h"
#include "ui/DbCombo.h"
#include "ui/DbEdit.h"
#include "ui/DbGrid.h"
#include "ui/Errors.h"
#include "ui/Focus.h"
#include "ui/Help.h"
#include "ui/Hourglass.h"
#include "ui/Messages.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace ledger {

namespace {

    // An inserted row counts as well as an edited one, so this single test decides whether there
    // is something to post or cancel.
    bool isEditing(const store::Dataset *ds)
    {
        return ds->state() == store::DatasetState::Edit
            || ds->state() == store::DatasetState::Insert;
    }

    QStringList lineTypes()
    {
        return { stmtHeadingType(), stmtDetailType(), stmtTotalType() };
    }

    // The type column's pick list: the three words, chosen from a drop-down list.
    class LineTypeDelegate final : public QStyledItemDelegate
    {
    public:
        using QStyledItemDelegate::QStyledItemDelegate;

        QWidget *createEditor(
            QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
        {
            auto *combo = new QComboBox(parent);
            combo->setObjectName(QStringLiteral("cboLineType"));
            combo->addItems(lineTypes());
            return combo;
        }
        // An empty or unknown type gives index -1, which shows the list with nothing selected;
        // setModelData writes nothing for -1, so merely opening and closing the cell does not
        // invent a type.
        void setEditorData(QWidget *editor, const QModelIndex &index) const override
        {
            auto *combo = static_cast<QComboBox *>(editor);
            combo->setCurrentIndex(combo->findText(index.data(Qt::EditRole).toString()));
        }
        void setModelData(
            QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
        {
            auto *combo = static_cast<QComboBox *>(editor);
            if (combo->currentIndex() >= 0)
                model->setData(index, combo->currentText());
        }
    };

} // namespace

void TfrmFinancialStmt::setStatementListPositioner(std::function<void(qint64)> position)
{
    listPositioner_ = std::move(position);
}

TfrmFinancialStmt::TfrmFinancialStmt(store::DatabasePtr db, QWidget *parent)
    : ui::Dialog(QStringLiteral("frmFinancialStmt"), parent)
    , db_(std::move(db))
{
    setWindowTitle(QStringLiteral("财务报表"));
    setHelpContext(320);

    const auto table = [this](const char *name, const char *tableName) {
        auto *t = new store::Table(db_, QString::fromLatin1(tableName), this);
        t->setObjectName(QString::fromLatin1(name));
        return t;
    };
    tblFStmt = table("tblFStmt", "FStmt");
    tblFStmtLin = table("tblFStmtLin", "FStmtLin");
    tblFStmtLin->setIndexName(QStringLiteral("StmtIDLineNo"));
    // Lines follow the current statement, and the index keeps them in LineNo order, which is the
    // order the grid shows and moveLine changes.
    tblFStmtLin->setMasterSource(tblFStmt, QStringLiteral("StmtID"), QStringLiteral("StmtID"));
    tblFStmtLAc = table("tblFStmtLAc", "FStmtLAc");
    // Ranges and links hang on the line's Seq, not its LineNo, so they stay with their line when
    // its position changes.
    tblFStmtLAc->setMasterSource(
        tblFStmtLin, QStringLiteral("StmtID;Seq"), QStringLiteral("StmtID;Seq"));
    // A second, read-only cursor on the line table that sees only total lines. It feeds the
    // heading lookup and the list of totals, and can be walked without moving the line that is
    // current in the grid.
    tblFStmtLinT = table("tblFStmtLinT", "FStmtLin");
    tblFStmtLinT->setReadOnly(true);
    tblFStmtLinT->setMasterSource(tblFStmt, QStringLiteral("StmtID"), QStringLiteral("StmtID"));
    tblFStmtLinT->setFilter(QStringLiteral("LineType = '%1'").arg(stmtTotalType()));
    tblFStmtLinT->setFiltered(true);
    tblFStmtLTo = table("tblFStmtLTo", "FStmtLTo");
    tblFStmtLTo->setIndexName(QStringLiteral("SeqEntered1"));
    tblFStmtLTo->setMasterSource(
        tblFStmtLin, QStringLiteral("StmtID;Seq"), QStringLiteral("StmtID;Seq"));
    // A link row holds only the Seq of its total line; the heading is looked up. A link with
    // StmtID 4 and TotalLineSeq 7 shows the LineHeading of the total line with StmtID 4 and Seq 7.
    tblFStmtLTo->addLookupField(QStringLiteral("LineHeading"), store::FieldType::Text, 40,
        QStringLiteral("StmtID;TotalLineSeq"), tblFStmtLinT, QStringLiteral("StmtID;Seq"),
        QStringLiteral("LineHeading"));
    // The same link table again, but tied to the statement instead of the line, so it spans the
    // links of all the statement's lines.
    tblFStmtLTo2 = table("tblFStmtLTo2", "FStmtLTo");
    tblFStmtLTo2->setIndexName(QStringLiteral("StmtIDTotalLineSeq"));
    tblFStmtLTo2->setMasterSource(tblFStmt, QStringLiteral("StmtID"), QStringLiteral("StmtID"));
    qryLastDetailLineNo = new store::Query(db_, this);
    qryLastDetailLineNo->setObjectName(QStringLiteral("qryLastDetailLineNo"));
    // An aggregate without GROUP BY returns one row even for a statement without lines, with both
    // columns null; readNextLineNumbers relies on that row being there.
    qryLastDetailLineNo->setSql(
        QStringList { QStringLiteral("SELECT max(Seq), max(LineNo) FROM FStmtLin"),
            QStringLiteral("WHERE StmtID=:StmtID ") });

    dsFStmt = new ui::DataSource(tblFStmt, this);
    dsFStmtLin = new ui::DataSource(tblFStmtLin, this);
    dsFStmtLAc = new ui::DataSource(tblFStmtLAc, this);
    dsFStmtLTo = new ui::DataSource(tblFStmtLTo, this);

    buildWindow();
    connectEvents();
    // Each master opens before its details, and tblFStmtLinT before tblFStmtLTo, whose LineHeading
    // is looked up in it.
    tblFStmt->open();
    tblFStmtLin->open();
    tblFStmtLinT->open();
    tblFStmtLAc->open();
    tblFStmtLTo->open();
    tblFStmtLTo2->open();
}

// The properties window's destructor reaches back into the editor's tables. Left to QWidget's
// clean-up of children, it would run after this class's members are gone, so it is deleted here.
// The QPointer is null if the window has already been destroyed.
TfrmFinancialStmt::~TfrmFinancialStmt()
{
    if (lineForm_)
        delete lineForm_.data();
}

void TfrmFinancialStmt::buildWindow()
{
    editStmtTitle = new ui::DbEdit(dsFStmt, QStringLiteral("StmtTitle"), this);
    editStmtTitle->setObjectName(QStringLiteral("editStmtTitle"));
    cboColumnFormat = new ui::DbCombo(dsFStmt, QStringLiteral("ColumnFormat"), stmtColumnFormats(),
        ui::DbCombo::Stores::Text, this);
    cboColumnFormat->setObjectName(QStringLiteral("cboColumnFormat"));

    DBGrid1 = new ui::DbGrid(dsFStmtLin, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // The order must match colLineHeading (0) and colLineType (1): the delegate, the stretching
    // column and the type keys are all chosen by position.
    DBGrid1->setColumns({
        ui::GridColumn(QStringLiteral("LineHeading"), QStringLiteral("行标题"), 280),
        ui::GridColumn(QStringLiteral("LineType"), QStringLiteral("类型"), 80),
    });
    DBGrid1->setItemDelegateForColumn(colLineType, new LineTypeDelegate(DBGrid1));
    DBGrid1->horizontalHeader()->setSectionResizeMode(colLineHeading, QHeaderView::Stretch);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // Both are watched because a Qt item view gets keys and focus changes itself, while mouse
    // events arrive at its viewport; eventFilter tests for each separately.
    DBGrid1->installEventFilter(this);
    DBGrid1->viewport()->installEventFilter(this);

    const auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // keyPreview uses Enter to move between fields and cells, so no button may become the
        // automatic default and answer it.
        b->setAutoDefault(false);
        return b;
    };
    btnUp = button("btnUp", QStringLiteral("↑"));
    btnDown = button("btnDown", QStringLiteral("↓"));
    btnProperties = button("btnProperties", QStringLiteral(">>"));
    btnProperties->setToolTip(QStringLiteral("Properties for selected detail line"));
    btnProperties->setEnabled(false);
    btnOK = button("btnOK", QStringLiteral("确定(&O)"));
    btnCancel = button("btnCancel", QStringLiteral("取消(&C)"));
    btnHelp = button("btnHelp", QStringLiteral("帮助(&H)"));

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    const auto item = [this](const char *name, const QString &text, const QKeySequence &keys) {
        QAction *a = PopupMenu1->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(keys);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // The menu is normally closed, and with this shortcut context an action works only through
        // a widget it was added to; adding it to the window makes the keys work from the grid and
        // the other controls.
        addAction(a);
        return a;
    };
    popUp = item("popUp", QStringLiteral("向上"), QKeySequence(Qt::CTRL | Qt::Key_U));
    popDown = item("popDown", QStringLiteral("向下"), QKeySequence(Qt::CTRL | Qt::Key_D));
    popNew = item("popNew", QStringLiteral("新建"), QKeySequence(Qt::CTRL | Qt::Key_Insert));
    popDelete = item("popDelete", QStringLiteral("删除"), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    popProperties
        = item("popProperties", QStringLiteral("明细道具"), QKeySequence(Qt::CTRL | Qt::Key_P));
    popProperties->setEnabled(false);

    auto *header = new QGridLayout;
    header->addWidget(new QLabel(QStringLiteral("标题:"), this), 0, 0);
    header->addWidget(editStmtTitle, 0, 1);
    header->addWidget(new QLabel(QStringLiteral("格式:"), this), 1, 0);
    header->addWidget(cboColumnFormat, 1, 1);
    auto *moves = new QVBoxLayout;
    moves->addWidget(btnUp);
    moves->addWidget(btnDown);
    moves->addStretch(1);
    moves->addWidget(btnProperties);
    auto *middle = new QHBoxLayout;
    middle->addWidget(DBGrid1, 1);
    middle->addLayout(moves);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnHelp);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addLayout(middle, 1);
    layout->addLayout(buttons);
    resize(520, 420);
}

void TfrmFinancialStmt::connectEvents()
{
    ui::connectHandler(btnOK, &QPushButton::clicked, this, &TfrmFinancialStmt::btnOKClick);
    ui::connectHandler(btnCancel, &QPushButton::clicked, this, &TfrmFinancialStmt::btnCancelClick);
    ui::connectHandler(btnUp, &QPushButton::clicked, this, &TfrmFinancialStmt::btnUpClick);
    ui::connectHandler(btnDown, &QPushButton::clicked, this, &TfrmFinancialStmt::btnDownClick);
    ui::connectHandler(
        btnProperties, &QPushButton::clicked, this, &TfrmFinancialStmt::popPropertiesClick);
    connect(btnHelp, &QPushButton::clicked, this, [this] { ui::showHelp(360, this); });
    ui::connectHandler(popUp, &QAction::triggered, this, &TfrmFinancialStmt::btnUpClick);
    ui::connectHandler(popDown, &QAction::triggered, this, &TfrmFinancialStmt::btnDownClick);
    ui::connectHandler(popNew, &QAction::triggered, this, &TfrmFinancialStmt::popNewClick);
    ui::connectHandler(popDelete, &QAction::triggered, this, &TfrmFinancialStmt::popDeleteClick);
    ui::connectHandler(
        popProperties, &QAction::triggered, this, &TfrmFinancialStmt::popPropertiesClick);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &at) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(at)); });

    // The identifier is taken as soon as the row is begun, so one is used up even if the statement
    // is then cancelled. A new statement has no lines, hence both counters start at 1.
    tblFStmt->hooks.newRecord = [this](store::Dataset &ds) {
        ds.fieldByName(QStringLiteral("StmtID"))->setAsInteger(takeStmtId(*db_));
        nextSeq_ = 1;
        nextLineNo_ = 1;
    };
    tblFStmt->hooks.afterEdit = [this](store::Dataset &) { readNextLineNumbers(); };
    // A stored row can no longer be taken back by Cancel, so the button goes off after the first
    // post.
    tblFStmt->hooks.afterPost = [this](store::Dataset &) { btnCancel->setEnabled(false); };
    connect(tblFStmt, &store::Dataset::stateChanged, this, [this] { updateCaption(); });
    connect(tblFStmt, &store::Dataset::fieldChanged, this, [this] { updateCaption(); });
    connect(tblFStmt, &store::Dataset::currentChanged, this, [this] { updateCaption(); });

    tblFStmtLin->hooks.beforeInsert = [this](store::Dataset &) {
        // A line needs its statement stored first (so the statement needs its title and format).
        if (tblFStmt->state() == store::DatasetState::Insert)
            tblFStmt->post();
        // After the post above the statement is back in browsing; putting it into editing again
        // fires afterEdit, which reads the line counters before the new line needs them.
        editStatement();
        // A new line has no earlier type for the validate hook to compare with.
        typeBeforeEdit_.clear();
    };
    tblFStmtLin->hooks.beforeEdit = [this](store::Dataset &ds) {
        editStatement();
        typeBeforeEdit_ = ds.fieldByName(QStringLiteral("LineType"))->asString();
    };
    // Numbers are given only where they are null, so an edited line keeps its own. With 6 and 5 as
    // the next Seq and LineNo, a new line gets those and the counters go to 7 and 6. If the post
    // fails and the line is cancelled, the numbers taken are skipped until the counters are read
    // again.
    tblFStmtLin->hooks.beforePost = [this](store::Dataset &ds) {
        store::Field *seq = ds.fieldByName(QStringLiteral("Seq"));
        if (seq->isNull())
            seq->setAsInteger(nextSeq_++);
        store::Field *lineNo = ds.fieldByName(QStringLiteral("LineNo"));
        if (lineNo->isNull())
            lineNo->setAsInteger(nextLineNo_++);
    };
    tblFStmtLin->hooks.afterPost = [this](store::Dataset &) {
        btnCancel->setEnabled(false);
        // The totals cursor reads the same table separately and would otherwise miss a new total
        // line, a changed heading or a changed type.
        tblFStmtLinT->refresh();
    };
    tblFStmtLin->hooks.afterDelete = [this](store::Dataset &) { btnCancel->setEnabled(false); };
    tblFStmtLin->hooks.afterScroll = [this](store::Dataset &) { lineChanged(); };
    store::Field *type = tblFStmtLin->fieldByName(QStringLiteral("LineType"));
    // Runs before a new type is accepted, whether it came from the list or from a key. Properties
    // are keyed by Seq, so a line without one cannot have any and the database is not asked. A
    // refusal is thrown, which keeps the value from being taken.
    type->hooks.validate = [this](store::Field &, const QVariant &value) {
        const QVariant seq = tblFStmtLin->fieldByName(QStringLiteral("Seq"))->value();
        const bool has = !seq.isNull()
            && hasDetailProperties(*db_,
                tblFStmtLin->fieldByName(QStringLiteral("StmtID"))->asInteger(), seq.toLongLong());
        if (const std::optional<QString> refusal
            = lineTypeRefusal(value.toString(), typeBeforeEdit_, has))
            throw ui::UserError(*refusal);
    };
    type->hooks.change = [this](store::Field &) { lineChanged(); };
    connect(tblFStmtLin, &store::Dataset::stateChanged, this, [this] { lineChanged(); });
}

// Sets both counters to one past the highest number stored for the statement. A highest Seq of 7
// and LineNo of 5 give 8 and 6; no lines give 1 and 1. The two maxima are independent and may come
// from different lines. The query is closed first so that it runs afresh with the current StmtID.
void TfrmFinancialStmt::readNextLineNumbers()
{
    qryLastDetailLineNo->close();
    qryLastDetailLineNo->setParam(
        QStringLiteral("StmtID"), tblFStmt->fieldByName(QStringLiteral("StmtID"))->value());
    qryLastDetailLineNo->open();
    const store::Field *seq = qryLastDetailLineNo->fields().at(0);
    const store::Field *lineNo = qryLastDetailLineNo->fields().at(1);
    nextSeq_ = seq->isNull() ? 1 : seq->asInteger() + 1;
    nextLineNo_ = lineNo->isNull() ? 1 : lineNo->asInteger() + 1;
    qryLastDetailLineNo->close();
}

void TfrmFinancialStmt::updateCaption()
{
    const QString title = tblFStmt->isOpen()
        ? tblFStmt->fieldByName(QStringLiteral("StmtTitle"))->asString()
        : QString();
    if (tblFStmt->state() == store::DatasetState::Insert && title.isEmpty())
        setWindowTitle(QStringLiteral("新财务报表"));
    else
        setWindowTitle(title);
}

TfrmFinancialStmtLine *TfrmFinancialStmt::propertiesWindow() const
{
    return lineForm_;
}

bool TfrmFinancialStmt::isDetailLine() const
{
    return tblFStmtLin->isOpen() && !tblFStmtLin->isEmpty()
        && tblFStmtLin->fieldByName(QStringLiteral("LineType"))->asString() == stmtDetailType();
}

void TfrmFinancialStmt::lineChanged()
{
    // isDetailLine is false for an empty table, so the second test covers a first line still being
    // entered, which may not count as a row yet.
    const bool detail = isDetailLine()
        || (tblFStmtLin->state() == store::DatasetState::Insert
            && tblFStmtLin->fieldByName(QStringLiteral("LineType"))->asString()
                == stmtDetailType());
    btnProperties->setEnabled(detail);
    popProperties->setEnabled(detail);
    // A hidden properties window is left alone; showFor sets its heading and tabs when it is next
    // opened.
    if (lineForm_ && lineForm_->isVisible())
        lineForm_->followLine(
            tblFStmtLin->fieldByName(QStringLiteral("LineHeading"))->asString(), detail);
}

// Entering editing fires afterEdit and so renews nextSeq_ and nextLineNo_. Calls made while the
// row is already editing change nothing, which lets every hook and handler call this freely.
void TfrmFinancialStmt::editStatement()
{
    if (tblFStmt->state() == store::DatasetState::Browse)
        tblFStmt->edit();
}

void TfrmFinancialStmt::storePendingLine()
{
    // The open cell goes first: writing it can itself put the line into editing, and the state
    // test has to see that.
    DBGrid1->commitCellEditor();
    if (isEditing(tblFStmtLin))
        tblFStmtLin->post();
}

void TfrmFinancialStmt::newStatement()
{
    tblFStmt->append();
    nextSeq_ = 1;
    nextLineNo_ = 1;
    updateCaption();
}

bool TfrmFinancialStmt::openStatement(qint64 stmtId)
{
    if (!tblFStmt->locate(QStringLiteral("StmtID"), { stmtId }))
        return false;
    updateCaption();
    lineChanged();
    return true;
}

// The editor has no parent and no owner, so it must delete itself on close. The attribute is set
// here and not in the constructor because editModal holds its editor in a unique_ptr, and both
// together would delete it twice.
TfrmFinancialStmt *TfrmFinancialStmt::showNew(
    const store::DatabasePtr &db, std::function<void(qint64 stmtId)> position)
{
    ui::Hourglass hourglass;
    return core::showPrepared(new TfrmFinancialStmt(db), [&](TfrmFinancialStmt &editor) {
        editor.setAttribute(Qt::WA_DeleteOnClose);
        editor.setStatementListPositioner(std::move(position));
        editor.newStatement();
    });
}

void TfrmFinancialStmt::editModal(
    const store::DatabasePtr &db, qint64 stmtId, std::function<void(qint64 stmtId)> position)
{
    std::unique_ptr<TfrmFinancialStmt> editor;
    {
        // The inner block ends the hourglass before the modal loop starts; otherwise it would last
        // as long as the editor is open.
        ui::Hourglass hourglass;
        editor = std::make_unique<TfrmFinancialStmt>(db);
        editor->setStatementListPositioner(std::move(position));
        editor->openStatement(stmtId);
    }
    editor->execute();
}

// The tables and sources stay owned by the editor and both callbacks capture it, so the result
// must not be used after the editor is gone.
StatementLineTables TfrmFinancialStmt::lineTables()
{
    StatementLineTables t;
    t.db = db_;
    t.ranges = tblFStmtLAc;
    t.links = tblFStmtLTo;
    t.totalLines = tblFStmtLinT;
    t.rangeSource = dsFStmtLAc;
    t.linkSource = dsFStmtLTo;
    t.storePendingLine = [this] { storePendingLine(); };
    t.editStatement = [this] { editStatement(); };
    return t;
}

// Stores from the inside out: ranges and links, then the line, then the statement row. A refused
// row throws, which skips the steps after it but leaves what was already stored. The list is
// positioned last, when the statement it should show is in the database.
void TfrmFinancialStmt::storeAll()
{
    if (lineForm_)
        lineForm_->storePending();
    dsFStmt->updateRecord();
    storePendingLine();
    if (isEditing(tblFStmt))
        tblFStmt->post();
    if (isEditing(tblFStmtLin))
        tblFStmtLin->post();
    tblFStmt->flush();
    const QVariant id = tblFStmt->fieldByName(QStringLiteral("StmtID"))->value();
    // The list only follows the editor: a list that cannot be re-read keeps its rows, the
    // statement is stored all the same. A programming error still reaches the boundary.
    if (listPositioner_ && !id.isNull())
        core::ignoringErrors([&] { listPositioner_(id.toLongLong()); });
}

// If storing throws, close() is not reached and the editor stays open with its input. closing_
// keeps closeEvent from storing again and is put back when the close is refused, so that a later
// close stores normally.
void TfrmFinancialStmt::btnOKClick()
{
    storeAll();
    closing_ = true;
    if (!close())
        closing_ = false;
}

// Drops only rows still being entered, again from the inside out; lines, ranges and links already
// posted stay stored.
void TfrmFinancialStmt::btnCancelClick()
{
    if (lineForm_)
        lineForm_->discardPending();
    if (isEditing(tblFStmtLin))
        tblFStmtLin->cancel();
    if (isEditing(tblFStmt))
        tblFStmt->cancel();
    closing_ = true;
    if (!close())
        closing_ = false;
}

void TfrmFinancialStmt::closeEvent(QCloseEvent *event)
{
    // Closing by other means than the buttons counts as OK. Ranges and links need no test of their
    // own, since their hooks put the statement into editing as soon as one is begun. When storing
    // fails, the event is ignored so nothing typed is lost.
    if (!closing_ && (isEditing(tblFStmt) || isEditing(tblFStmtLin))) {
        if (!ui::guarded([this] { storeAll(); })) {
            event->ignore();
            return;
        }
    }
    closing_ = false;
    if (lineForm_) {
        lineForm_->close();
        // Deletion waits for the event loop; if the editor is destroyed sooner, its destructor
        // deletes the window instead.
        lineForm_->deleteLater();
    }
    ui::Dialog::closeEvent(event);
}

// The move is made in the database, so the pending line is posted first and the table is re-read
// afterwards. The line is found again by Seq, which stays the same while its position changes.
void TfrmFinancialStmt::moveLine(bool up)
{
    storePendingLine();
    if (tblFStmtLin->isEmpty())
        return;
    const QVariant seq = tblFStmtLin->fieldByName(QStringLiteral("Seq"))->value();
    if (seq.isNull())
        return;
    const qint64 stmtId = tblFStmt->fieldByName(QStringLiteral("StmtID"))->asInteger();
    tblFStmtLin->disableControls();
    // Runs on the early return and on exceptions too; without it the grid could stay cut off from
    // its table.
    const auto enable = qScopeGuard([this] { tblFStmtLin->enableControls(); });
    if (!moveStmtLine(*db_, stmtId, seq.toLongLong(), up))
        return;
    editStatement();
    btnCancel->setEnabled(false);
    tblFStmtLin->refresh();
    tblFStmtLin->locate(QStringLiteral("Seq"), { seq });
}

void TfrmFinancialStmt::btnUpClick()
{
    moveLine(true);
}

void TfrmFinancialStmt::btnDownClick()
{
    moveLine(false);
}

void TfrmFinancialStmt::popNewClick()
{
    DBGrid1->setFocus();
    DBGrid1->appendRow();
}

void TfrmFinancialStmt::popDeleteClick()
{
    // A line still being inserted exists only in the table's buffer, so cancelling it is the whole
    // deletion.
    if (tblFStmtLin->state() == store::DatasetState::Insert) {
        tblFStmtLin->cancel();
        return;
    }
    if (tblFStmtLin->isEmpty())
        return;
    if (isEditing(tblFStmtLin))
        tblFStmtLin->cancel();
    const qint64 stmtId = tblFStmt->fieldByName(QStringLiteral("StmtID"))->asInteger();
    const qint64 seq = tblFStmtLin->fieldByName(QStringLiteral("Seq"))->asInteger();
    editStatement();
    deleteStmtLine(*db_, stmtId, seq);
    btnCancel->setEnabled(false);
    // The line was deleted by a direct database call, so afterDelete does not fire: Cancel is
    // switched off by hand and the tables that may show the line or its ranges and links are
    // re-read.
    for (store::Dataset *ds : std::initializer_list<store::Dataset *> {
             tblFStmtLin, tblFStmtLinT, tblFStmtLAc, tblFStmtLTo, tblFStmtLTo2 })
        ds->refresh();
    lineChanged();
}

void TfrmFinancialStmt::popPropertiesClick()
{
    // Shortcut, double click and button all arrive here. The button's state is asked as well
    // because it is also on for a detail line that is still being entered.
    if (!isDetailLine() && !btnProperties->isEnabled())
        return;
    ui::Hourglass hourglass;
    if (!lineForm_)
        lineForm_ = new TfrmFinancialStmtLine(lineTables(), this);
    lineForm_->showFor(tblFStmtLin->fieldByName(QStringLiteral("LineHeading"))->asString());
}

bool TfrmFinancialStmt::lineTypeKey(QChar key)
{
    const std::optional<QString> type = lineTypeOfKey(key);
    if (!type)
        return false;
    // An empty table gets its first line, a line being browsed goes into editing, and one already
    // being entered is used as it is. The assignment then runs the validate hook, which can throw
    // a refusal.
    if (tblFStmtLin->isEmpty() && tblFStmtLin->state() != store::DatasetState::Insert)
        tblFStmtLin->append();
    else if (tblFStmtLin->state() == store::DatasetState::Browse)
        tblFStmtLin->edit();
    tblFStmtLin->fieldByName(QStringLiteral("LineType"))->setAsString(*type);
    return true;
}

bool TfrmFinancialStmt::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBGrid1 && event->type() == QEvent::FocusOut && ui::leftForAnotherControl(event))
        leaveStmtGrid(DBGrid1);
    // Type keys count only while no cell editor is open; otherwise the drop-down list gets the
    // key. The key is swallowed even if the type is refused, so the grid does not also act on it.
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress
        && DBGrid1->currentIndex().column() == colLineType
        && !DBGrid1->indexWidget(DBGrid1->currentIndex())) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        if (text.size() == 1 && lineTypeOfKey(text.at(0))) {
            ui::guarded([this, &text] { lineTypeKey(text.at(0)); });
            return true;
        }
    }
    if (watched == DBGrid1->viewport() && event->type() == QEvent::MouseButtonDblClick
        && isDetailLine()) {
        ui::guarded([this] { popPropertiesClick(); });
        return true;
    }
    return ui::Dialog::eventFilter(watched, event);
}

bool TfrmFinancialStmt::keyPreview(QWidget *target, QKeyEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return ui::Dialog::keyPreview(target, event);
    const bool inGrid = inStmtGrid(DBGrid1, target);
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && inGrid) {
        ui::guarded([this] { enterInStmtGrid(DBGrid1, [this] { popNewClick(); }); });
        return true;
    }
    // On the three bottom buttons Enter falls through to the normal handling; anywhere else
    // outside the grid it acts like Tab.
    if (enter && target != btnOK && target != btnCancel && target != btnHelp) {
        focusNextChild();
        return true;
    }
    // An empty grid has no current cell and reports -1 for row and column, so the comparison is
    // with <= 0; going back then leaves the grid as it does from the first cell.
    if (event->key() == Qt::Key_Backtab && inGrid && DBGrid1->currentIndex().row() <= 0
        && DBGrid1->currentIndex().column() <= 0) {
        cboColumnFormat->setFocus();
        return true;
    }
    // Inside the grid this adds a line; from any other control it enters the grid at the first
    // line.
    if (event->key() == Qt::Key_PageDown) {
        ui::guarded([this, inGrid] {
            if (inGrid) {
                popNewClick();
            } else {
                DBGrid1->setFocus();
                tblFStmtLin->first();
            }
        });
        return true;
    }
    return ui::Dialog::keyPreview(target, event);
}

} // namespace ledger

/*
 * Runs a three-step wizard: choose a report, choose a statement if the report is a financial one,
 * then enter period and year and preview. The visible panel is the only record of the current
 * step, so the next and back handlers decide by visibility and by the row chosen in the report
 * list. The period and year live in two members that the edit boxes are read into, and the report
 * is built from those members, not from the text. Each time the window is shown, the wizard starts
 * again at the first step.
 */
#include "ledger/GLReportsForm.h"

#include "core/DateText.h"
#include "ledger/FinancialStmtEditing.h"
#include "ledger/FinancialStmtForm.h"
#include "ledger/FinancialStmtReport.h"
#include "ledger/GeneralLedgerReport.h"
#include "ledger/ReportPeriodEntry.h"
#include "ledger/TrialBalanceReport.h"
#include "report/PreviewWindow.h"
#include "store/Database.h"
#include "store/Table.h"
#include "ui/DataSource.h"
#include "ui/DbGrid.h"
#include "ui/Errors.h"
#include "ui/Focus.h"
#include "ui/Hourglass.h"
#include "ui/Messages.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace ledger {

namespace {

    // The values are row numbers of lboReports, so they must keep the order in which buildWindow
    // adds the items.
    enum ReportEntry { GeneralLedgerEntry = 0, TrialBalanceEntry = 1, StatementEntry = 2 };

    // Returned by reference, so what setReportShower assigns is what runReport later finds. It
    // starts empty, which means the normal preview window.
    TfrmGLReports::ReportShower &installedShower()
    {
        static TfrmGLReports::ReportShower show;
        return show;
    }

    // The Next button doubles as the preview button: showOptions sets the second caption, and
    // btnBackClick and FormShow restore the first.
    const QString kNextCaption = QStringLiteral("下一步(&N) >");
    const QString kPreviewCaption = QStringLiteral("预览(&P)");

} // namespace

void TfrmGLReports::setReportShower(ReportShower show)
{
    installedShower() = std::move(show);
}

// The table and its data source must exist before buildWindow, which binds the statement grid to
// them.
TfrmGLReports::TfrmGLReports(store::DatabasePtr db, QWidget *parent)
    : ui::Form(QStringLiteral("frmGLReports"), parent)
    , db_(std::move(db))
{
    setWindowTitle(QStringLiteral("会计报表"));
    tblFStmt = new store::Table(db_, QStringLiteral("FStmt"), this);
    tblFStmt->setObjectName(QStringLiteral("tblFStmt"));
    tblFStmt->setIndexName(QStringLiteral("StmtTitle1"));
    dsFStmt = new ui::DataSource(tblFStmt, this);
    buildWindow();
    connectEvents();
    tblFStmt->open();
}

TfrmGLReports::~TfrmGLReports() = default;

std::function<void(qint64)> TfrmGLReports::statementPositioner()
{
    // The editor may outlive the wizard.
    QPointer<TfrmGLReports> self(this);
    return [self](qint64 stmtId) {
        if (!self)
            return;
        // The refresh comes first so that a statement just added by the editor is among the rows
        // that locate searches.
        self->tblFStmt->refresh();
        self->tblFStmt->locate(QStringLiteral("StmtID"), { stmtId });
    };
}

void TfrmGLReports::buildWindow()
{
    const auto button = [](QWidget *parent, const char *name, const QString &text) {
        auto *b = new QPushButton(text, parent);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    const auto panel = [this](const char *name) {
        auto *w = new QWidget(this);
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };

    PanelReports = panel("PanelReports");
    lboReports = new QListWidget(PanelReports);
    lboReports->setObjectName(QStringLiteral("lboReports"));
    lboReports->addItems(
        { QStringLiteral("总分类帐"), QStringLiteral("试算表"), QStringLiteral("财务报表") });
    auto *reports = new QVBoxLayout(PanelReports);
    reports->addWidget(new QLabel(QStringLiteral("选择报表"), PanelReports));
    reports->addWidget(lboReports);

    PanelStmts = panel("PanelStmts");
    grdStmts = new ui::DbGrid(dsFStmt, PanelStmts);
    grdStmts->setObjectName(QStringLiteral("grdStmts"));
    grdStmts->setColumns(
        { ui::GridColumn(QStringLiteral("StmtTitle"), QStringLiteral("表头"), 260) });
    grdStmts->setReadOnly(true);
    grdStmts->horizontalHeader()->setStretchLastSection(true);
    grdStmts->setContextMenuPolicy(Qt::CustomContextMenu);
    // Mouse events of a scroll area arrive at its viewport, not at the grid itself, so the
    // double-click filter has to sit there.
    grdStmts->viewport()->installEventFilter(this);
    btnNew = button(PanelStmts, "btnNew", QStringLiteral("新建(&W)"));
    btnEdit = button(PanelStmts, "btnEdit", QStringLiteral("编辑(&E)"));
    btnDelete = button(PanelStmts, "btnDelete", QStringLiteral("删除(&D)"));
    popStmts = new QMenu(this);
    popStmts->setObjectName(QStringLiteral("popStmts"));
    popNew = popStmts->addAction(QStringLiteral("新建"));
    popNew->setObjectName(QStringLiteral("popNew"));
    popEdit = popStmts->addAction(QStringLiteral("编辑"));
    popEdit->setObjectName(QStringLiteral("popEdit"));
    popDelete = popStmts->addAction(QStringLiteral("删除"));
    popDelete->setObjectName(QStringLiteral("popDelete"));
    auto *stmtButtons = new QVBoxLayout;
    stmtButtons->addWidget(btnNew);
    stmtButtons->addWidget(btnEdit);
    stmtButtons->addWidget(btnDelete);
    stmtButtons->addStretch(1);
    auto *stmtRow = new QHBoxLayout;
    stmtRow->addWidget(grdStmts, 1);
    stmtRow->addLayout(stmtButtons);
    auto *stmts = new QVBoxLayout(PanelStmts);
    stmts->addWidget(new QLabel(QStringLiteral("选择报表"), PanelStmts));
    stmts->addLayout(stmtRow);

    PanelOptions = panel("PanelOptions");
    lblReportTitle = new QLabel(PanelOptions);
    lblReportTitle->setObjectName(QStringLiteral("lblReportTitle"));
    editGLPeriod = new QLineEdit(PanelOptions);
    editGLPeriod->setObjectName(QStringLiteral("editGLPeriod"));
    editGLPeriod->setMaxLength(2);
    editGLPeriod->setFixedWidth(40);
    // The filter on both boxes fills them when they gain the focus and reads them when they lose
    // it.
    editGLPeriod->installEventFilter(this);
    editGLYear = new QLineEdit(PanelOptions);
    editGLYear->setObjectName(QStringLiteral("editGLYear"));
    // Four characters leave room for a full year, although the box shows two digits when it is
    // entered.
    editGLYear->setMaxLength(4);
    editGLYear->setFixedWidth(56);
    editGLYear->installEventFilter(this);
    auto *period = new QHBoxLayout;
    period->addWidget(new QLabel(QStringLiteral("月份:"), PanelOptions));
    period->addWidget(editGLPeriod);
    period->addWidget(new QLabel(QStringLiteral("/"), PanelOptions));
    period->addWidget(editGLYear);
    period->addStretch(1);
    auto *options = new QVBoxLayout(PanelOptions);
    options->addWidget(lblReportTitle);
    options->addLayout(period);
    options->addStretch(1);

    panelBottom = panel("panelBottom");
    btnBack = button(panelBottom, "btnBack", QStringLiteral("< 上一步(&B)"));
    btnNext = button(panelBottom, "btnNext", kNextCaption);
    btnNext->setDefault(true);
    btnCancel = button(panelBottom, "btnCancel", QStringLiteral("取消(&C)"));
    auto *bottom = new QHBoxLayout(panelBottom);
    bottom->addStretch(1);
    bottom->addWidget(btnBack);
    bottom->addWidget(btnNext);
    bottom->addWidget(btnCancel);

    auto *layout = new QVBoxLayout(this);
    // The three step panels share one layout. A hidden widget takes no space in it, so the visible
    // panel fills the area above the buttons.
    layout->addWidget(PanelReports, 1);
    layout->addWidget(PanelStmts, 1);
    layout->addWidget(PanelOptions, 1);
    layout->addWidget(panelBottom);
    resize(420, 300);
}

void TfrmGLReports::connectEvents()
{
    ui::connectHandler(btnNext, &QPushButton::clicked, this, &TfrmGLReports::btnNextClick);
    ui::connectHandler(btnBack, &QPushButton::clicked, this, &TfrmGLReports::btnBackClick);
    ui::connectHandler(btnCancel, &QPushButton::clicked, this, &TfrmGLReports::btnCancelClick);
    ui::connectHandler(btnNew, &QPushButton::clicked, this, &TfrmGLReports::btnNewClick);
    ui::connectHandler(btnEdit, &QPushButton::clicked, this, &TfrmGLReports::btnEditClick);
    ui::connectHandler(btnDelete, &QPushButton::clicked, this, &TfrmGLReports::btnDeleteClick);
    // The pop-up entries use the handlers of the buttons, so both ways follow the same checks.
    ui::connectHandler(popNew, &QAction::triggered, this, &TfrmGLReports::btnNewClick);
    ui::connectHandler(popEdit, &QAction::triggered, this, &TfrmGLReports::btnEditClick);
    ui::connectHandler(popDelete, &QAction::triggered, this, &TfrmGLReports::btnDeleteClick);
    ui::connectHandler(
        lboReports, &QListWidget::itemDoubleClicked, this, &TfrmGLReports::btnNextClick);
    // The position reported for a scroll area is in viewport coordinates, so it is mapped from the
    // viewport; mapping from the grid would misplace the menu by the header and frame.
    connect(grdStmts, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &at) { popStmts->popup(grdStmts->viewport()->mapToGlobal(at)); });
}

void TfrmGLReports::showEvent(QShowEvent *event)
{
    ui::Form::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Skipping them keeps the user's step and entries.
    if (!event->spontaneous())
        ui::guarded([this] { FormShow(); });
}

// Puts the wizard back to its first step and reloads the defaults, so a window shown again keeps
// neither the old period nor the old panel.
void TfrmGLReports::FormShow()
{
    const QDate today = core::today();
    int period = 0;
    int year = 0;
    store::Statement st
        = db_->prepare(QStringLiteral("SELECT DefaultPeriodPP, DefaultPeriodYYYY FROM Company"));
    if (st.step()) {
        period = int(st.columnInt64(0));
        year = int(st.columnInt64(1));
    }
    // Period and year fall back separately to today's when the company has no row or no positive
    // value: a stored period 3 with year 0, opened in 2024, gives 3/2024.
    period_ = period > 0 ? period : today.month();
    year_ = year > 0 ? year : today.year();
    editGLPeriod->setText(QString::number(period_));
    editGLYear->setText(QString::number(year_));
    PanelReports->show();
    PanelStmts->hide();
    PanelOptions->hide();
    btnBack->setEnabled(false);
    btnNext->setText(kNextCaption);
    lboReports->setFocus();
    // Preselecting a row means Next has a report to work with at once.
    lboReports->setCurrentRow(0);
    tblFStmt->refresh();
    tblFStmt->first();
}

void TfrmGLReports::ReadPeriodEdit(int &period, QLineEdit *edit)
{
    // The first argument is a reference, so a value read goes straight into the variable of the
    // caller, here period_.
    core::ReadPeriodEdit(period, edit, ledgerWizardTexts().period);
}

void TfrmGLReports::ReadYearEdit(int &year, QLineEdit *edit)
{
    core::ReadYearEdit(year, edit, ledgerWizardTexts().year);
}

// Guards the step from the statement list to the options. The open and empty tests come first, so
// the title is looked at only when there is a current row.
bool TfrmGLReports::statementChosen() const
{
    return tblFStmt->isOpen() && !tblFStmt->isEmpty()
        && !tblFStmt->fieldByName(QStringLiteral("StmtTitle"))->isNull();
}

void TfrmGLReports::showOptions(const QString &title)
{
    // The panel is shown before its period box takes the focus; the focus event then fills the box
    // from period_ and selects the text.
    PanelOptions->show();
    editGLPeriod->setFocus();
    btnNext->setText(kPreviewCaption);
    lblReportTitle->setText(title);
}

// Acts on the visible panel: the report list leads to the statements or straight to the options,
// the statements lead to the options, and the options run the report. For the trial balance that
// is two clicks, for a financial statement three.
void TfrmGLReports::btnNextClick()
{
    if (PanelReports->isVisible()) {
        PanelReports->hide();
        btnBack->setEnabled(true);
        if (lboReports->currentRow() == StatementEntry) {
            PanelStmts->show();
            grdStmts->setFocus();
        } else {
            // With no current item the title is left blank instead of reading through a null
            // pointer.
            showOptions(lboReports->currentItem() ? lboReports->currentItem()->text() : QString());
        }
        return;
    }
    if (PanelStmts->isVisible()) {
        // Without a usable statement the wizard stays on this step, so runReport can rely on a
        // current row in tblFStmt.
        if (!statementChosen())
            return;
        PanelStmts->hide();
        showOptions(tblFStmt->fieldByName(QStringLiteral("StmtTitle"))->asString());
        return;
    }
    // Enter does not leave the box, so the typed value is read here too.
    if (focusWidget() == editGLPeriod)
        ReadPeriodEdit(period_, editGLPeriod);
    else if (focusWidget() == editGLYear)
        ReadYearEdit(year_, editGLYear);
    runReport();
}

// Builds the chosen report from period_ and year_, steps the wizard back and then hands the report
// over for viewing. If building throws, the step back is not reached and the options stay on
// screen.
void TfrmGLReports::runReport()
{
    std::unique_ptr<report::Report> rpt;
    {
        // The inner block ends the hourglass before the report is shown, so the wait cursor does
        // not last through the preview.
        ui::Hourglass hourglass;
        switch (lboReports->currentRow()) {
        case GeneralLedgerEntry:
            rpt = std::make_unique<TrptGeneralLedger>(db_, period_, year_);
            break;
        case TrialBalanceEntry:
            rpt = std::make_unique<TrptTrialBalance>(db_, period_, year_);
            break;
        // The statement is taken from the grid's current row and copied into a StmtChoice together
        // with its title and column format.
        default: {
            StmtChoice stmt;
            stmt.StmtID = tblFStmt->fieldByName(QStringLiteral("StmtID"))->asInteger();
            stmt.StmtTitle = tblFStmt->fieldByName(QStringLiteral("StmtTitle"))->asString();
            stmt.ColumnFormat = tblFStmt->fieldByName(QStringLiteral("ColumnFormat"))->asString();
            rpt = std::make_unique<TrptFinancialStmt>(db_, stmt, period_, year_);
            break;
        }
        }
        // Run only after the report exists, because it moves the wizard to the previous step,
        // ready for another choice when the preview is left.
        btnBackClick();
    }
    if (const ReportShower &show = installedShower()) {
        // The shower only borrows the report, which is destroyed when this method returns; it must
        // not keep the reference. The preview below takes over ownership instead.
        show(*rpt);
        return;
    }
    // A long ledger shows its first page at once; the rest is laid out as it is looked at.
    report::preview(report::Report::prepareLazily(std::move(rpt)));
}

// Reverses btnNextClick. From the options it returns to the statements for a financial statement,
// otherwise to the report list; from the statements it returns to the report list.
void TfrmGLReports::btnBackClick()
{
    if (PanelOptions->isVisible()) {
        PanelOptions->hide();
        btnNext->setText(kNextCaption);
        if (lboReports->currentRow() == StatementEntry) {
            PanelStmts->show();
            grdStmts->setFocus();
            // Returning here leaves the Back button enabled, since the report list is still one
            // step further back.
            return;
        }
    } else {
        PanelStmts->hide();
    }
    PanelReports->show();
    lboReports->setFocus();
    // The report list is the first step, so there is nothing left to go back to.
    btnBack->setEnabled(false);
}

void TfrmGLReports::btnCancelClick()
{
    close();
}

void TfrmGLReports::btnNewClick()
{
    grdStmts->setFocus();
    // The callback lets the editor refresh this list and move it to a statement by its StmtID.
    TfrmFinancialStmt::showNew(db_, statementPositioner());
}

void TfrmGLReports::btnEditClick()
{
    // With no statement to edit, the command becomes New, so Edit on an empty list still opens the
    // editor.
    if (tblFStmt->isEmpty() || tblFStmt->fieldByName(QStringLiteral("StmtID"))->isNull()) {
        btnNewClick();
        return;
    }
    grdStmts->setFocus();
    TfrmFinancialStmt::editModal(
        db_, tblFStmt->fieldByName(QStringLiteral("StmtID"))->asInteger(), statementPositioner());
}

void TfrmGLReports::btnDeleteClick()
{
    if (tblFStmt->isEmpty() || tblFStmt->fieldByName(QStringLiteral("StmtID"))->isNull())
        return;
    const QString title = tblFStmt->fieldByName(QStringLiteral("StmtTitle"))->asString();
    // Ok is the default button, so it is the preselected answer; any other answer leaves the
    // statement untouched.
    const ui::Button answer
        = ui::Messages::ask(ui::MessageRequest(
            ui::MessageKind::Question, QStringLiteral("删除报表 '") + title + QStringLiteral("'?"))
                                .withButtons(ui::Button::Ok | ui::Button::Cancel)
                                .withDefault(ui::Button::Ok));
    if (answer != ui::Button::Ok)
        return;
    ui::Hourglass hourglass;
    deleteStatement(*db_, tblFStmt->fieldByName(QStringLiteral("StmtID"))->asInteger());
    db_->flush();
    // Re-read after the delete and flush, so the grid stops showing the removed row.
    tblFStmt->refresh();
}

// Keeps the two boxes in step with period_ and year_, and turns a double-click in the grid into
// Next. The focus branches still pass the event on, because the boxes need it for their own cursor
// and selection.
bool TfrmGLReports::eventFilter(QObject *watched, QEvent *event)
{
    // A focus loss that does not go to another control leaves the half-typed text unread.
    if ((watched == editGLPeriod || watched == editGLYear) && event->type() == QEvent::FocusOut
        && !ui::leftForAnotherControl(event))
        return ui::Form::eventFilter(watched, event);
    if (watched == editGLPeriod && event->type() == QEvent::FocusIn) {
        // The box is refilled from the stored value, so text that was never accepted is dropped on
        // entry.
        editGLPeriod->setText(QString::number(period_));
        editGLPeriod->selectAll();
    } else if (watched == editGLPeriod && event->type() == QEvent::FocusOut) {
        // Hiding the panel also takes the focus from the box; the visibility test keeps that from
        // being read as an entry.
        if (PanelOptions->isVisible())
            ui::guarded([this] { ReadPeriodEdit(period_, editGLPeriod); });
    } else if (watched == editGLYear && event->type() == QEvent::FocusIn) {
        // Only the last two digits are offered for typing: 2024 shows as 24. Leaving the box puts
        // the full year back.
        editGLYear->setText(QString::number(year_).mid(2, 2));
        editGLYear->selectAll();
    } else if (watched == editGLYear && event->type() == QEvent::FocusOut) {
        if (PanelOptions->isVisible()) {
            ui::guarded([this] { ReadYearEdit(year_, editGLYear); });
            // If the box has the focus again after the read, its text is left as it is for the
            // user to correct.
            if (!editGLYear->hasFocus())
                editGLYear->setText(QString::number(year_));
        }
    } else if (watched == grdStmts->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        ui::guarded([this] { btnNextClick(); });
        // The event is consumed here, so the grid does not handle the same double-click as well.
        return true;
    }
    return ui::Form::eventFilter(watched, event);
}

// Makes Enter work as Next from the lists and the edit boxes. The five buttons excluded here keep
// Enter for themselves; otherwise Enter on Cancel or Delete would move the wizard forward.
bool TfrmGLReports::keyPreview(QWidget *target, QKeyEvent *event)
{
    if (event->type() == QEvent::KeyPress
        && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && target != btnBack
        && target != btnCancel && target != btnNew && target != btnEdit && target != btnDelete) {
        ui::guarded([this] { btnNextClick(); });
        // Reporting the key as handled stops it from also pressing the default button, which would
        // advance two steps.
        return true;
    }
    return ui::Form::keyPreview(target, event);
}

} // namespace ledger

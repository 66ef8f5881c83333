/*
 * Drives a two-page report dialog that ends in a preview. The constructor builds both pages, the
 * deriving wizard adds its choices, and completeFrame() adds the buttons and connects them. Next,
 * a double click on the list and Enter all arrive at btnNextClick(), which opens the choices page
 * or runs the report depending on which page is visible. The event filter turns focus changes of
 * the registered edit boxes into enter() and leave(), which move the month and year between the
 * boxes and period_. runReport() then makes the report while the choices still stand and returns
 * to the list before handing the result on.
 */
#include "core/ReportWizardFrame.h"

#include "core/DateText.h"
#include "core/LookUpsData.h"
#include "report/PreviewWindow.h"
#include "report/Report.h"
#include "store/Database.h"
#include "ui/DbLookupCombo.h"
#include "ui/Errors.h"
#include "ui/Focus.h"
#include "ui/Hourglass.h"
#include "ui/Scaling.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace core {

namespace {

    const QString kWizardNextCaption = QStringLiteral("下一步(&N) >");
    const QString kWizardPreviewCaption = QStringLiteral("预览(&P)");
    constexpr int kWizardBoxHeight = 21;

    // Compares addresses only, so it can be asked about an object of unknown type. A match is what
    // makes the static_casts in eventFilter() valid.
    template <class T> bool holds(const std::vector<T *> &list, const QObject *object)
    {
        return std::find(list.begin(), list.end(), object) != list.end();
    }

} // namespace

// Leaves the frame without buttons or an outer layout until completeFrame() has run. None of the
// virtual hooks may be called from here, because the deriving wizard is not built yet.
ReportWizardFrame::ReportWizardFrame(
    const ReportWizardLook &look, store::DatabasePtr db, QWidget *parent)
    : ui::Form(look.formName, parent)
    , look_(look)
    , db_(std::move(db))
{
    setWindowTitle(look_.caption);

    PanelReports = new QWidget(this);
    PanelReports->setObjectName(QStringLiteral("PanelReports"));
    lblHeading = new QLabel(QStringLiteral("选择报表"), PanelReports);
    if (look_.namedHeading)
        lblHeading->setObjectName(QStringLiteral("lblHeading"));
    lboReports = new QListWidget(PanelReports);
    lboReports->setObjectName(QStringLiteral("lboReports"));
    lboReports->addItems(look_.reports);
    auto *reports = new QVBoxLayout(PanelReports);
    reports->addWidget(lblHeading);
    reports->addWidget(lboReports);

    // The choices page places its rows itself (showChoices), scaled by the screen.
    PanelOptions = new QWidget(this);
    PanelOptions->setObjectName(QStringLiteral("PanelOptions"));
    PanelOptions->setMinimumHeight(ui::scaled(look_.choicesHeight));
    lblReportTitle = addChoiceLabel("lblReportTitle", look_.title);
    if (look_.boldTitle) {
        QFont bold = lblReportTitle->font();
        bold.setBold(true);
        lblReportTitle->setFont(bold);
    }
    const QRect &title = look_.titlePlace;
    lblReportTitle->setGeometry(ui::scaled(title.x()), ui::scaled(title.y()),
        ui::scaled(title.width()), ui::scaled(title.height()));

    // Without texts the label and both boxes stay null, and the other methods test editGLPeriod to
    // learn whether the wizard has a month.
    if (look_.periodTexts) {
        lblPeriod = addChoiceLabel("lblPeriod", look_.periodCaption);
        const auto edit = [this](const char *name, int maxLength) {
            auto *e = new QLineEdit(PanelOptions);
            e->setObjectName(QString::fromLatin1(name));
            e->setMaxLength(maxLength);
            addReadBox(e);
            return e;
        };
        editGLPeriod = edit("editGLPeriod", 2);
        editGLYear = edit("editGLYear", 4);
    }
}

ReportWizardFrame::~ReportWizardFrame() = default;

// Both pages get the same stretch, but only one is visible at a time, so that one takes all the
// room above the buttons.
void ReportWizardFrame::completeFrame()
{
    panelBottom = new QWidget(this);
    panelBottom->setObjectName(QStringLiteral("panelBottom"));
    const auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, panelBottom);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    btnBack = button("btnBack", QStringLiteral("< 上一步(&B)"));
    btnBack->setEnabled(false);
    btnNext = button("btnNext", kWizardNextCaption);
    btnNext->setDefault(true);
    btnCancel = button("btnCancel", QStringLiteral("取消(&C)"));
    auto *bottom = new QHBoxLayout(panelBottom);
    bottom->addStretch(1);
    bottom->addWidget(btnBack);
    bottom->addWidget(btnNext);
    bottom->addWidget(btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PanelReports, 1);
    layout->addWidget(PanelOptions, 1);
    layout->addWidget(panelBottom);
    PanelOptions->hide();
    resize(look_.size);
    connectEvents();
}

void ReportWizardFrame::connectEvents()
{
    ui::connectHandler(btnNext, &QPushButton::clicked, this, &ReportWizardFrame::btnNextClick);
    ui::connectHandler(btnBack, &QPushButton::clicked, this, &ReportWizardFrame::btnBackClick);
    ui::connectHandler(btnCancel, &QPushButton::clicked, this, &ReportWizardFrame::btnCancelClick);
    ui::connectHandler(
        lboReports, &QListWidget::itemDoubleClicked, this, &ReportWizardFrame::btnNextClick);
}

// The list holds bare pointers in the order of the calls, so a box added here must not be deleted
// while the frame still uses it.
void ReportWizardFrame::addChoiceBox(QComboBox *box)
{
    box->installEventFilter(this);
    choiceBoxes_.push_back(box);
}

void ReportWizardFrame::addReadBox(QLineEdit *box)
{
    box->installEventFilter(this);
    readBoxes_.push_back(box);
}

QLabel *ReportWizardFrame::addChoiceLabel(const char *name, const QString &text)
{
    auto *label = new QLabel(text, PanelOptions);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

void ReportWizardFrame::offerRow(std::initializer_list<QWidget *> widgets, bool offered)
{
    for (QWidget *w : widgets) {
        w->setVisible(offered);
        w->setEnabled(offered);
    }
}

// To be called only by a wizard with period texts, as the label and the boxes are null otherwise.
void ReportWizardFrame::placePeriodRow(
    int labelLeft, int monthLeft, int yearLeft, int labelTop, int boxTop, int labelWidth)
{
    lblPeriod->setGeometry(
        ui::scaled(labelLeft), ui::scaled(labelTop), ui::scaled(labelWidth), ui::scaled(16));
    editGLPeriod->setGeometry(
        ui::scaled(monthLeft), ui::scaled(boxTop), ui::scaled(24), ui::scaled(kWizardBoxHeight));
    editGLYear->setGeometry(
        ui::scaled(yearLeft), ui::scaled(boxTop), ui::scaled(40), ui::scaled(kWizardBoxHeight));
}

void ReportWizardFrame::clearLookupChoices(
    std::initializer_list<store::Table *> tables, std::initializer_list<ui::DbLookupCombo *> boxes)
{
    lookUpsOf(db_).openTables(tables);
    for (ui::DbLookupCombo *box : boxes) {
        box->forgetList();
        box->setKey(QVariant());
    }
}

// Also gives 0 for an empty list, so the result does not prove that the row exists; btnNextClick()
// still checks the item before it uses its text.
int ReportWizardFrame::chosenRow() const
{
    const int row = lboReports->currentRow();
    return row >= 0 && row < lboReports->count() ? row : 0;
}

bool ReportWizardFrame::handOver(report::Report &, int)
{
    return false;
}

void ReportWizardFrame::enterBox(QLineEdit *) { }

void ReportWizardFrame::leaveBox(QLineEdit *) { }

void ReportWizardFrame::readFocusedBox(QWidget *) { }

bool ReportWizardFrame::keepsEnter(QWidget *, const QKeyEvent *) const
{
    return false;
}

void ReportWizardFrame::showEvent(QShowEvent *event)
{
    ui::Form::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimised window is
    // restored. It must not throw away what the user has already chosen.
    if (!event->spontaneous())
        ui::guarded([this] { FormShow(); });
}

void ReportWizardFrame::FormShow()
{
    PanelReports->show();
    PanelOptions->hide();
    btnBack->setEnabled(false);
    btnNext->setText(kWizardNextCaption);
    lboReports->setFocus();
    lboReports->setCurrentRow(0);
    // The wizard clears its own choices first; the month and year defaults are read afterwards,
    // and only if the frame has those boxes.
    startOver();
    if (!editGLPeriod)
        return;
    // A missing Company row and a null column both reach setDefaults() as 0, along with today's
    // date.
    int period = 0;
    int year = 0;
    store::Statement st
        = db_->prepare(QStringLiteral("SELECT DefaultPeriodPP, DefaultPeriodYYYY FROM Company"));
    if (st.step()) {
        period = st.column(0).isNull() ? 0 : int(st.columnInt64(0));
        year = st.column(1).isNull() ? 0 : int(st.columnInt64(1));
    }
    period_.setDefaults(period, year, today());
    // Read back through period_ and not from the locals, so the boxes show the values that
    // setDefaults() settled on.
    editGLPeriod->setText(QString::number(GetPeriod()));
    editGLYear->setText(QString::number(GetYear()));
}

void ReportWizardFrame::btnNextClick()
{
    if (PanelReports->isVisible()) {
        PanelReports->hide();
        btnBack->setEnabled(true);
        const int row = chosenRow();
        // The choices are laid out and the title is set while the page is still hidden, so the
        // user never sees the previous report's rows. The focus is given after the page is shown.
        QWidget *first = showChoices(row);
        btnNext->setText(kWizardPreviewCaption);
        if (const QListWidgetItem *item = lboReports->item(row))
            lblReportTitle->setText(item->text());
        PanelOptions->show();
        (first ? first : btnNext)->setFocus();
        return;
    }
    // Enter does not leave the box, so what it shows is read here too.
    QWidget *focused = focusWidget();
    if (editGLPeriod && focused == editGLPeriod)
        readPeriodBox();
    else if (editGLYear && focused == editGLYear)
        readYearBox();
    else
        readFocusedBox(focused);
    runReport();
}

// Works on a local copy that starts from the current month. If ReadPeriodEdit() throws,
// SetPeriod() is not reached and period_ keeps its last value. readYearBox() does the same for the
// year.
void ReportWizardFrame::readPeriodBox()
{
    int period = GetPeriod();
    ReadPeriodEdit(period, editGLPeriod, look_.periodTexts->period);
    SetPeriod(period);
}

void ReportWizardFrame::readYearBox()
{
    int year = GetYear();
    ReadYearEdit(year, editGLYear, look_.periodTexts->year);
    SetYear(year);
}

void ReportWizardFrame::runReport()
{
    // Must come before makeReport(), which reads the choices: an entry that is only highlighted in
    // an open list would otherwise be missed.
    for (QComboBox *box : choiceBoxes_)
        acceptDroppedDown(box);
    const int row = chosenRow();
    std::unique_ptr<report::Report> rpt;
    {
        ui::Hourglass hourglass;
        // makeReport() must not return null, since the result is dereferenced below. If it throws,
        // btnBackClick() is skipped and the user stays on the choices page with the entries
        // intact.
        rpt = makeReport(row);
        btnBackClick();
    }
    // The report is lent, not given: rpt still owns it and destroys it on return, so handOver()
    // must not keep the reference.
    if (handOver(*rpt, row))
        return;
    // A long report shows its first page at once; the rest is laid out as it is looked at.
    report::preview(report::Report::prepareLazily(std::move(rpt)));
}

// Does nothing when the list page is already up. Visibility alone cannot tell, because
// PanelOptions also counts as invisible while the whole window is hidden. An enabled Back button
// then still shows that the choices page was open, and the switch is made.
void ReportWizardFrame::btnBackClick()
{
    if (!PanelOptions->isVisible() && !btnBack->isEnabled())
        return;
    PanelOptions->hide();
    PanelReports->show();
    btnNext->setText(kWizardNextCaption);
    lboReports->setFocus();
    btnBack->setEnabled(false);
}

void ReportWizardFrame::btnCancelClick()
{
    close();
}

// Refills the box from period_ and selects the text, so that typing replaces it. The year is cut
// to its last two digits for editing: 2024 is shown as 24, and leave() puts the four digits back.
void ReportWizardFrame::enter(QLineEdit *box)
{
    if (box == editGLPeriod) {
        editGLPeriod->setText(QString::number(GetPeriod()));
        editGLPeriod->selectAll();
    } else if (box == editGLYear) {
        editGLYear->setText(QString::number(GetYear()).mid(2, 2));
        editGLYear->selectAll();
    } else {
        enterBox(box);
    }
}

void ReportWizardFrame::leave(QLineEdit *box)
{
    if (box == editGLPeriod) {
        ui::guarded([this] { readPeriodBox(); });
    } else if (box == editGLYear) {
        ui::guarded([this] { readYearBox(); });
        // If the box has the focus again, its text was refused and must stay as typed for the user
        // to correct.
        if (!editGLYear->hasFocus())
            editGLYear->setText(QString::number(GetYear()));
    } else {
        leaveBox(box);
    }
}

// Handles Delete in the choice boxes and focus changes in the read boxes; other events go on to
// the base class. Returning true keeps an event from the box itself.
bool ReportWizardFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete
        && holds(choiceBoxes_, watched)) {
        // A lookup box is cleared through its key, a plain combo box through its index.
        if (auto *lookup = qobject_cast<ui::DbLookupCombo *>(watched))
            lookup->setKey(QVariant());
        else
            static_cast<QComboBox *>(watched)->setCurrentIndex(-1);
        return true;
    }
    if (!holds(readBoxes_, watched))
        return ui::Form::eventFilter(watched, event);
    auto *box = static_cast<QLineEdit *>(watched);
    if (event->type() == QEvent::FocusOut) {
        // Losing the focus because the page is being hidden, as btnBackClick() does, is not a
        // leave, so half-typed text is then not read and cannot be refused.
        if (!ui::leftForAnotherControl(event) || !PanelOptions->isVisible())
            return ui::Form::eventFilter(watched, event);
        if (!look_.readAfterLeave) {
            leave(box);
            return ui::Form::eventFilter(watched, event);
        }
        // The box handles its own loss of focus first. The method then returns true, because
        // passing the event on would deliver it a second time.
        watched->event(event);
        // leave() can move the focus and so bring another FocusOut through here before it returns.
        // Restoring the earlier value, not false, keeps the flag set until the outermost leave is
        // done.
        const bool outer = leaving_;
        leaving_ = true;
        leave(box);
        leaving_ = outer;
        return true;
    }
    // A box given the focus back by its refusal keeps the refused text.
    if (event->type() == QEvent::FocusIn && !leaving_)
        enter(box);
    return ui::Form::eventFilter(watched, event);
}

// Makes Return and the keypad's Enter act as Next wherever the focus is. Back and Cancel are left
// out, so that Enter on them does not move the wizard forward.
bool ReportWizardFrame::keyPreview(QWidget *target, QKeyEvent *event)
{
    if (event->type() == QEvent::KeyPress
        && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && target != btnBack
        && target != btnCancel && !keepsEnter(target, event)) {
        ui::guarded([this] { btnNextClick(); });
        return true;
    }
    return ui::Form::keyPreview(target, event);
}

} // namespace core

#include "payables/APReportsForm.h"

#include "core/DateText.h"
#include "core/LookUpsData.h"
#include "core/ModuleContext.h"
#include "payables/APHistory.h"
#include "report/PreviewWindow.h"
#include "store/Database.h"
#include "store/Table.h"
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

namespace payables {

namespace {

    TfrmAPReports::ReportShower &apReportShower()
    {
        static TfrmAPReports::ReportShower show;
        return show;
    }

    const QString kAPNextCaption = QStringLiteral("下一步(&N) >");
    const QString kAPPreviewCaption = QStringLiteral("预览(&P)");

    // Design places on the options page: the period row of the history (label, month, year
    // lefts; label and box tops), the box column and the tops (label, box) of the currency and
    // vendor rows per entry.
    constexpr int kAPPeriodLeft[3] = { 20, 82, 109 };
    constexpr int kAPPeriodTop[2] = { 60, 56 };
    constexpr int kAPBoxLeft = 82;
    constexpr int kAPBoxWidth = 220;
    constexpr int kAPBoxHeight = 21;

    struct ChoiceTops
    {
        int currency[2];
        int vendor[2];
    };

    ChoiceTops choiceTops(APReportEntry entry)
    {
        if (entry == APReportEntry::OpenPayables)
            return { { 74, 70 }, { 102, 98 } };
        return { { 88, 84 }, { 116, 112 } };
    }

} // namespace

void registerAPReportsWindows(core::ModuleContext &context)
{
    core::ModuleContext *ctx = &context;
    context.registerWindow(
        QStringLiteral("frmAPReports"), [ctx] { return new TfrmAPReports(ctx->company()); });
}

void TfrmAPReports::setReportShower(ReportShower show)
{
    apReportShower() = std::move(show);
}

TfrmAPReports::TfrmAPReports(store::DatabasePtr db, QWidget *parent)
    : ui::Form(QStringLiteral("frmAPReports"), parent)
    , db_(std::move(db))
{
    setWindowTitle(QStringLiteral("应付账报表"));
    buildWindow();
    connectEvents();
    core::TdmLookUps &lookUps = core::lookUpsOf(db_);
    lookUps.openTables({ lookUps.tblCurrency, lookUps.tblVendor });
}

TfrmAPReports::~TfrmAPReports() = default;

void TfrmAPReports::buildWindow()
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
    const auto label = [](QWidget *parent, const char *name, const QString &text) {
        auto *l = new QLabel(text, parent);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };

    PanelReports = panel("PanelReports");
    lblHeading = label(PanelReports, "lblHeading", QStringLiteral("选择报表"));
    lboReports = new QListWidget(PanelReports);
    lboReports->setObjectName(QStringLiteral("lboReports"));
    lboReports->addItem(QStringLiteral("应付帐"));
    lboReports->addItem(QStringLiteral("历史记录"));
    auto *reports = new QVBoxLayout(PanelReports);
    reports->addWidget(lblHeading);
    reports->addWidget(lboReports);

    // The options page places its rows itself (showOptions), scaled by the screen.
    PanelOptions = panel("PanelOptions");
    PanelOptions->setMinimumHeight(ui::scaled(112 + kAPBoxHeight + 16));
    lblReportTitle = label(PanelOptions, "lblReportTitle", QStringLiteral("应付账"));
    QFont bold = lblReportTitle->font();
    bold.setBold(true);
    lblReportTitle->setFont(bold);
    lblReportTitle->setGeometry(ui::scaled(20), ui::scaled(16), ui::scaled(360), ui::scaled(20));
    lblPeriod = label(PanelOptions, "lblPeriod", QStringLiteral("月份:"));
    editGLPeriod = new QLineEdit(PanelOptions);
    editGLPeriod->setObjectName(QStringLiteral("editGLPeriod"));
    editGLPeriod->setMaxLength(2);
    editGLPeriod->installEventFilter(this);
    editGLYear = new QLineEdit(PanelOptions);
    editGLYear->setObjectName(QStringLiteral("editGLYear"));
    editGLYear->setMaxLength(4);
    editGLYear->installEventFilter(this);
    const auto box = [this](const char *name) {
        auto *b = new QComboBox(PanelOptions);
        b->setObjectName(QString::fromLatin1(name));
        b->installEventFilter(this);
        return b;
    };
    lblCurrency = label(PanelOptions, "lblCurrency", QStringLiteral("货币:"));
    cboCurrency = box("cboCurrency");
    lblVendor = label(PanelOptions, "lblVendor", QStringLiteral("供应商:"));
    cboVendor = box("cboVendor");
    lblCurrency->setBuddy(cboCurrency);
    lblVendor->setBuddy(cboVendor);

    panelBottom = panel("panelBottom");
    btnBack = button(panelBottom, "btnBack", QStringLiteral("< 上一步(&B)"));
    btnBack->setEnabled(false);
    btnNext = button(panelBottom, "btnNext", kAPNextCaption);
    btnNext->setDefault(true);
    btnCancel = button(panelBottom, "btnCancel", QStringLiteral("取消(&C)"));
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
    resize(420, 280);
}

void TfrmAPReports::connectEvents()
{
    ui::connectHandler(btnNext, &QPushButton::clicked, this, &TfrmAPReports::btnNextClick);
    ui::connectHandler(btnBack, &QPushButton::clicked, this, &TfrmAPReports::btnBackClick);
    ui::connectHandler(btnCancel, &QPushButton::clicked, this, &TfrmAPReports::btnCancelClick);
    ui::connectHandler(
        lboReports, &QListWidget::itemDoubleClicked, this, &TfrmAPReports::btnNextClick);
}

void TfrmAPReports::showEvent(QShowEvent *event)
{
    ui::Form::showEvent(event);
    if (!event->spontaneous())
        ui::guarded([this] { FormShow(); });
}

void TfrmAPReports::FormShow()
{
    PanelReports->show();
    PanelOptions->hide();
    btnBack->setEnabled(false);
    btnNext->setText(kAPNextCaption);
    lboReports->setFocus();
    lboReports->setCurrentRow(0);
    // The lists are read again (so new rows are there) and start with nothing chosen.
    core::TdmLookUps &lookUps = core::lookUpsOf(db_);
    core::fillLookupCombo(cboCurrency, lookUps.openTable(lookUps.tblCurrency),
        QStringLiteral("CurrencyID"), QStringLiteral("CurrencyName"));
    core::fillLookupCombo(cboVendor, lookUps.openTable(lookUps.tblVendor),
        QStringLiteral("VendorID"), QStringLiteral("VendorName"));
    int period = 0;
    int year = 0;
    store::Statement st
        = db_->prepare(QStringLiteral("SELECT DefaultPeriodPP, DefaultPeriodYYYY FROM Company"));
    if (st.step()) {
        period = st.column(0).isNull() ? 0 : int(st.columnInt64(0));
        year = st.column(1).isNull() ? 0 : int(st.columnInt64(1));
    }
    period_.setDefaults(period, year, core::today());
    editGLPeriod->setText(QString::number(GetPeriod()));
    editGLYear->setText(QString::number(GetYear()));
}

qint64 TfrmAPReports::SelectedCurrencyID() const
{
    return core::selectedKey(cboCurrency);
}

qint64 TfrmAPReports::SelectedVendorID() const
{
    return core::selectedKey(cboVendor);
}

APReportEntry TfrmAPReports::chosenEntry() const
{
    return lboReports->currentRow() == 1 ? APReportEntry::History : APReportEntry::OpenPayables;
}

void TfrmAPReports::showOptions()
{
    const APReportEntry entry = chosenEntry();
    const bool history = entry == APReportEntry::History;
    for (QWidget *w : { static_cast<QWidget *>(lblPeriod), static_cast<QWidget *>(editGLPeriod),
             static_cast<QWidget *>(editGLYear) }) {
        w->setVisible(history);
        w->setEnabled(history);
    }
    lblPeriod->setGeometry(
        ui::scaled(kAPPeriodLeft[0]), ui::scaled(kAPPeriodTop[0]), ui::scaled(60), ui::scaled(16));
    editGLPeriod->setGeometry(ui::scaled(kAPPeriodLeft[1]), ui::scaled(kAPPeriodTop[1]),
        ui::scaled(24), ui::scaled(kAPBoxHeight));
    editGLYear->setGeometry(ui::scaled(kAPPeriodLeft[2]), ui::scaled(kAPPeriodTop[1]),
        ui::scaled(40), ui::scaled(kAPBoxHeight));
    const ChoiceTops tops = choiceTops(entry);
    const auto place = [](QLabel *caption, QComboBox *box, const int top[2]) {
        caption->setGeometry(
            ui::scaled(20), ui::scaled(top[0]), ui::scaled(kAPBoxLeft - 24), ui::scaled(16));
        box->setGeometry(ui::scaled(kAPBoxLeft), ui::scaled(top[1]), ui::scaled(kAPBoxWidth),
            ui::scaled(kAPBoxHeight));
    };
    place(lblCurrency, cboCurrency, tops.currency);
    place(lblVendor, cboVendor, tops.vendor);
    btnNext->setText(kAPPreviewCaption);
    lblReportTitle->setText(lboReports->item(int(entry))->text());
}

void TfrmAPReports::btnNextClick()
{
    if (PanelReports->isVisible()) {
        PanelReports->hide();
        btnBack->setEnabled(true);
        showOptions();
        PanelOptions->show();
        if (chosenEntry() == APReportEntry::History)
            editGLPeriod->setFocus();
        else
            cboCurrency->setFocus();
        return;
    }
    // Enter does not leave the box, so the typed value is read here too.
    int period = GetPeriod();
    int year = GetYear();
    if (focusWidget() == editGLPeriod) {
        core::ReadPeriodEdit(period, editGLPeriod, core::partyWizardTexts().period);
        SetPeriod(period);
    } else if (focusWidget() == editGLYear) {
        core::ReadYearEdit(year, editGLYear, core::partyWizardTexts().year);
        SetYear(year);
    }
    runReport();
}

APReportChoice TfrmAPReports::choice() const
{
    APReportChoice c;
    c.period = GetPeriod();
    c.year = GetYear();
    c.currencyId = core::chosenKey(cboCurrency);
    if (c.currencyId)
        c.currencyName = cboCurrency->currentText();
    c.partyId = core::chosenKey(cboVendor);
    if (c.partyId)
        c.partyName = cboVendor->currentText();
    return c;
}

void TfrmAPReports::runReport()
{
    core::acceptDroppedDown(cboCurrency);
    core::acceptDroppedDown(cboVendor);
    const APReportEntry entry = chosenEntry();
    std::unique_ptr<report::Report> rpt;
    {
        ui::Hourglass hourglass;
        const APReportChoice chosen = choice();
        if (entry == APReportEntry::OpenPayables) {
            auto open = std::make_unique<TrptOpenPayables>(db_);
            open->setChoice(chosen);
            open->open();
            rpt = std::move(open);
        } else {
            rpt = std::make_unique<TrptAPHistory>(db_, chosen);
        }
        btnBackClick();
    }
    if (const ReportShower &show = apReportShower()) {
        show(*rpt, entry);
        return;
    }
    report::preview(report::Report::prepareLazily(std::move(rpt)));
}

void TfrmAPReports::btnBackClick()
{
    if (!PanelOptions->isVisible() && !btnBack->isEnabled())
        return;
    PanelOptions->hide();
    PanelReports->show();
    btnNext->setText(kAPNextCaption);
    lboReports->setFocus();
    btnBack->setEnabled(false);
}

void TfrmAPReports::btnCancelClick()
{
    close();
}

bool TfrmAPReports::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == cboCurrency || watched == cboVendor) && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        static_cast<QComboBox *>(watched)->setCurrentIndex(-1);
        return true;
    }
    if ((watched == editGLPeriod || watched == editGLYear) && event->type() == QEvent::FocusOut
        && !ui::leftForAnotherControl(event))
        return ui::Form::eventFilter(watched, event);
    if (watched == editGLPeriod && event->type() == QEvent::FocusIn) {
        editGLPeriod->setText(QString::number(GetPeriod()));
        editGLPeriod->selectAll();
    } else if (watched == editGLPeriod && event->type() == QEvent::FocusOut) {
        if (PanelOptions->isVisible())
            ui::guarded([this] {
                int period = GetPeriod();
                core::ReadPeriodEdit(period, editGLPeriod, core::partyWizardTexts().period);
                SetPeriod(period);
            });
    } else if (watched == editGLYear && event->type() == QEvent::FocusIn) {
        editGLYear->setText(QString::number(GetYear()).mid(2, 2));
        editGLYear->selectAll();
    } else if (watched == editGLYear && event->type() == QEvent::FocusOut) {
        if (PanelOptions->isVisible()) {
            ui::guarded([this] {
                int year = GetYear();
                core::ReadYearEdit(year, editGLYear, core::partyWizardTexts().year);
                SetYear(year);
            });
            if (!editGLYear->hasFocus())
                editGLYear->setText(QString::number(GetYear()));
        }
    }
    return ui::Form::eventFilter(watched, event);
}

bool TfrmAPReports::keyPreview(QWidget *target, QKeyEvent *event)
{
    if (event->type() == QEvent::KeyPress
        && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && target != btnBack
        && target != btnCancel) {
        ui::guarded([this] { btnNextClick(); });
        return true;
    }
    return ui::Form::keyPreview(target, event);
}

} // namespace payables

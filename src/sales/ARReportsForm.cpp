#include "sales/ARReportsForm.h"

#include "base/NumberFormat.h"
#include "core/DateText.h"
#include "core/LookUpsData.h"
#include "core/ModuleContext.h"
#include "core/PartyHistory.h"
#include "core/WizardDateBox.h"
#include "report/PreviewWindow.h"
#include "sales/ARReports.h"
#include "sales/ARStatements.h"
#include "sales/ARStatementsReport.h"
#include "store/Database.h"
#include "ui/DateButton.h"
#include "ui/DbLookupCombo.h"
#include "ui/Errors.h"
#include "ui/Focus.h"
#include "ui/Hourglass.h"
#include "ui/Scaling.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace sales {

namespace {

    TfrmARReports::ReportShower &arReportShower()
    {
        static TfrmARReports::ReportShower show;
        return show;
    }

    const QString kARNextCaption = QStringLiteral("下一步(&N) >");
    const QString kARPreviewCaption = QStringLiteral("预览(&P)");
    const QString kMinOwingShown = QStringLiteral("#,###,##0.00#;(#,###,##0.00#)");
    const QString kMinOwingEdited = QStringLiteral("0.00#");

    // Design places on the options page; a label stands 4 below the top of its box.
    constexpr int kARLabelLeft = 20;
    constexpr int kARBoxLeft = 82;
    constexpr int kARMinimumLeft = 100;
    constexpr int kARBoxWidth = 220;
    constexpr int kARBoxHeight = 21;

    void placeRow(QLabel *label, QWidget *box, int boxLeft, int boxTop, int boxWidth)
    {
        label->setGeometry(ui::scaled(kARLabelLeft), ui::scaled(boxTop + 4),
            ui::scaled(boxLeft - kARLabelLeft - 4), ui::scaled(16));
        box->setGeometry(ui::scaled(boxLeft), ui::scaled(boxTop), ui::scaled(boxWidth),
            ui::scaled(kARBoxHeight));
    }

    void showRow(std::initializer_list<QWidget *> widgets, bool on)
    {
        for (QWidget *w : widgets) {
            w->setVisible(on);
            w->setEnabled(on);
        }
    }

} // namespace

void registerARReportsWindows(core::ModuleContext &context)
{
    core::ModuleContext *ctx = &context;
    context.registerWindow(
        QStringLiteral("frmARReports"), [ctx] { return new TfrmARReports(ctx->company()); });
}

void TfrmARReports::setReportShower(ReportShower show)
{
    arReportShower() = std::move(show);
}

TfrmARReports::TfrmARReports(store::DatabasePtr db, QWidget *parent)
    : ui::Form(QStringLiteral("frmARReports"), parent)
    , db_(std::move(db))
{
    setWindowTitle(QStringLiteral("应收账报表"));
    core::TdmLookUps &lookUps = core::lookUpsOf(db_);
    lookUps.openTables({ lookUps.tblCurrency, lookUps.tblCustomer });
    buildWindow();
    connectEvents();
}

TfrmARReports::~TfrmARReports() = default;

void TfrmARReports::buildWindow()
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
    lboReports->addItem(QStringLiteral("历史记录"));
    lboReports->addItem(QStringLiteral("应收帐借贷对帐表"));
    auto *reports = new QVBoxLayout(PanelReports);
    reports->addWidget(lblHeading);
    reports->addWidget(lboReports);

    // The options page places its rows itself (showOptions), scaled by the screen.
    PanelOptions = panel("PanelOptions");
    PanelOptions->setMinimumHeight(ui::scaled(144 + kARBoxHeight + 16));
    lblReportTitle = label(PanelOptions, "lblReportTitle", QStringLiteral("老试算表"));
    QFont bold = lblReportTitle->font();
    bold.setBold(true);
    lblReportTitle->setFont(bold);
    lblReportTitle->setGeometry(ui::scaled(20), ui::scaled(16), ui::scaled(360), ui::scaled(20));

    const auto edit = [this](const char *name, int maxLength) {
        auto *e = new QLineEdit(PanelOptions);
        e->setObjectName(QString::fromLatin1(name));
        if (maxLength > 0)
            e->setMaxLength(maxLength);
        e->installEventFilter(this);
        return e;
    };
    lblPeriod = label(PanelOptions, "lblPeriod", QStringLiteral("期限:"));
    editGLPeriod = edit("editGLPeriod", 2);
    editGLYear = edit("editGLYear", 4);

    lblAsOfDate = label(PanelOptions, "lblAsOfDate", QStringLiteral("依照:"));
    editAsOfDate = new core::WizardDateBox(PanelOptions);
    editAsOfDate->setObjectName(QStringLiteral("editAsOfDate"));
    editAsOfDate->setCaption(QStringLiteral("日期报表"));
    btnAsOfDate = editAsOfDate->button();
    btnAsOfDate->setObjectName(QStringLiteral("btnAsOfDate"));
    lblMinOwing = label(PanelOptions, "lblMinOwing", QStringLiteral("最低应付款:"));
    editMinOwing = edit("editMinOwing", 0);
    editMinOwing->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblMinDays = label(PanelOptions, "lblMinDays", QStringLiteral("最小天数:"));
    editMinDays = edit("editMinDays", 0);
    editMinDays->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // Each box chooses `keyField` of the rows of `list`, showing `shownField`.
    const auto box = [this](const char *name, ui::DataSource *list, const char *keyField,
                         const char *shownField) {
        auto *b = new ui::DbLookupCombo(PanelOptions);
        b->setObjectName(QString::fromLatin1(name));
        b->setUnbound(true);
        b->setKeyField(QString::fromLatin1(keyField));
        b->setListFields(QString::fromLatin1(shownField));
        b->setListSource(list);
        b->installEventFilter(this);
        return b;
    };
    core::TdmLookUps &lookUps = core::lookUpsOf(db_);
    lblCurrency = label(PanelOptions, "lblCurrency", QStringLiteral("货币:"));
    cboCurrency = box("cboCurrency", lookUps.dsCurrency, "CurrencyID", "CurrencyName");
    lblCustomer = label(PanelOptions, "lblCustomer", QStringLiteral("客户:"));
    cboCustomer = box("cboCustomer", lookUps.dsCustomer, "CustomerID", "CustomerName");
    lblCurrency->setBuddy(cboCurrency);
    lblCustomer->setBuddy(cboCustomer);

    panelBottom = panel("panelBottom");
    btnBack = button(panelBottom, "btnBack", QStringLiteral("< 上一步(&B)"));
    btnBack->setEnabled(false);
    btnNext = button(panelBottom, "btnNext", kARNextCaption);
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
    resize(420, 320);
}

void TfrmARReports::connectEvents()
{
    ui::connectHandler(btnNext, &QPushButton::clicked, this, &TfrmARReports::btnNextClick);
    ui::connectHandler(btnBack, &QPushButton::clicked, this, &TfrmARReports::btnBackClick);
    ui::connectHandler(btnCancel, &QPushButton::clicked, this, &TfrmARReports::btnCancelClick);
    ui::connectHandler(
        lboReports, &QListWidget::itemDoubleClicked, this, &TfrmARReports::btnNextClick);
}

void TfrmARReports::showEvent(QShowEvent *event)
{
    ui::Form::showEvent(event);
    if (!event->spontaneous())
        ui::guarded([this] { FormShow(); });
}

void TfrmARReports::FormShow()
{
    PanelReports->show();
    PanelOptions->hide();
    btnBack->setEnabled(false);
    btnNext->setText(kARNextCaption);
    lboReports->setFocus();
    lboReports->setCurrentRow(0);
    // The lists are read again when next needed (so new rows are there); nothing is chosen.
    core::TdmLookUps &lookUps = core::lookUpsOf(db_);
    lookUps.openTables({ lookUps.tblCurrency, lookUps.tblCustomer });
    for (ui::DbLookupCombo *box : { cboCurrency, cboCustomer }) {
        box->forgetList();
        box->setKey(QVariant());
    }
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
    editAsOfDate->setInputMask(QString());
    editAsOfDate->setDate(core::today());
    SetMinOwing(Money());
    editMinOwing->setText(base::formatNumber(kMinOwingShown, GetMinOwing()));
    SetMinDays(0);
    editMinDays->setText(QString::number(GetMinDays()));
}

QDate TfrmARReports::GetAsOfDate() const
{
    return editAsOfDate->date();
}

qint64 TfrmARReports::SelectedCurrencyID() const
{
    return core::selectedKey(cboCurrency);
}

qint64 TfrmARReports::SelectedCustomerID() const
{
    return core::selectedKey(cboCustomer);
}

TfrmARReports::Entry TfrmARReports::chosenEntry() const
{
    return lboReports->currentRow() == Statements ? Statements : History;
}

void TfrmARReports::showOptions()
{
    const bool history = chosenEntry() == History;
    showRow({ lblPeriod, editGLPeriod, editGLYear }, history);
    showRow({ lblAsOfDate, editAsOfDate, btnAsOfDate, lblMinOwing, editMinOwing, lblMinDays,
                editMinDays },
        !history);
    if (history) {
        lblPeriod->setGeometry(
            ui::scaled(kARLabelLeft), ui::scaled(60), ui::scaled(58), ui::scaled(16));
        editGLPeriod->setGeometry(
            ui::scaled(82), ui::scaled(56), ui::scaled(24), ui::scaled(kARBoxHeight));
        editGLYear->setGeometry(
            ui::scaled(109), ui::scaled(56), ui::scaled(40), ui::scaled(kARBoxHeight));
        placeRow(lblCurrency, cboCurrency, kARBoxLeft, 84, kARBoxWidth);
        placeRow(lblCustomer, cboCustomer, kARBoxLeft, 112, kARBoxWidth);
    } else {
        placeRow(lblAsOfDate, editAsOfDate, kARBoxLeft, 48, 100);
        btnAsOfDate->setGeometry(
            ui::scaled(kARBoxLeft + 102), ui::scaled(48), ui::scaled(24), ui::scaled(kARBoxHeight));
        placeRow(lblCurrency, cboCurrency, kARBoxLeft, 72, kARBoxWidth);
        placeRow(lblCustomer, cboCustomer, kARBoxLeft, 96, kARBoxWidth);
        placeRow(lblMinOwing, editMinOwing, kARMinimumLeft, 120, 100);
        placeRow(lblMinDays, editMinDays, kARMinimumLeft, 144, 100);
    }
    btnNext->setText(kARPreviewCaption);
    lblReportTitle->setText(lboReports->item(chosenEntry())->text());
}

void TfrmARReports::btnNextClick()
{
    if (PanelReports->isVisible()) {
        PanelReports->hide();
        btnBack->setEnabled(true);
        showOptions();
        PanelOptions->show();
        if (chosenEntry() == History)
            editGLPeriod->setFocus();
        else
            editAsOfDate->setFocus();
        return;
    }
    // Enter does not leave the box, so what it shows is read here too.
    readFocusedBox();
    runReport();
}

void TfrmARReports::readFocusedBox()
{
    QWidget *focused = focusWidget();
    if (focused == editGLPeriod) {
        int period = GetPeriod();
        core::ReadPeriodEdit(period, editGLPeriod, core::partyWizardTexts().period);
        SetPeriod(period);
    } else if (focused == editGLYear) {
        int year = GetYear();
        core::ReadYearEdit(year, editGLYear, core::partyWizardTexts().year);
        SetYear(year);
    } else if (focused == editAsOfDate) {
        editAsOfDate->read();
    } else if (focused == editMinOwing) {
        ReadMinOwingEdit();
    } else if (focused == editMinDays) {
        ReadMinDaysEdit();
    }
}

void TfrmARReports::ReadMinOwingEdit()
{
    const MinOwingReading r = readMinOwingText(editMinOwing->text());
    if (r.zeroed)
        editMinOwing->setText(QStringLiteral("0"));
    if (!r.value) {
        editMinOwing->setFocus();
        editMinOwing->selectAll();
        throw ui::UserError(r.refusal, editMinOwing);
    }
    SetMinOwing(*r.value);
}

void TfrmARReports::ReadMinDaysEdit()
{
    const MinDaysReading r = readMinDaysText(editMinDays->text());
    if (r.zeroed)
        editMinDays->setText(QStringLiteral("0"));
    if (!r.value) {
        editMinDays->setFocus();
        editMinDays->selectAll();
        throw ui::UserError(r.refusal, editMinDays);
    }
    SetMinDays(*r.value);
}

void TfrmARReports::runReport()
{
    for (ui::DbLookupCombo *box : { cboCurrency, cboCustomer })
        core::acceptDroppedDown(box);
    std::unique_ptr<report::Report> rpt;
    {
        ui::Hourglass hourglass;
        const qint64 currency = SelectedCurrencyID();
        const qint64 customer = SelectedCustomerID();
        if (chosenEntry() == History) {
            core::PartyHistoryChoice choice;
            choice.period = GetPeriod();
            choice.year = GetYear();
            if (currency > 0) {
                choice.currencyId = currency;
                choice.currencyName = cboCurrency->currentText();
            }
            if (customer > 0) {
                choice.partyId = customer;
                choice.partyName = cboCustomer->currentText();
            }
            rpt = std::make_unique<TrptARHistory>(db_, choice);
        } else {
            StatementChoice choice;
            choice.asOf = GetAsOfDate();
            choice.minOwing = GetMinOwing();
            choice.minDays = GetMinDays();
            if (currency > 0)
                choice.currencyId = currency;
            if (customer > 0)
                choice.customerId = customer;
            rpt = std::make_unique<TrptARStatements>(db_, choice);
        }
        btnBackClick();
    }
    if (const ReportShower &show = arReportShower()) {
        show(*rpt);
        return;
    }
    report::preview(report::Report::prepareLazily(std::move(rpt)));
}

void TfrmARReports::btnBackClick()
{
    if (!PanelOptions->isVisible() && !btnBack->isEnabled())
        return;
    PanelOptions->hide();
    PanelReports->show();
    btnNext->setText(kARNextCaption);
    lboReports->setFocus();
    btnBack->setEnabled(false);
}

void TfrmARReports::btnCancelClick()
{
    close();
}

bool TfrmARReports::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == cboCurrency || watched == cboCustomer) && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        static_cast<ui::DbLookupCombo *>(watched)->setKey(QVariant());
        return true;
    }
    const bool box = watched == editGLPeriod || watched == editGLYear || watched == editMinOwing
        || watched == editMinDays;
    if (box && event->type() == QEvent::FocusOut
        && (!ui::leftForAnotherControl(event) || !PanelOptions->isVisible()))
        return ui::Form::eventFilter(watched, event);
    if (box && event->type() == QEvent::FocusOut) {
        // The box takes its leave first (it drops its selection then), so that a refusal below
        // can give it the focus back with the refused text selected.
        watched->event(event);
        const bool outer = leaving_;
        leaving_ = true;
        leaveBox(watched);
        leaving_ = outer;
        return true;
    }
    // A box given the focus back by its refusal keeps the refused text.
    if (leaving_)
        return ui::Form::eventFilter(watched, event);
    if (watched == editGLPeriod && event->type() == QEvent::FocusIn) {
        editGLPeriod->setText(QString::number(GetPeriod()));
        editGLPeriod->selectAll();
    } else if (watched == editGLYear && event->type() == QEvent::FocusIn) {
        editGLYear->setText(QString::number(GetYear()).mid(2, 2));
        editGLYear->selectAll();
    } else if (watched == editMinOwing && event->type() == QEvent::FocusIn) {
        editMinOwing->setText(base::formatNumber(kMinOwingEdited, GetMinOwing()));
        editMinOwing->selectAll();
    } else if (watched == editMinDays && event->type() == QEvent::FocusIn) {
        editMinDays->setText(QString::number(GetMinDays()));
        editMinDays->selectAll();
    }
    return ui::Form::eventFilter(watched, event);
}

void TfrmARReports::leaveBox(QObject *box)
{
    if (box == editGLPeriod) {
        ui::guarded([this] {
            int period = GetPeriod();
            core::ReadPeriodEdit(period, editGLPeriod, core::partyWizardTexts().period);
            SetPeriod(period);
        });
    } else if (box == editGLYear) {
        ui::guarded([this] {
            int year = GetYear();
            core::ReadYearEdit(year, editGLYear, core::partyWizardTexts().year);
            SetYear(year);
        });
        if (!editGLYear->hasFocus())
            editGLYear->setText(QString::number(GetYear()));
    } else if (box == editMinOwing) {
        if (ui::guarded([this] { ReadMinOwingEdit(); }))
            editMinOwing->setText(base::formatNumber(kMinOwingShown, GetMinOwing()));
    } else if (box == editMinDays) {
        if (ui::guarded([this] { ReadMinDaysEdit(); }))
            editMinDays->setText(QString::number(GetMinDays()));
    }
}

bool TfrmARReports::keyPreview(QWidget *target, QKeyEvent *event)
{
    // Ctrl+Enter in the date box opens the calendar; Enter elsewhere is the default button.
    if (event->type() == QEvent::KeyPress
        && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && !(target == editAsOfDate && (event->modifiers() & Qt::ControlModifier))
        && target != btnBack && target != btnCancel) {
        ui::guarded([this] { btnNextClick(); });
        return true;
    }
    return ui::Form::keyPreview(target, event);
}

} // namespace sales

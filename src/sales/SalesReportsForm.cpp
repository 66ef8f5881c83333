#include "sales/SalesReportsForm.h"

#include "core/DateText.h"
#include "core/LookUpsData.h"
#include "core/ModuleContext.h"
#include "report/PreviewWindow.h"
#include "sales/SalesHistoryFilterForm.h"
#include "sales/SalesReports.h"
#include "store/Database.h"
#include "store/Table.h"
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

    TfrmSalesReports::ReportShower &salesReportShower()
    {
        static TfrmSalesReports::ReportShower show;
        return show;
    }

    const QString kSalesNextCaption = QStringLiteral("下一步(&N) >");
    const QString kSalesPreviewCaption = QStringLiteral("预览(&P)");

    // Design places on the options page; a label stands 4 below its box.
    constexpr int kSalesBoxLeft = 82;
    constexpr int kSalesBoxWidth = 220;
    constexpr int kSalesBoxHeight = 21;

    // The period row's left edges (label, month, year) and tops (label, boxes), and the tops of
    // the rows below it (label, box) in the order salesman, customer, item type, item: -1 where
    // the entry offers no such row.
    struct OptionPlaces
    {
        int periodLeft[3];
        int periodTop[2];
        int rowTop[4][2];
    };

    OptionPlaces optionPlaces(SalesReportEntry entry)
    {
        switch (entry) {
        case SalesReportEntry::InvoiceRegister:
            return { { 76, 124, 151 }, { 76, 72 },
                { { -1, -1 }, { -1, -1 }, { -1, -1 }, { -1, -1 } } };
        case SalesReportEntry::ByType:
            return { { 20, 82, 109 }, { 60, 56 },
                { { 88, 84 }, { 116, 112 }, { -1, -1 }, { -1, -1 } } };
        case SalesReportEntry::ByTypeItem:
        case SalesReportEntry::ByCustTypeItem:
            return { { 20, 82, 109 }, { 52, 48 },
                { { 76, 72 }, { 100, 96 }, { 124, 120 }, { -1, -1 } } };
        case SalesReportEntry::BySalesman:
            return { { 20, 82, 109 }, { 60, 56 },
                { { -1, -1 }, { -1, -1 }, { 88, 84 }, { 116, 112 } } };
        default: // type/item/customer, customer, customer type, customer type/customer
            return { { 20, 82, 109 }, { 52, 48 },
                { { 76, 72 }, { -1, -1 }, { 100, 96 }, { 124, 120 } } };
        }
    }

} // namespace

void registerSalesAnalysisWindows(core::ModuleContext &context)
{
    core::ModuleContext *ctx = &context;
    context.registerWindow(
        QStringLiteral("frmSalesReports"), [ctx] { return new TfrmSalesReports(ctx->company()); });
    registerSalesHistoryWindows(context);
}

void TfrmSalesReports::setReportShower(ReportShower show)
{
    salesReportShower() = std::move(show);
}

TfrmSalesReports::TfrmSalesReports(store::DatabasePtr db, QWidget *parent)
    : ui::Form(QStringLiteral("frmSalesReports"), parent)
    , db_(std::move(db))
{
    setWindowTitle(QStringLiteral("销售报表"));
    core::TdmLookUps &lookUps = core::lookUpsOf(db_);
    lookUps.openTables(
        { lookUps.tblSalesman, lookUps.tblCustomer, lookUps.tblItemType, lookUps.tblItem });
    buildWindow();
    connectEvents();
}

TfrmSalesReports::~TfrmSalesReports() = default;

void TfrmSalesReports::buildWindow()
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
    for (int n = 0; n < salesReportEntryCount; ++n)
        lboReports->addItem(salesReportListText(SalesReportEntry(n)));
    auto *reports = new QVBoxLayout(PanelReports);
    reports->addWidget(lblHeading);
    reports->addWidget(lboReports);

    // The options page places its rows itself (showOptions), scaled by the screen.
    PanelOptions = panel("PanelOptions");
    PanelOptions->setMinimumHeight(ui::scaled(124 + kSalesBoxHeight + 16));
    lblReportTitle = label(PanelOptions, "lblReportTitle", QString());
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
    lblSalesman = label(PanelOptions, "lblSalesman", QStringLiteral("销售员:"));
    cboSalesman = box("cboSalesman", lookUps.dsSalesman, "SalesmanID", "FullName");
    lblCustomer = label(PanelOptions, "lblCustomer", QStringLiteral("客户:"));
    cboCustomer = box("cboCustomer", lookUps.dsCustomer, "CustomerID", "CustomerName");
    lblItemType = label(PanelOptions, "lblItemType", QStringLiteral("商品类别:"));
    cboItemType = box("cboItemType", lookUps.dsItemType, "ItemTypeID", "TypeName");
    lblItem = label(PanelOptions, "lblItem", QStringLiteral("商品:"));
    cboItem = box("cboItem", lookUps.dsItem, "ItemID", "ItemDescription");
    lblSalesman->setBuddy(cboSalesman);
    lblCustomer->setBuddy(cboCustomer);
    lblItemType->setBuddy(cboItemType);
    lblItem->setBuddy(cboItem);

    panelBottom = panel("panelBottom");
    btnBack = button(panelBottom, "btnBack", QStringLiteral("< 上一步(&B)"));
    btnBack->setEnabled(false);
    btnNext = button(panelBottom, "btnNext", kSalesNextCaption);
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
    resize(420, 300);
}

void TfrmSalesReports::connectEvents()
{
    ui::connectHandler(btnNext, &QPushButton::clicked, this, &TfrmSalesReports::btnNextClick);
    ui::connectHandler(btnBack, &QPushButton::clicked, this, &TfrmSalesReports::btnBackClick);
    ui::connectHandler(btnCancel, &QPushButton::clicked, this, &TfrmSalesReports::btnCancelClick);
    ui::connectHandler(
        lboReports, &QListWidget::itemDoubleClicked, this, &TfrmSalesReports::btnNextClick);
}

void TfrmSalesReports::showEvent(QShowEvent *event)
{
    ui::Form::showEvent(event);
    if (!event->spontaneous())
        ui::guarded([this] { FormShow(); });
}

void TfrmSalesReports::loadLookups()
{
    core::TdmLookUps &lookUps = core::lookUpsOf(db_);
    lookUps.openTables(
        { lookUps.tblSalesman, lookUps.tblCustomer, lookUps.tblItemType, lookUps.tblItem });
    for (ui::DbLookupCombo *box : { cboSalesman, cboCustomer, cboItemType, cboItem }) {
        box->forgetList();
        box->setKey(QVariant());
    }
}

void TfrmSalesReports::FormShow()
{
    PanelReports->show();
    PanelOptions->hide();
    btnBack->setEnabled(false);
    btnNext->setText(kSalesNextCaption);
    lboReports->setFocus();
    lboReports->setCurrentRow(0);
    // The lists are read again when next needed (so new rows are there); nothing is chosen.
    loadLookups();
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

qint64 TfrmSalesReports::SelectedSalesmanID() const
{
    return core::selectedKey(cboSalesman);
}

qint64 TfrmSalesReports::SelectedCustomerID() const
{
    return core::selectedKey(cboCustomer);
}

qint64 TfrmSalesReports::SelectedItemTypeID() const
{
    return core::selectedKey(cboItemType);
}

qint64 TfrmSalesReports::SelectedItemID() const
{
    return core::selectedKey(cboItem);
}

SalesReportEntry TfrmSalesReports::chosenEntry() const
{
    const int row = lboReports->currentRow();
    return SalesReportEntry(row >= 0 && row < salesReportEntryCount ? row : 0);
}

void TfrmSalesReports::showOptions()
{
    const SalesReportEntry entry = chosenEntry();
    const OptionPlaces places = optionPlaces(entry);
    lblPeriod->setGeometry(ui::scaled(places.periodLeft[0]), ui::scaled(places.periodTop[0]),
        ui::scaled(60), ui::scaled(16));
    editGLPeriod->setGeometry(ui::scaled(places.periodLeft[1]), ui::scaled(places.periodTop[1]),
        ui::scaled(24), ui::scaled(kSalesBoxHeight));
    editGLYear->setGeometry(ui::scaled(places.periodLeft[2]), ui::scaled(places.periodTop[1]),
        ui::scaled(40), ui::scaled(kSalesBoxHeight));
    const std::pair<QLabel *, ui::DbLookupCombo *> rows[4] = { { lblSalesman, cboSalesman },
        { lblCustomer, cboCustomer }, { lblItemType, cboItemType }, { lblItem, cboItem } };
    for (int r = 0; r < 4; ++r) {
        const bool offered = offersChoice(entry, SalesChoice(r));
        for (QWidget *w :
            { static_cast<QWidget *>(rows[r].first), static_cast<QWidget *>(rows[r].second) }) {
            w->setVisible(offered);
            w->setEnabled(offered);
        }
        if (!offered)
            continue;
        rows[r].first->setGeometry(ui::scaled(20), ui::scaled(places.rowTop[r][0]),
            ui::scaled(kSalesBoxLeft - 24), ui::scaled(16));
        rows[r].second->setGeometry(ui::scaled(kSalesBoxLeft), ui::scaled(places.rowTop[r][1]),
            ui::scaled(kSalesBoxWidth), ui::scaled(kSalesBoxHeight));
    }
    btnNext->setText(kSalesPreviewCaption);
    lblReportTitle->setText(salesReportListText(entry));
}

void TfrmSalesReports::btnNextClick()
{
    if (PanelReports->isVisible()) {
        PanelReports->hide();
        btnBack->setEnabled(true);
        showOptions();
        PanelOptions->show();
        editGLPeriod->setFocus();
        return;
    }
    // Enter does not leave the box, so the typed value is read here too.
    int period = GetPeriod();
    int year = GetYear();
    if (focusWidget() == editGLPeriod) {
        core::ReadPeriodEdit(period, editGLPeriod, core::salesWizardTexts().period);
        SetPeriod(period);
    } else if (focusWidget() == editGLYear) {
        core::ReadYearEdit(year, editGLYear, core::salesWizardTexts().year);
        SetYear(year);
    }
    runReport();
}

void TfrmSalesReports::runReport()
{
    for (ui::DbLookupCombo *box : { cboSalesman, cboCustomer, cboItemType, cboItem })
        core::acceptDroppedDown(box);
    std::unique_ptr<SalesReport> rpt;
    {
        ui::Hourglass hourglass;
        const SalesReportEntry entry = chosenEntry();
        rpt = makeSalesReport(db_, entry);
        SalesSelection selection;
        const ui::DbLookupCombo *boxes[4] = { cboSalesman, cboCustomer, cboItemType, cboItem };
        for (int c = 0; c < 4; ++c) {
            selection.keys[size_t(c)] = core::selectedKey(boxes[c]);
            selection.names[size_t(c)] = boxes[c]->currentText();
        }
        rpt->setSelectionLine(salesSelectionLine(entry, GetYear(), GetPeriod(), selection));
        if (rpt->lblSelection) {
            const SelectionCaptions captions = salesSelectionCaptions(entry, selection);
            rpt->lblSelection->text = captions.first;
            rpt->lblSelection->rect.moveTop(captions.firstTop);
            rpt->lblSelection2->text = captions.second;
            rpt->lblSelection2->rect.moveTop(captions.secondTop);
        }
        const QString period = core::periodText(GetPeriod(), GetYear());
        rpt->ReportPeriod = GetPeriod();
        rpt->lblPeriod->text = QStringLiteral("月份: ") + period;
        if (rpt->lblPeriodColumn) {
            rpt->lblPeriodColumn->text
                = QStringLiteral("------- 月份 ") + period + QStringLiteral(" ------");
        }
        rpt->open();
        // The month heads the columns; the title names it only when nothing was sold.
        if (entry != SalesReportEntry::InvoiceRegister)
            rpt->lblPeriod->visible = rpt->isEmpty();
        btnBackClick();
    }
    if (const ReportShower &show = salesReportShower()) {
        show(*rpt);
        return;
    }
    report::preview(report::Report::prepareLazily(std::move(rpt)));
}

void TfrmSalesReports::btnBackClick()
{
    if (!PanelOptions->isVisible() && !btnBack->isEnabled())
        return;
    PanelOptions->hide();
    PanelReports->show();
    btnNext->setText(kSalesNextCaption);
    lboReports->setFocus();
    btnBack->setEnabled(false);
}

void TfrmSalesReports::btnCancelClick()
{
    close();
}

bool TfrmSalesReports::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == cboSalesman || watched == cboCustomer || watched == cboItemType
            || watched == cboItem)
        && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        static_cast<ui::DbLookupCombo *>(watched)->setKey(QVariant());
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
                core::ReadPeriodEdit(period, editGLPeriod, core::salesWizardTexts().period);
                SetPeriod(period);
            });
    } else if (watched == editGLYear && event->type() == QEvent::FocusIn) {
        editGLYear->setText(QString::number(GetYear()).mid(2, 2));
        editGLYear->selectAll();
    } else if (watched == editGLYear && event->type() == QEvent::FocusOut) {
        if (PanelOptions->isVisible()) {
            ui::guarded([this] {
                int year = GetYear();
                core::ReadYearEdit(year, editGLYear, core::salesWizardTexts().year);
                SetYear(year);
            });
            if (!editGLYear->hasFocus())
                editGLYear->setText(QString::number(GetYear()));
        }
    }
    return ui::Form::eventFilter(watched, event);
}

bool TfrmSalesReports::keyPreview(QWidget *target, QKeyEvent *event)
{
    if (event->type() == QEvent::KeyPress
        && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && target != btnBack
        && target != btnCancel) {
        ui::guarded([this] { btnNextClick(); });
        return true;
    }
    return ui::Form::keyPreview(target, event);
}

} // namespace sales

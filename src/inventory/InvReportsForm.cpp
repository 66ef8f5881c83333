#include "inventory/InvReportsForm.h"

#include "core/LookUpsData.h"
#include "inventory/ValueReport.h"
#include "report/PreviewWindow.h"
#include "store/Field.h"
#include "store/Query.h"
#include "store/Table.h"
#include "ui/Errors.h"
#include "ui/Hourglass.h"
#include "ui/Scaling.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace inventory {

namespace {

    TfrmInvReports::ReportShower &installedShower()
    {
        static TfrmInvReports::ReportShower show;
        return show;
    }

    const QString kNextCaption = QStringLiteral("下一步(&N) >");
    const QString kPreviewCaption = QStringLiteral("预览(&P)");

    // Places on the options page, from its top, before scaling.
    constexpr int kLabelLeft = 24;
    constexpr int kBoxLeft = 110;
    constexpr int kBoxWidth = 220;
    constexpr int kBoxHeight = 22;
    constexpr int kLabelOffset = 4; // a label stands this much below its box's top

    std::optional<qint64> chosenKey(const QComboBox *box)
    {
        if (box->currentIndex() < 0)
            return std::nullopt;
        const QVariant key = box->currentData();
        if (!key.isValid() || key.isNull())
            return std::nullopt;
        return key.toLongLong();
    }

    // Fills `box` with the rows of a lookup table: `nameField` shown, `keyField` kept.
    void fillBox(
        QComboBox *box, store::Table *table, const QString &keyField, const QString &nameField)
    {
        box->clear();
        const store::Field *key = table->fieldByName(keyField);
        const store::Field *name = table->fieldByName(nameField);
        const int count = table->recordCount();
        for (int row = 1; row <= count; ++row) {
            table->withRow(row, [&] {
                if (!key->isNull())
                    box->addItem(name->asString(), key->asLargeInt());
            });
        }
        box->setCurrentIndex(-1);
    }

    // Closes a dropped-down list, taking the entry it highlights.
    void acceptDroppedDown(QComboBox *box)
    {
        QAbstractItemView *list = box->view();
        if (!list || !list->isVisible())
            return;
        if (list->currentIndex().isValid())
            box->setCurrentIndex(list->currentIndex().row());
        box->hidePopup();
    }

} // namespace

void TfrmInvReports::setReportShower(ReportShower show)
{
    installedShower() = std::move(show);
}

TfrmInvReports::TfrmInvReports(store::DatabasePtr db, QWidget *parent)
    : ui::Form(QStringLiteral("frmInvReports"), parent)
    , db_(std::move(db))
{
    setWindowTitle(QStringLiteral("库存报表"));
    buildWindow();
    connectEvents();
    core::TdmLookUps &lookUps = core::lookUpsOf(db_);
    lookUps.openTables({ lookUps.tblWarehse, lookUps.tblItemType });
}

TfrmInvReports::~TfrmInvReports() = default;

void TfrmInvReports::buildWindow()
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
    for (int n = 0; n < valueReportCount; ++n)
        lboReports->addItem(valueReportTitle(static_cast<ValueReportKind>(n)));
    auto *reports = new QVBoxLayout(PanelReports);
    reports->addWidget(new QLabel(QStringLiteral("选择报表"), PanelReports));
    reports->addWidget(lboReports);

    // The options page places its boxes itself (see showOptions), scaled by the screen.
    PanelOptions = panel("PanelOptions");
    PanelOptions->setMinimumHeight(ui::scaled(98 + kBoxHeight + 16));
    lblReportTitle = new QLabel(PanelOptions);
    lblReportTitle->setObjectName(QStringLiteral("lblReportTitle"));
    lblReportTitle->setGeometry(ui::scaled(16), ui::scaled(24), ui::scaled(360), ui::scaled(20));
    const auto box = [this](const char *name) {
        auto *b = new QComboBox(PanelOptions);
        b->setObjectName(QString::fromLatin1(name));
        b->installEventFilter(this);
        return b;
    };
    lblWarehouse = new QLabel(QStringLiteral("仓库门市:"), PanelOptions);
    lblWarehouse->setObjectName(QStringLiteral("lblWarehouse"));
    cboWarehouse = box("cboWarehouse");
    lblItemType = new QLabel(QStringLiteral("商品类别:"), PanelOptions);
    lblItemType->setObjectName(QStringLiteral("lblItemType"));
    cboItemType = box("cboItemType");
    lblWarehouse->setBuddy(cboWarehouse);
    lblItemType->setBuddy(cboItemType);

    panelBottom = panel("panelBottom");
    btnBack = button(panelBottom, "btnBack", QStringLiteral("< 上一步(&B)"));
    btnBack->setEnabled(false);
    btnNext = button(panelBottom, "btnNext", kNextCaption);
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

void TfrmInvReports::connectEvents()
{
    ui::connectHandler(btnNext, &QPushButton::clicked, this, &TfrmInvReports::btnNextClick);
    ui::connectHandler(btnBack, &QPushButton::clicked, this, &TfrmInvReports::btnBackClick);
    ui::connectHandler(btnCancel, &QPushButton::clicked, this, &TfrmInvReports::btnCancelClick);
    ui::connectHandler(
        lboReports, &QListWidget::itemDoubleClicked, this, &TfrmInvReports::btnNextClick);
}

void TfrmInvReports::showEvent(QShowEvent *event)
{
    ui::Form::showEvent(event);
    if (!event->spontaneous())
        ui::guarded([this] { FormShow(); });
}

void TfrmInvReports::loadLookups()
{
    core::TdmLookUps &lookUps = core::lookUpsOf(db_);
    fillBox(cboWarehouse, lookUps.openTable(lookUps.tblWarehse), QStringLiteral("WarehouseID"),
        QStringLiteral("WarehouseName"));
    fillBox(cboItemType, lookUps.openTable(lookUps.tblItemType), QStringLiteral("ItemTypeID"),
        QStringLiteral("TypeName"));
}

void TfrmInvReports::FormShow()
{
    PanelReports->show();
    PanelOptions->hide();
    btnBack->setEnabled(false);
    btnNext->setText(kNextCaption);
    lboReports->setFocus();
    lboReports->setCurrentRow(0);
    // Both boxes start empty; the lists are read again, so warehouses and types added since
    // the last showing are there.
    loadLookups();
}

std::optional<qint64> TfrmInvReports::SelectedWarehouseID() const
{
    return chosenKey(cboWarehouse);
}

std::optional<qint64> TfrmInvReports::SelectedItemTypeID() const
{
    return chosenKey(cboItemType);
}

ValueReportKind TfrmInvReports::chosenKind() const
{
    const int row = lboReports->currentRow();
    return static_cast<ValueReportKind>(row >= 0 && row < valueReportCount ? row : 0);
}

void TfrmInvReports::showOptions()
{
    const ValueReportKind kind = chosenKind();
    const bool warehouse = offersWarehouse(kind);
    const bool itemType = offersItemType(kind);
    for (QWidget *w :
        { static_cast<QWidget *>(lblWarehouse), static_cast<QWidget *>(cboWarehouse) }) {
        w->setVisible(warehouse);
        w->setEnabled(warehouse);
    }
    for (QWidget *w :
        { static_cast<QWidget *>(lblItemType), static_cast<QWidget *>(cboItemType) }) {
        w->setVisible(itemType);
        w->setEnabled(itemType);
    }
    const auto place = [](QLabel *label, QComboBox *box, int top) {
        label->setGeometry(ui::scaled(kLabelLeft), ui::scaled(top + kLabelOffset),
            ui::scaled(kBoxLeft - kLabelLeft - 4), ui::scaled(16));
        box->setGeometry(
            ui::scaled(kBoxLeft), ui::scaled(top), ui::scaled(kBoxWidth), ui::scaled(kBoxHeight));
    };
    if (warehouse && itemType) {
        place(lblWarehouse, cboWarehouse, 70);
        place(lblItemType, cboItemType, 98);
    } else if (warehouse) {
        place(lblWarehouse, cboWarehouse, 78);
    } else if (itemType) {
        place(lblItemType, cboItemType, 78);
    }

    PanelOptions->show();
    btnNext->setText(kPreviewCaption);
    lblReportTitle->setText(valueReportTitle(kind));
    if (warehouse)
        cboWarehouse->setFocus();
    else if (itemType)
        cboItemType->setFocus();
    else
        btnNext->setFocus();
}

void TfrmInvReports::btnNextClick()
{
    if (PanelReports->isVisible()) {
        PanelReports->hide();
        btnBack->setEnabled(true);
        showOptions();
        return;
    }
    runReport();
}

void TfrmInvReports::runReport()
{
    acceptDroppedDown(cboWarehouse);
    acceptDroppedDown(cboItemType);
    std::unique_ptr<ValueReport> rpt;
    {
        ui::Hourglass hourglass;
        const ValueReportKind kind = chosenKind();
        rpt = makeValueReport(db_, kind);
        if (rpt->lblSelection)
            rpt->lblSelection->text.clear();
        rpt->select(valueSelection(kind, { SelectedWarehouseID(), cboWarehouse->currentText() },
            { SelectedItemTypeID(), cboItemType->currentText() }));
        rpt->open();
        btnBackClick();
    }
    if (const ReportShower &show = installedShower()) {
        show(*rpt);
        return;
    }
    // A long list shows its first page at once; the rest is laid out as it is looked at.
    report::preview(report::Report::prepareLazily(std::move(rpt)));
}

void TfrmInvReports::btnBackClick()
{
    PanelOptions->hide();
    PanelReports->show();
    lboReports->setFocus();
    btnNext->setText(kNextCaption);
    btnBack->setEnabled(false);
}

void TfrmInvReports::btnCancelClick()
{
    close();
}

bool TfrmInvReports::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == cboWarehouse || watched == cboItemType) && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        static_cast<QComboBox *>(watched)->setCurrentIndex(-1);
        return true;
    }
    return ui::Form::eventFilter(watched, event);
}

bool TfrmInvReports::keyPreview(QWidget *target, QKeyEvent *event)
{
    if (event->type() == QEvent::KeyPress
        && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && target != btnBack
        && target != btnCancel) {
        ui::guarded([this] { btnNextClick(); });
        return true;
    }
    return ui::Form::keyPreview(target, event);
}

} // namespace inventory

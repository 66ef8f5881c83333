#include "inventory/InvAdjustmentsForm.h"

#include "inventory/InvAdjustmentForm.h"
#include "inventory/InvAdjustmentsFilterForm.h"
#include "inventory/InvAdjustmentsPostForm.h"
#include "inventory/InvAdjustmentsReport.h"
#include "report/Format.h"
#include "report/PreviewWindow.h"
#include "store/Table.h"
#include "store/Transaction.h"
#include "ui/Buttons.h"
#include "ui/DataSource.h"
#include "ui/DbGrid.h"
#include "ui/Errors.h"
#include "ui/FormRegistry.h"
#include "ui/Hourglass.h"
#include "ui/Messages.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QShowEvent>
#include <QToolBar>
#include <QVBoxLayout>

#include <stdexcept>

namespace inventory {

namespace {

    QAction *action(QObject *parent, const char *name, const QString &text)
    {
        auto *a = new QAction(text, parent);
        a->setObjectName(QLatin1String(name));
        return a;
    }

} // namespace

TfrmInvAdjustments::TfrmInvAdjustments(store::DatabasePtr db, QWidget *parent)
    : ui::ListForm(QStringLiteral("frmInvAdjustments"), parent)
    , db_(std::move(db))
{
    setCaptionBase(QStringLiteral("库存盘点"));
    setHelpContext(730);

    tblWarehse = new store::Table(db_, QStringLiteral("Warehse"), this);
    tblWarehse->setObjectName(QStringLiteral("tblWarehse"));
    tblWarehse->setReadOnly(true);
    tblIAdjustType = new store::Table(db_, QStringLiteral("IAdjustType"), this);
    tblIAdjustType->setObjectName(QStringLiteral("tblIAdjustType"));
    tblIAdjustType->setReadOnly(true);

    tblIAdjust = new store::Table(db_, QStringLiteral("IAdjust"), this);
    tblIAdjust->setObjectName(QStringLiteral("tblIAdjust"));
    tblIAdjust->setIndexName(QStringLiteral("PeriodDateDESC"));
    tblIAdjust->addCalcField(QStringLiteral("Periodppyyyy"), store::FieldType::Text, 7);
    tblIAdjust->hooks.calcFields = [](store::Dataset &ds) {
        ds.fieldByName(QStringLiteral("Periodppyyyy"))->setAsString(countPeriodText(ds));
    };
    tblIAdjust->addLookupField(QStringLiteral("WarehouseName"), store::FieldType::Text, 20,
        QStringLiteral("WarehouseID"), tblWarehse, QStringLiteral("WarehouseID"),
        QStringLiteral("WarehouseName"));
    tblIAdjust->addLookupField(QStringLiteral("AdjTypeDescription"), store::FieldType::Text, 50,
        QStringLiteral("AdjustmentTypeID"), tblIAdjustType, QStringLiteral("AdjustmentTypeID"),
        QStringLiteral("AdjTypeDescription"));
    tblIAdjust->fieldByName(QStringLiteral("AdjDate"))->hooks.getText
        = [](const store::Field &f, bool) {
              return report::displayText(f.value(), QStringLiteral("yyyy mmm dd"));
          };
    tblIAdjust->fieldByName(QStringLiteral("Posted"))->hooks.getText
        = [](const store::Field &f, bool) {
              return f.asBool() ? QStringLiteral("是") : QStringLiteral("否");
          };
    dsIAdjust = new ui::DataSource(tblIAdjust, this);
    dsIAdjust->setObjectName(QStringLiteral("dsIAdjust"));

    buildWindow();

    tblWarehse->open();
    tblIAdjustType->open();
    tblIAdjust->open();
    scaleListWindow(DBGrid1);
}

TfrmInvAdjustments::~TfrmInvAdjustments() = default;

void TfrmInvAdjustments::buildWindow()
{
    DBGrid1 = new ui::DbGrid(dsIAdjust, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setColumns({
        ui::GridColumn(QStringLiteral("Periodppyyyy"), QStringLiteral("会计期间"), 64)
            .withAlignment(Qt::AlignRight | Qt::AlignVCenter),
        ui::GridColumn(QStringLiteral("AdjDate"), QStringLiteral("盘点日期"), 96),
        ui::GridColumn(QStringLiteral("AdjTypeDescription"), QStringLiteral("库存盘点类型"), 110),
        ui::GridColumn(QStringLiteral("AdjDescription"), QStringLiteral("摘要"), 220),
        ui::GridColumn(QStringLiteral("WarehouseName"), QStringLiteral("仓库门市"), 120),
        ui::GridColumn(QStringLiteral("Posted"), QStringLiteral("登帐"), 40)
            .withAlignment(Qt::AlignCenter),
    });
    DBGrid1->setReadOnly(true);
    setListGrid(DBGrid1);

    mnuPrint = action(this, "mnuPrint", QStringLiteral("打印(&P)..."));
    mnuExit = action(this, "mnuExit", QStringLiteral("退出(&X)"));
    mnuNew = action(this, "mnuNew", QStringLiteral("新建(&N)"));
    mnuEdit = action(this, "mnuEdit", QStringLiteral("编辑(&E)"));
    mnuDelete = action(this, "mnuDelete", QStringLiteral("删除(&D)"));
    mnuPost = action(this, "mnuPost", QStringLiteral("登帐(&P)..."));
    mnuFilter = action(this, "mnuFilter", QStringLiteral("筛选(&F)..."));
    mnuFilter->setCheckable(true);
    mnuRefresh = action(this, "mnuRefresh", QStringLiteral("刷新(&R)"));
    mnuRefresh->setShortcut(QKeySequence(Qt::Key_F5));
    mnuHelp = action(this, "mnuHelp", QStringLiteral("库存盘点 帮助(&H)"));

    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    QMenu *file = MainMenu1->addMenu(QStringLiteral("文件(&F)"));
    file->addAction(mnuPrint);
    file->addSeparator();
    file->addAction(mnuExit);
    QMenu *records = MainMenu1->addMenu(QStringLiteral("记录(&R)"));
    records->addActions({ mnuNew, mnuEdit, mnuDelete });
    records->addSeparator();
    records->addAction(mnuPost);
    QMenu *view = MainMenu1->addMenu(QStringLiteral("查看(&V)"));
    view->addAction(mnuFilter);
    view->addSeparator();
    view->addAction(mnuRefresh);
    MainMenu1->addMenu(QStringLiteral("帮助(&H)"))->addAction(mnuHelp);

    btnNew = action(this, "btnNew", QStringLiteral("新建(&N)"));
    btnEdit = action(this, "btnEdit", QStringLiteral("编辑(&E)"));
    btnDelete = action(this, "btnDelete", QStringLiteral("删除(&D)"));
    btnFilter = action(this, "btnFilter", QStringLiteral("筛选(&T)"));
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBar1->addActions({ btnNew, btnEdit, btnDelete });
    ToolBar1->addSeparator();
    ToolBar1->addAction(btnFilter);
    setSizeRestorePanel(ToolBar1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    QAction *popNew = PopupMenu1->addAction(QStringLiteral("新建"));
    QAction *popEdit = PopupMenu1->addAction(QStringLiteral("编辑"));
    QAction *popDelete = PopupMenu1->addAction(QStringLiteral("删除"));
    layOutList(MainMenu1, ToolBar1, DBGrid1, PopupMenu1);
    resize(700, 420);

    const struct
    {
        QAction *action;
        void (TfrmInvAdjustments::*handler)();
    } commands[] = {
        { mnuPrint, &TfrmInvAdjustments::mnuPrintClick },
        { mnuNew, &TfrmInvAdjustments::mnuNewClick },
        { btnNew, &TfrmInvAdjustments::mnuNewClick },
        { popNew, &TfrmInvAdjustments::mnuNewClick },
        { mnuEdit, &TfrmInvAdjustments::mnuEditClick },
        { btnEdit, &TfrmInvAdjustments::mnuEditClick },
        { popEdit, &TfrmInvAdjustments::mnuEditClick },
        { mnuDelete, &TfrmInvAdjustments::mnuDeleteClick },
        { btnDelete, &TfrmInvAdjustments::mnuDeleteClick },
        { popDelete, &TfrmInvAdjustments::mnuDeleteClick },
        { mnuPost, &TfrmInvAdjustments::mnuPostClick },
        { btnFilter, &TfrmInvAdjustments::mnuFilterClick },
        { mnuRefresh, &TfrmInvAdjustments::mnuRefreshClick },
        { mnuHelp, &TfrmInvAdjustments::mnuHelpClick },
    };
    for (const auto &c : commands)
        ui::connectHandler(c.action, &QAction::triggered, this, c.handler);
    // The check mark of mnuFilter says whether a filter applies, not what the click made of it.
    ui::connectHandler(mnuFilter, &QAction::triggered, this, [this] {
        mnuFilter->setChecked(tblIAdjust->filtered());
        mnuFilterClick();
    });
    connect(mnuExit, &QAction::triggered, this, &QWidget::close);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
        [this] { ui::guarded([this] { mnuEditClick(); }); });
}

// Showing and the list's datasets ----------------------------------------------------------------

void TfrmInvAdjustments::showEvent(QShowEvent *event)
{
    ui::ListForm::showEvent(event);
    if (!event->spontaneous())
        ui::guarded([this] { FormShow(); });
}

void TfrmInvAdjustments::FormShow()
{
    tblIAdjust->first();
    setFiltered(mnuFilter->isChecked());
}

void TfrmInvAdjustments::checkName(const QString &name) const
{
    if (name.compare(QLatin1String("tblIAdjust"), Qt::CaseInsensitive) != 0)
        throw std::logic_error("frmInvAdjustments has no dataset " + name.toStdString());
}

void TfrmInvAdjustments::setDatasetFilter(const QString &name, const QString &text)
{
    checkName(name);
    filterText_ = text;
    tblIAdjust->setFilter(text);
}

void TfrmInvAdjustments::applyFilter(const QString &text)
{
    if (text.isEmpty()) {
        setDatasetFiltered(QStringLiteral("tblIAdjust"), false);
        mnuFilter->setChecked(false);
    } else {
        mnuFilter->setChecked(true);
        setDatasetFilter(QStringLiteral("tblIAdjust"), text);
        setDatasetFiltered(QStringLiteral("tblIAdjust"), true);
    }
    FormShow();
}

bool TfrmInvAdjustments::locateCount(qint64 adjustmentId)
{
    tblIAdjust->refresh();
    return tblIAdjust->locate(QStringLiteral("AdjustmentID"), { adjustmentId });
}

// Commands ---------------------------------------------------------------------------------------

void TfrmInvAdjustments::mnuNewClick()
{
    ui::Hourglass hourglass;
    TfrmInvAdjustment::showNew(db_);
}

void TfrmInvAdjustments::mnuEditClick()
{
    if (tblIAdjust->isEmpty()) {
        mnuNewClick();
        return;
    }
    TfrmInvAdjustment::showCount(
        db_, tblIAdjust->fieldByName(QStringLiteral("AdjustmentID"))->asLargeInt());
}

void TfrmInvAdjustments::tblIAdjustBeforeDelete()
{
    const QString description
        = tblIAdjust->fieldByName(QStringLiteral("AdjDescription"))->asString();
    if (ui::Messages::ask(ui::MessageRequest(ui::MessageKind::Question,
            QStringLiteral("删除盘点 '") + description + QStringLiteral("'?"))
                              .withButtons(ui::Button::Ok | ui::Button::Cancel)
                              .withDefault(ui::Button::Ok))
        != ui::Button::Ok)
        throw ui::Abort();
    // Read as stored now: another copy may have posted it since the list was read.
    store::Statement st
        = db_->prepare(QStringLiteral("SELECT Posted FROM IAdjust WHERE AdjustmentID = ?"));
    st.bind(1, tblIAdjust->fieldByName(QStringLiteral("AdjustmentID"))->asLargeInt());
    if (st.step() && st.columnInt64(0) != 0) {
        throw ui::UserError(QStringLiteral("无法删除盘点 '") + description + QStringLiteral("'")
            + QStringLiteral("...") + QStringLiteral("\r") + QStringLiteral("该盘点已经登帐"));
    }
}

void TfrmInvAdjustments::mnuDeleteClick()
{
    if (tblIAdjust->isEmpty())
        return;
    tblIAdjustBeforeDelete();
    const qint64 id = tblIAdjust->fieldByName(QStringLiteral("AdjustmentID"))->asLargeInt();
    // The count goes with its lines or not at all.
    store::Transaction tx(*db_);
    db_->exec(QStringLiteral("DELETE FROM IAdjDet WHERE AdjustmentID = ?"), { id });
    tblIAdjust->deleteRecord();
    tx.commit();
}

void TfrmInvAdjustments::mnuRefreshClick()
{
    ui::Hourglass hourglass;
    tblIAdjust->refresh();
}

void TfrmInvAdjustments::mnuPostClick()
{
    if (TfrmInvAdjustmentsPost::run(db_))
        tblIAdjust->refresh();
}

TfrmInvAdjustmentsFilter *TfrmInvAdjustments::filterDialog()
{
    auto *dialog = ui::formRegistry().find<TfrmInvAdjustmentsFilter>(u"frmInvAdjustmentsFilter");
    if (!dialog)
        dialog = new TfrmInvAdjustmentsFilter(db_, this);
    dialog->setList(this);
    return dialog;
}

void TfrmInvAdjustments::mnuFilterClick()
{
    filterDialog()->execute();
}

std::unique_ptr<TrptInvAdjustments> TfrmInvAdjustments::makeReport() const
{
    return std::make_unique<TrptInvAdjustments>(db_, filterText_, tblIAdjust->filtered());
}

void TfrmInvAdjustments::mnuPrintClick()
{
    std::shared_ptr<report::PreparedReport> pages;
    {
        ui::Hourglass hourglass;
        std::unique_ptr<TrptInvAdjustments> rpt = makeReport();
        rpt->prepare();
        pages = rpt->pages();
    }
    report::preview(pages);
}

void TfrmInvAdjustments::mnuHelpClick()
{
    TfrmInvAdjustmentsHelp help;
    help.execute();
}

void TfrmInvAdjustments::closeEvent(QCloseEvent *event)
{
    // Counts left unposted are offered for posting; the list closes whatever the answer.
    ui::guarded([this] {
        if (TfrmInvAdjustmentsPost::offer(db_))
            tblIAdjust->refresh();
    });
    ui::ListForm::closeEvent(event);
}

// Help -------------------------------------------------------------------------------------------

TfrmInvAdjustmentsHelp::TfrmInvAdjustmentsHelp(QWidget *parent)
    : ui::Dialog(QStringLiteral("frmInvAdjustmentsHelp"), parent)
{
    setWindowTitle(QStringLiteral("库存盘点 帮助"));
    auto *text = new QLabel(
        QStringLiteral("库存盘点记录一个仓库门市的库存调整：每一行是一个商品和要加到库存数量上的"
                       "数量，负数表示减少（例如 -1 表示丢失或损坏一件）。盘点登帐后才改变库存，"
                       "已登帐的盘点不能修改或删除；要撤销它，请输入一个数量相反的新盘点。"),
        this);
    text->setObjectName(QStringLiteral("lblHelp"));
    text->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addLayout(ui::buttonRow({ ui::okButton(this, &QDialog::accept) }));
    resize(380, 150);
}

} // namespace inventory

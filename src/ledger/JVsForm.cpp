#include "ledger/JVsForm.h"

#include "ledger/JVForm.h"
#include "ledger/JVPosting.h"
#include "ledger/JVsFilterForm.h"
#include "ledger/JVsFindForm.h"
#include "ledger/JVsPostForm.h"
#include "ledger/JVsReport.h"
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
#include <QActionGroup>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShowEvent>
#include <QToolBar>
#include <QVBoxLayout>

#include <stdexcept>
namespace ledger {

namespace {

    const QString kCaption = QStringLiteral("记帐凭证");

    QAction *action(QObject *parent, const char *name, const QString &text)
    {
        auto *a = new QAction(text, parent);
        a->setObjectName(QLatin1String(name));
        return a;
    }

} // namespace

TfrmJVs::TfrmJVs(store::DatabasePtr db, QWidget *parent)
    : ui::ListForm(QStringLiteral("frmJVs"), parent)
    , db_(std::move(db))
{
    setCaptionBase(kCaption);

    tblJV = new store::Table(db_, QStringLiteral("JV"), this);
    tblJV->setObjectName(QStringLiteral("tblJV"));
    tblJV->setIndexName(QStringLiteral("PeriodJVNumberDESC"));
    tblJV->addCalcField(QStringLiteral("Periodppyyyy"), store::FieldType::Text, 7);
    tblJV->addCalcField(QStringLiteral("SourceType"), store::FieldType::Text, 18);
    tblJV->hooks.calcFields = [](store::Dataset &ds) {
        ds.fieldByName(QStringLiteral("Periodppyyyy"))->setAsString(ledger::periodText(ds));
        ds.fieldByName(QStringLiteral("SourceType"))
            ->setAsString(ds.fieldByName(QStringLiteral("Source"))->asString() + QLatin1Char(' ')
                + ds.fieldByName(QStringLiteral("TransType"))->asString());
    };
    tblJV->fieldByName(QStringLiteral("TransDate"))->hooks.getText
        = [](const store::Field &f, bool) {
              return report::displayText(f.value(), QStringLiteral("yyyy mmm dd"));
          };
    tblJV->fieldByName(QStringLiteral("Posted"))->hooks.getText = [](const store::Field &f, bool) {
        return f.asBool() ? QStringLiteral("是") : QStringLiteral("否");
    };

    tblJVDet = new store::Table(db_, QStringLiteral("JVDet"), this);
    tblJVDet->setObjectName(QStringLiteral("tblJVDet"));

    dsJV = new ui::DataSource(tblJV, this);
    dsJV->setObjectName(QStringLiteral("dsJV"));

    buildWindow();

    tblJV->open();
    tblJVDet->setMasterSource(tblJV, QStringLiteral("JVID"), QStringLiteral("JVID"));
    tblJVDet->open();
    scaleListWindow(DBGrid1);
}

TfrmJVs::~TfrmJVs() = default;

void TfrmJVs::buildWindow()
{
    DBGrid1 = new ui::DbGrid(dsJV, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setColumns({
        ui::GridColumn(QStringLiteral("Periodppyyyy"), QStringLiteral("会计期间"), 64)
            .withAlignment(Qt::AlignRight | Qt::AlignVCenter),
        ui::GridColumn(QStringLiteral("JVNumber"), QStringLiteral("编号"), 64),
        ui::GridColumn(QStringLiteral("SourceType"), QStringLiteral("来源"), 100),
        ui::GridColumn(QStringLiteral("TransDate"), QStringLiteral("交易日期"), 96),
        ui::GridColumn(QStringLiteral("TransDescription"), QStringLiteral("摘要"), 220),
        ui::GridColumn(QStringLiteral("JVAmount"), QStringLiteral("金额"), 110,
            QStringLiteral("#,###,##0.00#;(#,###,##0.00#)")),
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
    mnuFind = action(this, "mnuFind", QStringLiteral("查询(&F)..."));
    mnuFind->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    mnuPost = action(this, "mnuPost", QStringLiteral("登帐(&P)..."));
    mnuFilter = action(this, "mnuFilter", QStringLiteral("筛选(&F)..."));
    mnuFilter->setCheckable(true);
    mnuSortAscending = action(this, "mnuSortAscending", QStringLiteral("向上(&A)"));
    mnuSortDescending = action(this, "mnuSortDescending", QStringLiteral("向下(&D)"));
    mnuSortNumber = action(this, "mnuSortNumber", QStringLiteral("编号(&J)"));
    for (QAction *a : { mnuSortAscending, mnuSortDescending, mnuSortNumber })
        a->setCheckable(true);
    mnuSortDescending->setChecked(true);
    mnuRefresh = action(this, "mnuRefresh", QStringLiteral("刷新(&R)"));
    mnuRefresh->setShortcut(QKeySequence(Qt::Key_F5));
    mnuHelp = action(this, "mnuHelp", QStringLiteral("记帐凭证 帮助(&H)"));

    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    QMenu *file = MainMenu1->addMenu(QStringLiteral("文件(&F)"));
    file->addAction(mnuPrint);
    file->addSeparator();
    file->addAction(mnuExit);
    QMenu *records = MainMenu1->addMenu(QStringLiteral("记录(&R)"));
    records->addActions({ mnuNew, mnuEdit, mnuDelete });
    records->addSeparator();
    records->addAction(mnuFind);
    records->addSeparator();
    records->addAction(mnuPost);
    QMenu *view = MainMenu1->addMenu(QStringLiteral("查看(&V)"));
    view->addAction(mnuFilter);
    QMenu *sort = view->addMenu(QStringLiteral("排序(&S)"));
    QMenu *byDate = sort->addMenu(QStringLiteral("日期(&P)"));
    mnuSortDate = byDate->menuAction();
    mnuSortDate->setObjectName(QStringLiteral("mnuSortDate"));
    mnuSortDate->setCheckable(true);
    mnuSortDate->setChecked(true);
    byDate->addActions({ mnuSortAscending, mnuSortDescending });
    sort->addAction(mnuSortNumber);
    view->addSeparator();
    view->addAction(mnuRefresh);
    MainMenu1->addMenu(QStringLiteral("帮助(&H)"))->addAction(mnuHelp);

    btnNew = action(this, "btnNew", QStringLiteral("新建(&N)"));
    btnEdit = action(this, "btnEdit", QStringLiteral("编辑(&E)"));
    btnDelete = action(this, "btnDelete", QStringLiteral("删除(&D)"));
    btnFilter = action(this, "btnFilter", QStringLiteral("筛选(&T)"));
    btnFind = action(this, "btnFind", QStringLiteral("查询(&I)"));
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBar1->addActions({ btnNew, btnEdit, btnDelete });
    ToolBar1->addSeparator();
    ToolBar1->addActions({ btnFilter, btnFind });
    setSizeRestorePanel(ToolBar1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    QAction *popNew = PopupMenu1->addAction(QStringLiteral("新建"));
    QAction *popEdit = PopupMenu1->addAction(QStringLiteral("编辑"));
    QAction *popDelete = PopupMenu1->addAction(QStringLiteral("删除"));
    layOutList(MainMenu1, ToolBar1, DBGrid1, PopupMenu1);
    resize(720, 420);

    const struct
    {
        QAction *action;
        void (TfrmJVs::*handler)();
    } commands[] = {
        { mnuPrint, &TfrmJVs::mnuPrintClick },
        { mnuNew, &TfrmJVs::mnuNewClick },
        { btnNew, &TfrmJVs::mnuNewClick },
        { popNew, &TfrmJVs::mnuNewClick },
        { mnuEdit, &TfrmJVs::mnuEditClick },
        { btnEdit, &TfrmJVs::mnuEditClick },
        { popEdit, &TfrmJVs::mnuEditClick },
        { mnuDelete, &TfrmJVs::mnuDeleteClick },
        { btnDelete, &TfrmJVs::mnuDeleteClick },
        { popDelete, &TfrmJVs::mnuDeleteClick },
        { mnuFind, &TfrmJVs::mnuFindClick },
        { btnFind, &TfrmJVs::mnuFindClick },
        { mnuPost, &TfrmJVs::mnuPostClick },
        { btnFilter, &TfrmJVs::mnuFilterClick },
        { mnuSortAscending, &TfrmJVs::mnuSortAscendingClick },
        { mnuSortDescending, &TfrmJVs::mnuSortDescendingClick },
        { mnuSortNumber, &TfrmJVs::mnuSortNumberClick },
        { mnuRefresh, &TfrmJVs::mnuRefreshClick },
        { mnuHelp, &TfrmJVs::mnuHelpClick },
    };
    for (const auto &c : commands)
        ui::connectHandler(c.action, &QAction::triggered, this, c.handler);
    // The check mark of mnuFilter says whether a filter applies, not what
    // the click made of it.
    ui::connectHandler(mnuFilter, &QAction::triggered, this, [this] {
        mnuFilter->setChecked(tblJV->filtered());
        mnuFilterClick();
    });
    connect(mnuExit, &QAction::triggered, this, &QWidget::close);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
        [this] { ui::guarded([this] { mnuEditClick(); }); });
}

// Showing ----------------------------------------------------------------------------------------

void TfrmJVs::showEvent(QShowEvent *event)
{
    ui::ListForm::showEvent(event);
    if (!event->spontaneous())
        ui::guarded([this] { FormShow(); });
}

void TfrmJVs::FormShow()
{
    tblJV->first();
    setFiltered(mnuFilter->isChecked());
}

void TfrmJVs::checkName(const QString &name) const
{
    if (name.compare(QLatin1String("tblJV"), Qt::CaseInsensitive) != 0)
        throw std::logic_error("frmJVs has no dataset " + name.toStdString());
}

void TfrmJVs::setDatasetFilter(const QString &name, const QString &text)
{
    checkName(name);
    filterText_ = text;
    const store::FilterSql where = ledger::tableFilter(*tblJV, text);
    tblJV->setFilterWhere(where.where, where.values);
}

void TfrmJVs::applyFilter(const QString &text)
{
    if (text.isEmpty()) {
        setDatasetFiltered(QStringLiteral("tblJV"), false);
        mnuFilter->setChecked(false);
    } else {
        mnuFilter->setChecked(true);
        setDatasetFilter(QStringLiteral("tblJV"), text);
        setDatasetFiltered(QStringLiteral("tblJV"), true);
    }
    FormShow();
}

bool TfrmJVs::locateVoucher(qint64 jvId)
{
    tblJV->refresh();
    return tblJV->locate(QStringLiteral("JVID"), { jvId });
}

// Commands ---------------------------------------------------------------------------------------

void TfrmJVs::mnuNewClick()
{
    TfrmJV::showNew(db_);
}

void TfrmJVs::mnuEditClick()
{
    if (tblJV->isEmpty()) {
        mnuNewClick();
        return;
    }
    TfrmJV::showVoucher(db_, tblJV->fieldByName(QStringLiteral("JVID"))->asLargeInt());
}

qint64 TfrmJVs::currentNumber() const
{
    return tblJV->fieldByName(QStringLiteral("JVNumber"))->asLargeInt();
}

void TfrmJVs::tblJVBeforeDelete()
{
    const QString number = QString::number(currentNumber());
    if (ui::Messages::ask(ui::MessageRequest(ui::MessageKind::Question,
            QStringLiteral("删除凭证 '") + number + QStringLiteral("'") + QStringLiteral("?"))
                              .withButtons(ui::Button::Ok | ui::Button::Cancel)
                              .withDefault(ui::Button::Ok))
        != ui::Button::Ok)
        throw ui::Abort();
    const QString refused = QStringLiteral("无法删除该凭证 '") + number + QStringLiteral("'")
        + QStringLiteral("...") + QStringLiteral("\r");
    if (tblJV->fieldByName(QStringLiteral("Source"))->asString() != ledger::manualSource())
        throw ui::UserError(refused + QStringLiteral("该凭证来源不是总帐"));
    // Read as stored now: another copy may have posted it since the list was read.
    store::Statement st = db_->prepare(QStringLiteral("SELECT Posted FROM JV WHERE JVID = ?"));
    st.bind(1, tblJV->fieldByName(QStringLiteral("JVID"))->asLargeInt());
    if (st.step() && st.columnInt64(0) != 0) {
        throw ui::UserError(refused + QStringLiteral("该凭证已经过帐.") + QStringLiteral("\r")
            + QStringLiteral("(已过帐凭证通过\"编辑\"窗体可以被\"反过帐\")."));
    }
}

void TfrmJVs::mnuDeleteClick()
{
    if (tblJV->isEmpty())
        return;
    tblJVBeforeDelete();
    const qint64 id = tblJV->fieldByName(QStringLiteral("JVID"))->asLargeInt();
    // The voucher goes with its lines or not at all; JVCtl is left alone, so
    // the number is not given again.
    store::Transaction tx(*db_);
    db_->exec(QStringLiteral("DELETE FROM JVDet WHERE JVID = ?"), { id });
    tblJV->deleteRecord();
    tx.commit();
}

void TfrmJVs::setOrder(const QString &indexName)
{
    ui::Hourglass hourglass;
    tblJV->setIndexName(indexName);
    tblJV->first();
}

void TfrmJVs::mnuSortAscendingClick()
{
    setOrder(QStringLiteral("PeriodJVNumber"));
    mnuSortDate->setChecked(true);
    mnuSortAscending->setChecked(true);
    mnuSortDescending->setChecked(false);
    mnuSortNumber->setChecked(false);
}

void TfrmJVs::mnuSortDescendingClick()
{
    setOrder(QStringLiteral("PeriodJVNumberDESC"));
    mnuSortDate->setChecked(true);
    mnuSortDescending->setChecked(true);
    mnuSortAscending->setChecked(false);
    mnuSortNumber->setChecked(false);
}

void TfrmJVs::mnuSortNumberClick()
{
    setOrder(QStringLiteral("JVNumber"));
    mnuSortNumber->setChecked(true);
    mnuSortAscending->setChecked(false);
    mnuSortDescending->setChecked(false);
}

void TfrmJVs::mnuRefreshClick()
{
    tblJV->refresh();
}

void TfrmJVs::mnuPostClick()
{
    if (TfrmJVsPost::run(db_))
        tblJV->refresh();
}

TfrmJVsFilter *TfrmJVs::filterDialog()
{
    auto *dialog = ui::formRegistry().find<TfrmJVsFilter>(u"frmJVsFilter");
    if (!dialog)
        dialog = new TfrmJVsFilter(this);
    dialog->setList(this);
    return dialog;
}

TfrmJVsFind *TfrmJVs::findDialog()
{
    auto *dialog = ui::formRegistry().find<TfrmJVsFind>(u"frmJVsFind");
    if (!dialog)
        dialog = new TfrmJVsFind(this);
    dialog->setList(this);
    return dialog;
}

void TfrmJVs::mnuFilterClick()
{
    filterDialog()->execute();
}

void TfrmJVs::mnuFindClick()
{
    findDialog()->execute();
}

std::unique_ptr<TrptJVs> TfrmJVs::makeReport() const
{
    return std::make_unique<TrptJVs>(db_, tblJV->indexName(), filterText_, tblJV->filtered());
}

void TfrmJVs::mnuPrintClick()
{
    std::shared_ptr<report::PreparedReport> pages;
    {
        ui::Hourglass hourglass;
        std::unique_ptr<TrptJVs> rpt = makeReport();
        rpt->prepare();
        pages = rpt->pages();
    }
    report::preview(pages);
}

void TfrmJVs::mnuHelpClick()
{
    TfrmJVsHelp help;
    help.execute();
}

void TfrmJVs::closeEvent(QCloseEvent *event)
{
    // Vouchers left unposted are offered for posting; the list closes
    // whatever the answer.
    ui::guarded([this] {
        if (TfrmJVsPost::offer(db_))
            tblJV->refresh();
    });
    ui::ListForm::closeEvent(event);
}

// Help -------------------------------------------------------------------------------------------

TfrmJVsHelp::TfrmJVsHelp(QWidget *parent)
    : ui::Dialog(QStringLiteral("frmJVsHelp"), parent)
{
    setWindowTitle(QStringLiteral("记帐凭证 帮助"));
    auto *text = new QLabel(
        QStringLiteral(
            "数据从应收账款和应付账款自动通过记帐凭证以收入和费用等分类传递到总帐系统。"),
        this);
    text->setObjectName(QStringLiteral("lblHelp"));
    text->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addLayout(ui::buttonRow({ ui::okButton(this, &QDialog::accept) }));
    resize(360, 120);
}

} // namespace ledger

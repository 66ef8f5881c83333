#include "inventory/ReceiptsForm.h"

#include "inventory/ReceiptForm.h"
#include "inventory/ReceiptsFilterForm.h"
#include "inventory/ReceiptsFindForm.h"
#include "inventory/ReceiptsPostForm.h"
#include "inventory/ReceiptsReport.h"
#include "report/Format.h"
#include "report/PreviewWindow.h"
#include "store/Filter.h"
#include "store/SchemaLookup.h"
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

    ReceiptListWords receiptListWords()
    {
        return { QStringLiteral("frmInvReceipts"), QStringLiteral("进货单"),
            QStringLiteral("IReceipt"), QStringLiteral("ReceiptID"), QStringLiteral("IRecDet"),
            QStringLiteral("入库单"), QStringLiteral("进货单 帮助(&H)"), true };
    }

    ReceiptListWords returnListWords()
    {
        return { QStringLiteral("frmUnInvReceipts"), QStringLiteral("进货退货单"),
            QStringLiteral("UnIReceipt"), QStringLiteral("UnReceiptID"),
            QStringLiteral("UnIRecDet"), QStringLiteral("进货退货单"),
            QStringLiteral("进货退货单 帮助(&H)"), false };
    }

    template <class Dialog> Dialog *keptDialog(ReceiptList *list, const char16_t *name)
    {
        auto *dialog = ui::formRegistry().find<Dialog>(name);
        if (!dialog) {
            if constexpr (std::is_constructible_v<Dialog, store::DatabasePtr, ReceiptList *>)
                dialog = new Dialog(list->database(), list);
            else
                dialog = new Dialog(list);
        }
        dialog->setList(list);
        return dialog;
    }

} // namespace

ReceiptList::ReceiptList(ReceiptListWords words, store::DatabasePtr db, QWidget *parent)
    : ui::ListForm(words.formName, parent)
    , words_(std::move(words))
    , db_(std::move(db))
{
    setCaptionBase(words_.caption);

    auto *vendors = new store::Table(db_, QStringLiteral("Vendor"), this);
    vendors->setObjectName(QStringLiteral("tblVendor"));
    vendors->setReadOnly(true);
    auto *warehouses = new store::Table(db_, QStringLiteral("Warehse"), this);
    warehouses->setObjectName(QStringLiteral("tblWarehse"));
    warehouses->setReadOnly(true);

    tblReceipt = new store::Table(db_, words_.table, this);
    tblReceipt->setObjectName(QStringLiteral("tbl") + words_.table);
    tblReceipt->setIndexName(QStringLiteral("PeriodDateDESC"));
    addReceiptListFields(*tblReceipt, vendors, warehouses);
    tblReceipt->fieldByName(QStringLiteral("ReceiptDate"))->hooks.getText
        = [](const store::Field &f, bool) {
              return report::displayText(f.value(), QStringLiteral("yyyy mmm dd"));
          };
    tblReceipt->fieldByName(QStringLiteral("Posted"))->hooks.getText
        = [](const store::Field &f, bool) {
              return f.asBool() ? QStringLiteral("是") : QStringLiteral("否");
          };
    dsReceipt = new ui::DataSource(tblReceipt, this);
    dsReceipt->setObjectName(QStringLiteral("ds") + words_.table);

    buildWindow();

    vendors->open();
    warehouses->open();
    tblReceipt->open();
    scaleListWindow(DBGrid1);
}

ReceiptList::~ReceiptList() = default;

void ReceiptList::buildWindow()
{
    DBGrid1 = new ui::DbGrid(dsReceipt, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setColumns({
        ui::GridColumn(QStringLiteral("Periodppyyyy"), QStringLiteral("月份"), 64)
            .withAlignment(Qt::AlignRight | Qt::AlignVCenter),
        ui::GridColumn(QStringLiteral("ReceiptDate"), QStringLiteral("日期"), 96),
        ui::GridColumn(QStringLiteral("ReceiptNo"), QStringLiteral("编号"), 80),
        ui::GridColumn(QStringLiteral("PurchaseOrderNo"), QStringLiteral("订单号"), 80),
        ui::GridColumn(QStringLiteral("VendorName"), QStringLiteral("供应商"), 200),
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
    mnuFind = action(this, "mnuFind", QStringLiteral("查询(&F)..."));
    mnuFind->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    mnuPost = action(this, "mnuPost", QStringLiteral("登帐(&P)..."));
    mnuFilter = action(this, "mnuFilter", QStringLiteral("筛选(&F)..."));
    mnuFilter->setCheckable(true);
    mnuRefresh = action(this, "mnuRefresh", QStringLiteral("刷新(&R)"));
    mnuRefresh->setShortcut(QKeySequence(Qt::Key_F5));
    mnuHelp = action(this, "mnuHelp", words_.helpText);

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
    view->addSeparator();
    view->addAction(mnuRefresh);
    MainMenu1->addMenu(QStringLiteral("帮助(&H)"))->addAction(mnuHelp);

    QAction *btnNew = action(this, "btnNew", QStringLiteral("新建(&N)"));
    QAction *btnEdit = action(this, "btnEdit", QStringLiteral("编辑(&E)"));
    QAction *btnDelete = action(this, "btnDelete", QStringLiteral("删除(&D)"));
    QAction *btnFilter = action(this, "btnFilter", QStringLiteral("筛选(&T)"));
    QAction *btnFind = action(this, "btnFind", QStringLiteral("查询(&I)"));
    QAction *btnPost = action(this, "btnPost", QStringLiteral("登帐(&P)"));
    QAction *btnPrint = action(this, "btnPrint", QStringLiteral("打印(&R)"));
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBar1->addActions({ btnNew, btnEdit, btnDelete });
    ToolBar1->addSeparator();
    ToolBar1->addActions({ btnFilter, btnFind });
    ToolBar1->addSeparator();
    ToolBar1->addActions({ btnPost, btnPrint });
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
        void (ReceiptList::*handler)();
    } commands[] = {
        { mnuPrint, &ReceiptList::mnuPrintClick },
        { btnPrint, &ReceiptList::mnuPrintClick },
        { mnuNew, &ReceiptList::mnuNewClick },
        { btnNew, &ReceiptList::mnuNewClick },
        { popNew, &ReceiptList::mnuNewClick },
        { mnuEdit, &ReceiptList::mnuEditClick },
        { btnEdit, &ReceiptList::mnuEditClick },
        { popEdit, &ReceiptList::mnuEditClick },
        { mnuDelete, &ReceiptList::mnuDeleteClick },
        { btnDelete, &ReceiptList::mnuDeleteClick },
        { popDelete, &ReceiptList::mnuDeleteClick },
        { mnuFind, &ReceiptList::mnuFindClick },
        { btnFind, &ReceiptList::mnuFindClick },
        { mnuPost, &ReceiptList::mnuPostClick },
        { btnPost, &ReceiptList::mnuPostClick },
        { btnFilter, &ReceiptList::mnuFilterClick },
        { mnuRefresh, &ReceiptList::mnuRefreshClick },
        { mnuHelp, &ReceiptList::mnuHelpClick },
    };
    for (const auto &c : commands)
        ui::connectHandler(c.action, &QAction::triggered, this, c.handler);
    // The check mark of mnuFilter says whether a filter applies, not what the click made of it.
    ui::connectHandler(mnuFilter, &QAction::triggered, this, [this] {
        mnuFilter->setChecked(tblReceipt->filtered());
        mnuFilterClick();
    });
    connect(mnuExit, &QAction::triggered, this, &QWidget::close);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
        [this] { ui::guarded([this] { mnuEditClick(); }); });
}

// Showing and datasets ------------------------------------------------------------------------

void ReceiptList::showEvent(QShowEvent *event)
{
    ui::ListForm::showEvent(event);
    if (!event->spontaneous())
        ui::guarded([this] { FormShow(); });
}

void ReceiptList::FormShow()
{
    tblReceipt->first();
    setFiltered(mnuFilter->isChecked());
}

void ReceiptList::checkName(const QString &name) const
{
    // The main menu's commands name the receipt table for both lists.
    if (name.compare(tblReceipt->objectName(), Qt::CaseInsensitive) != 0
        && name.compare(QLatin1String("tblIReceipt"), Qt::CaseInsensitive) != 0)
        throw std::logic_error(
            objectName().toStdString() + " has no dataset " + name.toStdString());
}

void ReceiptList::refreshDataset(const QString &name)
{
    checkName(name);
    tblReceipt->refresh();
}

void ReceiptList::setDatasetFilter(const QString &name, const QString &text)
{
    checkName(name);
    filterText_ = text;
    const store::TableDef *def = tblReceipt->definition();
    const store::FilterSql where = store::parseFilter(
        text, def ? store::tableFilterResolver(*def) : store::FilterResolver {});
    tblReceipt->setFilterWhere(where.where, where.values);
}

void ReceiptList::setDatasetFiltered(const QString &name, bool filtered)
{
    checkName(name);
    tblReceipt->setFiltered(filtered);
}

void ReceiptList::applyFilter(const QString &text)
{
    if (text.isEmpty()) {
        setDatasetFiltered(tblReceipt->objectName(), false);
        mnuFilter->setChecked(false);
    } else {
        mnuFilter->setChecked(true);
        setDatasetFilter(tblReceipt->objectName(), text);
        setDatasetFiltered(tblReceipt->objectName(), true);
    }
    FormShow();
}

bool ReceiptList::findNumber(const QString &number)
{
    return tblReceipt->locate(QStringLiteral("ReceiptNo"), { number });
}

void ReceiptList::locateDocument(qint64 id)
{
    tblReceipt->refresh();
    tblReceipt->locate(words_.keyField, { id });
}

// Commands --------------------------------------------------------------------------------------

void ReceiptList::mnuNewClick()
{
    showNew();
}

void ReceiptList::mnuEditClick()
{
    if (tblReceipt->isEmpty()) {
        mnuNewClick();
        return;
    }
    showDocument(tblReceipt->fieldByName(words_.keyField)->asLargeInt());
}

void ReceiptList::mnuDeleteClick()
{
    if (tblReceipt->isEmpty())
        return;
    const QString number = tblReceipt->fieldByName(QStringLiteral("ReceiptNo"))->asString();
    const qint64 id = tblReceipt->fieldByName(words_.keyField)->asLargeInt();
    if (ui::Messages::ask(ui::MessageRequest(ui::MessageKind::Question,
            QStringLiteral("删除") + words_.documentWord + QStringLiteral(" '") + number
                + QStringLiteral("'?"))
                              .withButtons(ui::Button::Ok | ui::Button::Cancel)
                              .withDefault(ui::Button::Ok))
        != ui::Button::Ok)
        return;
    // Read as stored now: another copy may have posted it since the list was read.
    store::Statement st = db_->prepare(
        QStringLiteral("SELECT Posted FROM %1 WHERE %2 = ?").arg(words_.table, words_.keyField));
    st.bind(1, id);
    if (st.step() && st.columnInt64(0) != 0) {
        throw ui::UserError(QStringLiteral("无法删除") + words_.documentWord + QStringLiteral(" '")
            + number + QStringLiteral("'") + QStringLiteral("...") + QStringLiteral("\r")
            + QStringLiteral("该单据已经登帐"));
    }
    // The document goes with its lines or not at all; its number stays used.
    store::Transaction tx(*db_);
    db_->exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(words_.lineTable, words_.keyField),
        { id });
    tblReceipt->deleteRecord();
    tx.commit();
}

void ReceiptList::mnuRefreshClick()
{
    ui::Hourglass hourglass;
    tblReceipt->refresh();
}

void ReceiptList::offerPosting(bool always)
{
    std::unique_ptr<ReceiptsPostDialog> dialog;
    {
        ui::Hourglass hourglass;
        dialog = makePostDialog();
    }
    if (!always && dialog->recordCount() == 0)
        return;
    if (dialog->execute() == QDialog::Accepted)
        tblReceipt->refresh();
}

void ReceiptList::mnuPostClick()
{
    offerPosting(true);
}

void ReceiptList::mnuFilterClick()
{
    filterDialog()->execute();
}

void ReceiptList::mnuFindClick()
{
    findDialog()->execute();
}

void ReceiptList::mnuPrintClick()
{
    std::shared_ptr<report::PreparedReport> pages;
    {
        ui::Hourglass hourglass;
        std::unique_ptr<report::Report> rpt = makeReport();
        rpt->prepare();
        pages = rpt->pages();
    }
    report::preview(pages);
}

void ReceiptList::mnuHelpClick()
{
    if (!words_.hasHelp)
        return;
    TfrmInvReceiptsHelp help;
    help.execute();
}

void ReceiptList::closeEvent(QCloseEvent *event)
{
    // Documents left unposted are offered for posting; the list closes whatever the answer.
    ui::guarded([this] { offerPosting(false); });
    ui::ListForm::closeEvent(event);
}

// The two lists ----------------------------------------------------------------------------------

TfrmInvReceipts::TfrmInvReceipts(store::DatabasePtr db, QWidget *parent)
    : ReceiptList(receiptListWords(), std::move(db), parent)
{ }

std::unique_ptr<report::Report> TfrmInvReceipts::makeReport() const
{
    return std::make_unique<TrptInvReceipts>(database(), filterText(), tblReceipt->filtered());
}

ReceiptsFilterDialog *TfrmInvReceipts::filterDialog()
{
    return keptDialog<TfrmInvReceiptsFilter>(this, u"frmInvReceiptsFilter");
}

ReceiptsFindDialog *TfrmInvReceipts::findDialog()
{
    return keptDialog<TfrmInvReceiptsFind>(this, u"frmInvReceiptsFind");
}

void TfrmInvReceipts::showNew()
{
    TfrmInvReceipt::showNew(database());
}

void TfrmInvReceipts::showDocument(qint64 id)
{
    TfrmInvReceipt::showReceipt(database(), id);
}

std::unique_ptr<ReceiptsPostDialog> TfrmInvReceipts::makePostDialog()
{
    return std::make_unique<TfrmInvReceiptsPost>(database());
}

TfrmUnInvReceipts::TfrmUnInvReceipts(store::DatabasePtr db, QWidget *parent)
    : ReceiptList(returnListWords(), std::move(db), parent)
{ }

std::unique_ptr<report::Report> TfrmUnInvReceipts::makeReport() const
{
    return std::make_unique<TrptUnInvReceipts>(database(), filterText(), tblReceipt->filtered());
}

ReceiptsFilterDialog *TfrmUnInvReceipts::filterDialog()
{
    return keptDialog<TfrmUnInvReceiptsFilter>(this, u"frmUnInvReceiptsFilter");
}

ReceiptsFindDialog *TfrmUnInvReceipts::findDialog()
{
    return keptDialog<TfrmUnInvReceiptsFind>(this, u"frmUnInvReceiptsFind");
}

void TfrmUnInvReceipts::showNew()
{
    TfrmUnInvReceipt::showNew(database());
}

void TfrmUnInvReceipts::showDocument(qint64 id)
{
    TfrmUnInvReceipt::showReceipt(database(), id);
}

std::unique_ptr<ReceiptsPostDialog> TfrmUnInvReceipts::makePostDialog()
{
    return std::make_unique<TfrmUnInvReceiptsPost>(database());
}

// Help -------------------------------------------------------------------------------------------

TfrmInvReceiptsHelp::TfrmInvReceiptsHelp(QWidget *parent)
    : ui::Dialog(QStringLiteral("frmInvReceiptsHelp"), parent)
{
    setWindowTitle(QStringLiteral("进货单 帮助"));
    auto *text = new QLabel(
        QStringLiteral(
            "进货单：凡是采购或者临时调货的商品都需要填写进货单进相应的仓库或者门市，进货单的进价"
            "必须与商品资料中的进价相同，如果同一商品不同时期的进价不同，则必须在商品资料中分别输入"
            "该商品的不同价位资料，也就是在商品资料中同一商品如：鼠标可以有不同的进价，但都属于不同"
            "的商品编号，这样在填写进库单时，就可以选择相应的价位的鼠标。同时填写完毕后，必须执行登"
            "帐"
            "操作，才能在登录到库存汇总中，但是如果进行了登帐操作，该单据就无法再删除了！但是库存商"
            "品"
            "可以在库存盘点中进行盘点操作，如：产品损坏或者样品等等。"),
        this);
    text->setObjectName(QStringLiteral("lblHelp"));
    text->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addLayout(ui::buttonRow({ ui::okButton(this, &QDialog::accept) }));
    resize(420, 220);
}

} // namespace inventory

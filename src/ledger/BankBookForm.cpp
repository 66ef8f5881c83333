#include "ledger/BankBookForm.h"

#include "ledger/BankBook.h"
#include "ui/Actions.h"
#include "ui/Errors.h"
#include "ui/Hourglass.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QTableWidget>
#include <QVBoxLayout>
namespace ledger {

TfrmBankBook::TfrmBankBook(const store::DatabasePtr &db, QWidget *parent)
    : ui::ListForm(QStringLiteral("frmBankBook"), parent)
    , db_(db)
{
    setCaptionBase(QStringLiteral("银行存折"));
    setHelpContext(340);

    auto *menu = new QMenuBar(this);
    menu->setObjectName(QStringLiteral("MainMenu"));
    QMenu *file = menu->addMenu(QStringLiteral("文件(&F)"));
    mnuExit = ui::addCommand(file, QStringLiteral("mnuExit"), QStringLiteral("退出(&X)"), this,
        &TfrmBankBook::mnuExitClick);
    QMenu *view = menu->addMenu(QStringLiteral("查看(&V)"));
    mnuRefresh = ui::addCommand(view, QStringLiteral("mnuRefresh"), QStringLiteral("刷新(&R)"),
        this, &TfrmBankBook::Refresh);
    QMenu *help = menu->addMenu(QStringLiteral("帮助(&H)"));
    mnuHelp = new QAction(QStringLiteral("银行存折 帮助(&H)"), this);
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    help->addAction(mnuHelp);

    cboBank = new QComboBox(this);
    cboBank->setObjectName(QStringLiteral("cboBank"));
    cboBank->setMinimumWidth(200);
    loadBanks();
    connect(cboBank, &QComboBox::activated, this, [this] { ui::guarded([this] { Refresh(); }); });

    StringGrid1 = new QTableWidget(1, 5, this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setHorizontalHeaderLabels({ QStringLiteral("日期"), QStringLiteral("编号"),
        QStringLiteral("摘要"), QStringLiteral("金额"), QStringLiteral("余额") });
    const int widths[] = { 58, 67, 278, 82, 82 };
    int total = 0;
    for (int i = 0; i < 5; ++i) {
        StringGrid1->setColumnWidth(i, widths[i]);
        total += widths[i];
    }
    StringGrid1->verticalHeader()->hide();
    StringGrid1->verticalHeader()->setDefaultSectionSize(17);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto *top = new QWidget(this);
    auto *topRow = new QHBoxLayout(top);
    topRow->addWidget(new QLabel(QStringLiteral("银行:"), top));
    topRow->addWidget(cboBank);
    topRow->addStretch();
    setSizeRestorePanel(top);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setMenuBar(menu);
    layout->addWidget(top);
    layout->addWidget(StringGrid1, 1);
    resize(total + 4 + 20, 400);
}

void TfrmBankBook::loadBanks()
{
    const QVariant chosen = cboBank->currentData();
    cboBank->clear();
    store::Statement st
        = db_->prepare(QStringLiteral("SELECT BankID, BankName FROM Bank ORDER BY BankName"));
    while (st.step())
        cboBank->addItem(st.column(1).toString(), st.columnInt64(0));
    cboBank->setCurrentIndex(chosen.isValid() ? cboBank->findData(chosen) : -1);
}

qint64 TfrmBankBook::bankId() const
{
    return cboBank->currentIndex() < 0 ? 0 : cboBank->currentData().toLongLong();
}

void TfrmBankBook::SetBankID(qint64 id)
{
    loadBanks();
    cboBank->setCurrentIndex(cboBank->findData(id));
}

void TfrmBankBook::SetDefaultBankID()
{
    SetBankID(ledger::defaultBankId(*db_));
}

void TfrmBankBook::Refresh()
{
    const qint64 bank = bankId();
    if (!bank)
        return;
    ui::Hourglass hourglass;
    const QVector<ledger::BankBookRow> rows
        = ledger::readBankBook(*db_, ledger::bankAccountOf(*db_, bank));
    StringGrid1->clearContents();
    StringGrid1->setRowCount(rows.isEmpty() ? 1 : int(rows.size()));
    const QLocale locale;
    for (int r = 0; r < rows.size(); ++r) {
        const ledger::BankBookRow &row = rows[r];
        const QString cells[]
            = { locale.toString(row.date, QStringLiteral("dd MMM yy")), row.number, row.text,
                  ledger::bankBookAmount(row.amount), ledger::bankBookAmount(row.balance) };
        for (int c = 0; c < 5; ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            if (c >= 3)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            StringGrid1->setItem(r, c, item);
        }
    }
    const int last = StringGrid1->rowCount() - 1;
    StringGrid1->selectRow(last);
    StringGrid1->scrollToBottom();
}

} // namespace ledger

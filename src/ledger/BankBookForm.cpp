/*
 * Lets the user pick a bank and lists the movements of its ledger account in a read-only grid. The
 * combo holds each bank's key as item data; Refresh takes the key from there, finds the ledger
 * account, reads its rows and rebuilds the grid. Setting the bank from code only moves the combo,
 * so the caller refreshes afterwards, while a pick by the user refreshes at once. A delegate
 * paints the cells, and the date column's width is measured with the same format the dates are
 * written in.
 */
#include "ledger/BankBookForm.h"

#include "core/LookUpsData.h"
#include "ledger/BankBook.h"
#include "ui/Actions.h"
#include "ui/Application.h"
#include "ui/Errors.h"
#include "ui/Help.h"
#include "ui/Hourglass.h"
#include "ui/Scaling.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace ledger {

namespace {

    constexpr int amountColumn = 3;
    constexpr int balanceColumn = 4;

    // Shared by the delegate and the headings, so both treat the same columns as money.
    bool isMoneyColumn(int column)
    {
        return column == amountColumn || column == balanceColumn;
    }

    // The cells as the book draws them: the background cleared (the highlight on the selected
    // row), amounts and balances right-aligned 3 pixels from the right edge, the other texts 2
    // pixels in from the left.
    class BankBookCells : public QStyledItemDelegate
    {
    public:
        using QStyledItemDelegate::QStyledItemDelegate;

        void paint(QPainter *painter, const QStyleOptionViewItem &option,
            const QModelIndex &index) const override
        {
            const bool selected = option.state & QStyle::State_Selected;
            const QPalette &palette = option.palette;
            painter->save();
            painter->fillRect(option.rect, selected ? palette.highlight() : palette.base());
            painter->setPen(selected ? palette.highlightedText().color() : palette.text().color());
            const bool money = isMoneyColumn(index.column());
            // Only the side the text is aligned to is inset: in a cell 82 wide a money text gets
            // 79 pixels, ending 3 short of the edge, and another text gets 80, starting 2 in.
            const QRect text = option.rect.adjusted(money ? 0 : 2, 0, money ? -3 : 0, 0);
            painter->drawText(text, Qt::AlignVCenter | (money ? Qt::AlignRight : Qt::AlignLeft),
                index.data(Qt::DisplayRole).toString());
            painter->restore();
        }
    };

    const QString dateFormat = QStringLiteral("dd MMM yy");

    // The date column at screen scale 1: the designed 58 pixels, or more when the locale's month
    // names need it ("19 12月 26" is wider than "19 Dec 26"), so every date shows whole once the
    // columns are scaled.
    int dateColumnWidth(const QFontMetrics &metrics)
    {
        const QLocale locale;
        int widest = 0;
        for (int month = 1; month <= 12; ++month) {
            // Day 28 exists in every month and takes two digits, so no sample date is invalid or
            // short.
            widest = qMax(widest,
                metrics.horizontalAdvance(locale.toString(QDate(2028, month, 28), dateFormat)));
        }
        // The cell's text starts 2 pixels in; a few more keep it off the grid line.
        const int need = widest + 2 + 4;
        // Divided because the column is scaled later, and rounded up so that scaling can't lose
        // the last pixel: at scale 1.5 a need of 101 gives 68, which scales back to 102. A need of
        // 75 gives 50, so the 58 holds.
        return qMax(58, int(std::ceil(need / ui::screenScale())));
    }

} // namespace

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
    mnuHelp = ui::addCommand(help, QStringLiteral("mnuHelp"), QStringLiteral("银行存折 帮助(&H)"),
        this, &TfrmBankBook::mnuHelpClick);

    pnlTop = new QWidget(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    cboBank = new QComboBox(pnlTop);
    cboBank->setObjectName(QStringLiteral("cboBank"));
    cboBank->setMinimumWidth(200);
    loadBanks();
    cboBank->setCurrentIndex(-1);
    // activated comes only from a choice by the user, not from setCurrentIndex, so loadBanks and
    // SetBankID can move the combo without starting a read.
    connect(cboBank, &QComboBox::activated, this, [this] { ui::guarded([this] { Refresh(); }); });
    auto *topRow = new QHBoxLayout(pnlTop);
    topRow->addWidget(new QLabel(QStringLiteral("银行:"), pnlTop));
    topRow->addWidget(cboBank);
    topRow->addStretch();

    StringGrid1 = new QTableWidget(1, 5, this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    const char *headings[] = { "日期", "编号", "摘要", "金额", "余额" };
    const int widths[] = { 58, 67, 278, 82, 82 };
    for (int i = 0; i < 5; ++i) {
        auto *heading = new QTableWidgetItem(QString::fromUtf8(headings[i]));
        heading->setTextAlignment(
            Qt::AlignVCenter | (isMoneyColumn(i) ? Qt::AlignHCenter : Qt::AlignLeft));
        StringGrid1->setHorizontalHeaderItem(i, heading);
        StringGrid1->setColumnWidth(i, widths[i]);
    }
    // Overrides the 58 just set from the table. It comes before the window is sized and the
    // columns are scaled, since the width is meant for scale 1.
    StringGrid1->setColumnWidth(0, dateColumnWidth(StringGrid1->fontMetrics()));
    StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    StringGrid1->verticalHeader()->hide();
    // The header's own minimum could otherwise keep the rows taller than the 17 scaled pixels
    // asked for next.
    StringGrid1->verticalHeader()->setMinimumSectionSize(1);
    StringGrid1->verticalHeader()->setDefaultSectionSize(ui::scaled(17));
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view doesn't own its delegate; the grid as parent deletes it.
    StringGrid1->setItemDelegate(new BankBookCells(StringGrid1));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(menu);
    layout->addWidget(pnlTop);
    layout->addWidget(StringGrid1, 1);
    resize(ui::listClientWidth(StringGrid1), 400);
    // Scaled: each column, the row height, the height, and the width the list formula gives.
    scaleListWindow(StringGrid1);
    setSizeRestorePanel(pnlTop);
}

void TfrmBankBook::loadBanks()
{
    // An invalid QVariant stands for no choice, so that a bank with key 0 still counts as chosen.
    const QVariant chosen = cboBank->currentIndex() < 0 ? QVariant() : cboBank->currentData();
    core::TdmLookUps &lookUps = core::lookUpsOf(db_);
    store::Table *banks = lookUps.openTable(lookUps.tblBank);
    const store::Field *id = banks->fieldByName(QStringLiteral("BankID"));
    const store::Field *name = banks->fieldByName(QStringLiteral("BankName"));
    cboBank->clear();
    const int count = banks->recordCount();
    for (int row = 1; row <= count; ++row)
        banks->withRow(row, [&] { cboBank->addItem(name->asString(), id->asLargeInt()); });
    // Filling an empty combo selects its first item, so the index is set again in either case: to
    // the old bank at its new position, or to -1 when nothing was chosen or the bank is gone.
    cboBank->setCurrentIndex(chosen.isValid() ? cboBank->findData(chosen) : -1);
}

std::optional<qint64> TfrmBankBook::bankId() const
{
    if (cboBank->currentIndex() < 0)
        return std::nullopt;
    return cboBank->currentData().toLongLong();
}

// The list is read anew first, so a bank added since the last load can be found; an unknown key
// leaves none chosen. The grid isn't touched.
void TfrmBankBook::SetBankID(std::optional<qint64> id)
{
    loadBanks();
    cboBank->setCurrentIndex(id ? cboBank->findData(*id) : -1);
}

void TfrmBankBook::SetDefaultBankID()
{
    SetBankID(defaultBankId(*db_));
}

void TfrmBankBook::mnuHelpClick()
{
    ui::showHelp(440, this);
}

void TfrmBankBook::Refresh()
{
    const std::optional<qint64> bank = bankId();
    if (!bank)
        return;
    ui::Hourglass hourglass;
    const std::optional<qint64> account = bankAccountOf(*db_, *bank);
    // Both reads finish before the grid is cleared, so when one throws, the old rows stay. A bank
    // without a ledger account gives an empty list, not an error.
    const QVector<BankBookRow> rows
        = account ? readBankBook(*db_, *account) : QVector<BankBookRow>();
    StringGrid1->setUpdatesEnabled(false);
    StringGrid1->clearContents();
    // One blank row stays when there are no movements, so the row selected at the end exists.
    StringGrid1->setRowCount(rows.isEmpty() ? 1 : int(rows.size()));
    const QLocale locale;
    for (int r = 0; r < rows.size(); ++r) {
        const BankBookRow &row = rows[r];
        const QString cells[] = { locale.toString(row.date, dateFormat), row.number, row.text,
            bankBookAmount(row.amount), bankBookAmount(row.balance) };
        for (int c = 0; c < 5; ++c)
            StringGrid1->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    StringGrid1->setUpdatesEnabled(true);
    const int last = StringGrid1->rowCount() - 1;
    StringGrid1->selectRow(last);
    StringGrid1->scrollToBottom();
}

} // namespace ledger

/*
 * Numbers and prints the cheques of a chosen bank, keeping the numbers only when the user confirms
 * the printout. OK runs a fixed sequence: recount, first number, printer, table lock, numbering,
 * printing, question. The numbers are given before the pages are printed, so a failed print or an
 * answer other than Yes takes them back. The next number and the optional print sink are shared by
 * the whole process and outlive the dialog.
 */
#include "payables/APChequesPrintForm.h"

#include "core/PostingDialog.h"
#include "core/WindowCommands.h"
#include "payables/APChequePrinting.h"
#include "report/Dialogs.h"
#include "report/Page.h"
#include "report/Printing.h"
#include "store/Error.h"
#include "store/LockGuard.h"
#include "ui/Errors.h"
#include "ui/Hourglass.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace payables {

namespace {

    qint64 nextChequeNo = 0;
    TfrmAPChequesPrint::PrintSink printSink;

    const QString kLockQuestion = QStringLiteral(
        "Unable to lock Cheques table... this table is being updated by another job.");

} // namespace

void SetNextChequeNo(qint64 number)
{
    nextChequeNo = number;
}

qint64 GetNextChequeNo()
{
    return nextChequeNo;
}

// Hands back the previous sink so that the caller can restore it afterwards.
TfrmAPChequesPrint::PrintSink TfrmAPChequesPrint::setPrintSink(PrintSink sink)
{
    return std::exchange(printSink, std::move(sink));
}

TfrmAPChequesPrint::TfrmAPChequesPrint(store::DatabasePtr db, QWidget *parent)
    : ui::Dialog(QStringLiteral("frmAPChequesPrint"), parent)
    , db_(std::move(db))
{
    setWindowTitle(QStringLiteral("应付款 付款单 打印"));
    cboBank = new QComboBox(this);
    cboBank->setObjectName(QStringLiteral("cboBank"));
    cboBank->setEditable(false);
    lblRecordCount = new QLabel(this);
    lblRecordCount->setObjectName(QStringLiteral("lblRecordCount"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setVisible(false);
    btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *bankLine = new QHBoxLayout;
    bankLine->addWidget(new QLabel(QStringLiteral("银行:"), this));
    bankLine->addWidget(cboBank, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bankLine);
    layout->addWidget(lblRecordCount);
    layout->addWidget(ProgressBar1);
    layout->addLayout(buttons);

    ui::connectHandler(btnOK, &QPushButton::clicked, this, &TfrmAPChequesPrint::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(
        cboBank, &QComboBox::activated, this, [this] { ui::guarded([this] { cboBankClick(); }); });

    // The bank must be chosen before the count, which is taken for the selected bank.
    FillBankCombo();
    countCheques();
    lblRecordCount->setText(QString::number(count_) + QStringLiteral(" 张付款单已经打印"));
}

TfrmAPChequesPrint::~TfrmAPChequesPrint() = default;

void TfrmAPChequesPrint::FillBankCombo()
{
    // bankIds_ runs parallel to the combo's rows: both are cleared and filled together, and
    // selectedBankId relies on their equal positions.
    cboBank->clear();
    bankIds_.clear();
    store::Statement st = db_->prepare(
        QStringLiteral("SELECT BankID, BankName, CurrencyID FROM Bank ORDER BY BankID"));
    std::vector<QVariant> currencies;
    while (st.step()) {
        bankIds_ << QString::number(st.columnInt64(0));
        cboBank->addItem(st.column(1).toString());
        currencies.push_back(st.column(2));
    }
    if (cboBank->count() == 0)
        return;
    int chosen = 0;
    store::Statement company
        = db_->prepare(QStringLiteral("SELECT DefaultCurrencyID FROM Company"));
    // A missing company row or a null currency gives 0, which skips the search and leaves the
    // first bank chosen.
    const qint64 home = company.step() && !company.column(0).isNull() ? company.columnInt64(0) : 0;
    if (home >= 1) {
        // Takes the first bank in the home currency: with bank currencies 2, 1, 1 and home
        // currency 1, row 1 is chosen.
        for (int i = 0; i < int(currencies.size()); ++i) {
            if (!currencies[size_t(i)].isNull() && currencies[size_t(i)].toLongLong() == home) {
                chosen = i;
                break;
            }
        }
    }
    cboBank->setCurrentIndex(chosen);
}

std::optional<qint64> TfrmAPChequesPrint::selectedBankId() const
{
    // The index is -1 when no bank is listed, and the cheque queries are then called without a
    // bank id.
    const int i = cboBank->currentIndex();
    if (i < 0 || i >= bankIds_.size())
        return std::nullopt;
    return bankIds_.at(i).toLongLong();
}

void TfrmAPChequesPrint::countCheques()
{
    count_ = int(chequesToPrint(*db_, selectedBankId()).size());
}

void TfrmAPChequesPrint::cboBankClick()
{
    ui::Hourglass hourglass;
    countCheques();
    lblRecordCount->setText(QString::number(count_) + QStringLiteral(" 付款单已打印"));
}

void TfrmAPChequesPrint::btnOKClick()
{
    if (cboBank->count() > 0 && cboBank->findText(cboBank->currentText()) < 0) {
        cboBank->setFocus();
        throw ui::UserError(QStringLiteral("从列表中选择项目"), cboBank);
    }
    // Sets the result without closing, so a cancelled number or printer dialog below leaves this
    // one open for another try.
    setResult(QDialog::Rejected);
    // Counted afresh because the cheques may have changed since the dialog was shown or the bank
    // picked.
    countCheques();
    if (count_ == 0) {
        done(QDialog::Rejected);
        return;
    }
    // An open editor stops the run before a number is asked for, as it could hold a cheque that
    // numbering is about to change.
    if (core::isFormOpen(u"frmAPCheque")) {
        ui::Messages::error(QStringLiteral("程序冲突...\r请关闭 '付款单' 窗体"));
        done(QDialog::Rejected);
        return;
    }

    QInputDialog input(this);
    input.setObjectName(QStringLiteral("InputBox"));
    input.setWindowTitle(QApplication::applicationDisplayName());
    input.setLabelText(QStringLiteral("请输入第一张付款单编号..."));
    input.setInputMode(QInputDialog::TextInput);
    if (ui::exec(input) != QDialog::Accepted)
        return;
    const QString text = input.textValue();
    bool isNumber = false;
    const qint64 first = text.trimmed().toLongLong(&isNumber);
    // A text that is no whole number is refused like a negative one.
    if (!isNumber || first < 0)
        throw ui::UserError(QStringLiteral("'") + text + QStringLiteral("'")
            + QStringLiteral(" 不是合法的付款单编号"));
    SetNextChequeNo(first);

    QPrinter printer;
    printer.setCopyCount(1);
    printer.setCollateCopies(false);
    QPrintDialog dialog(&printer, this);
    dialog.setOptions({});
    // With a sink set, the printer dialog runs through the plain ui::exec, and the pages later go
    // to the sink and not to the printer.
    if (!printSink) {
        if (!report::runPrintDialog(dialog))
            return;
    } else if (ui::exec(dialog) != QDialog::Accepted) {
        return;
    }
    if (printer.copyCount() > 1) {
        ui::Messages::information(QStringLiteral("付款单不支持打印多份副本"));
        printer.setCopyCount(1);
    }

    // Declared at method level so that the guard spans numbering, printing, the question and any
    // taking back of numbers.
    store::TableLockGuard locks(*db_);
    try {
        core::lockWithRetry(locks, QStringLiteral("APCheq"), kLockQuestion);
    } catch (const store::Error &e) {
        // Only a failed lock closes the dialog as rejected; other store errors pass on to the
        // caller.
        if (e.code() != store::code::lockFailed)
            throw;
        done(QDialog::Rejected);
        return;
    }
    setResult(QDialog::Accepted);

    ChequePrintRun run;
    {
        ui::Hourglass hourglass;
        report::PreparedReport pages;
        // Fills the pages and returns the cheques it numbered, the list that both calls to
        // takeBackChequeNumbers below need.
        run = numberChequesForPrint(*db_, selectedBankId(), GetNextChequeNo(), pages);
        // Stays moved on even if the numbers are taken back below; the next run asks for its first
        // number and overwrites it.
        SetNextChequeNo(run.nextNumber);
        ProgressBar1->setMaximum(int(run.numbered.size()));
        bool printed = false;
        // An exception counts as not printed, since letting it out here would skip taking the
        // numbers back.
        try {
            printed = printSink ? printSink(pages) : !report::printReport(printer, pages).empty();
        } catch (...) {
            printed = false;
        }
        lblRecordCount->clear();
        if (!printed) {
            // Forms that never printed keep no number.
            takeBackChequeNumbers(*db_, run.numbered);
            ui::Messages::error(QStringLiteral("付款单没有打印"));
            done(QDialog::Rejected);
            return;
        }
    }

    // Pages can be spoiled on paper without an error reaching the program, so the user decides.
    // Without a Yes the whole run loses its numbers, and the bar, whose maximum is the run's size,
    // appears to follow that work.
    if (ui::Messages::question(QStringLiteral("付款单打印完毕?")) != ui::Button::Yes) {
        lblRecordCount->setText(QStringLiteral("重新安排付款单"));
        ProgressBar1->setValue(0);
        ProgressBar1->setVisible(true);
        takeBackChequeNumbers(
            *db_, run.numbered, [this](int done) { ProgressBar1->setValue(done); });
        done(QDialog::Rejected);
        return;
    }
    done(QDialog::Accepted);
}

} // namespace payables

#pragma once
#include "store/Database.h"
#include "ui/Dialog.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace report {
class PreparedReport;
}

namespace payables {

// The number of the next cheque form; the print run advances it.
void SetNextChequeNo(qint64 number);
qint64 GetNextChequeNo();

// Cheque printing (应付款 付款单 打印): the cheques of one bank without a number printed on
// pre-numbered forms from a first number asked of the user, each cheque given its form's number;
// when the forms did not come out right the run's numbers are taken back.
class TfrmAPChequesPrint : public ui::Dialog
{
    Q_OBJECT
public:
    explicit TfrmAPChequesPrint(store::DatabasePtr db, QWidget *parent = nullptr);
    ~TfrmAPChequesPrint() override;

    QComboBox *cboBank;
    QLabel *lblRecordCount;
    QProgressBar *ProgressBar1;
    QPushButton *btnOK;
    QPushButton *btnCancel;

    // The bank identifiers beside the combo's names, as text.
    const QStringList &bankIds() const { return bankIds_; }
    std::optional<qint64> selectedBankId() const;
    int recordCount() const { return count_; }

    // The bank names into the combo; the first bank of the company's default currency chosen,
    // else the first bank.
    void FillBankCombo();
    void cboBankClick();
    void btnOKClick();

    // Where the forms go: the printer chosen in the print dialog, unless a test or a tool sets its
    // own (false: the forms did not print). Returns the previous sink.
    using PrintSink = std::function<bool(const report::PreparedReport &)>;
    static PrintSink setPrintSink(PrintSink sink);

private:
    void countCheques();

    store::DatabasePtr db_;
    QStringList bankIds_;
    int count_ = 0;
};

} // namespace payables

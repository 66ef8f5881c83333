#pragma once
#include "store/Database.h"
#include "ui/ListForm.h"

#include <QPointer>
#include <QSize>
#include <QString>

namespace store {
class Table;
}
namespace ui {
class DataSource;
class DbGrid;
} // namespace ui

namespace core {

// What a window of the payments applied to one document shows: the allocation table (a line per
// payment applied to the document), the payment table its rows look into, and the words.
struct AppliedPaymentsWords
{
    QString formName; // "frmARInvoicePayments"
    QString captionPrefix; // "收款结帐": followed by the document's number
    QString documentKey; // "ARInvoiceID": the document's key in its table and the allocations
    QString documentNumber = QStringLiteral("InvoiceNo");
    QString appliedTable; // "ARInvPmt"
    QString paymentTable; // "ARPmt"
    QString paymentKey; // "PaymentID"
    QString appliedAmount = QStringLiteral("PaymentAmount");
    // The payment's fields looked up and shown: its number, date and whole amount.
    QString numberField; // "ChequeNo"
    int numberSize = 8;
    QString dateField; // "PaymentDate"
    QString amountField; // "ChequeAmount"
    // Column heads: number, date, amount applied, whole amount.
    QString numberCaption, dateCaption, appliedCaption, amountCaption;
    QSize size { 370, 160 };
};

// The payments applied to the document a list shows: it follows the list's table as its row
// moves, its caption the words' prefix followed by the document's number. Shown modeless at the
// top right of the screen, leaving the focus with the list; freed when closed.
class AppliedPaymentsWindow : public ui::ListForm
{
    Q_OBJECT
public:
    // `documents`: the list's table, which outlives this window or closes it first.
    AppliedPaymentsWindow(AppliedPaymentsWords words, store::DatabasePtr db,
        store::Table *documents, QWidget *parent = nullptr);
    ~AppliedPaymentsWindow() override;

    const AppliedPaymentsWords &words() const { return words_; }
    store::Table *appliedTable() const { return applied_; }
    store::Table *paymentTable() const { return payments_; }
    ui::DataSource *appliedSource() const { return source_; }
    ui::DbGrid *grid() const { return grid_; }

    void renewCaption();

    // Shows `window` at the top right of the screen without taking the focus from the list that
    // owns `documents`.
    static void showBesideList(QWidget *window, store::Table *documents);

private:
    AppliedPaymentsWords words_;
    QPointer<store::Table> documents_;
    store::Table *applied_;
    store::Table *payments_;
    ui::DataSource *source_;
    ui::DbGrid *grid_;
};

} // namespace core

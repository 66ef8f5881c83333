#include "sales/ARInvoicesFindForm.h"

#include "sales/InvoiceListWindows.h"

#include "store/Table.h"
#include "ui/Errors.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace sales {

namespace {

    constexpr int customerNoRole = Qt::UserRole + 1;

    core::FindCriteria invoiceFind(const InvoiceListWindows &w)
    {
        core::FindCriteria c;
        c.formName = w.findName;
        c.caption = w.findCaption;
        c.fields = { { QStringLiteral("edit") + w.partyTable, w.partyLabel, 10 },
            { QStringLiteral("editInvoice"), QStringLiteral("单据编号:"), 10 } };
        return c;
    }

    QString inQuotes(const QString &text)
    {
        return QStringLiteral("'") + text + QStringLiteral("'");
    }

} // namespace

TfrmARInvoicesFind::TfrmARInvoicesFind(
    store::DatabasePtr db, core::DocumentListWindow *list, QWidget *parent)
    : TfrmARInvoicesFind(salesInvoiceListWindows(), std::move(db), list, parent)
{ }

TfrmARInvoicesFind::TfrmARInvoicesFind(const InvoiceListWindows &family, store::DatabasePtr db,
    core::DocumentListWindow *list, QWidget *parent)
    : core::FindDialogBase(invoiceFind(family), list, parent)
    , editCustomer(box(0))
    , editInvoice(box(1))
    , family_(family)
    , db_(std::move(db))
{
    cboCustomer = new QComboBox(this);
    cboCustomer->setObjectName(QStringLiteral("cbo") + family.partyTable);
    if (auto *fields = findChild<QFormLayout *>())
        fields->insertRow(1, QString(), cboCustomer);
    cboCustomer->installEventFilter(this);
    editCustomer->installEventFilter(this);
    connect(editCustomer, &QLineEdit::textEdited, this,
        [this] { ui::guarded([this] { editCustomerChange(); }); });
    connect(cboCustomer, &QComboBox::activated, this,
        [this] { ui::guarded([this] { cboCustomerClick(); }); });
    fillCustomers();
}

void TfrmARInvoicesFind::fillCustomers()
{
    cboCustomer->clear();
    store::Statement st = db_->prepare(
        QStringLiteral("SELECT %1, %2, %3 FROM %4 ORDER BY %2, %1")
            .arg(family_.partyKey, family_.partyName, family_.partyNo, family_.partyTable));
    while (st.step()) {
        cboCustomer->addItem(st.column(1).toString(), st.column(0).toLongLong());
        cboCustomer->setItemData(cboCustomer->count() - 1, st.column(2).toString(), customerNoRole);
    }
    cboCustomer->setCurrentIndex(-1);
}

void TfrmARInvoicesFind::showEvent(QShowEvent *event)
{
    // Customers written since the last showing are offered too.
    fillCustomers();
    core::FindDialogBase::showEvent(event);
}

void TfrmARInvoicesFind::editCustomerChange()
{
    // Customer numbers compare exactly, as the invoices' own numbers do.
    cboCustomer->setCurrentIndex(
        cboCustomer->findData(editCustomer->text(), customerNoRole, Qt::MatchExactly));
}

void TfrmARInvoicesFind::cboCustomerClick()
{
    if (cboCustomer->currentIndex() >= 0)
        editCustomer->setText(cboCustomer->currentData(customerNoRole).toString());
}

void TfrmARInvoicesFind::editCustomerExit()
{
    const QString text = editCustomer->text();
    if (text.isEmpty())
        return;
    editCustomerChange();
    if (cboCustomer->currentIndex() >= 0)
        return;
    editCustomer->selectAll();
    throw ui::UserError(family_.partyNumberWord + QStringLiteral(" '") + text + QStringLiteral("'")
            + QStringLiteral(" 未找到"),
        editCustomer);
}

bool TfrmARInvoicesFind::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == cboCustomer && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        cboCustomer->setCurrentIndex(-1);
        editCustomer->clear();
        return true;
    }
    // Leaving for OK (which resolves the number itself) or Cancel asks nothing here.
    if (watched == editCustomer && event->type() == QEvent::FocusOut && isVisible()) {
        const QWidget *to = QApplication::focusWidget();
        if (to != btnOK && to != btnCancel)
            ui::guarded([this] { editCustomerExit(); });
    }
    return core::FindDialogBase::eventFilter(watched, event);
}

std::optional<qint64> TfrmARInvoicesFind::chosenCustomer()
{
    if (cboCustomer->currentIndex() < 0 && !editCustomer->text().isEmpty())
        editCustomerExit();
    if (cboCustomer->currentIndex() < 0)
        return std::nullopt;
    return cboCustomer->currentData().toLongLong();
}

void TfrmARInvoicesFind::findDocument()
{
    cboCustomer->hidePopup();
    core::DocumentListWindow *list = this->list();
    const std::optional<qint64> customer = chosenCustomer();
    const QString number = editInvoice->text();
    const QString name = cboCustomer->currentText();
    store::Table *invoices = list->table();
    if (!number.isEmpty() && customer) {
        if (!invoices->locate(
                family_.partyKey + QStringLiteral(";InvoiceNo"), { *customer, number })) {
            editCustomer->selectAll();
            throw ui::UserError(QStringLiteral("单据 ") + inQuotes(number)
                    + QStringLiteral(" 未找到对于 ") + inQuotes(name),
                editCustomer);
        }
    } else if (!number.isEmpty()) {
        if (!invoices->locate(QStringLiteral("InvoiceNo"), { number })) {
            editInvoice->selectAll();
            throw ui::UserError(
                QStringLiteral("单据 ") + inQuotes(number) + QStringLiteral(" 未找到"),
                editInvoice);
        }
    } else if (customer) {
        if (!invoices->locate(family_.partyKey, { *customer })) {
            editCustomer->selectAll();
            throw ui::UserError(QStringLiteral("单据为找到对于 ") + inQuotes(name), editCustomer);
        }
    }
}

void TfrmARInvoicesFind::done(int result)
{
    cboCustomer->setCurrentIndex(-1);
    core::FindDialogBase::done(result);
}

} // namespace sales

/*
 * Looks up a document in a list by party, by document number or by both. The number box and the
 * combo are kept in step: typing a number picks the party, picking a party writes its number. The
 * combo's index holds the choice, with -1 for no party, and findDocument() reads it through
 * chosenParty(). Refusals are thrown as ui::UserError with the box concerned; the signal handlers
 * and the event filter run them inside ui::guarded, because an exception must not pass through
 * Qt's event dispatch.
 */
#include "core/PartyDocumentFind.h"

#include "store/Table.h"
#include "ui/Errors.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace core {

namespace {

    // Qt::UserRole already holds the party's key, so its number needs a role of its own.
    constexpr int partyNoRole = Qt::UserRole + 1;

    FindCriteria partyFind(const PartyFindWords &w)
    {
        FindCriteria c;
        c.formName = w.formName;
        c.caption = w.caption;
        c.fields = { { QStringLiteral("edit") + w.partyTable, w.partyLabel, 10 },
            { QStringLiteral("editInvoice"), w.numberLabel, 10 } };
        return c;
    }

    QString inQuotes(const QString &text)
    {
        return QStringLiteral("'") + text + QStringLiteral("'");
    }

} // namespace

// The base is built from `words` before they are moved into words_; box(0) and box(1) follow the
// order of the fields in partyFind().
PartyDocumentFind::PartyDocumentFind(
    PartyFindWords words, store::DatabasePtr db, DocumentListWindow *list, QWidget *parent)
    : FindDialogBase(partyFind(words), list, parent)
    , words_(std::move(words))
    , db_(std::move(db))
    , partyEdit_(box(0))
    , numberEdit_(box(1))
{
    partyCombo_ = new QComboBox(this);
    partyCombo_->setObjectName(QStringLiteral("cbo") + words_.partyTable);
    // Row 1 lies between the party number in row 0 and the document number.
    if (auto *fields = findChild<QFormLayout *>())
        fields->insertRow(1, QString(), partyCombo_);
    partyCombo_->installEventFilter(this);
    partyEdit_->installEventFilter(this);
    // textEdited and activated report the user's actions alone, so the setText() and
    // setCurrentIndex() calls of the two handlers do not set each other off.
    connect(partyEdit_, &QLineEdit::textEdited, this,
        [this] { ui::guarded([this] { partyNumberChanged(); }); });
    connect(partyCombo_, &QComboBox::activated, this,
        [this] { ui::guarded([this] { partyChosen(); }); });
    fillParties();
}

void PartyDocumentFind::fillParties()
{
    partyCombo_->clear();
    store::Statement st = db_->prepare(
        QStringLiteral("SELECT %1, %2, %3 FROM %4 ORDER BY %2, %1")
            .arg(words_.partyKey, words_.partyName, words_.partyNo, words_.partyTable));
    while (st.step()) {
        partyCombo_->addItem(st.column(1).toString(), st.column(0).toLongLong());
        partyCombo_->setItemData(partyCombo_->count() - 1, st.column(2).toString(), partyNoRole);
    }
    // A combo box selects its first item when filled from empty; without this the first party
    // would count as chosen.
    partyCombo_->setCurrentIndex(-1);
}

void PartyDocumentFind::showEvent(QShowEvent *event)
{
    // Parties written since the last showing are offered too.
    fillParties();
    FindDialogBase::showEvent(event);
}

void PartyDocumentFind::partyNumberChanged()
{
    // Party numbers compare exactly, as the documents' own numbers do.
    partyCombo_->setCurrentIndex(
        partyCombo_->findData(partyEdit_->text(), partyNoRole, Qt::MatchExactly));
}

void PartyDocumentFind::partyChosen()
{
    if (partyCombo_->currentIndex() >= 0)
        partyEdit_->setText(partyCombo_->currentData(partyNoRole).toString());
}

void PartyDocumentFind::partyNumberLeft()
{
    const QString text = partyEdit_->text();
    if (text.isEmpty())
        return;
    // Looked up afresh from the text, since fillParties() leaves the index at -1 even when a
    // number stands in the box.
    partyNumberChanged();
    if (partyCombo_->currentIndex() >= 0)
        return;
    partyEdit_->selectAll();
    throw ui::UserError(words_.partyNumberWord + QStringLiteral(" '") + text + QStringLiteral("'")
            + QStringLiteral(" 未找到"),
        partyEdit_);
}

bool PartyDocumentFind::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == partyCombo_ && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        partyCombo_->setCurrentIndex(-1);
        partyEdit_->clear();
        return true;
    }
    // Leaving for OK (which resolves the number itself) or Cancel asks nothing here.
    if (watched == partyEdit_ && event->type() == QEvent::FocusOut && isVisible()) {
        // When FocusOut arrives, focusWidget() already names the widget that gains the focus.
        const QWidget *to = QApplication::focusWidget();
        if (to != btnOK && to != btnCancel)
            ui::guarded([this] { partyNumberLeft(); });
    }
    return FindDialogBase::eventFilter(watched, event);
}

std::optional<qint64> PartyDocumentFind::chosenParty()
{
    // Typed text without a party either resolves here or throws, so the test below sees no party
    // just when the box is empty.
    if (partyCombo_->currentIndex() < 0 && !partyEdit_->text().isEmpty())
        partyNumberLeft();
    if (partyCombo_->currentIndex() < 0)
        return std::nullopt;
    return partyCombo_->currentData().toLongLong();
}

void PartyDocumentFind::findDocument()
{
    partyCombo_->hidePopup();
    DocumentListWindow *list = this->list();
    const std::optional<qint64> party = chosenParty();
    const QString number = numberEdit_->text();
    const QString name = partyCombo_->currentText();
    store::Table *documents = list->table();
    // With both given, the fields and values pair up in order: "CustomerID;InvoiceNo" goes with
    // the party's key and then the number. With neither given, no branch runs and the list stays
    // on its row.
    if (!number.isEmpty() && party) {
        if (!documents->locate(
                words_.partyKey + QStringLiteral(";") + words_.numberField, { *party, number })) {
            partyEdit_->selectAll();
            throw ui::UserError(QStringLiteral("单据 ") + inQuotes(number)
                    + QStringLiteral(" 未找到对于 ") + inQuotes(name),
                partyEdit_);
        }
    } else if (!number.isEmpty()) {
        if (!documents->locate(words_.numberField, { number })) {
            numberEdit_->selectAll();
            throw ui::UserError(
                QStringLiteral("单据 ") + inQuotes(number) + QStringLiteral(" 未找到"),
                numberEdit_);
        }
    } else if (party) {
        if (!documents->locate(words_.partyKey, { *party })) {
            partyEdit_->selectAll();
            throw ui::UserError(words_.partyAloneNotFound + inQuotes(name), partyEdit_);
        }
    }
}

void PartyDocumentFind::done(int result)
{
    // The combo is not among the boxes described to the base, so its choice is dropped here.
    partyCombo_->setCurrentIndex(-1);
    FindDialogBase::done(result);
}

} // namespace core

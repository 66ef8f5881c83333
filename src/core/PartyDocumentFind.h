#pragma once
#include "core/FindDialogBase.h"
#include "store/Database.h"

#include <QString>

#include <optional>

class QComboBox;

namespace core {

// How a find dialog over a party's documents names its boxes and refusals.
struct PartyFindWords
{
    QString formName; // "frmARInvoicesFind"
    QString caption; // "销售单据 查询"
    QString partyTable; // "Customer": the boxes are "edit" + table and "cbo" + table
    QString partyKey; // "CustomerID"
    QString partyNo; // "CustomerNo"
    QString partyName; // "CustomerName"
    QString partyLabel; // "客户:"
    QString partyNumberWord; // "客户编号": "<word> '<typed>' 未找到"
    QString numberLabel = QStringLiteral("单据编号:");
    QString numberField = QStringLiteral("InvoiceNo");
    // The refusal of a party without documents, before the party's name in quotes.
    QString partyAloneNotFound = QStringLiteral("单据未找到对于 ");
};

// The find dialog of a list of a party's documents: a party (typed by number in the number box or
// chosen by name in the combo) and a document number. OK puts the list, as filtered and in its
// order, on the first document matching exactly what was given (number and party, number alone,
// or the party's first document) and closes; what matches nothing is refused with the box's
// text selected and the list where it was. Closing empties both boxes and the party. Made once
// and kept.
class PartyDocumentFind : public FindDialogBase
{
    Q_OBJECT
public:
    PartyDocumentFind(PartyFindWords words, store::DatabasePtr db, DocumentListWindow *list,
        QWidget *parent = nullptr);

    QLineEdit *partyEdit() const { return partyEdit_; }
    QLineEdit *numberEdit() const { return numberEdit_; }
    QComboBox *partyCombo() const { return partyCombo_; }

    // The party whose number the box holds is chosen as the user types; none when no party has
    // that number.
    void partyNumberChanged();
    // Leaving the number box with a number no party has: refused, the box keeps the focus.
    void partyNumberLeft();
    void partyChosen();

    void done(int result) override;

protected:
    void findDocument() override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillParties();
    // The party chosen, resolving a typed number first; nothing when neither is given.
    std::optional<qint64> chosenParty();

    PartyFindWords words_;
    store::DatabasePtr db_;
    QLineEdit *partyEdit_;
    QLineEdit *numberEdit_;
    QComboBox *partyCombo_;
};

} // namespace core

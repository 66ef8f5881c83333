#pragma once
#include "base/Money.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace core {
struct PostingResult;
}
namespace report {
class PreparedReport;
}
namespace store {
class Database;
}

// Cheque printing without widgets: the cheques of one bank that have no number are laid out on
// pre-numbered US Letter forms (816 x 1056 report units), each cheque on a form of its own with
// its allocation lines under the face; lines that run onto a further form cover that form's face
// with VOID marks and use up its number. Every form's number is given in one transaction, in the
// order the forms print, and a run is taken back by the identifiers it numbered.
namespace payables {

// `City`, then ", " and the province when there is one, then five blanks and the postcode when
// there is one.
QString cityStateZip(const QString &city, const QString &stateProv, const QString &zipCode);

// The cheques of `bankId` waiting for a number, in print order (vendor name, vendor number), by
// ChequeID. Cheques without a vendor (void ones) never wait.
std::vector<qint64> chequesToPrint(store::Database &db, std::optional<qint64> bankId);

// The allocation lines a form takes under the cheque face (and under the VOID face of an overflow
// form).
int chequeLinesPerForm();

struct ChequePrintRun
{
    std::vector<qint64> numbered; // the cheques this run gave numbers, in print order
    qint64 nextNumber = 0; // the number after the last form used
    int forms = 0;
};

// Lays out every cheque of `bankId` without a number on forms numbered from `firstNumber` into
// `pages` (its pages replaced) and stores each cheque's number, all in one transaction (a
// savepoint inside the caller's). A cheque numbered by another copy meanwhile is left out.
// Throws store::Error with no number given.
ChequePrintRun numberChequesForPrint(store::Database &db, std::optional<qint64> bankId,
    qint64 firstNumber, report::PreparedReport &pages);

// Takes the numbers of `cheques` back (ChequeNo empty), in one transaction; a cheque posted
// meanwhile keeps its number. `step` runs after each cheque.
void takeBackChequeNumbers(store::Database &db, const std::vector<qint64> &cheques,
    const std::function<void(int done)> &step = {});

// What the make_company tool's --post does with the cheques, without a printer: the unnumbered
// cheques numbered bank by bank (by BankID) through numberChequesForPrint, each bank's run going
// on from the highest number given so far, then every numbered cheque posted
// (postNumberedCheques). Throws store::Error when the numbering fails.
core::PostingResult numberAndPostCheques(store::Database &db);

} // namespace payables

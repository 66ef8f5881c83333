#pragma once
#include "store/Database.h"
#include "ui/Dialog.h"

#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace store {
class Table;
}
namespace ui {
class DataSource;
class DbGrid;
} // namespace ui
namespace ledger {

// The account picker (frmGLAccountSearch): a modal list of every account, suspended ones too,
// searched by the start of the number (letter case as typed) or of the name (any case) and
// narrowed to one type. Made once and kept: its order, type filter and row stay from one use
// to the next.
class TfrmGLAccountSearch : public ui::Dialog
{
    Q_OBJECT
public:
    explicit TfrmGLAccountSearch(const store::DatabasePtr &db, QWidget *parent = nullptr);
    ~TfrmGLAccountSearch() override;
    // The picker on `db`, made on first use (owned by the application).
    static TfrmGLAccountSearch *instance(const store::DatabasePtr &db);

    store::Table *tblGLAccnt;
    ui::DataSource *dsGLAccnt;
    QLineEdit *editFindGLAccount;
    QLineEdit *editFindAccountName;
    QComboBox *cboAccountType;
    ui::DbGrid *DBGrid1;
    QPushButton *btnOK;
    QPushButton *btnCancel;

    // Puts the list on the account (exact match), else on its first row. The callers that reach
    // the picker through the window registry invoke these four by name.
    Q_INVOKABLE void SetAccountID(int accountId);
    // GLAccountID of the current row (0 when the list is empty).
    Q_INVOKABLE int GetAccountID() const;
    Q_INVOKABLE void SetAccountNumber(const QString &number);
    Q_INVOKABLE QString GetAccountNumber() const;

    // The type list's items, in order: "Asset", "Liability", "Expense", "Revenue",
    // "Ret. Earnings" (types 1, 2, 4, 3, 5).
    static int accountTypeOfItem(int item);
    // Choosing an item filters the list to its type; none switches the filter off.
    void cboAccountTypeChange(int item);

    // The searches behind the two edit boxes: the first row whose number (name) begins with
    // `text`; false, leaving the row, when there is none.
    bool findNumber(const QString &text);
    bool findName(const QString &text);

    bool keyPreview(QWidget *target, QKeyEvent *event) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    store::DatabasePtr db_;
};

// The account column of a line grid: the picker on `db`, any type filter off, positioned on
// `currentAccountId` (nothing: the first row), shown modally. The chosen GLAccountID on OK,
// nothing on Cancel or when the chart is empty.
std::optional<qint64> chooseAccount(
    const store::DatabasePtr &db, std::optional<qint64> currentAccountId);

} // namespace ledger

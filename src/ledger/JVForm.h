#pragma once
#include "base/Money.h"
#include "core/DocumentEditor.h"
#include "store/Database.h"

#include <QString>

#include <functional>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class QPushButton;

namespace store {
class Table;
}
namespace ui {
class DataSource;
class DbCheck;
class DbDateEdit;
class DbEdit;
class DbGrid;
} // namespace ui
namespace core {
class LookupColumn;
}
namespace ledger {

// The account search dialog "frmGLAccountSearch", found in the forms
// registry or made through core::registry(), worked through its
// SetAccountID(int), SetAccountNumber(QString), GetAccountNumber() and
// GetAccountID() methods (invoked by name, so they must be slots or
// Q_INVOKABLE): the voucher lines' picker when their context offers no
// "account" picker. `current`: the line's account, nothing when none (0 is
// an account like any other). Nothing when cancelled or missing.
std::optional<qint64> pickAccount(std::optional<qint64> current, QWidget *parent);

// The journal voucher editor: one voucher header (JV) and its lines
// (JVDet) on one window, on the document editor frame.
//
// Lines are stored one by one as the user leaves them and keep the running
// debit and credit totals and the voucher's JVAmount; the header is stored
// by OK once the posting period is acceptable and debits equal credits.
// Cancel puts the lines back as they were when editing began (a new
// voucher loses its lines; its number stays used). Only unposted vouchers
// of the ledger itself ("总账") change here; the others are shown
// read-only, and a posted manual voucher of the current fiscal year or later
// can be unposted.
//
// The account column's picker is the context's "account" picker, else
// pickAccount().
class TfrmJV : public core::DocumentEditor
{
    Q_OBJECT
public:
    explicit TfrmJV(store::DatabasePtr db, QWidget *parent = nullptr);
    ~TfrmJV() override;

    // A new voucher, numbered from JVCtl. Throws store::Error when no number
    // can be had (no voucher is started then).
    void newVoucher();
    // Positions the editor on the voucher `jvId`; false when there is none.
    bool openVoucher(qint64 jvId);
    // The voucher of (year, period, number), the first by JVID; false when
    // there is none.
    bool openVoucherByNumber(int year, int period, qint64 number);

    // Made and shown modeless; the editor frees itself when closed. `context`: the module
    // context of the window that opens it (its pickers), when it has one.
    static TfrmJV *showNew(
        const store::DatabasePtr &db, const core::ModuleContext *context = nullptr);
    // nullptr when there is no such voucher (nothing is shown then).
    static TfrmJV *showVoucher(
        const store::DatabasePtr &db, qint64 jvId, const core::ModuleContext *context = nullptr);

    // Components.
    store::Table *tblJV;
    store::Table *tblJVDet;
    store::Table *tblGLAccnt; // the chart, read-only, for the line lookups
    ui::DataSource *dsJV;
    ui::DataSource *dsJVDet;
    ui::DbEdit *editJVNumber;
    ui::DbEdit *editTransDescription;
    ui::DbDateEdit *editTransDate;
    QWidget *btnTransDate; // the date box's picker button
    ui::DbEdit *editGLPeriod;
    ui::DbEdit *editGLYear;
    QPushButton *btnUnpost;
    ui::DbCheck *chkAutoReverse;
    ui::DbGrid *DBGrid1;
    QLabel *lblTotals;

    // Grid columns.
    static constexpr int colAccount = 0;
    static constexpr int colAccountName = 1;
    static constexpr int colAmount = 2;

    // Handlers.
    void btnUnpostClick();
    // The account picker for the current line (ellipsis, double click, Ctrl+Enter).
    void pickLineAccount();

    // State, for the handlers and the tests.
    Money debitTotal() const { return debit_; }
    Money creditTotal() const { return credit_; }
    bool isUnposting() const { return unposting_; }
    // Whether the voucher shown may change here: unposted and of the ledger.
    bool isEditable() const override;

    bool keyPreview(QWidget *target, QKeyEvent *event) override;

protected:
    // The frame's hooks.
    void assignNewDocument() override;
    void documentStarting() override;
    void documentEditing() override;
    void checkHeaderFields() override;
    void checkDocument() override;
    void checkLine() override;
    void lineStored(Money previous, Money current) override;
    void lineDeleted(Money previous) override;
    void updateDisplay() override;

private:
    void buildWindow();
    void connectEvents();

    void checkLineAccount(const QVariant &account);
    void addToTotals(Money amount, int sign);

    void showTotals();
    void showTotalsFormatted(Money debit, Money credit);
    QString descriptionText(const QString &stored) const;
    QString accountText(qint64 id, const QString &field) const;
    bool accountSuspended(qint64 id) const;

    Money debit_;
    Money credit_;
    bool unposting_ = false;
    bool pickingAccount_ = false;
    core::LookupColumn *accountColumn_ = nullptr;
};

} // namespace ledger

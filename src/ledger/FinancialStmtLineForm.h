#pragma once
#include "store/Database.h"
#include "ui/Form.h"

#include <QString>

#include <functional>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;

namespace store {
class Dataset;
class Table;
} // namespace store
namespace ui {
class DataSource;
class DbGrid;
} // namespace ui

namespace ledger {

// What the properties window edits: the statement editor's tables of the current line's account
// ranges (FStmtLAc) and its links into total lines (FStmtLTo), the total lines to choose from, and
// the editor's steps that must run before a range or link changes (the line stored, the
// statement put into editing).
struct StatementLineTables
{
    store::DatabasePtr db;
    store::Table *ranges = nullptr;
    store::Table *links = nullptr;
    store::Table *totalLines = nullptr;
    ui::DataSource *rangeSource = nullptr;
    ui::DataSource *linkSource = nullptr;
    std::function<void()> storePendingLine;
    std::function<void()> editStatement;
};

// The properties window of a detail line (frmFinancialStmtLine, "财务报表行列"; always on top):
// the line's account-number ranges and the total lines it adds into, edited on the statement
// editor's own tables. It lives from its first opening until the editor closes.
class TfrmFinancialStmtLine : public ui::Form
{
    Q_OBJECT
public:
    // Made on the editor's tables, owned by the editor window `editor`.
    TfrmFinancialStmtLine(StatementLineTables tables, QWidget *editor);
    ~TfrmFinancialStmtLine() override;

    QTabWidget *PageControl1;
    QWidget *tabAccounts;
    QWidget *tabTotals;
    ui::DbGrid *gridAccounts;
    ui::DbGrid *gridTotals;
    QMenu *PopupMenu1;
    QAction *popNew;
    QAction *popDelete;
    QPushButton *btnOK;
    QPushButton *btnCancel;

    static constexpr int colAccountFrom = 0;
    static constexpr int colAccountTo = 1;

    // Shown for the editor's current line (caption `heading`), on the accounts tab at the first
    // rows of both grids, the accounts grid focused.
    void showFor(const QString &heading);
    // The editor moved to another line: the caption follows, the tabs show only for a detail line.
    void followLine(const QString &heading, bool detailLine);

    // Stores a pending range, and a pending link that names a total line (others are dropped).
    void storePending();
    // Drops the pending range and link.
    void discardPending();

    // Handlers.
    void btnOKClick();
    void btnCancelClick();
    void popNewClick();
    void popDeleteClick();
    // The account picker on the accounts grid's current cell.
    void pickAccount();

    // The grid the pop-up commands work on (the last one focused).
    ui::DbGrid *focusedGrid() const;

    bool keyPreview(QWidget *target, QKeyEvent *event) override;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    void connectEvents();
    [[noreturn]] void refuse(ui::DbGrid *grid, const QString &text);
    void checkRange(store::Dataset &ds);
    void checkLink(store::Dataset &ds);

    StatementLineTables tables_;
    ui::DbGrid *lastGrid_ = nullptr;
    QString rangeKeyBeforeEdit_;
    std::optional<qint64> linkBeforeEdit_;
    bool closing_ = false;
};

// The account number chosen in the account picker (frmGLAccountSearch) positioned on `current`;
// nothing when the user cancelled or no picker is offered.
std::optional<QString> pickAccountNumber(const QString &current);

} // namespace ledger

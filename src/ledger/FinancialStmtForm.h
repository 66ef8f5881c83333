#pragma once
#include "ledger/FinancialStmtLineForm.h"
#include "store/Database.h"
#include "ui/Dialog.h"

#include <QPointer>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QPushButton;

namespace store {
class Dataset;
class Query;
class Table;
} // namespace store
namespace ui {
class DataSource;
class DbCombo;
class DbEdit;
class DbGrid;
} // namespace ui

namespace ledger {

// The statement editor (frmFinancialStmt, "财务报表"): a statement's title, column format and
// lines. Modeless for a new statement, modal for an existing one.
//
// Lines are stored as the user leaves them; the statement row is put into editing whenever one of
// its lines, ranges or links changes, so OK stores everything and Cancel drops only what is not
// stored yet. New lines take the next Seq and LineNo, re-read from the statement's lines each
// time the statement row enters editing. A detail line's account ranges and the totals it adds
// into are edited in the always-on-top properties window (frmFinancialStmtLine).
class TfrmFinancialStmt : public ui::Dialog
{
    Q_OBJECT
public:
    explicit TfrmFinancialStmt(store::DatabasePtr db, QWidget *parent = nullptr);
    ~TfrmFinancialStmt() override;

    // A new statement: inserts the statement row, taking its identifier from FStmtCtl. Throws
    // store::Error when the counter cannot be had.
    void newStatement();
    // Positions the editor on statement `stmtId`; false when there is none.
    bool openStatement(qint64 stmtId);

    // Made, started on a new statement and shown modeless; frees itself when closed. After OK
    // `position` (when given) puts the statement list on the stored statement.
    static TfrmFinancialStmt *showNew(
        const store::DatabasePtr &db, std::function<void(qint64 stmtId)> position = {});
    // Made on statement `stmtId` and shown modally; the editor is gone when this returns.
    static void editModal(const store::DatabasePtr &db, qint64 stmtId,
        std::function<void(qint64 stmtId)> position = {});

    // After OK the statement list is put on the stored statement through this (the report
    // wizard that opened the editor sets it; a list that cannot follow is left as it is).
    void setStatementListPositioner(std::function<void(qint64 stmtId)> position);

    // Components.
    store::Table *tblFStmt;
    store::Table *tblFStmtLin;
    store::Table *tblFStmtLAc;
    store::Table *tblFStmtLTo;
    store::Table *tblFStmtLTo2;
    store::Table *tblFStmtLinT;
    store::Query *qryLastDetailLineNo;
    ui::DataSource *dsFStmt;
    ui::DataSource *dsFStmtLin;
    ui::DataSource *dsFStmtLAc;
    ui::DataSource *dsFStmtLTo;
    ui::DbEdit *editStmtTitle;
    ui::DbCombo *cboColumnFormat;
    ui::DbGrid *DBGrid1;
    QPushButton *btnUp;
    QPushButton *btnDown;
    QPushButton *btnProperties;
    QPushButton *btnOK;
    QPushButton *btnCancel;
    QPushButton *btnHelp;
    QMenu *PopupMenu1;
    QAction *popUp;
    QAction *popDown;
    QAction *popNew;
    QAction *popDelete;
    QAction *popProperties;

    static constexpr int colLineHeading = 0;
    static constexpr int colLineType = 1;

    // Handlers.
    void btnOKClick();
    void btnCancelClick();
    void btnUpClick();
    void btnDownClick();
    void popNewClick();
    void popDeleteClick();
    void popPropertiesClick();
    // The H, D and T keys in the type column; true when the key was taken.
    bool lineTypeKey(QChar key);

    // The properties window while it exists.
    TfrmFinancialStmtLine *propertiesWindow() const;

    // State, for the handlers and the tests.
    qint64 nextSeq() const { return nextSeq_; }
    qint64 nextLineNo() const { return nextLineNo_; }
    bool isDetailLine() const;
    const store::DatabasePtr &database() const { return db_; }
    // Puts the statement row into editing unless it is editing or inserting already.
    void editStatement();
    // Stores a line being entered (ranges and links adding to a line need it stored).
    void storePendingLine();

    bool keyPreview(QWidget *target, QKeyEvent *event) override;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    void connectEvents();
    void readNextLineNumbers();
    void updateCaption();
    void lineChanged();
    void moveLine(bool up);
    // What OK and a close with pending changes do.
    void storeAll();
    // The tables and steps of the current line that the properties window works on.
    StatementLineTables lineTables();

    store::DatabasePtr db_;
    qint64 nextSeq_ = 1;
    qint64 nextLineNo_ = 1;
    QString typeBeforeEdit_;
    QPointer<TfrmFinancialStmtLine> lineForm_;
    bool closing_ = false;
    std::function<void(qint64)> listPositioner_;
};

} // namespace ledger

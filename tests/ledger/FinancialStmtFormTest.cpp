// The statement editor and its line properties window: the statement counter, lines with their
// types and numbers, moving and deleting lines, account ranges and links, OK and Cancel.
#include "LedgerFixture.h"

#include "core/Registry.h"
#include "ledger/FinancialStmtEditing.h"
#include "ledger/FinancialStmtFigures.h"
#include "ledger/FinancialStmtForm.h"
#include "ledger/FinancialStmtLineForm.h"
#include "ledger/GLAccountSearchForm.h"
#include "store/Error.h"
#include "store/Table.h"
#include "support/MessageScript.h"
#include "ui/DbCombo.h"
#include "ui/DbEdit.h"
#include "ui/DbGrid.h"
#include "ui/Errors.h"
#include "ui/FormRegistry.h"
#include "ui/Placement.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace ledgertest;
using ledger::TfrmFinancialStmt;
using ledger::TfrmFinancialStmtLine;

namespace {

// Types `text` into a line edit as a user would (replacing what it holds).
void typeInto(QLineEdit *edit, const QString &text)
{
    // The whole text travels in a single key event with no real key code; the line edit inserts
    // the event's text over the selection. Unlike setText(), this counts as a user's edit and
    // emits textEdited.
    edit->setFocus();
    edit->selectAll();
    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, text, Qt::NoModifier);
}

// Holds one editor at a time and registers the account picker under the name by which the tests
// expect it to be opened. The tests drive the editor's public widgets and tables, then compare
// with what SQL finds in the database.
class FinancialStmtFormTest : public LedgerFixture
{
protected:
    void SetUp() override
    {
        // The database pointer is captured by value, so the factory does not depend on the fixture
        // object.
        core::registry().registerWindow(QStringLiteral("frmGLAccountSearch"),
            [db = db()]() -> QWidget * { return new ledger::TfrmGLAccountSearch(db); });
    }
    void TearDown() override
    {
        // The windows go first, while the database they work on is still there, then the
        // registration, then the base fixture. After a test that deleted its editor itself the
        // pointer is null and the delete does nothing.
        delete editor.data();
        delete ui::formRegistry().find<QWidget>(u"frmGLAccountSearch");
        core::registry().unregisterWindow(u"frmGLAccountSearch");
        LedgerFixture::TearDown();
    }

    // A new statement with its title and format filled in.
    TfrmFinancialStmt *newEditor(const QString &title = QStringLiteral("资产负债表"))
    {
        // Overwrites the pointer without deleting the old editor, so a test that wants a second
        // one deletes the first beforehand. An empty title leaves both the title and the format
        // blank.
        editor = new TfrmFinancialStmt(db());
        editor->newStatement();
        editor->show();
        if (!title.isEmpty()) {
            editor->tblFStmt->fieldByName(QStringLiteral("StmtTitle"))->setAsString(title);
            editor->tblFStmt->fieldByName(QStringLiteral("ColumnFormat"))
                ->setAsString(QStringLiteral("余额: 简单"));
        }
        return editor;
    }

    // Appends a line through the pop-up menu and stores it.
    void addLine(const QString &heading, const QString &type)
    {
        // The first new line also stores the statement, which needs a title and a format; without
        // them no line is begun and the assertion below fails. That assertion leaves just this
        // helper, not the calling test.
        editor->popNew->trigger();
        store::Table *lines = editor->tblFStmtLin;
        ASSERT_EQ(lines->state(), store::DatasetState::Insert);
        lines->fieldByName(QStringLiteral("LineHeading"))->setAsString(heading);
        lines->fieldByName(QStringLiteral("LineType"))->setAsString(type);
        lines->post();
    }

    // Besides answering, this makes the found line current, and the buttons and menu actions that
    // follow work on the current line. Headings therefore have to differ within a test.
    bool atLine(const QString &heading)
    {
        return editor->tblFStmtLin->locate(QStringLiteral("LineHeading"), { heading });
    }

    // Seq|LineNo|heading|type of every line of statement `id`, by LineNo.
    std::vector<QString> lines(qint64 id = 0) const
    {
        // Read by SQL and not through the editor's tables, so a line still being entered does not
        // show up. Parameters are bound from 1 while columns count from 0. A row reads like
        // "3|1|丙|明细": Seq 3 standing at LineNo 1.
        std::vector<QString> rows;
        store::Statement st = db()->prepare(QStringLiteral(
            "SELECT Seq, LineNo, LineHeading, LineType FROM FStmtLin WHERE StmtID = ? ORDER BY "
            "LineNo"));
        st.bind(1, id);
        while (st.step()) {
            rows.push_back(QStringLiteral("%1|%2|%3|%4")
                               .arg(st.columnInt64(0))
                               .arg(st.columnInt64(1))
                               .arg(st.column(2).toString(), st.column(3).toString()));
        }
        return rows;
    }

    // Becomes null by itself when the editor is deleted, which keeps TearDown from deleting it
    // twice.
    QPointer<TfrmFinancialStmt> editor;
};

// With an empty counter the first statement gets 0 and the counter moves to 1 at once. Cancelling
// stores no statement but does not give the number back, so the next editor gets 1 and 0 stays
// unused.
TEST_F(FinancialStmtFormTest, CounterGivesZeroFirstAndACancelledStatementUsesItsNumber)
{
    newEditor(QString());
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("新财务报表"));
    EXPECT_EQ(editor->tblFStmt->fieldByName(QStringLiteral("StmtID"))->asInteger(), 0);
    EXPECT_EQ(scalar("SELECT NextStmtID FROM FStmtCtl").toInt(), 1);
    typeInto(editor->editStmtTitle, QStringLiteral("利润表"));
    editor->btnCancel->click();
    EXPECT_EQ(rowCount(QStringLiteral("FStmt")), 0);

    delete editor.data();
    newEditor();
    EXPECT_EQ(editor->tblFStmt->fieldByName(QStringLiteral("StmtID"))->asInteger(), 1);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("资产负债表"));
    // The combo box has to offer as many formats as the ledger knows.
    EXPECT_EQ(ledger::stmtColumnFormats().size(), editor->cboColumnFormat->count());
}

// An empty counter beside statements brought in from elsewhere: the identifiers in use are
// passed over instead of handed to a statement that could never be stored.
TEST_F(FinancialStmtFormTest, CounterPassesOverIdentifiersInUse)
{
    // With 0, 1 and 3 taken, the counter steps over 0 and 1 and hands out 2. It then stands at 3,
    // although 3 is in use: identifiers are tested when a number is drawn, not when the counter is
    // advanced.
    db()->exec(
        QStringLiteral("INSERT INTO FStmt (StmtID, StmtTitle, ColumnFormat) VALUES (0, "
                       "'甲', '余额: 简单'), (1, '乙', '余额: 简单'), (3, '丙', '余额: 简单')"));
    newEditor();
    EXPECT_EQ(editor->tblFStmt->fieldByName(QStringLiteral("StmtID"))->asInteger(), 2);
    EXPECT_EQ(scalar("SELECT NextStmtID FROM FStmtCtl").toInt(), 3);
    // Adding a line forces the statement into the database, which would fail on an identifier in
    // use. Three rows plus this one make 4.
    addLine(QStringLiteral("资产"), QStringLiteral("标题"));
    EXPECT_EQ(rowCount(QStringLiteral("FStmt")), 4);
}

TEST_F(FinancialStmtFormTest, LinesTakeTheNextNumbersAndOKStoresTheStatement)
{
    newEditor();
    addLine(QStringLiteral("资产"), QStringLiteral("标题"));
    EXPECT_FALSE(editor->btnCancel->isEnabled()) << "a stored line cannot be cancelled";
    EXPECT_EQ(rowCount(QStringLiteral("FStmt")), 1) << "the first line stores its statement";
    addLine(QStringLiteral("现金"), QStringLiteral("明细"));
    // The properties belong to detail lines: the button is enabled while 现金 (明细) is current and
    // disabled again once the total line is.
    EXPECT_TRUE(editor->btnProperties->isEnabled());
    EXPECT_TRUE(editor->popProperties->isEnabled());
    addLine(QStringLiteral("资产合计"), QStringLiteral("合计"));
    EXPECT_FALSE(editor->btnProperties->isEnabled());
    typeInto(editor->editStmtTitle, QStringLiteral("资产表"));

    // Starts at -1 because 0 is the identifier expected from the callback.
    qint64 positioned = -1;
    // The positioner is static and holds a reference to a local variable, so it is reset right
    // after OK, before that variable goes out of scope.
    TfrmFinancialStmt::setStatementListPositioner([&positioned](qint64 id) { positioned = id; });
    editor->btnOK->click();
    TfrmFinancialStmt::setStatementListPositioner({});
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(positioned, 0);
    EXPECT_EQ(scalar("SELECT StmtTitle FROM FStmt WHERE StmtID = 0").toString(),
        QStringLiteral("资产表"));
    EXPECT_EQ(
        lines(), (std::vector<QString> { "1|1|资产|标题", "2|2|现金|明细", "3|3|资产合计|合计" }));

    // Editing again re-reads the numbers from the stored lines.
    delete editor.data();
    // Makes Seq and LineNo differ, to show that they are counted apart. The highest Seq is 3 and
    // the highest LineNo is now 9, so the next line becomes Seq 4 with LineNo 10, and comes last
    // in the LineNo order.
    db()->exec(QStringLiteral("UPDATE FStmtLin SET LineNo = 9 WHERE Seq = 1"));
    editor = new TfrmFinancialStmt(db());
    ASSERT_TRUE(editor->openStatement(0));
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("资产表"));
    addLine(QStringLiteral("负债"), QStringLiteral("标题"));
    EXPECT_EQ(lines().back(), QStringLiteral("4|10|负债|标题"));
}

TEST_F(FinancialStmtFormTest, ClosingStoresWhatIsPendingAndCancelKeepsWhatIsStored)
{
    newEditor();
    addLine(QStringLiteral("已存"), QStringLiteral("标题"));
    // This line is filled in but not posted, so the table is still in the Insert state when the
    // window closes; close() has to post it.
    editor->popNew->trigger();
    editor->tblFStmtLin->fieldByName(QStringLiteral("LineHeading"))
        ->setAsString(QStringLiteral("待存"));
    editor->tblFStmtLin->fieldByName(QStringLiteral("LineType"))
        ->setAsString(QStringLiteral("明细"));
    editor->close();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(lines(), (std::vector<QString> { "1|1|已存|标题", "2|2|待存|明细" }));

    // Cancel drops the line being entered; the stored ones stay.
    delete editor.data();
    editor = new TfrmFinancialStmt(db());
    ASSERT_TRUE(editor->openStatement(0));
    editor->show();
    editor->popNew->trigger();
    editor->tblFStmtLin->fieldByName(QStringLiteral("LineHeading"))
        ->setAsString(QStringLiteral("丢弃"));
    // Cancel is available here because this editor has stored nothing yet; the two lines in the
    // database come from the earlier one.
    EXPECT_TRUE(editor->btnCancel->isEnabled());
    editor->btnCancel->click();
    EXPECT_EQ(lines().size(), 2u);
}

TEST_F(FinancialStmtFormTest, FirstLineNeedsTitleAndFormat)
{
    // Stands ready before the editor exists, so the refusal is recorded instead of waiting for a
    // user.
    testsupport::MessageScript script;
    newEditor(QString());
    editor->popNew->trigger();
    // Storing the statement comes before the line is begun. As the blank title stops that step,
    // the line table stays in Browse and nothing reaches the database.
    EXPECT_EQ(editor->tblFStmtLin->state(), store::DatasetState::Browse);
    EXPECT_TRUE(script.lastMessage().text.contains(QStringLiteral("StmtTitle")))
        << qPrintable(script.lastMessage().text);
    EXPECT_EQ(rowCount(QStringLiteral("FStmt")), 0);
}

TEST_F(FinancialStmtFormTest, TypeKeysAndTypeChecks)
{
    newEditor();
    addLine(QStringLiteral("收入"), QStringLiteral("标题"));
    editor->popNew->trigger();
    editor->tblFStmtLin->fieldByName(QStringLiteral("LineHeading"))
        ->setAsString(QStringLiteral("销售"));
    editor->DBGrid1->setFocus();
    // The letter keys act on the type column, so its cell in the row of the pending line is made
    // current first.
    editor->DBGrid1->setCurrentIndex(editor->DBGrid1->model()->index(
        editor->DBGrid1->datasetModel()->currentRow(), TfrmFinancialStmt::colLineType));
    QTest::keyClick(editor->DBGrid1, Qt::Key_D);
    EXPECT_EQ(editor->tblFStmtLin->fieldByName(QStringLiteral("LineType"))->asString(),
        QStringLiteral("明细"));
    EXPECT_TRUE(editor->btnProperties->isEnabled());
    // Two keys in a row show that a type already chosen can be replaced; the check looks at the
    // result of the last, H for 标题.
    QTest::keyClick(editor->DBGrid1, Qt::Key_T);
    QTest::keyClick(editor->DBGrid1, Qt::Key_H);
    EXPECT_EQ(editor->tblFStmtLin->fieldByName(QStringLiteral("LineType"))->asString(),
        QStringLiteral("标题"));
    // Lower case works as well, and the return value says whether the letter stands for a type.
    // The call also puts the line back to 明细, which the checks further down rely on.
    EXPECT_TRUE(editor->lineTypeKey(QLatin1Char('d')));
    EXPECT_FALSE(editor->lineTypeKey(QLatin1Char('x')));
    editor->tblFStmtLin->post();

    store::Field *type = editor->tblFStmtLin->fieldByName(QStringLiteral("LineType"));
    // Turns the outcome of an assignment into text: the message of the refusal, or "accepted". The
    // check runs when the field is set, not at post(). Exceptions other than UserError pass
    // through and fail the test.
    const auto refusal = [type](const char *value) {
        try {
            type->setAsString(QString::fromUtf8(value));
        } catch (const ui::UserError &e) {
            return e.text();
        }
        return QStringLiteral("accepted");
    };
    // A detail line without ranges or links may become a total.
    ASSERT_TRUE(atLine(QStringLiteral("销售")));
    editor->tblFStmtLin->edit();
    EXPECT_EQ(refusal("其他"), QStringLiteral("从列表中选择一个项目"));
    EXPECT_EQ(refusal("合计"), QStringLiteral("accepted"));
    // Drops the accepted 合计, so the next part starts again from the stored detail line.
    editor->tblFStmtLin->cancel();

    // With one range it stays a detail line.
    db()->exec(
        QStringLiteral("INSERT INTO FStmtLAc (StmtID, Seq, AccountFrom) VALUES (0, 2, '4000')"));
    // The range was inserted by SQL for Seq 2, past the editor's own tables, so the type check has
    // to find it in the database.
    editor->tblFStmtLin->edit();
    EXPECT_EQ(refusal("合计"),
        QStringLiteral("Cannot change from line type Detail...\rPlease undo Detail Properties "
                       "(accounts and totals) first"));
    EXPECT_EQ(type->asString(), QStringLiteral("明细"));
    // Assigning the type the line already has is no change and passes in spite of the range.
    EXPECT_EQ(refusal("明细"), QStringLiteral("accepted"));
    editor->tblFStmtLin->cancel();
}

// The walk covers two columns: from (0, 0) Enter goes to (0, 1), then to (1, 0) and (1, 1), and
// one more Enter on that last cell begins a new line.
TEST_F(FinancialStmtFormTest, EnterWalksTheCellsAndAppendsAfterTheLast)
{
    newEditor();
    addLine(QStringLiteral("甲"), QStringLiteral("标题"));
    addLine(QStringLiteral("乙"), QStringLiteral("标题"));
    ui::DbGrid *grid = editor->DBGrid1;
    editor->tblFStmtLin->first();
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 0));
    const auto at
        = [grid] { return std::pair(grid->currentIndex().row(), grid->currentIndex().column()); };
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(at(), std::pair(0, 1));
    editor->activateWindow();
    // Real focus changes need an active window, so the test waits for activation before it moves
    // the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
    grid->setFocus();
    editor->editStmtTitle->setFocus();
    EXPECT_EQ(at(), std::pair(0, 0)) << "leaving the grid selects the first column";
    // Another window taking the focus for a while (a dialog, a message) is no leaving.
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 1));
    {
        // Lives in its own block, so this window is gone before the editor is activated again.
        QLineEdit other;
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        EXPECT_EQ(at(), std::pair(0, 1));
    }
    editor->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 1));
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(at(), std::pair(1, 0));
    QTest::keyClick(grid, Qt::Key_Return);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(editor->tblFStmtLin->state(), store::DatasetState::Insert);
    // Removes the line Enter has appended, so that the backward step starts from a plain grid.
    editor->tblFStmtLin->cancel();
    grid->setCurrentIndex(grid->model()->index(0, 0));
    // Shift+Tab reaches a widget as Key_Backtab. From the first cell there is no cell to go back
    // to, so the focus leaves the grid for the control before it.
    QTest::keyClick(grid, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(editor->focusWidget(), editor->cboColumnFormat);
}

TEST_F(FinancialStmtFormTest, MovingLinesSwapsTheirNumbersOnly)
{
    newEditor();
    for (const char *h : { "甲", "乙", "丙" })
        addLine(QString::fromUtf8(h), QStringLiteral("明细"));
    ASSERT_TRUE(atLine(QStringLiteral("甲")));
    // Moving the first line up, and below the last one down, changes nothing.
    editor->btnUp->click();
    ASSERT_TRUE(atLine(QStringLiteral("丙")));
    editor->popDown->trigger();
    EXPECT_EQ(lines(), (std::vector<QString> { "1|1|甲|明细", "2|2|乙|明细", "3|3|丙|明细" }));

    ASSERT_TRUE(atLine(QStringLiteral("丙")));
    editor->btnUp->click();
    EXPECT_EQ(editor->tblFStmtLin->fieldByName(QStringLiteral("LineHeading"))->asString(),
        QStringLiteral("丙"));
    // Clicked again without locating the line, which works because the move keeps it current. 丙
    // goes from LineNo 3 to 2 to 1, pushing 乙 to 3 and then 甲 to 2. The Seq values stay 3, 1 and
    // 2, so links, which refer to Seq, remain valid.
    editor->btnUp->click();
    EXPECT_EQ(lines(), (std::vector<QString> { "3|1|丙|明细", "1|2|甲|明细", "2|3|乙|明细" }));
    EXPECT_EQ(editor->tblFStmtLin->recNo(), 1) << "the moved line stays current";
}

TEST_F(FinancialStmtFormTest, DeletingLinesTakesTheirRangesAndLinks)
{
    newEditor();
    addLine(QStringLiteral("现金"), QStringLiteral("明细"));
    addLine(QStringLiteral("银行"), QStringLiteral("明细"));
    addLine(QStringLiteral("合计一"), QStringLiteral("合计"));
    addLine(QStringLiteral("合计二"), QStringLiteral("合计"));
    db()->exec(QStringLiteral("INSERT INTO FStmtLAc (StmtID, Seq, AccountFrom) VALUES (0, 1, "
                              "'1001'), (0, 2, '1002')"));
    // Both detail lines (Seq 1 and 2) feed both totals (Seq 3 and 4), giving four links to take
    // apart.
    db()->exec(QStringLiteral("INSERT INTO FStmtLTo (StmtID, Seq, TotalLineSeq) VALUES (0, 1, 3), "
                              "(0, 2, 3), (0, 1, 4), (0, 2, 4)"));
    ASSERT_TRUE(atLine(QStringLiteral("合计一")));
    editor->popDelete->trigger();
    // Deleting total 3 removes the two links into it and leaves the two into total 4.
    EXPECT_EQ(dump(QStringLiteral("FStmtLTo")).size(), 2u);
    EXPECT_EQ(scalar("SELECT count(*) FROM FStmtLTo WHERE TotalLineSeq = 3").toInt(), 0);
    ASSERT_TRUE(atLine(QStringLiteral("现金")));
    editor->popDelete->trigger();
    // Deleting a detail line removes the links going out from it, and its account range with them:
    // of 1001 and 1002 just the latter remains.
    EXPECT_EQ(scalar("SELECT count(*) FROM FStmtLTo WHERE Seq = 1").toInt(), 0);
    EXPECT_EQ(scalar("SELECT count(*) FROM FStmtLAc").toInt(), 1);
    // The remaining lines keep both numbers; the gaps are not closed.
    EXPECT_EQ(lines(), (std::vector<QString> { "2|2|银行|明细", "4|4|合计二|合计" }));
    EXPECT_EQ(editor->tblFStmt->state(), store::DatasetState::Edit);
}

// A total line turned into a heading keeps the links into it; deleting it must take them, or a
// line that later takes its Seq would add up the old detail lines.
TEST_F(FinancialStmtFormTest, DeletingAFormerTotalTakesTheLinksIntoIt)
{
    newEditor();
    addLine(QStringLiteral("现金"), QStringLiteral("明细"));
    addLine(QStringLiteral("曾是合计"), QStringLiteral("合计"));
    db()->exec(QStringLiteral("INSERT INTO FStmtLTo (StmtID, Seq, TotalLineSeq) VALUES (0, 1, 2)"));
    ASSERT_TRUE(atLine(QStringLiteral("曾是合计")));
    editor->tblFStmtLin->edit();
    editor->tblFStmtLin->fieldByName(QStringLiteral("LineType"))
        ->setAsString(QStringLiteral("标题"));
    editor->tblFStmtLin->post();
    // The line is a heading by now, so its links cannot be found by its type. The link row has Seq
    // 1 and has to be matched by its TotalLineSeq, 2.
    editor->popDelete->trigger();
    EXPECT_EQ(rowCount(QStringLiteral("FStmtLTo")), 0);
}

TEST_F(FinancialStmtFormTest, PropertiesWindowEditsRangesAndLinks)
{
    testsupport::MessageScript script;
    newEditor();
    // The order matters for the queries below: the total line becomes Seq 1 and the detail line
    // Seq 2.
    addLine(QStringLiteral("净利润"), QStringLiteral("合计"));
    addLine(QStringLiteral("销售收入"), QStringLiteral("明细"));
    editor->btnProperties->click();
    TfrmFinancialStmtLine *props = editor->propertiesWindow();
    ASSERT_NE(props, nullptr);
    EXPECT_TRUE(props->isVisible());
    EXPECT_EQ(props->windowTitle(), QStringLiteral("销售收入"));
    EXPECT_TRUE(props->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(props->PageControl1->currentWidget(), props->tabAccounts);

    // A range through the account picker, one typed, and a second with the same first account.
    script.dialog([](QDialog &d) {
        QMetaObject::invokeMethod(&d, "SetAccountNumber", Q_ARG(QString, QStringLiteral("4000")));
        d.accept();
    });
    db()->exec(QStringLiteral("INSERT INTO GLAccnt (GLAccountID, GLAccount, AccountName, "
                              "AccountType) VALUES (1, '4000', '销售收入', 3)"));
    // No range has been started yet: picking an account in the empty grid begins one and fills in
    // its first account.
    props->pickAccount();
    store::Table *ranges = editor->tblFStmtLAc;
    EXPECT_EQ(
        ranges->fieldByName(QStringLiteral("AccountFrom"))->asString(), QStringLiteral("4000"));
    ranges->fieldByName(QStringLiteral("AccountTo"))->setAsString(QStringLiteral("4999"));
    ranges->post();
    // As in the editor, a stored row can no longer be cancelled.
    EXPECT_FALSE(props->btnCancel->isEnabled());
    props->gridAccounts->setFocus();
    // The same menu action serves both grids: here it begins a range, and further down, with the
    // totals page and grid in front, a link.
    props->popNew->trigger();
    ranges->fieldByName(QStringLiteral("AccountFrom"))->setAsString(QStringLiteral("4000"));
    // A line may hold one range per first account, even if the last accounts differ. The refused
    // row stays pending, so it can be corrected to 41 and posted.
    EXPECT_THROW(ranges->post(), ui::UserError);
    ranges->fieldByName(QStringLiteral("AccountFrom"))->setAsString(QStringLiteral("41"));
    ranges->post();

    // A link to the total line, then one left without a total: dropped by OK.
    store::Table *links = editor->tblFStmtLTo;
    props->PageControl1->setCurrentWidget(props->tabTotals);
    props->gridTotals->setFocus();
    props->popNew->trigger();
    links->fieldByName(QStringLiteral("TotalLineSeq"))->setAsInteger(1);
    links->post();
    EXPECT_EQ(
        links->fieldByName(QStringLiteral("LineHeading"))->asString(), QStringLiteral("净利润"));
    props->popNew->trigger();
    links->fieldByName(QStringLiteral("TotalLineSeq"))->setAsInteger(1);
    try {
        links->post();
        ADD_FAILURE() << "a second link to the same total was stored";
    } catch (const ui::UserError &e) {
        EXPECT_EQ(e.text(), QStringLiteral("'合计' 已经指定"));
    }
    // Leaves the refused link pending without a total. OK discards it instead of failing, which is
    // why one link is counted below.
    links->fieldByName(QStringLiteral("TotalLineSeq"))->clear();
    props->btnOK->click();
    EXPECT_FALSE(props->isVisible());
    EXPECT_EQ(scalar("SELECT count(*) FROM FStmtLAc").toInt(), 2);
    EXPECT_EQ(scalar("SELECT AccountTo FROM FStmtLAc WHERE StmtID = 0 AND Seq = 2 AND AccountFrom "
                     "= '4000'")
                  .toString(),
        QStringLiteral("4999"));
    // A last account left blank is stored as null, not as an empty string.
    EXPECT_TRUE(scalar("SELECT AccountTo FROM FStmtLAc WHERE StmtID = 0 AND Seq = 2 AND "
                       "AccountFrom = '41'")
                    .isNull());
    EXPECT_EQ(scalar("SELECT count(*) FROM FStmtLTo").toInt(), 1);

    // Changing the line now is refused; OK stores the statement.
    editor->btnOK->click();
    EXPECT_EQ(rowCount(QStringLiteral("FStmt")), 1);
}

// The window opens beside its editor (not in a corner of the screen, away from it), whole on the
// screen; typing into its empty accounts grid starts a range with the typed text.
TEST_F(FinancialStmtFormTest, PropertiesWindowOpensBesideTheEditorAndTypingStartsARange)
{
    newEditor();
    addLine(QStringLiteral("销售收入"), QStringLiteral("明细"));
    const QRect area = ui::workAreaOf(editor);
    // A small editor near the top left corner leaves room on its right, so the window has no cause
    // to open elsewhere.
    editor->resize(320, 300);
    editor->move(area.topLeft() + QPoint(20, 40));
    editor->popProperties->trigger();
    TfrmFinancialStmtLine *props = editor->propertiesWindow();
    ASSERT_NE(props, nullptr);
    const QMargins frame = ui::windowFrame(props);
    const QRect editorFrame = editor->frameGeometry();
    const QRect propsFrame = props->geometry().marginsAdded(frame);
    // QRect::right() is left + width - 1. For an editor frame starting at 20 and 320 wide it is
    // 339, so the window may start from 339 to 358.
    EXPECT_GE(propsFrame.left(), editorFrame.right()) << "beside, not over the editor";
    EXPECT_LT(propsFrame.left() - editorFrame.right(), 20);
    EXPECT_EQ(props->geometry().top() - frame.top(), editorFrame.top());
    EXPECT_TRUE(area.contains(propsFrame));

    ui::DbGrid *grid = props->gridAccounts;
    ASSERT_EQ(grid->model()->rowCount(), 0);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_4);
    ASSERT_EQ(grid->model()->rowCount(), 1);
    // Item views place the cell's editor inside the viewport, so it is searched for there.
    auto *cell = grid->viewport()->findChild<QLineEdit *>();
    ASSERT_NE(cell, nullptr) << "the key opened the new row's first cell";
    EXPECT_EQ(cell->text(), QStringLiteral("4"));
    // The second key has to be added to the first. Had the opened cell selected its text, the 1
    // would replace the 4 and the stored account would not be 41.
    QTest::keyClick(cell, Qt::Key_1);
    // OK is clicked with the cell still open, so it has to take over the cell's text and post the
    // range.
    props->btnOK->click();
    EXPECT_EQ(scalar("SELECT AccountFrom FROM FStmtLAc WHERE StmtID = 0").toString(),
        QStringLiteral("41"));
}

TEST_F(FinancialStmtFormTest, AccountCellsButtonOpensThePicker)
{
    testsupport::MessageScript script;
    db()->exec(
        QStringLiteral("INSERT INTO GLAccnt (GLAccountID, GLAccount, AccountName, "
                       "AccountType) VALUES (1, '1001', '现金', 1), (2, '1002', '银行', 1)"));
    newEditor();
    addLine(QStringLiteral("现金及银行"), QStringLiteral("明细"));
    editor->popProperties->trigger();
    TfrmFinancialStmtLine *props = editor->propertiesWindow();
    ASSERT_NE(props, nullptr);
    props->popNew->trigger();
    ui::DbGrid *grid = props->gridAccounts;
    // Column 1 holds the last account. The picker has to fill the field of the cell being edited,
    // so the test avoids column 0, where a fixed target would go unnoticed.
    const QModelIndex to = grid->model()->index(grid->currentIndex().row(), 1);
    grid->setCurrentIndex(to);
    grid->edit(to);
    // Looked up by its object name once the cell is open for editing.
    QAction *pick = grid->findChild<QAction *>(QStringLiteral("actPickAccount"));
    ASSERT_NE(pick, nullptr);
    script.dialog([](QDialog &d) {
        QMetaObject::invokeMethod(&d, "SetAccountNumber", Q_ARG(QString, QStringLiteral("1002")));
        d.accept();
    });
    pick->trigger();
    EXPECT_EQ(editor->tblFStmtLAc->fieldByName(QStringLiteral("AccountTo"))->asString(),
        QStringLiteral("1002"));
    EXPECT_EQ(script.asked().front().dialogName, QStringLiteral("frmGLAccountSearch"));
}

TEST_F(FinancialStmtFormTest, DeleteStatementTakesEveryRowInOneGo)
{
    db()->exec(QStringLiteral("INSERT INTO FStmt (StmtID, StmtTitle, ColumnFormat) VALUES (5, 'a', "
                              "'余额: 简单'), (6, 'b', '余额: 简单')"));
    // Both statements use the same Seq and the same account, so rows of statement 6 survive just
    // if the deletion goes by StmtID in all four tables.
    db()->exec(QStringLiteral("INSERT INTO FStmtLin (StmtID, Seq, LineNo, LineType) VALUES (5, 1, "
                              "1, '明细'), (6, 1, 1, '明细')"));
    db()->exec(QStringLiteral("INSERT INTO FStmtLAc (StmtID, Seq, AccountFrom) VALUES (5, 1, '1'), "
                              "(6, 1, '1')"));
    db()->exec(QStringLiteral("INSERT INTO FStmtLTo (StmtID, Seq, TotalLineSeq) VALUES (5, 1, 2), "
                              "(6, 1, 2)"));
    // Works on the database alone; no editor is open in this test.
    ledger::deleteStatement(*db(), 5);
    for (const char *table : { "FStmt", "FStmtLin", "FStmtLAc", "FStmtLTo" })
        EXPECT_EQ(rowCount(QString::fromLatin1(table)), 1) << table;
}

} // namespace

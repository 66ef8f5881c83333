// The report wizard frame on a small wizard of its own: the two pages and their buttons, the
// month and year boxes, the choice boxes, the wizard's own boxes and the report each choice makes.
#include "core/ReportWizardFrame.h"
#include "report/Report.h"
#include "support/CompanyFixture.h"
#include "support/MessageScript.h"
#include "ui/Errors.h"
#include "ui/Scaling.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <iterator>
#include <optional>

#include <gtest/gtest.h>

namespace {

// What the test wizard's report was made of.
struct Made
{
    int row = -1;
    std::optional<qint64> key;
    int period = 0;
    int year = 0;
    bool pageOne = false; // the list was showing when the report was handed over
};

// Three reports: the first offers the month, the second the choice box, the third nothing; the
// note box is the wizard's own (refused when it reads "bad").
class TestWizard : public core::ReportWizardFrame
{
public:
    TestWizard(store::DatabasePtr db, bool readAfterLeave)
        : core::ReportWizardFrame(look(readAfterLeave), std::move(db), nullptr)
    {
        lblChoice = addChoiceLabel("lblChoice", QStringLiteral("选择:"));
        cboChoice = new QComboBox(PanelOptions);
        cboChoice->setObjectName(QStringLiteral("cboChoice"));
        addChoiceBox(cboChoice);
        editNote = new QLineEdit(PanelOptions);
        editNote->setObjectName(QStringLiteral("editNote"));
        addReadBox(editNote);
        completeFrame();
    }

    QLabel *lblChoice;
    QComboBox *cboChoice;
    QLineEdit *editNote;
    std::vector<Made> made;
    int startedOver = 0;
    QStringList boxLog; // enter/leave/read of the note box; "leave*" when it had taken its leave

protected:
    void startOver() override
    {
        ++startedOver;
        cboChoice->clear();
        cboChoice->addItem(QStringLiteral("零"), qint64(0));
        cboChoice->addItem(QStringLiteral("七"), qint64(7));
        cboChoice->setCurrentIndex(-1);
    }
    QWidget *showChoices(int row) override
    {
        offerRow({ lblPeriod, editGLPeriod, editGLYear }, row == 0);
        offerRow({ lblChoice, cboChoice }, row == 1);
        placePeriodRow(20, 82, 109, 60, 56);
        return row == 0 ? static_cast<QWidget *>(editGLPeriod)
            : row == 1  ? static_cast<QWidget *>(cboChoice)
                        : nullptr;
    }
    std::unique_ptr<report::Report> makeReport(int row) override
    {
        made.push_back({ row, core::chosenKey(cboChoice), GetPeriod(), GetYear(), false });
        auto rpt = std::make_unique<report::Report>();
        rpt->title = lboReports->item(row)->text();
        return rpt;
    }
    bool handOver(report::Report &rpt, int row) override
    {
        EXPECT_EQ(rpt.title, lboReports->item(row)->text());
        made.back().pageOne = PanelReports->isVisible() && !btnBack->isEnabled();
        return true;
    }
    void enterBox(QLineEdit *box) override
    {
        boxLog << QStringLiteral("enter");
        box->selectAll();
    }
    void leaveBox(QLineEdit *box) override
    {
        boxLog << (box->hasSelectedText() ? QStringLiteral("leave") : QStringLiteral("leave*"));
        ui::guarded([box] { refuseBad(box); });
    }
    void readFocusedBox(QWidget *focused) override
    {
        if (focused == editNote) {
            boxLog << QStringLiteral("read");
            refuseBad(editNote);
        }
    }

private:
    static core::ReportWizardLook look(bool readAfterLeave)
    {
        core::ReportWizardLook look;
        look.formName = QStringLiteral("frmTestReports");
        look.caption = QStringLiteral("测试报表");
        look.reports = { QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙") };
        look.title = QStringLiteral("标题");
        look.titlePlace = QRect(20, 16, 360, 20);
        look.choicesHeight = 150;
        look.size = QSize(420, 280);
        look.periodCaption = QStringLiteral("月份:");
        look.periodTexts = &core::partyWizardTexts();
        look.readAfterLeave = readAfterLeave;
        return look;
    }
    static void refuseBad(QLineEdit *box)
    {
        if (box->text() != QLatin1String("bad"))
            return;
        box->setFocus();
        box->selectAll();
        throw ui::UserError(QStringLiteral("不行"), box);
    }
};

class ReportWizardFrame : public testsupport::CompanyFixture
{
protected:
    void SetUp() override
    {
        db()->exec("INSERT INTO Company (CompanyName, DefaultPeriodPP, DefaultPeriodYYYY)"
                   " VALUES ('测试', 3, 2031)");
    }
    void TearDown() override { delete wizard.data(); }

    TestWizard *open(bool readAfterLeave = false)
    {
        wizard = new TestWizard(db(), readAfterLeave);
        wizard->show();
        QApplication::setActiveWindow(wizard);
        return wizard;
    }
    void toChoices(int row)
    {
        wizard->lboReports->setCurrentRow(row);
        wizard->btnNext->click();
    }

    QPointer<TestWizard> wizard;
};

TEST_F(ReportWizardFrame, StepsButtonsAndWhatEachShowingStartsWith)
{
    open();
    EXPECT_EQ(wizard->objectName(), QStringLiteral("frmTestReports"));
    EXPECT_EQ(wizard->windowTitle(), QStringLiteral("测试报表"));
    EXPECT_EQ(wizard->lblHeading->objectName(), QStringLiteral("lblHeading"));
    EXPECT_EQ(wizard->lblHeading->text(), QStringLiteral("选择报表"));
    ASSERT_EQ(wizard->lboReports->count(), 3);
    EXPECT_EQ(wizard->startedOver, 1);
    EXPECT_EQ(wizard->editGLPeriod->text(), QStringLiteral("3"));
    EXPECT_EQ(wizard->editGLYear->text(), QStringLiteral("2031"));
    EXPECT_TRUE(wizard->lblReportTitle->font().bold());
    EXPECT_EQ(wizard->lblReportTitle->text(), QStringLiteral("标题"));

    const auto onPageOne = [this] {
        EXPECT_TRUE(wizard->PanelReports->isVisible());
        EXPECT_FALSE(wizard->PanelOptions->isVisible());
        EXPECT_FALSE(wizard->btnBack->isEnabled());
        EXPECT_EQ(wizard->btnNext->text(), QStringLiteral("下一步(&N) >"));
        EXPECT_EQ(wizard->focusWidget(), wizard->lboReports);
    };
    onPageOne();
    EXPECT_EQ(wizard->lboReports->currentRow(), 0);
    EXPECT_EQ(wizard->btnBack->text(), QStringLiteral("< 上一步(&B)"));
    EXPECT_EQ(wizard->btnCancel->text(), QStringLiteral("取消(&C)"));
    EXPECT_TRUE(wizard->btnNext->isDefault());
    // The choices come before the buttons in tab order.
    EXPECT_EQ(wizard->editNote->nextInFocusChain(), wizard->panelBottom);

    // Each row's page: its title, its rows, the box the wizard names focused (else Preview).
    const struct
    {
        int row;
        QWidget *focus;
    } pages[] = { { 0, wizard->editGLPeriod }, { 1, wizard->cboChoice }, { 2, wizard->btnNext } };
    for (const auto &p : pages) {
        SCOPED_TRACE(p.row);
        toChoices(p.row);
        EXPECT_FALSE(wizard->PanelReports->isVisible());
        EXPECT_TRUE(wizard->PanelOptions->isVisible());
        EXPECT_TRUE(wizard->btnBack->isEnabled());
        EXPECT_EQ(wizard->btnNext->text(), QStringLiteral("预览(&P)"));
        EXPECT_EQ(wizard->lblReportTitle->text(), wizard->lboReports->item(p.row)->text());
        EXPECT_EQ(wizard->editGLPeriod->isVisible(), p.row == 0);
        EXPECT_EQ(wizard->cboChoice->isEnabled(), p.row == 1);
        EXPECT_EQ(wizard->focusWidget(), p.focus);
        EXPECT_EQ(wizard->editGLYear->geometry(), QRect(109, 56, 40, 21));
        wizard->btnBack->click();
        onPageOne();
        EXPECT_EQ(wizard->lboReports->currentRow(), p.row);
    }
    EXPECT_TRUE(wizard->made.empty());

    // A double click and Enter in the list go on as Next does; Enter on Back stays Back's.
    emit wizard->lboReports->itemDoubleClicked(wizard->lboReports->item(2));
    EXPECT_TRUE(wizard->PanelOptions->isVisible());
    wizard->btnBack->setFocus();
    QTest::keyClick(wizard->btnBack, Qt::Key_Return);
    EXPECT_TRUE(wizard->made.empty());
    wizard->btnBack->click();
    QTest::keyClick(wizard->lboReports, Qt::Key_Return);
    EXPECT_TRUE(wizard->PanelOptions->isVisible());

    // Cancel closes it; showing it again starts over on the list with the defaults.
    wizard->SetPeriod(7);
    wizard->btnCancel->click();
    EXPECT_FALSE(wizard->isVisible());
    wizard->lboReports->setCurrentRow(2);
    wizard->show();
    EXPECT_EQ(wizard->startedOver, 2);
    EXPECT_EQ(wizard->GetPeriod(), 3);
    onPageOne();
    EXPECT_EQ(wizard->lboReports->currentRow(), 0);
}

TEST_F(ReportWizardFrame, TheChoicesReachTheReportAndTheListComesBack)
{
    testsupport::MessageScript script;
    open();
    // Key 0 is a choice; Delete clears the box; a dropped-down list gives its highlighted row.
    toChoices(1);
    wizard->cboChoice->setCurrentIndex(0);
    wizard->btnNext->click();
    toChoices(1);
    wizard->cboChoice->setCurrentIndex(1);
    QTest::keyClick(wizard->cboChoice, Qt::Key_Delete);
    EXPECT_EQ(wizard->cboChoice->currentIndex(), -1);
    wizard->btnNext->click();
    toChoices(1);
    wizard->cboChoice->showPopup();
    wizard->cboChoice->view()->setCurrentIndex(wizard->cboChoice->model()->index(1, 0));
    wizard->btnNext->click();
    EXPECT_FALSE(wizard->cboChoice->view()->isVisible());

    // The month read from its box when Preview is pressed in it, with the wizard's texts; the
    // choice made before stays while the wizard is open.
    toChoices(0);
    wizard->editGLPeriod->setText(QStringLiteral("13"));
    QTest::keyClick(wizard->editGLPeriod, Qt::Key_Return);
    EXPECT_EQ(script.lastMessage().text, core::partyWizardTexts().period);
    EXPECT_TRUE(wizard->PanelOptions->isVisible());
    wizard->editGLPeriod->setText(QStringLiteral("11"));
    wizard->editGLYear->setFocus();
    EXPECT_EQ(wizard->editGLYear->text(), QStringLiteral("31"));
    wizard->editGLYear->setText(QStringLiteral("24"));
    QTest::keyClick(wizard->editGLYear, Qt::Key_Return);

    const struct
    {
        int row;
        std::optional<qint64> key;
        int period, year;
    } expected[] = { { 1, 0, 3, 2031 }, { 1, std::nullopt, 3, 2031 }, { 1, 7, 3, 2031 },
        { 0, 7, 11, 2024 } };
    ASSERT_EQ(wizard->made.size(), std::size(expected));
    for (size_t n = 0; n < std::size(expected); ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(wizard->made[n].row, expected[n].row);
        EXPECT_EQ(wizard->made[n].key, expected[n].key);
        EXPECT_EQ(wizard->made[n].period, expected[n].period);
        EXPECT_EQ(wizard->made[n].year, expected[n].year);
        EXPECT_TRUE(wizard->made[n].pageOne);
    }
    EXPECT_TRUE(wizard->isVisible());
}

// The wizard's own box: entered, left for another control (after its leave, in the mode that
// asks for it, so a refusal keeps the refused text selected), and read when Preview is pressed in
// it.
TEST_F(ReportWizardFrame, TheWizardsOwnBoxesAreEnteredLeftAndRead)
{
    for (bool afterLeave : { false, true }) {
        SCOPED_TRACE(afterLeave);
        testsupport::MessageScript script;
        open(afterLeave);
        toChoices(2);
        wizard->editNote->setText(QStringLiteral("ok"));
        wizard->editNote->setFocus();
        wizard->btnCancel->setFocus();
        wizard->editNote->setFocus();
        wizard->editNote->setText(QStringLiteral("bad"));
        QTest::keyClick(wizard->editNote, Qt::Key_Return);
        EXPECT_TRUE(wizard->made.empty());
        EXPECT_EQ(script.lastMessage().text, QStringLiteral("不行"));
        const QString leave = afterLeave ? QStringLiteral("leave*") : QStringLiteral("leave");
        EXPECT_EQ(wizard->boxLog,
            QStringList({ QStringLiteral("enter"), leave, QStringLiteral("enter"),
                QStringLiteral("read") }));
        if (afterLeave) {
            wizard->boxLog.clear();
            wizard->btnCancel->setFocus();
            EXPECT_TRUE(wizard->editNote->hasFocus());
            EXPECT_EQ(wizard->editNote->selectedText(), QStringLiteral("bad"));
            EXPECT_EQ(wizard->boxLog, QStringList({ QStringLiteral("leave*") }));
        }
        wizard->editNote->setText(QStringLiteral("ok"));
        wizard->btnNext->click();
        EXPECT_EQ(wizard->made.size(), 1u);
        // Leaving the choices page for the list reads nothing.
        wizard->boxLog.clear();
        toChoices(2);
        wizard->editNote->setFocus();
        wizard->btnBack->click();
        EXPECT_EQ(wizard->boxLog, QStringList({ QStringLiteral("enter") }));
        delete wizard.data();
    }
}

} // namespace

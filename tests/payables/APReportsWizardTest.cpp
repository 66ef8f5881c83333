// The payables report wizard: its two pages per entry, the month and year boxes read with this
// wizard's texts (also when the preview is pressed in them), the choices handed to the reports.
#include "PayablesFixture.h"

#include "core/ModuleContext.h"
#include "core/Registry.h"
#include "payables/APHistory.h"
#include "payables/APReportsForm.h"
#include "payables/PayablesModule.h"
#include "store/Query.h"
#include "support/MessageScript.h"
#include "ui/Application.h"
#include "ui/Scaling.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace payablestest;
using payables::APReportEntry;
using payables::TfrmAPReports;

// Keeps one wizard open on a company whose default month is 3 and year 2031, and catches each
// report in `shown`. The catching function runs inside the press of the preview, so a test can
// look at `shown` right after the click.
class APReportsWizard : public PayablesFixture
{
protected:
    void SetUp() override
    {
        PayablesFixture::SetUp();
        addCurrencies();
        // Key 0 is given to a real vendor so that a test can tell it from no choice at all, which
        // also reads as 0.
        addVendor(0, QStringLiteral("Z0"), QStringLiteral("零号"), 2);
        addVendor(5, QStringLiteral("V5"), QStringLiteral("五号"), 1);
        db()->exec("INSERT INTO Company (CompanyName, DefaultPeriodPP, DefaultPeriodYYYY)"
                   " VALUES ('测试', 3, 2031)");
        // What the tests compare is copied out here, so `shown` doesn't refer to the report after
        // the call. For open payables `period` stays empty, for the history `firstLine` does.
        TfrmAPReports::setReportShower([this](report::Report &r, APReportEntry entry) {
            Shown s;
            s.entry = entry;
            s.title = r.title;
            if (auto *open = dynamic_cast<payables::TrptOpenPayables *>(&r)) {
                s.firstLine = open->qryAPInv->sql().value(0);
                s.selection = open->lblSelection->text;
            } else if (auto *history = dynamic_cast<payables::TrptAPHistory *>(&r)) {
                s.selection = history->lblSelection->text;
                s.period = history->lblPeriod->text;
            }
            // Read during the call, this tells whether the wizard had gone back to page one before
            // it handed over the report; after the click the order could no longer be seen.
            s.pageOne = wizard->PanelReports->isVisible();
            shown.push_back(s);
        });
        wizard = new TfrmAPReports(db());
        wizard->show();
    }
    void TearDown() override
    {
        // The wizard goes first, while its database is still there. The shower captures this
        // fixture and must be taken out before the fixture is gone, and the scale is put back
        // because one test leaves it at 1.5.
        delete wizard.data();
        TfrmAPReports::setReportShower({});
        ui::setScreenScale(1.0);
        PayablesFixture::TearDown();
    }

    // A name that isn't in the box gives -1, which clears the choice instead of failing here.
    void choose(QComboBox *box, const QString &name) { box->setCurrentIndex(box->findText(name)); }
    // Works only from page one: on page two the same button is the preview.
    void toOptions(int entry)
    {
        wizard->lboReports->setCurrentRow(entry);
        wizard->btnNext->click();
    }

    struct Shown
    {
        APReportEntry entry;
        QString title, firstLine, selection, period;
        bool pageOne = false;
    };
    QPointer<TfrmAPReports> wizard;
    std::vector<Shown> shown;
};

TEST_F(APReportsWizard, PageTwoPerEntry)
{
    EXPECT_EQ(wizard->windowTitle(), QStringLiteral("应付账报表"));
    EXPECT_EQ(wizard->lblHeading->text(), QStringLiteral("选择报表"));
    ASSERT_EQ(wizard->lboReports->count(), 2);
    EXPECT_EQ(wizard->lboReports->item(0)->text(), QStringLiteral("应付帐"));
    EXPECT_EQ(wizard->lboReports->item(1)->text(), QStringLiteral("历史记录"));
    EXPECT_EQ(wizard->lboReports->currentRow(), 0);
    EXPECT_EQ(wizard->btnBack->text(), QStringLiteral("< 上一步(&B)"));
    EXPECT_FALSE(wizard->btnBack->isEnabled());
    EXPECT_EQ(wizard->btnCancel->text(), QStringLiteral("取消(&C)"));
    EXPECT_EQ(wizard->editGLPeriod->text(), QStringLiteral("3"));
    EXPECT_EQ(wizard->editGLYear->text(), QStringLiteral("2031"));
    // The boxes read their lists only when asked for their rows.
    EXPECT_FALSE(wizard->cboCurrency->listRead());
    EXPECT_FALSE(wizard->cboVendor->listRead());
    EXPECT_EQ(wizard->cboCurrency->count(), 2);
    EXPECT_EQ(wizard->cboVendor->count(), 2);
    EXPECT_EQ(wizard->cboVendor->currentIndex(), -1);

    // Tops of the currency and vendor boxes (labels 4 below); the period row only in the history.
    const struct
    {
        int entry;
        bool period;
        // The period row pushes both boxes down by 14. At scale 1.5 the first row expects the
        // currency box at 70 * 1.5 = 105 and its label at 74 * 1.5 = 111; adding 4 after scaling
        // would give 109.
        int currencyTop;
        int vendorTop;
    } pages[] = { { 0, false, 70, 98 }, { 1, true, 84, 112 } };
    for (double scale : { 1.0, 1.5 }) {
        // Changed with the wizard already open, so the positions must follow the current scale and
        // not the one it was built under.
        ui::setScreenScale(scale);
        for (const auto &p : pages) {
            SCOPED_TRACE(p.entry);
            toOptions(p.entry);
            EXPECT_TRUE(wizard->PanelOptions->isVisible());
            EXPECT_TRUE(wizard->btnBack->isEnabled());
            EXPECT_EQ(wizard->btnNext->text(), QStringLiteral("预览(&P)"));
            EXPECT_EQ(wizard->lblReportTitle->text(), wizard->lboReports->item(p.entry)->text());
            for (QWidget *w : { static_cast<QWidget *>(wizard->lblPeriod),
                     static_cast<QWidget *>(wizard->editGLPeriod),
                     static_cast<QWidget *>(wizard->editGLYear) }) {
                EXPECT_EQ(w->isVisible(), p.period) << qPrintable(w->objectName());
                EXPECT_EQ(w->isEnabled(), p.period) << qPrintable(w->objectName());
            }
            // focusWidget() names the child that would have the focus even when the test window
            // isn't the active one.
            EXPECT_EQ(wizard->focusWidget(),
                p.period ? static_cast<QWidget *>(wizard->editGLPeriod)
                         : static_cast<QWidget *>(wizard->cboCurrency));
            EXPECT_EQ(wizard->cboCurrency->y(), ui::scaled(p.currencyTop));
            EXPECT_EQ(wizard->lblCurrency->y(), ui::scaled(p.currencyTop + 4));
            EXPECT_EQ(wizard->cboVendor->y(), ui::scaled(p.vendorTop));
            EXPECT_EQ(wizard->lblVendor->y(), ui::scaled(p.vendorTop + 4));
            EXPECT_EQ(wizard->lblCurrency->text(), QStringLiteral("货币:"));
            EXPECT_EQ(wizard->lblVendor->text(), QStringLiteral("供应商:"));
            EXPECT_EQ(wizard->lblPeriod->text(), QStringLiteral("月份:"));
            wizard->btnBack->click();
            EXPECT_TRUE(wizard->PanelReports->isVisible());
            EXPECT_EQ(wizard->btnNext->text(), QStringLiteral("下一步(&N) >"));
        }
    }
    // A double click on an entry acts as the next button.
    wizard->lboReports->setCurrentRow(1);
    emit wizard->lboReports->itemDoubleClicked(wizard->lboReports->item(1));
    EXPECT_TRUE(wizard->PanelOptions->isVisible());
    EXPECT_EQ(wizard->lblReportTitle->text(), QStringLiteral("历史记录"));
}

// The month and the year typed and the preview pressed with the focus still in the box: read
// first with this wizard's texts; a refusal keeps page two and shows nothing.
TEST_F(APReportsWizard, TheFocusedBoxIsReadBeforeThePreview)
{
    // A month has to lie in 1 to 12. A year is typed with two digits: up to 49 it falls in the
    // 2000s, from 50 on in the 1900s, so 49 gives 2049 and 50 gives 1950. Text that isn't a number
    // reads as 0, which is refused as a month but stands for 2000 as a year.
    const struct
    {
        bool year;
        const char *typed;
        const char *period; // the history's label; empty: refused
        const char *shownText; // the box afterwards; empty: as typed
    } cases[] = {
        { false, "4", "月份: 04/2031", "" },
        { false, "12", "月份: 12/2031", "" },
        { false, "0", "", "" },
        { false, "13", "", "" },
        { false, "ab", "", "0" },
        { true, "24", "月份: 03/2024", "" },
        { true, "50", "月份: 03/1950", "" },
        { true, "49", "月份: 03/2049", "" },
        { true, "x", "月份: 03/2000", "0" },
        { true, "2024", "", "" },
        { true, "-1", "", "" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        shown.clear();
        // Accepted entries of the round before stay in the wizard, so each round starts again from
        // 03/2031, which supplies the half of the label that isn't typed.
        wizard->SetPeriod(3);
        wizard->SetYear(2031);
        testsupport::MessageScript script;
        toOptions(1);
        QLineEdit *box = c.year ? wizard->editGLYear : wizard->editGLPeriod;
        box->setFocus();
        box->setText(QString::fromLatin1(c.typed));
        // Return presses the preview and leaves the focus where it is, so the text can't have been
        // read by leaving the box.
        QTest::keyClick(box, Qt::Key_Return);
        const bool refused = *c.period == 0;
        if (refused) {
            EXPECT_TRUE(shown.empty());
            ASSERT_EQ(script.asked().size(), 1u);
            EXPECT_EQ(script.asked().back().message.text,
                c.year ? QStringLiteral("月份不合法...\r输入年份必须是2位数")
                       : QStringLiteral("月份必须在1和12之间"));
            EXPECT_TRUE(wizard->PanelOptions->isVisible());
            EXPECT_EQ(wizard->GetPeriod(), 3);
            EXPECT_EQ(wizard->GetYear(), 2031);
            // An accepted preview goes back to page one by itself; after a refusal the test has
            // to, or the next toOptions would press the preview.
            wizard->btnBack->click();
        } else {
            EXPECT_TRUE(script.asked().empty());
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].entry, APReportEntry::History);
            EXPECT_EQ(shown[0].period, QString::fromUtf8(c.period));
            EXPECT_TRUE(shown[0].pageOne);
        }
        if (*c.shownText) {
            EXPECT_EQ(box->text(), QString::fromLatin1(c.shownText));
        }
    }
}

TEST_F(APReportsWizard, TheChoicesReachTheReportsAndTheWizardStaysOpen)
{
    // Open payables: the clauses and the selection; vendor key 0 is a vendor.
    toOptions(0);
    choose(wizard->cboCurrency, QStringLiteral("美元"));
    choose(wizard->cboVendor, QStringLiteral("零号"));
    EXPECT_EQ(wizard->SelectedCurrencyID(), 2);
    // The ID is 0 here for a chosen vendor and again below for none, so the box's index, -1 or
    // not, is what tells them apart.
    EXPECT_EQ(wizard->SelectedVendorID(), 0);
    wizard->btnNext->click();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].entry, APReportEntry::OpenPayables);
    EXPECT_EQ(shown[0].title, QStringLiteral("应付账报表"));
    EXPECT_TRUE(shown[0].firstLine.endsWith(
        QStringLiteral("WHERE I.Owing <> 0 AND (CurrencyID = 2) AND (VendorID = 0)")))
        << qPrintable(shown[0].firstLine);
    EXPECT_EQ(shown[0].selection, QStringLiteral("     货币: 美元     供应商: 零号"));
    EXPECT_TRUE(shown[0].pageOne);
    EXPECT_TRUE(wizard->isVisible());

    // Delete clears a combo: the history without a vendor.
    toOptions(1);
    wizard->cboVendor->setFocus();
    QTest::keyClick(wizard->cboVendor, Qt::Key_Delete);
    EXPECT_EQ(wizard->cboVendor->currentIndex(), -1);
    EXPECT_EQ(wizard->SelectedVendorID(), 0);
    wizard->btnNext->click();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].title, QStringLiteral("历史记录"));
    // The currency chosen for the first report carries over, while the emptied vendor box adds
    // nothing, though its ID is still 0.
    EXPECT_EQ(shown[1].selection, QStringLiteral("     货币: 美元"));
    EXPECT_EQ(shown[1].period, QStringLiteral("月份: 03/2031"));

    // Cancel closes it; showing it again starts over with nothing chosen and a vendor added
    // meanwhile in the list.
    wizard->btnCancel->click();
    EXPECT_FALSE(wizard->isVisible());
    // Added while the wizard is hidden: a list kept from before would not have it.
    addVendor(9, QStringLiteral("V9"), QStringLiteral("九号"), 1);
    wizard->show();
    EXPECT_TRUE(wizard->PanelReports->isVisible());
    EXPECT_EQ(wizard->cboCurrency->currentIndex(), -1);
    EXPECT_EQ(wizard->cboVendor->currentIndex(), -1);
    EXPECT_NE(wizard->cboVendor->findText(QStringLiteral("九号")), -1);
}

TEST_F(APReportsWizard, ThePayablesModuleOffersTheWizard)
{
    core::ModuleContext context([this] { return db(); });
    payables::registerModule(context);
    QPointer<QWidget> window = core::registry().createWindow(u"frmAPReports");
    EXPECT_NE(qobject_cast<TfrmAPReports *>(window.data()), nullptr);
    delete window.data();
    // These registrations lead back to the local context and, through its company source, to this
    // fixture, so they can't stay behind in the shared registry.
    context.withdrawRegistrations();
}

} // namespace

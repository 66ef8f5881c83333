// The voucher list: order, delete rules, filter, find, the printed list and
// the posting offered when it closes.
#include "JVFormTestSupport.h"

#include "core/DateText.h"
#include "core/ModuleContext.h"
#include "core/Registry.h"
#include "ledger/JVsFilterForm.h"
#include "ledger/JVsFindForm.h"
#include "ledger/JVsForm.h"
#include "ledger/JVsPostForm.h"
#include "ledger/JVsReport.h"
#include "ledger/VoucherWindows.h"
#include "support/MessageScript.h"
#include "ui/Errors.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <memory>

using namespace ledgertest;
using ui::Button;

namespace {

// Seeds four vouchers and opens the list on them. The tests reach a voucher through its index in
// ids and compare rows as "period number" texts.
class JVsList : public JVFormsFixture
{
protected:
    void SetUp() override
    {
        JVFormsFixture::SetUp();
        // Numbers by period: 2024/02 1001; 2024/03 1005, 1002; 2024/04 1005 (from sales).
        const struct
        {
            int period;
            int number;
            const char *source;
            bool posted;
        } rows[] = {
            { 3, 1005, "总账", false },
            { 2, 1001, "总账", true },
            { 4, 1005, "销售", false },
            { 3, 1002, "总账", false },
        };
        // The rows go in out of order, so the order the list shows has to come from its own
        // sorting.
        for (const auto &r : rows) {
            VoucherSpec v;
            v.period = r.period;
            v.number = r.number;
            v.source = QString::fromUtf8(r.source);
            v.posted = r.posted;
            // Two lines that cancel out keep the voucher balanced. The amounts have four implied
            // decimals: number 1005 stores 10050000, which the printed list shows as 1,005.00.
            v.lines = { { cash, 10000 * r.number }, { payable, -10000 * r.number } };
            ids.push_back(addVoucher(v));
        }
        // Built only after the vouchers are stored, because the tests read its rows without asking
        // for a refresh.
        list = new ledger::TfrmJVs(db());
    }
    void TearDown() override
    {
        // The list works on db(), so it goes before the base fixture is torn down. If a test has
        // already destroyed it, the pointer is null and the delete does nothing.
        delete list.data();
        JVFormsFixture::TearDown();
    }

    // "period/number" of every row of the list, in its order.
    QStringList shown() const
    {
        // Walks the form's own table and leaves its cursor past the last row. A test that needs a
        // current row afterwards has to position again.
        QStringList out;
        store::Table *jv = list->tblJV;
        for (jv->first(); !jv->eof(); jv->next())
            out.append(jv->fieldByName("Periodppyyyy")->asString() + QLatin1Char(' ')
                + jv->fieldByName("JVNumber")->asString());
        return out;
    }
    // Uses the same text format as shown(), so a single row can be compared with the entries of
    // the full list.
    QString current() const
    {
        return list->tblJV->fieldByName("Periodppyyyy")->asString() + QLatin1Char(' ')
            + list->tblJV->fieldByName("JVNumber")->asString();
    }

    std::vector<qint64> ids;
    // Turns null by itself when the window is destroyed, which lets the closing test tell a hidden
    // list from a deleted one.
    QPointer<ledger::TfrmJVs> list;
};

TEST_F(JVsList, ShowsNewestPeriodFirstAndSortsOnCommand)
{
    EXPECT_EQ(list->windowTitle(), "记帐凭证");
    // Periods run from new to old, and so do the numbers within a period: 1005 comes before 1002
    // in 3/2024.
    EXPECT_EQ(shown(), QStringList({ "4/2024 1005", "3/2024 1005", "3/2024 1002", "2/2024 1001" }));
    // shown() left the cursor at the end, and the two field checks below are about the top row,
    // the sales voucher of 4/2024.
    list->tblJV->first();
    EXPECT_EQ(list->tblJV->fieldByName("SourceType")->asString(), "销售 凭证");
    EXPECT_EQ(list->tblJV->fieldByName("Posted")->displayText(), "否");

    const struct
    {
        QAction *command;
        QStringList order;
        // The expected check marks after the command: exactly one of the three is set in each
        // case.
        bool ascending, descending, number;
    } sorts[] = {
        { list->mnuSortAscending, { "2/2024 1001", "3/2024 1002", "3/2024 1005", "4/2024 1005" },
            true, false, false },
        { list->mnuSortNumber, { "2/2024 1001", "3/2024 1002", "3/2024 1005", "4/2024 1005" },
            false, false, true },
        { list->mnuSortDescending, { "4/2024 1005", "3/2024 1005", "3/2024 1002", "2/2024 1001" },
            false, true, false },
    };
    // The commands run one after another on the same list, so each must also clear the mark of the
    // one before. Ascending and by number give the same order with these vouchers; only their
    // check marks tell them apart.
    for (const auto &s : sorts) {
        SCOPED_TRACE(qPrintable(s.command->text()));
        s.command->trigger();
        EXPECT_EQ(shown(), s.order);
        EXPECT_EQ(list->mnuSortAscending->isChecked(), s.ascending);
        EXPECT_EQ(list->mnuSortDescending->isChecked(), s.descending);
        EXPECT_EQ(list->mnuSortNumber->isChecked(), s.number);
    }
}

// Delete rules -----------------------------------------------------------------------------------

struct DeleteCase
{
    const char *name;
    // Index 0 is manual and unposted, 1 is posted, 2 comes from sales.
    int row; // index into the fixture's vouchers
    std::optional<Button> answer;
    const char *message; // the refusal; empty: none
    bool deleted;
};

// GoogleTest finds this overload by argument type and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const DeleteCase &c, std::ostream *os)
{
    *os << c.name;
}

class JVsDelete : public JVsList, public ::testing::WithParamInterface<DeleteCase>
{
};

TEST_P(JVsDelete, OnlyUnpostedManualVouchersGoWithTheirLines)
{
    const DeleteCase &c = GetParam();
    const qint64 id = ids[c.row];
    // Delete works on the current row, so the test stops here if the voucher cannot be made
    // current.
    ASSERT_TRUE(list->locateVoucher(id));
    // Read now, since the row may be gone after the command.
    const QString number = list->tblJV->fieldByName("JVNumber")->asString();
    testsupport::MessageScript script;
    // The answer has to be waiting before the trigger, because the question is asked while the
    // trigger is still running.
    if (c.answer)
        script.answer(*c.answer);
    list->mnuDelete->trigger();

    const std::vector<ui::MessageRequest> asked = script.messages();
    ASSERT_GE(asked.size(), 1u);
    // The question comes first even for a voucher that is then refused; the refusal follows only
    // after Ok.
    EXPECT_EQ(asked.front().text, "删除凭证 '" + number + "'?");
    EXPECT_EQ(asked.front().buttons, Button::Ok | Button::Cancel);
    if (*c.message) {
        EXPECT_EQ(script.lastMessage().text, QString::fromUtf8(c.message));
    } else {
        // Both a successful delete and a cancelled one end without a second message.
        EXPECT_EQ(asked.size(), 1u);
    }
    // Header and lines must go or stay together: 0 and 0 after a delete, otherwise 1 and the 2
    // lines the fixture gave the voucher.
    EXPECT_EQ(scalar("SELECT count(*) FROM JV WHERE JVID = ?", { id }).toInt(), c.deleted ? 0 : 1);
    EXPECT_EQ(
        scalar("SELECT count(*) FROM JVDet WHERE JVID = ?", { id }).toInt(), c.deleted ? 0 : 2);
}

INSTANTIATE_TEST_SUITE_P(Rules, JVsDelete,
    ::testing::Values(DeleteCase { "ManualUnposted", 0, Button::Ok, "", true },
        DeleteCase { "NotConfirmed", 0, Button::Cancel, "", false },
        DeleteCase {
            "OtherSource", 2, Button::Ok, "无法删除该凭证 '1005'...\r该凭证来源不是总帐", false },
        DeleteCase { "Posted", 1, Button::Ok,
            "无法删除该凭证 "
            "'1001'...\r该凭证已经过帐.\r(已过帐凭证通过\"编辑\"窗体可以被\"反过帐\").",
            false }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(JVsList, DeletedNumberIsNotGivenAgain)
{
    auto *editor = ledger::TfrmJV::showNew(db());
    // Taken while the editor is still open, to find the same voucher in the list after it is
    // saved.
    const qint64 id = editor->tblJV->fieldByName("JVID")->asLargeInt();
    addLine(*editor, cash, 100);
    addLine(*editor, payable, -100);
    editor->btnOKClick();
    // The list was built before this voucher existed, so this also needs it to pick up what the
    // editor saved.
    ASSERT_TRUE(list->locateVoucher(id));
    testsupport::MessageScript script;
    script.answer(Button::Ok);
    list->mnuDeleteClick();

    QPointer<ledger::TfrmJV> next = ledger::TfrmJV::showNew(db());
    // The first new voucher is gone by now, yet numbering must go on to 1002 and not step back.
    EXPECT_EQ(next->tblJV->fieldByName("JVNumber")->asLargeInt(), 1002);
    delete next;
}

// Filter -----------------------------------------------------------------------------------------

TEST_F(JVsList, FilterManualUnpostedAndPrintTheSame)
{
    // The list keeps one filter dialog, so its controls can still be read through this pointer
    // after it closes.
    ledger::TfrmJVsFilter *filter = list->filterDialog();
    testsupport::MessageScript script;
    // The handler runs while the dialog is open and has to close it itself, here with OK.
    script.dialog([](QDialog &d) {
        auto &f = static_cast<ledger::TfrmJVsFilter &>(d);
        f.cboSource->setCurrentText("总账");
        f.optPostedNo->setChecked(true);
        f.btnOK->click();
    });
    list->btnFilter->trigger();
    // The two choices are joined with AND. That drops the sales voucher of 4/2024 and the posted
    // 1001, leaving the two of 3/2024.
    EXPECT_EQ(list->filterText(), "(Source = '总账') AND (Posted = false)");
    // The menu item must show the filter as active although the toolbar button started it.
    EXPECT_TRUE(list->mnuFilter->isChecked());
    EXPECT_EQ(list->windowTitle(), "记帐凭证〖筛选〗");
    const QStringList expected { "3/2024 1005", "3/2024 1002" };
    EXPECT_EQ(shown(), expected);

    // The printed list: same rows, same order, its title, heads and foot.
    std::unique_ptr<ledger::TrptJVs> rpt = list->makeReport();
    // The pages belong to the report, so rpt has to stay alive while they are read.
    const report::PreparedReport &pages = rpt->prepare();
    ASSERT_EQ(pages.pageCount(), 1);
    const report::Page &page = pages.page(0);
    QStringList printed;
    // Each printed row has one item named JVNumber, so collecting these in page order gives the
    // row order.
    for (const report::TextItem &t : page.texts) {
        if (t.name == "JVNumber")
            printed.append(t.text);
    }
    EXPECT_EQ(printed, QStringList({ "1005", "1002" }));
    for (const char *text : { "分类账凭证", "编号", "来源", "类别", "金额", "日期", "摘要", "月份",
             "登帐", "3/2024", "1,005.00", "否", "页 1" })
        EXPECT_TRUE(page.hasText(QString::fromUtf8(text))) << text;

    // Cancel puts the dialog back as it was shown; all and none filters nothing.
    script.dialog([](QDialog &d) {
        auto &f = static_cast<ledger::TfrmJVsFilter &>(d);
        // Reset changes the controls first, so Cancel has something to undo.
        f.btnResetClick();
        f.btnCancel->click();
    });
    list->mnuFilterClick();
    EXPECT_EQ(filter->cboSource->currentText(), "总账");
    EXPECT_TRUE(filter->optPostedNo->isChecked());
    script.dialog([](QDialog &d) {
        auto &f = static_cast<ledger::TfrmJVsFilter &>(d);
        f.btnResetClick();
        f.btnOK->click();
    });
    list->mnuFilterClick();
    EXPECT_FALSE(list->mnuFilter->isChecked());
    EXPECT_EQ(list->windowTitle(), "记帐凭证");
    EXPECT_EQ(shown().size(), 4);
}

TEST_F(JVsList, PrintedListOfManyVouchersRunsOverPages)
{
    // Added after the list was built; the report must still include them. With the fixture's four
    // that makes 84 rows, enough to need a second page.
    for (int i = 0; i < 80; ++i)
        addSimpleVoucher(2024, 5, 100 + i);
    std::unique_ptr<ledger::TrptJVs> rpt = list->makeReport();
    const report::PreparedReport &pages = rpt->prepare();
    // The title check below reads page(1), so a single page must stop the test here.
    ASSERT_GE(pages.pageCount(), 2);
    for (int p = 0; p < pages.pageCount(); ++p) {
        SCOPED_TRACE(p);
        EXPECT_TRUE(pages.page(p).hasText("摘要")) << "column heads on every page";
        // Pages are indexed from 0 but numbered from 1 on paper.
        EXPECT_TRUE(pages.page(p).hasText(QStringLiteral("页 %1").arg(p + 1)));
    }
    EXPECT_TRUE(pages.page(0).hasText("分类账凭证"));
    EXPECT_FALSE(pages.page(1).hasText("分类账凭证")) << "the title on the first page only";
}

// Find -------------------------------------------------------------------------------------------

struct FindCase
{
    const char *name;
    const char *period;
    const char *number;
    const char *landsOn; // empty: the search fails
    const char *message;
};

void PrintTo(const FindCase &c, std::ostream *os)
{
    *os << c.name;
}

class JVsFind : public JVsList, public ::testing::WithParamInterface<FindCase>
{
};

TEST_P(JVsFind, FindsByNumberPeriodOrBoth)
{
    const FindCase &c = GetParam();
    // Periods are typed with the date separator of the locale.
    auto local = [](const char *text) {
        // With a separator of '.', "03/2024" is typed as "03.2024". The expected message goes
        // through the same change because it repeats the typed period; landsOn does not, as the
        // list's own period text keeps the slash.
        return QString::fromUtf8(text).replace(QLatin1Char('/'), core::dateLocale().separator);
    };
    // Starts on 2/2024 1001, a row no successful case lands on, so a hit proves that the cursor
    // moved.
    list->tblJV->last();
    const QString before = current();
    ledger::TfrmJVsFind *find = list->findDialog();
    testsupport::MessageScript script;
    bool stayedOpen = false;
    script.dialog([&](QDialog &d) {
        auto &f = static_cast<ledger::TfrmJVsFind &>(d);
        f.editPeriod->setText(local(c.period));
        f.editJV->setText(QString::fromUtf8(c.number));
        f.btnOK->click();
        // Has to be noted inside the handler: once the trigger returns, the dialog is closed in
        // either case.
        stayedOpen = f.isVisible();
    });
    list->btnFind->trigger();
    if (*c.landsOn) {
        EXPECT_FALSE(stayedOpen);
        EXPECT_TRUE(script.messages().empty());
        EXPECT_EQ(current(), QString::fromUtf8(c.landsOn));
    } else {
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(script.lastMessage().text, local(c.message));
        // A failed search must leave the current row alone.
        EXPECT_EQ(current(), before);
    }
    EXPECT_TRUE(find->editJV->text().isEmpty()) << "closing empties the boxes";
}

// Where several rows match, the first in list order wins: 1005 alone lands on 4/2024, not 3/2024,
// and the period 03/2024 alone lands on 1005, not 1002.
INSTANTIATE_TEST_SUITE_P(Searches, JVsFind,
    ::testing::Values(FindCase { "PeriodAndNumber", "03/2024", "1005", "3/2024 1005", "" },
        FindCase { "NumberOnly", "", "1005", "4/2024 1005", "" },
        FindCase { "PeriodOnly", "03/2024", "", "3/2024 1005", "" },
        FindCase {
            "NumberNotInPeriod", "02/2024", "1005", "", "凭证 '1005' 在该月份中未找到 '02/2024'" },
        FindCase { "NoSuchNumber", "", "4711", "", "凭证 '4711' 未找到" },
        FindCase { "EmptyPeriod", "07/2024", "", "", "该月份未找到凭证 '07/2024'" }),
    [](const auto &info) { return std::string(info.param.name); });

// Closing ----------------------------------------------------------------------------------------

struct CloseCase
{
    const char *name;
    bool postFirst; // nothing waits when the list closes
    // Not used when postFirst is set, since no dialog is expected then.
    int dialogResult; // what the posting dialog returns when shown
};

void PrintTo(const CloseCase &c, std::ostream *os)
{
    *os << c.name;
}

class JVsClose : public JVsList, public ::testing::WithParamInterface<CloseCase>
{
};

TEST_P(JVsClose, ClosingOffersThePostingAndHidesTheList)
{
    const CloseCase &c = GetParam();
    // Without this, three of the fixture's four vouchers are still unposted when the list closes.
    if (c.postFirst)
        ledger::postUnpostedVouchers(*db());
    list->show();
    testsupport::MessageScript script;
    if (!c.postFirst)
        script.dialog(c.dialogResult);
    // The list must close whatever the posting dialog returns; cancelling the posting does not
    // keep it open.
    EXPECT_TRUE(list->close());
    EXPECT_FALSE(list->isVisible());
    EXPECT_FALSE(list.isNull()) << "kept for the next opening";
    if (c.postFirst) {
        EXPECT_TRUE(script.asked().empty());
    } else {
        // Checked first, because front() on an empty list is undefined.
        ASSERT_EQ(script.asked().size(), 1u);
        EXPECT_EQ(script.asked().front().dialogName, "frmJVsPost");
    }
}

INSTANTIATE_TEST_SUITE_P(Waiting, JVsClose,
    ::testing::Values(CloseCase { "NothingWaits", true, 0 },
        CloseCase { "PostingCancelled", false, QDialog::Rejected },
        CloseCase { "PostingAccepted", false, QDialog::Accepted }),
    [](const auto &info) { return std::string(info.param.name); });

// Registration -----------------------------------------------------------------------------------

TEST_F(JVsList, RegisteredWindowsAndVoucherOpener)
{
    // Held by pointer so that the test can end the registrations itself further down.
    auto context = std::make_unique<core::ModuleContext>([this] { return db(); });
    ledger::registerVoucherWindows(*context);
    QWidget *made = core::registry().createWindow(u"frmJVs");
    ASSERT_TRUE(made);
    EXPECT_TRUE(dynamic_cast<ledger::TfrmJVs *>(made));
    // The created window is the caller's to delete; it is separate from the fixture's list.
    delete made;

    EXPECT_TRUE(core::registry().openDocument("总账", "凭证", ids[0]));
    // openDocument only reports success, so the editor it opened is looked up by its form name.
    auto *editor = ui::formRegistry().find<ledger::TfrmJV>(u"frmJV");
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->tblJV->fieldByName("JVID")->asLargeInt(), ids[0]);
    EXPECT_TRUE(core::registry().hasDocumentOpener("总账", "凭证颠倒"));

    testsupport::MessageScript script;
    // The failed opening has to surface as an error that guarded turns into a message and a false
    // result.
    EXPECT_FALSE(ui::guarded([] { core::registry().openDocument("总账", "凭证", 4711); }));
    EXPECT_EQ(script.lastMessage().text, "凭证未找到...\r可能已经被删除.");
    // Destroying the context must take back both the window and the opener registered through it.
    context.reset();
    EXPECT_FALSE(core::registry().hasWindow(u"frmJVs"));
    EXPECT_FALSE(core::registry().hasDocumentOpener("总账", "凭证"));
}

} // namespace

// The document editor frame, tried on a small family made for these tests: a "测试单据" over the
// sales invoice tables (header ARInv, lines ARInvDet, counter ARInvCtl) with an item on each line
// and the line amount Quantity × UnitPrice. Each rule of the frame as a table of cases.
#include "core/DocumentEditor.h"
#include "core/DateText.h"
#include "core/ModuleContext.h"
#include "store/Counter.h"
#include "store/Table.h"
#include "support/CompanyFixture.h"
#include "support/MessageScript.h"
#include "ui/DataSource.h"
#include "ui/DbEdit.h"
#include "ui/DbGrid.h"
#include "ui/DbLookupCombo.h"
#include "ui/Errors.h"
#include "ui/FormRegistry.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

#include <gtest/gtest.h>

using ui::Button;

namespace {

// These texts are thrown by the test editor's own checks and compared afterwards, so the tests
// that use them show that the frame passes a family's refusal on unchanged.
const QString itemMissing = QStringLiteral("商品未找到...\r保存变化或者按 Esc 键撤销");
const QString noItem = QStringLiteral("字段 '商品编号' 必须输入数值...\r保存变化或者按 Esc 键撤销");
const QString noLines = QStringLiteral("测试单据没有商品");

// Header and lines are joined by ARInvoiceID, which is the key field on both sides. Tests copy
// this family and change single members, such as totalFromStoredLines, before they hand it to an
// editor.
core::DocumentFamily testFamily()
{
    core::DocumentFamily f;
    f.formName = QStringLiteral("frmTestInvoice");
    f.caption = QStringLiteral("测试单据");
    f.newCaption = QStringLiteral("新测试单据");
    f.headerTable = QStringLiteral("ARInv");
    f.keyField = QStringLiteral("ARInvoiceID");
    f.numberField = QStringLiteral("InvoiceNo");
    f.partyField = QStringLiteral("CustomerID");
    f.amountField = QStringLiteral("InvoiceAmount");
    f.lines.table = QStringLiteral("ARInvDet");
    f.lines.keyField = QStringLiteral("ARInvoiceID");
    // The columns a snapshot of the lines carries. A field missing here could not be put back on
    // Cancel, and checkRestoredLines reads ItemID from the snapshot by name.
    f.lines.savedFields = QStringList { "ARInvoiceID", "Seq", "Quantity", "ItemID", "UnitPrice",
        "TaxCodes", "ItemOvDesc" };
    // Must equal the name TestInvoices gives its form: OK tells that list which document to go to.
    f.listFormName = QStringLiteral("frmTestInvoices");
    return f;
}

// The smallest concrete editor of the frame. It supplies what a family must: the numbers of a new
// document, the checks of document, line and restored lines, and the amount of a line. Storing,
// numbering lines, totals, snapshots and messages are left to the base class.
class TestInvoiceEditor : public core::DocumentEditor
{
public:
    // `party`: changes to the customer words the editor is given.
    explicit TestInvoiceEditor(store::DatabasePtr db, core::DocumentFamily family = testFamily(),
        const std::function<void(core::PartyWords &)> &party = {})
        : core::DocumentEditor(std::move(family), std::move(db))
    {
        editInvoiceNo = new ui::DbEdit(headerSource(), QStringLiteral("InvoiceNo"), this);
        editInvoiceNo->setObjectName(QStringLiteral("editInvoiceNo"));
        editGLPeriod = new ui::DbEdit(headerSource(), QStringLiteral("GLPeriod"), this);
        editGLPeriod->setObjectName(QStringLiteral("editGLPeriod"));
        editGLYear = new ui::DbEdit(headerSource(), QStringLiteral("GLYear"), this);
        editGLYear->setObjectName(QStringLiteral("editGLYear"));
        DBGrid1 = new ui::DbGrid(lineSource(), this);
        DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
        DBGrid1->setColumns({ ui::GridColumn(QStringLiteral("ItemID"), QStringLiteral("商品"), 80),
            ui::GridColumn(QStringLiteral("ItemOvDesc"), QStringLiteral("说明"), 120)
                .withReadOnly(),
            ui::GridColumn(QStringLiteral("Quantity"), QStringLiteral("数量"), 60),
            ui::GridColumn(QStringLiteral("UnitPrice"), QStringLiteral("单价"), 80) });
        auto *layout = new QVBoxLayout(this);
        // The two buttons come from the base class, whose constructor has already run, so they can
        // be placed here like the editor's own boxes.
        for (QWidget *w : std::initializer_list<QWidget *> {
                 editInvoiceNo, editGLPeriod, editGLYear, DBGrid1, btnOK, btnCancel })
            layout->addWidget(w);
        setNumberEdit(editInvoiceNo);
        setPeriodEdits(editGLPeriod, editGLYear);
        editCustomerNo = new QLineEdit(this);
        editCustomerNo->setObjectName(QStringLiteral("editCustomerNo"));
        layout->insertWidget(1, editCustomerNo);
        // The second argument is the box in front of the grid. Page Down in it enters the grid,
        // and Shift+Tab from the first cell goes back to it.
        setLineGrid(DBGrid1, editGLYear);
        core::PartyWords words { QStringLiteral("Customer"), QStringLiteral("CustomerID"),
            QStringLiteral("CustomerNo"), QStringLiteral("CustomerName"),
            QStringLiteral("Suspended"), QStringLiteral("客户编号"), QStringLiteral("客户") };
        // Runs before the words are handed to setPartyEntry, so that the editor is set up with the
        // test's changes.
        if (party)
            party(words);
        setPartyEntry(editCustomerNo, words);
        // Where Enter goes once a typed number has been found; after an unknown number the focus
        // stays in the party box.
        setPartyEnterTarget(editGLPeriod);
        cboCustomer = new ui::DbLookupCombo(this);
        cboCustomer->setObjectName(QStringLiteral("cboCustomer"));
        cboCustomer->setDataSource(headerSource());
        cboCustomer->setDataField(QStringLiteral("CustomerID"));
        layout->insertWidget(2, cboCustomer);
        // In a combo listed here the Delete key empties its field, which also puts the header into
        // editing.
        setClearingCombos({ cboCustomer });
        // Comes last, so that the tables open with the controls, the party words and the grid
        // already in place.
        openTables();
    }

    ui::DbEdit *editInvoiceNo;
    ui::DbEdit *editGLPeriod;
    ui::DbEdit *editGLYear;
    ui::DbGrid *DBGrid1;
    QLineEdit *editCustomerNo;
    ui::DbLookupCombo *cboCustomer;

    // A line as the grid enters it.
    void addLine(qint64 item, double quantity, qint64 cents)
    {
        lines()->append();
        lines()->fieldByName("ItemID")->setAsInteger(item);
        lines()->fieldByName("Quantity")->setAsFloat(quantity);
        // Raw money has four decimals, hence the factor 100: 1000 cents become 100000, which is
        // 10.00.
        lines()->fieldByName("UnitPrice")->setAsMoney(Money::fromRaw(cents * 100));
        // Posting runs checkLine and then writes the line to the table at once, even while the
        // header is still unsaved. That is why Cancel has to undo lines. If the check throws, the
        // line stays pending.
        lines()->post();
    }
    // Moves the current line, on which edit() and deleteRecord() then act. Callers assert the
    // result, because after a failed search they would change a different line.
    bool locateLine(qint64 seq) { return lines()->locate("Seq", { seq }); }

protected:
    // Both counters advance as soon as the document is begun, not when it is stored, so a
    // cancelled document uses up its number.
    void assignNewDocument() override
    {
        store::Database &db = *database();
        header()
            ->fieldByName("ARInvoiceID")
            ->setAsInteger(store::takeCounter(db, "ARInvCtl", "NextInvoiceID"));
        // The number passes through the range of invoiceNumbers: a counter standing at 500 gives
        // 10001.
        header()
            ->fieldByName("InvoiceNo")
            ->setAsString(QString::number(
                store::takeNumber(db, "ARInvCtl", "NextInvoiceNo", store::invoiceNumbers)));
        // Uses the program's own "today", so the fixture's fixed date appears here and not the
        // clock's.
        header()->fieldByName("InvoiceDate")->setAsDate(core::today());
        header()->fieldByName("Printed")->setAsBool(false);
    }
    // The party is asked for first, so a document lacking both customer and lines is refused for
    // the customer.
    void checkDocument() override
    {
        requireParty();
        if (lines()->isEmpty())
            throw ui::UserError(noLines);
    }
    // A null item has its own message and is sorted out before the lookup, which would otherwise
    // report it as not found. The frame calls this before the line gets its Seq.
    void checkLine() override
    {
        const store::Field *item = lines()->fieldByName("ItemID");
        if (item->isNull())
            throw ui::UserError(noItem);
        if (!itemExists(item->asLargeInt()))
            throw ui::UserError(itemMissing);
    }
    // The items were valid when the snapshot was taken but may have been deleted since. Throwing
    // here stops the restore before a line is touched; a saved line without an item is let
    // through.
    void checkRestoredLines(const core::SavedLines &saved) override
    {
        for (const core::SavedLine &line : saved) {
            const QVariant item = core::savedValue(family().lines, line, "ItemID");
            if (!item.isNull() && !itemExists(item.toLongLong()))
                throw ui::UserError(itemMissing);
        }
    }
    // The frame keeps the header total from this value: a new line adds it, a changed line
    // replaces its old amount and a deleted line takes it away. 10.00 times 3 gives 30.00.
    Money lineAmount() const override
    {
        return lines()->fieldByName("UnitPrice")->asMoney()
            * lines()->fieldByName("Quantity")->asFloat();
    }

private:
    // Asks the table on each call and keeps no result, so an item deleted behind the editor's back
    // is noticed.
    bool itemExists(qint64 id) const
    {
        store::Statement st = database()->prepare("SELECT 1 FROM Item WHERE ItemID = ?");
        st.bind(1, id);
        return st.step();
    }
};

// The defaults describe a company that takes 2024/3 without a question. A fiscal year of 0 counts
// as undefined and is refused, an allowed end of 0/0 leaves the range open, and an expected range
// of zeros asks nothing.
struct Periods
{
    int fiscalYear = 2024;
    int defaultYear = 2024, defaultPeriod = 3;
    int allowedFromYear = 2024, allowedFromPeriod = 1;
    int allowedToYear = 0, allowedToPeriod = 0;
    int expectedFromYear = 0, expectedFromPeriod = 0;
    int expectedToYear = 0, expectedToPeriod = 0;
};

// Gives each test a company with three items, one active and one suspended customer, and a fixed
// day. Editors are made with new and often left open, and TearDown disposes of them.
class DocumentFrame : public testsupport::CompanyFixture
{
protected:
    void SetUp() override
    {
        // Fixes the invoice date and the period used when the company has no default: year 2024,
        // period 3.
        core::setTodayOverride(QDate(2024, 3, 15));
        for (int item : { 1, 2, 3 }) {
            db()->exec("INSERT INTO Item (ItemID, ItemNo, ItemDescription, SalesGLAccountID)"
                       " VALUES (?, ?, ?, 1)",
                { item, QStringLiteral("I%1").arg(item), QStringLiteral("商品%1").arg(item) });
        }
        // Customer 1 can be chosen; customer 2 is suspended and serves the refusals.
        db()->exec("INSERT INTO Customer (CustomerID, CustomerNo, CustomerName, Suspended)"
                   " VALUES (1, 'C001', '张三', 0), (2, 'C002', '李四', 1)");
        setPeriods({});
    }
    void TearDown() override
    {
        core::setTodayOverride({});
        // Queued deletions are carried out only when delivered, and no event loop does that here.
        // After this step the loop below deals with the windows still registered.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QWidget *w : ui::formRegistry().windows())
            delete w;
    }

    // May be called again within a test: the old row goes first, so there is one company row to
    // read.
    void setPeriods(const Periods &p)
    {
        db()->exec("DELETE FROM Company");
        // The columns beginning with E receive the allowed range and those beginning with W the
        // expected one. The bound values must keep this order.
        db()->exec("INSERT INTO Company (CompanyNo, FiscalYear, DefaultPeriodYYYY, DefaultPeriodPP,"
                   " EPeriodFromYYYY, EPeriodFromPP, EPeriodToYYYY, EPeriodToPP, WPeriodFromYYYY,"
                   " WPeriodFromPP, WPeriodToYYYY, WPeriodToPP)"
                   " VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            { p.fiscalYear, p.defaultYear, p.defaultPeriod, p.allowedFromYear, p.allowedFromPeriod,
                p.allowedToYear, p.allowedToPeriod, p.expectedFromYear, p.expectedFromPeriod,
                p.expectedToYear, p.expectedToPeriod });
    }

    // A stored document with lines of the given Seq (item 1, quantity 1, 10.00 each).
    qint64 addDocument(qint64 id, const std::vector<int> &seqs, bool posted = false)
    {
        // Written straight to the tables, past the checks and counters of the frame. The amount is
        // set to match the lines, three of them giving 300000, so that later running totals start
        // from a true value.
        db()->exec(
            "INSERT INTO ARInv (ARInvoiceID, InvoiceNo, CustomerID, GLYear, GLPeriod,"
            " InvoiceDate, InvoiceAmount, Posted) VALUES (?, ?, 1, 2024, 3, '2024-03-01', ?, ?)",
            { id, QStringLiteral("N%1").arg(id), qint64(seqs.size()) * 100000, int(posted) });
        for (int seq : seqs) {
            db()->exec("INSERT INTO ARInvDet (ARInvoiceID, Seq, Quantity, ItemID, UnitPrice)"
                       " VALUES (?, ?, 1, 1, 100000)",
                { id, seq });
        }
        return id;
    }

    TestInvoiceEditor *openEditor(qint64 id)
    {
        auto *editor = new TestInvoiceEditor(db());
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a
        // function that returns the editor.
        EXPECT_TRUE(editor->openDocument(id));
        return editor;
    }

    // Beginning a document already takes its numbers from ARInvCtl. The caller finds the header in
    // the Insert state and not yet stored.
    TestInvoiceEditor *newEditor()
    {
        auto *editor = new TestInvoiceEditor(db());
        editor->newDocument();
        return editor;
    }

    // The lines of `id` as "Seq:ItemID:Quantity:UnitPrice", in Seq order (read row by row, so the
    // same on either back end).
    QString storedLines(qint64 id) const
    {
        // Reads the table and not the editor's dataset, so it shows what has really been written;
        // pending lines do not appear. A document without lines gives an empty string.
        QStringList lines;
        store::Statement st = db()->prepare("SELECT Seq, ItemID, Quantity, UnitPrice FROM ARInvDet"
                                            " WHERE ARInvoiceID = ? ORDER BY Seq");
        st.bind(1, id);
        while (st.step()) {
            QStringList parts;
            for (int i = 0; i < 4; ++i) {
                // A Float as SQL's text of a REAL writes it: 1.0, 2.5.
                const QVariant v = st.column(i);
                // A whole double gets one decimal, so a quantity of 1 reads "1.0"; 2.5 keeps its
                // own text, and integers and raw money stay as they are.
                const bool whole
                    = v.typeId() == QMetaType::Double && v.toDouble() == qint64(v.toDouble());
                parts.append(whole ? QString::number(v.toDouble(), 'f', 1) : v.toString());
            }
            lines.append(parts.join(u':'));
        }
        return lines.join(u' ');
    }
    // Returned as a variant so that a document whose header is not stored can be compared as well:
    // it gives an invalid value before and after a refused OK.
    QVariant storedAmount(qint64 id) const
    {
        return scalar("SELECT InvoiceAmount FROM ARInv WHERE ARInvoiceID = ?", { id });
    }
};

// New document

struct DefaultsCase
{
    const char *name;
    int defaultYear, defaultPeriod;
    int year, period;
};

// Found by googletest through the type, so a failing case is printed by its name and not as raw
// bytes.
void PrintTo(const DefaultsCase &c, std::ostream *os)
{
    *os << c.name;
}

// The parameter interface is mixed in, which lets the table-driven test keep the company fixture
// as its base.
class NewDocument : public DocumentFrame, public ::testing::WithParamInterface<DefaultsCase>
{
};

// Year and period fall back separately: a part the company leaves at 0 comes from the fixed day
// 2024-03-15. Filling in the defaults must not mark the header as modified, otherwise closing an
// untouched document would ask about changes.
TEST_P(NewDocument, TakesItsNumberAndTheCompanysPeriodEachPartOnItsOwn)
{
    const DefaultsCase &c = GetParam();
    Periods p;
    p.defaultYear = c.defaultYear;
    p.defaultPeriod = c.defaultPeriod;
    setPeriods(p);
    // The stored invoice number lies below the range in use, so the document gets 10001 while the
    // key is taken as it stands, 5.
    db()->exec("INSERT INTO ARInvCtl (NextInvoiceID, NextInvoiceNo) VALUES (5, 500)");
    TestInvoiceEditor *editor = newEditor();
    store::Table *h = editor->header();
    EXPECT_EQ(h->state(), store::DatasetState::Insert);
    EXPECT_FALSE(h->modified()) << "defaults are no change";
    EXPECT_EQ(h->fieldByName("ARInvoiceID")->asLargeInt(), 5);
    EXPECT_EQ(h->fieldByName("InvoiceNo")->asString(), "10001");
    EXPECT_EQ(h->fieldByName("InvoiceDate")->asDate(), QDate(2024, 3, 15));
    EXPECT_FALSE(h->fieldByName("Posted")->asBool());
    EXPECT_EQ(h->fieldByName("GLYear")->asInteger(), c.year);
    EXPECT_EQ(h->fieldByName("GLPeriod")->asInteger(), c.period);
    EXPECT_EQ(editor->nextLineNumber(), 1);
    EXPECT_TRUE(editor->savedLines().empty());
    EXPECT_EQ(editor->windowTitle(), "新测试单据") << "no party yet";
    // The title follows the party at once: without one it is the caption for a new document, with
    // one it is the caption and the number.
    h->fieldByName("CustomerID")->setAsInteger(1);
    EXPECT_EQ(editor->windowTitle(), "测试单据 10001");
}

// {0, 5} gives 2024/5 and {2022, 0} gives 2022/3: the missing half is filled in and the given half
// kept.
INSTANTIATE_TEST_SUITE_P(Defaults, NewDocument,
    ::testing::Values(DefaultsCase { "CompanyDefaults", 2023, 11, 2023, 11 },
        DefaultsCase { "PeriodOnly", 0, 5, 2024, 5 }, DefaultsCase { "YearOnly", 2022, 0, 2022, 3 },
        DefaultsCase { "Neither", 0, 0, 2024, 3 }),
    [](const auto &info) { return std::string(info.param.name); });

// Two-digit year

struct YearCase
{
    const char *name;
    const char *typed;
    QVariant stored; // null: cleared
    const char *error; // empty: accepted
};

void PrintTo(const YearCase &c, std::ostream *os)
{
    *os << c.name;
}

class TwoDigitYear : public DocumentFrame, public ::testing::WithParamInterface<YearCase>
{
};

// The field shows four digits but is edited as two. A refused entry leaves the stored year as it
// was, and the error carries the year box as the place for the focus.
TEST_P(TwoDigitYear, IsTypedAsTwoDigitsAndShownAsFour)
{
    const YearCase &c = GetParam();
    TestInvoiceEditor *editor = newEditor();
    store::Field *year = editor->header()->fieldByName("GLYear");
    EXPECT_EQ(year->displayText(), "2024");
    EXPECT_EQ(year->editText(), "24");
    // Looks at the first character: an empty string means that the entry is to be accepted.
    if (*c.error) {
        try {
            year->setEditText(QString::fromUtf8(c.typed));
            ADD_FAILURE() << "accepted";
        } catch (const ui::UserError &e) {
            EXPECT_EQ(e.text(), QString::fromUtf8(c.error));
            EXPECT_EQ(e.focusWidget(), editor->editGLYear);
        }
        EXPECT_EQ(year->asInteger(), 2024);
        return;
    }
    year->setEditText(QString::fromUtf8(c.typed));
    EXPECT_EQ(year->value(), c.stored);
}

// The year box splits at 50: 49 is 2049 and 50 is 1950. This differs from typed dates, where a
// two-digit 50 becomes 2050. An empty entry clears the field, and a number outside 0 to 99 is
// refused.
INSTANTIATE_TEST_SUITE_P(Typed, TwoDigitYear,
    ::testing::Values(YearCase { "FortyNine", "49", 2049, "" },
        YearCase { "Fifty", "50", 1950, "" }, YearCase { "Zero", "0", 2000, "" },
        YearCase { "Empty", "", QVariant(), "" },
        YearCase { "Hundred", "100", {}, "月份不合法...\r输入年度必须是2位数" },
        YearCase { "Negative", "-1", {}, "月份不合法...\r输入年度必须是2位数" },
        YearCase { "NotANumber", "2x", {}, "'2x' is not a valid integer value" }),
    [](const auto &info) { return std::string(info.param.name); });

// Posting period

struct PeriodCase
{
    const char *name;
    Periods periods;
    int year, period;
    Button answer; // to the expected-range warning; None: not asked
    const char *refusal; // empty: stored (or silently stopped when the answer is Cancel)
};

void PrintTo(const PeriodCase &c, std::ostream *os)
{
    *os << c.name;
}

class PostingPeriod : public DocumentFrame, public ::testing::WithParamInterface<PeriodCase>
{
};

// The check runs on OK, after the fields and the line were entered. A refusal or a cancelled
// warning leaves the header in the Insert state, so the user can correct the period and press OK
// again.
TEST_P(PostingPeriod, IsCheckedBeforeTheHeaderIsStored)
{
    const PeriodCase &c = GetParam();
    setPeriods(c.periods);
    TestInvoiceEditor *editor = newEditor();
    const qint64 id = editor->header()->fieldByName("ARInvoiceID")->asLargeInt();
    editor->header()->fieldByName("CustomerID")->setAsInteger(1);
    editor->header()->fieldByName("GLYear")->setAsInteger(c.year);
    editor->header()->fieldByName("GLPeriod")->setAsInteger(c.period);
    editor->addLine(1, 2, 1000);

    testsupport::MessageScript script;
    // An answer is queued only where the warning is expected; rows without one must reach the end
    // with no message at all.
    if (c.answer != Button::None)
        script.answer(c.answer);
    editor->btnOK->click();
    // An empty refusal is not enough: a warning answered with Cancel stores nothing and shows no
    // further error.
    const bool stored = !*c.refusal && c.answer != Button::Cancel;
    EXPECT_EQ(
        scalar("SELECT count(*) FROM ARInv WHERE ARInvoiceID = ?", { id }).toInt(), stored ? 1 : 0);
    if (stored) {
        EXPECT_EQ(script.messages().size(), c.answer == Button::None ? 0u : 1u);
        EXPECT_EQ(storedAmount(id), 200000);
        return;
    }
    EXPECT_EQ(editor->header()->state(), store::DatasetState::Insert) << "kept for correcting";
    if (*c.refusal) {
        ASSERT_EQ(script.messages().size(), 1u);
        EXPECT_EQ(script.lastMessage().text, QString::fromUtf8(c.refusal));
        EXPECT_EQ(script.lastMessage().kind, ui::MessageKind::Error);
    } else {
        ASSERT_EQ(script.messages().size(), 1u) << "the question only";
        EXPECT_EQ(script.lastMessage().caption, "警告");
    }
}

Periods withFiscalYear(int year)
{
    Periods p;
    p.fiscalYear = year;
    return p;
}

// The start of the range stays at 2024/1; only its end is replaced.
Periods allowedTo(int year, int period)
{
    Periods p;
    p.allowedToYear = year;
    p.allowedToPeriod = period;
    return p;
}

// Either end can trigger the warning: 2024/3 lies before a start of 2024/4, and also after an end
// of 2024/2.
Periods expected(int fromYear, int fromPeriod, int toYear, int toPeriod)
{
    Periods p;
    p.expectedFromYear = fromYear;
    p.expectedFromPeriod = fromPeriod;
    p.expectedToYear = toYear;
    p.expectedToPeriod = toPeriod;
    return p;
}

// A posting year later than the fiscal year passes, an earlier one is refused. 2024/0 falls below
// the allowed start 2024/1, 2024/3 lies above an end of 2024/2, and with an end of 0/0 even
// 2030/12 is taken. Being outside the allowed range is an error, being outside the expected one
// only a question.
INSTANTIATE_TEST_SUITE_P(Settings, PostingPeriod,
    ::testing::Values(PeriodCase { "Accepted", {}, 2024, 3, Button::None, "" },
        PeriodCase { "NoFiscalYear", withFiscalYear(0), 2024, 3, Button::None,
            "当前会计年度未定义...\r请查看 \"帐套信息\"" },
        PeriodCase { "LaterYearPasses", withFiscalYear(2023), 2024, 3, Button::None, "" },
        PeriodCase { "BeforeFiscalYear", withFiscalYear(2025), 2024, 3, Button::None,
            "会计期间超前于当前会计年度 \r定义于 \"帐套信息\"" },
        PeriodCase { "BeforeAllowed", {}, 2024, 0, Button::None,
            "会计期间不在允许范围内 \r定义于\"帐套信息\"" },
        PeriodCase { "AfterAllowed", allowedTo(2024, 2), 2024, 3, Button::None,
            "会计期间不在允许范围内 \r定义于\"帐套信息\"" },
        PeriodCase { "NoAllowedEnd", allowedTo(0, 0), 2030, 12, Button::None, "" },
        PeriodCase { "UnexpectedCancelled", expected(2024, 4, 0, 0), 2024, 3, Button::Cancel, "" },
        PeriodCase { "UnexpectedConfirmed", expected(2024, 1, 2024, 2), 2024, 3, Button::Ok, "" }),
    [](const auto &info) { return std::string(info.param.name); });

// The first OK has a good period and no lines, so the document's own check speaks. For the second
// the fiscal year is undefined, which would refuse an unposted document.
TEST_F(DocumentFrame, DocumentChecksFollowThePeriodAndAPostedDocumentIsNotChecked)
{
    TestInvoiceEditor *editor = newEditor();
    editor->header()->fieldByName("CustomerID")->setAsInteger(1);
    testsupport::MessageScript script;
    editor->btnOK->click();
    EXPECT_EQ(script.lastMessage().text, noLines);

    // A document posted elsewhere is stored as it is, whatever its period.
    setPeriods(withFiscalYear(0));
    editor->header()->fieldByName("Posted")->setAsBool(true);
    editor->addLine(1, 1, 100);
    editor->btnOK->click();
    // Still the one message from the first OK: the second was stored without a complaint.
    EXPECT_EQ(script.messages().size(), 1u);
    EXPECT_EQ(rowCount("ARInv"), 1);
}

// Line numbers and totals

TEST_F(DocumentFrame, NewLinesNumberOnFromTheHighestSeqAndKeepTheHeaderTotal)
{
    addDocument(1, { 1, 3, 7 });
    TestInvoiceEditor *editor = openEditor(1);
    EXPECT_EQ(editor->header()->state(), store::DatasetState::Browse) << "until the first change";
    // The highest Seq is 7, so this line takes 8 although 2, 4, 5 and 6 are free. The total goes
    // from 300000 to 600000, and the header enters editing because the line changed its amount.
    editor->addLine(2, 3, 1000); // 30.00
    EXPECT_EQ(editor->nextLineNumber(), 9);
    EXPECT_EQ(editor->header()->state(), store::DatasetState::Edit);
    EXPECT_EQ(storedLines(1), "1:1:1.0:100000 3:1:1.0:100000 7:1:1.0:100000 8:2:3.0:100000");
    EXPECT_EQ(editor->header()->fieldByName("InvoiceAmount")->asMoney(), Money::fromRaw(600000));

    // A changed line replaces its old amount; a deleted one leaves a gap.
    ASSERT_TRUE(editor->locateLine(3));
    editor->lines()->edit();
    editor->lines()->fieldByName("Quantity")->setAsFloat(2);
    editor->lines()->post();
    EXPECT_EQ(editor->header()->fieldByName("InvoiceAmount")->asMoney(), Money::fromRaw(700000));
    ASSERT_TRUE(editor->locateLine(7));
    editor->lines()->deleteRecord();
    EXPECT_EQ(editor->header()->fieldByName("InvoiceAmount")->asMoney(), Money::fromRaw(600000));
    editor->addLine(3, 1, 500);
    EXPECT_EQ(editor->lines()->fieldByName("Seq")->asInteger(), 9);

    // Up to here only the header in the editor had the new total. OK stores 600000 plus 50000 for
    // the last line, while the lines were already in the table.
    editor->btnOK->click();
    EXPECT_EQ(storedAmount(1), 650000);
    EXPECT_EQ(storedLines(1), "1:1:1.0:100000 3:1:2.0:100000 8:2:3.0:100000 9:3:1.0:50000");
}

// With no line left the amount becomes null and not zero. Deleting the last line is allowed; it is
// OK that insists on at least one.
TEST_F(DocumentFrame, DeletingTheLastLineClearsTheTotalAndTheDocumentThenRefusesToStore)
{
    addDocument(1, { 4 });
    TestInvoiceEditor *editor = openEditor(1);
    editor->lines()->deleteRecord();
    EXPECT_TRUE(editor->header()->fieldByName("InvoiceAmount")->isNull());
    testsupport::MessageScript script;
    editor->btnOK->click();
    EXPECT_EQ(script.lastMessage().text, noLines);
}

struct LineRefusal
{
    const char *name;
    QVariant item;
    QString error;
};

void PrintTo(const LineRefusal &c, std::ostream *os)
{
    *os << c.name;
}

class LineChecks : public DocumentFrame, public ::testing::WithParamInterface<LineRefusal>
{
};

TEST_P(LineChecks, RefuseTheLineBeforeItTakesANumber)
{
    const LineRefusal &c = GetParam();
    addDocument(1, { 1 });
    TestInvoiceEditor *editor = openEditor(1);
    editor->lines()->append();
    editor->lines()->fieldByName("ItemID")->setValue(c.item);
    try {
        editor->lines()->post();
        ADD_FAILURE() << "stored";
    } catch (const ui::UserError &e) {
        EXPECT_EQ(e.text(), c.error);
    }
    EXPECT_EQ(editor->nextLineNumber(), 2);
    EXPECT_TRUE(editor->lines()->fieldByName("Seq")->isNull());
}

INSTANTIATE_TEST_SUITE_P(Items, LineChecks,
    ::testing::Values(LineRefusal { "NoItem", QVariant(), noItem },
        LineRefusal { "UnknownItem", 77, itemMissing }),
    [](const auto &info) { return std::string(info.param.name); });

// Snapshot and Cancel

TEST_F(DocumentFrame, CancelPutsBackTheLinesAsTheyWereWhenEditingBegan)
{
    addDocument(1, { 1, 2, 5 });
    TestInvoiceEditor *editor = openEditor(1);
    const QString before = storedLines(1);
    ASSERT_TRUE(editor->locateLine(1));
    editor->lines()->deleteRecord();
    ASSERT_EQ(editor->savedLines().size(), 3u) << "taken at the first change";
    ASSERT_TRUE(editor->locateLine(5));
    editor->lines()->deleteRecord();
    editor->addLine(3, 4, 250);
    EXPECT_NE(storedLines(1), before);

    // Two lines were deleted and one was added in the table by now. Cancel removes the new one and
    // writes the old ones back with their former Seq, including the gap before 5.
    editor->btnCancel->click();
    EXPECT_EQ(storedLines(1), before);
    EXPECT_EQ(storedAmount(1), 300000) << "the header total unchanged in the table";
    EXPECT_FALSE(editor->isVisible());
}

// The lines of a new document are stored before their header, so cancelling must delete them or
// they would remain without an invoice. The counter is not turned back, and the next document gets
// another key.
TEST_F(DocumentFrame, CancellingANewDocumentLeavesNoLineOfIt)
{
    TestInvoiceEditor *editor = newEditor();
    const qint64 id = editor->header()->fieldByName("ARInvoiceID")->asLargeInt();
    editor->addLine(1, 1, 100);
    editor->addLine(2, 1, 100);
    EXPECT_EQ(scalar("SELECT count(*) FROM ARInvDet WHERE ARInvoiceID = ?", { id }), 2);
    editor->btnCancel->click();
    EXPECT_EQ(rowCount("ARInvDet"), 0);
    EXPECT_EQ(rowCount("ARInv"), 0);
    EXPECT_EQ(scalar("SELECT NextInvoiceID FROM ARInvCtl"), id + 1) << "the number stays used";
}

TEST_F(DocumentFrame, ARestoreThatMeetsADeletedItemChangesNothing)
{
    addDocument(1, { 1, 2 });
    db()->exec("UPDATE ARInvDet SET ItemID = 2 WHERE Seq = 2");
    TestInvoiceEditor *editor = openEditor(1);
    editor->addLine(3, 1, 100);
    const QString changed = storedLines(1);
    db()->exec("DELETE FROM Item WHERE ItemID = 2");

    testsupport::MessageScript script;
    editor->btnCancel->click();
    EXPECT_EQ(script.lastMessage().text, itemMissing);
    EXPECT_EQ(storedLines(1), changed) << "the restore is one transaction, checked first";
    EXPECT_FALSE(editor->isRestoring());
    // The editor stays in editing after the failed Cancel, with its changes intact, and the
    // restoring flag is down again.
    EXPECT_EQ(editor->header()->state(), store::DatasetState::Edit);
}

// OK

class TestInvoices : public ui::Form, public core::DocumentList
{
public:
    TestInvoices()
        : ui::Form(QStringLiteral("frmTestInvoices"))
    { }
    // Records the keys it is sent, so a test can see both which document was shown and how often.
    void locateDocument(qint64 key) override { located.push_back(key); }
    std::vector<qint64> located;
};

// The line is deliberately not posted: OK has to post it first, so that it gets its Seq and its
// amount reaches the header, and only then store the header and inform the list.
TEST_F(DocumentFrame, OkStoresThePendingLineAndTheHeaderAndPositionsTheList)
{
    auto *list = new TestInvoices;
    TestInvoiceEditor *editor = newEditor();
    const qint64 id = editor->header()->fieldByName("ARInvoiceID")->asLargeInt();
    editor->header()->fieldByName("CustomerID")->setAsInteger(1);
    editor->lines()->append();
    editor->lines()->fieldByName("ItemID")->setAsInteger(1);
    editor->lines()->fieldByName("Quantity")->setAsFloat(1);
    editor->lines()->fieldByName("UnitPrice")->setAsMoney(Money::fromRaw(70000));
    editor->btnOK->click();
    EXPECT_EQ(storedLines(id), "1:1:1.0:70000");
    EXPECT_EQ(storedAmount(id), 70000);
    EXPECT_EQ(list->located, std::vector<qint64> { id });
}

TEST_F(DocumentFrame, AKeyTakenMeanwhileBecomesTheNumberExistsError)
{
    TestInvoiceEditor *editor = newEditor();
    const qint64 id = editor->header()->fieldByName("ARInvoiceID")->asLargeInt();
    editor->header()->fieldByName("CustomerID")->setAsInteger(1);
    editor->addLine(1, 1, 100);
    // Puts a header with the same key into the table behind the editor's back. Storing the
    // editor's header then meets a duplicate key, which is reported as a taken number with the
    // focus in the number box.
    db()->exec("INSERT INTO ARInv (ARInvoiceID, InvoiceNo) VALUES (?, 'X')", { id });
    testsupport::MessageScript script;
    // The window must be visible beforehand, or the check that it is still open after the refusal
    // would prove nothing.
    editor->show();
    editor->btnOK->click();
    EXPECT_EQ(script.lastMessage().text, "单据编号已经存在");
    EXPECT_EQ(editor->focusWidget(), editor->editInvoiceNo);
    EXPECT_TRUE(editor->isVisible());
}

// A refused OK takes back what it stored: the line being entered is neither stored without its
// header nor lost, and pressing OK again once the refusal is mended stores both.
struct PendingCase
{
    const char *name;
    bool newDocument;
    const char *storedAfter; // the document's lines once the second OK went through
    qint64 amountAfter;
};

class PendingLineOnRefusal : public DocumentFrame, public ::testing::WithParamInterface<PendingCase>
{
};

// The missing customer refuses the header after the pending line was already handled, so OK has to
// take that line back. It must return to the state it had, Insert or Edit, with the typed quantity
// still in it.
TEST_P(PendingLineOnRefusal, StaysPendingAndUnstoredUntilTheHeaderCanBeStored)
{
    const PendingCase &c = GetParam();
    TestInvoiceEditor *editor = nullptr;
    qint64 id = 0;
    if (c.newDocument) {
        editor = newEditor();
        id = editor->header()->fieldByName("ARInvoiceID")->asLargeInt();
        editor->lines()->append();
        editor->lines()->fieldByName("ItemID")->setAsInteger(2);
        editor->lines()->fieldByName("Quantity")->setAsFloat(1);
        editor->lines()->fieldByName("UnitPrice")->setAsMoney(Money::fromRaw(70000));
    } else {
        id = addDocument(5, { 1, 3 });
        editor = openEditor(id);
        ASSERT_TRUE(editor->locateLine(3));
        editor->lines()->edit();
        editor->lines()->fieldByName("Quantity")->setAsFloat(4);
        editor->header()->fieldByName("CustomerID")->clear();
    }
    const QString before = storedLines(id);
    const QVariant amountBefore = storedAmount(id);
    testsupport::MessageScript script;
    editor->show();
    editor->btnOK->click();
    EXPECT_EQ(script.lastMessage().text, "字段 '客户' 必须输入数值");
    EXPECT_EQ(storedLines(id), before) << "nothing of the refused OK stays stored";
    EXPECT_EQ(storedAmount(id), amountBefore);
    EXPECT_EQ(editor->lines()->state(),
        c.newDocument ? store::DatasetState::Insert : store::DatasetState::Edit);
    EXPECT_DOUBLE_EQ(editor->lines()->fieldByName("Quantity")->asFloat(), c.newDocument ? 1 : 4);
    EXPECT_TRUE(editor->isVisible());

    editor->header()->fieldByName("CustomerID")->setAsInteger(1);
    editor->btnOK->click();
    EXPECT_EQ(storedLines(id), c.storedAfter);
    EXPECT_EQ(storedAmount(id).toLongLong(), c.amountAfter);
}

INSTANTIATE_TEST_SUITE_P(Lines, PendingLineOnRefusal,
    ::testing::Values(PendingCase { "NewLineOfANewDocument", true, "1:2:1.0:70000", 70000 },
        PendingCase {
            "ChangedLineOfAStoredDocument", false, "1:1:1.0:100000 3:1:4.0:100000", 500000 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(DocumentFrame, TheTotalFromTheStoredLinesCountsWhatAnotherEditorStored)
{
    // Two editors on one document, each adding a line: the header total each keeps counts only
    // its own line; the family that asks for it stores the sum of every stored line.
    for (const bool fromStored : { false, true }) {
        SCOPED_TRACE(fromStored ? "total from the stored lines" : "running total");
        // A separate document for each pass, because both passes run in the same database.
        const qint64 id = fromStored ? 8 : 7;
        addDocument(id, { 1, 2 });
        core::DocumentFamily family = testFamily();
        family.totalFromStoredLines = fromStored;
        auto *first = new TestInvoiceEditor(db(), family);
        auto *second = new TestInvoiceEditor(db(), family);
        ASSERT_TRUE(first->openDocument(id));
        ASSERT_TRUE(second->openDocument(id));
        first->addLine(1, 1, 500);
        second->addLine(1, 1, 700);
        first->btnOK->click();
        second->btnOK->click();
        EXPECT_EQ(storedLines(id).count(' ') + 1, 4);
        // Both editors opened at 200000. The running totals are 250000 and 270000, and the second
        // OK overwrites the first, losing its 5.00. Summing the table gives 200000 + 50000 + 70000
        // = 320000.
        EXPECT_EQ(storedAmount(id).toLongLong(), fromStored ? 320000 : 270000);
    }
}

// A posted document, and closing

TEST_F(DocumentFrame, APostedDocumentRefusesEveryChangeSilently)
{
    addDocument(1, { 1 }, true);
    TestInvoiceEditor *editor = openEditor(1);
    // isVisibleTo asks whether the label would show inside the editor, which works before the
    // window itself is shown.
    EXPECT_TRUE(editor->lblPosted->isVisibleTo(editor));
    EXPECT_FALSE(editor->isEditable());
    // Abort stops the action without a message, unlike UserError, whose text is shown. Header and
    // lines are refused in the same way, before the table is changed.
    EXPECT_THROW(editor->header()->edit(), ui::Abort);
    EXPECT_THROW(editor->addLine(1, 1, 100), ui::Abort);
    EXPECT_EQ(storedLines(1), "1:1:1.0:100000");
    testsupport::MessageScript script;
    editor->show();
    EXPECT_TRUE(editor->close());
    EXPECT_TRUE(script.asked().empty());
}

struct CloseCase
{
    const char *name;
    bool touched;
    Button answer; // None: nothing asked
    bool closes;
    int headersLeft;
};

void PrintTo(const CloseCase &c, std::ostream *os)
{
    *os << c.name;
}

class Closing : public DocumentFrame, public ::testing::WithParamInterface<CloseCase>
{
};

// An untouched document closes without a question. Otherwise Yes takes the way of OK, No the way
// of Cancel, and Cancel leaves the window open with the document as it was.
TEST_P(Closing, AsksWhatToDoWithChangesOnly)
{
    const CloseCase &c = GetParam();
    TestInvoiceEditor *editor = newEditor();
    if (c.touched) {
        editor->header()->fieldByName("CustomerID")->setAsInteger(1);
        editor->addLine(1, 1, 100);
    }
    editor->show();
    testsupport::MessageScript script;
    if (c.answer != Button::None)
        script.answer(c.answer);
    EXPECT_EQ(editor->close(), c.closes);
    if (c.answer == Button::None) {
        EXPECT_TRUE(script.asked().empty());
    } else {
        EXPECT_EQ(script.lastMessage().text, "需要保存变化吗?");
        EXPECT_EQ(script.lastMessage().buttons, Button::Yes | Button::No | Button::Cancel);
        EXPECT_EQ(script.lastMessage().icon, ui::Icon::Warning);
    }
    EXPECT_EQ(rowCount("ARInv"), c.headersLeft);
    // The whole "or" is the condition of the choice. A line is left when the document was stored,
    // but also after Cancel: the editor is still open then, its line is already in the table and
    // its header is not.
    EXPECT_EQ(rowCount("ARInvDet"), c.headersLeft == 1 || (c.touched && !c.closes) ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Answers, Closing,
    ::testing::Values(CloseCase { "Untouched", false, Button::None, true, 0 },
        CloseCase { "Yes", true, Button::Yes, true, 1 },
        CloseCase { "No", true, Button::No, true, 0 },
        CloseCase { "Cancel", true, Button::Cancel, false, 0 }),
    [](const auto &info) { return std::string(info.param.name); });

// Without Cancel there is no way to throw the changes away, so closing stores them as OK would and
// has nothing to ask.
TEST_F(DocumentFrame, WithCancelDisabledClosingStoresWithoutAsking)
{
    TestInvoiceEditor *editor = newEditor();
    editor->header()->fieldByName("CustomerID")->setAsInteger(1);
    editor->addLine(1, 1, 100);
    editor->btnCancel->setEnabled(false);
    editor->show();
    testsupport::MessageScript script;
    EXPECT_TRUE(editor->close());
    EXPECT_TRUE(script.asked().empty());
    EXPECT_EQ(rowCount("ARInv"), 1);
}

// The line grid's keys

TEST_F(DocumentFrame, LinesAreEnteredFromTheKeyboard)
{
    testsupport::MessageScript script;
    // The pointer turns null if the editor is destroyed along the way, so the delete at the end
    // cannot hit it twice.
    QPointer<TestInvoiceEditor> editor = newEditor();
    editor->header()->fieldByName("CustomerID")->setAsInteger(1);
    editor->show();
    // Keyboard focus exists only in the active window; hasFocus() and focusWidget() below depend
    // on it.
    QApplication::setActiveWindow(editor);
    const qint64 id = editor->header()->fieldByName("ARInvoiceID")->asLargeInt();
    editor->editGLYear->setFocus();
    // The first Page Down moves from the year box into the grid, the second one, pressed in the
    // grid, starts a line at its first column.
    QTest::keyClick(editor->editGLYear, Qt::Key_PageDown);
    EXPECT_TRUE(editor->DBGrid1->hasFocus());
    QTest::keyClick(editor->DBGrid1, Qt::Key_PageDown);
    ASSERT_EQ(editor->lines()->state(), store::DatasetState::Insert);
    EXPECT_EQ(editor->DBGrid1->currentIndex().column(), 0);

    // The target is looked up again for every key: the first character opens the cell's editor,
    // which then has the focus and must receive the rest and the Enter.
    auto typeInCell = [&](const char *text) {
        for (const char *c = text; *c; ++c)
            QTest::keyClick(QApplication::focusWidget(), *c);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    };
    typeInCell("2");
    EXPECT_EQ(editor->DBGrid1->currentIndex().column(), 2) << "past the read-only column";
    typeInCell("3");
    typeInCell("5");
    EXPECT_EQ(storedLines(id), "1:2:3.0:50000") << "Enter past the line's end stored it";
    EXPECT_EQ(editor->lines()->state(), store::DatasetState::Insert) << "and started the next";

    // Drops the empty line that Enter had started, so that the grid again has one row for the Tab
    // test.
    editor->lines()->cancel();
    editor->DBGrid1->setFocus();
    const int lastColumn = editor->DBGrid1->model()->columnCount() - 1;
    editor->DBGrid1->setCurrentIndex(editor->DBGrid1->model()->index(0, lastColumn));
    QTest::keyClick(editor->DBGrid1, Qt::Key_Tab);
    EXPECT_EQ(editor->lines()->state(), store::DatasetState::Insert)
        << "Tab from the last cell starts a new line instead of wrapping to the first";
    EXPECT_EQ(editor->DBGrid1->currentIndex().row(), 1);
    EXPECT_EQ(editor->DBGrid1->currentIndex().column(), 0);
    editor->lines()->cancel();
    EXPECT_EQ(storedLines(id), "1:2:3.0:50000") << "the first line kept its values";
    editor->DBGrid1->setFocus();
    editor->DBGrid1->setCurrentIndex(editor->DBGrid1->model()->index(0, 0));
    // From the first cell Shift+Tab leaves the grid for the box named in setLineGrid, instead of
    // moving within the lines.
    QTest::keyClick(editor->DBGrid1, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(editor->editGLYear->hasFocus());

    editor->btnOK->click();
    EXPECT_TRUE(script.asked().empty());
    // Three at 5.00 make 15.00, stored as 150000; the two cancelled lines left no trace in the
    // total.
    EXPECT_EQ(storedAmount(id), 150000);
    delete editor;
}

TEST_F(DocumentFrame, APostedDocumentsGridOffersNoLineCommands)
{
    addDocument(1, { 1 }, true);
    TestInvoiceEditor *editor = openEditor(1);
    // The actions are triggered directly, as a shortcut could do, so this covers the commands
    // themselves and not just how the menu looks.
    editor->mnuNewLine->trigger();
    editor->mnuDeleteLine->trigger();
    EXPECT_EQ(editor->lines()->state(), store::DatasetState::Browse);
    EXPECT_EQ(storedLines(1), "1:1:1.0:100000");
}

// The party

struct PartyCase
{
    const char *name;
    const char *typed;
    QVariant key; // the party afterwards
    const char *error; // empty: accepted
};

void PrintTo(const PartyCase &c, std::ostream *os)
{
    *os << c.name;
}

class PartyEntry : public DocumentFrame, public ::testing::WithParamInterface<PartyCase>
{
};

// A found number sets the key and starts editing. A refused one leaves the header in Browse with
// the key null, and the box keeps the focus until the number is corrected or Escape is pressed.
TEST_P(PartyEntry, IsTypedByNumberAndChecked)
{
    const PartyCase &c = GetParam();
    addDocument(5, { 1 });
    // Starts without a customer, so a key found afterwards can only come from the typed number,
    // and Escape has an empty text to return to.
    db()->exec("UPDATE ARInv SET CustomerID = NULL WHERE ARInvoiceID = 5");
    TestInvoiceEditor *editor = openEditor(5);
    editor->show();
    EXPECT_EQ(editor->editCustomerNo->text(), "");
    testsupport::MessageScript script;
    editor->editCustomerNo->setText(QString::fromUtf8(c.typed));
    // setText does not emit this signal, so the test sends it as leaving the box would.
    emit editor->editCustomerNo->editingFinished();
    EXPECT_EQ(editor->header()->fieldByName("CustomerID")->value(), c.key);
    if (*c.error) {
        EXPECT_EQ(script.lastMessage().text, QString::fromUtf8(c.error));
        EXPECT_EQ(editor->focusWidget(), editor->editCustomerNo);
        EXPECT_EQ(editor->header()->state(), store::DatasetState::Browse);
        QTest::keyClick(editor->editCustomerNo, Qt::Key_Escape);
        EXPECT_EQ(editor->editCustomerNo->text(), "") << "Escape puts the document's number back";
    } else {
        EXPECT_TRUE(script.messages().empty());
        EXPECT_EQ(editor->header()->state(), store::DatasetState::Edit);
    }
}

INSTANTIATE_TEST_SUITE_P(Typed, PartyEntry,
    ::testing::Values(PartyCase { "Found", "C001", 1, "" },
        PartyCase { "NotFound", "C009", QVariant(), "客户编号 'C009' 未找到" },
        PartyCase { "Suspended", "C002", QVariant(), "客户编号 'C002' 已经暂停" }),
    [](const auto &info) { return std::string(info.param.name); });

// The check hangs on the field and not on the box, so a key set by code or by a drop-down is held
// to the same rule. Suspended and unknown keys both throw and leave the field null.
TEST_F(DocumentFrame, EveryPartyKeySetIsCheckedAndADocumentNeedsOne)
{
    TestInvoiceEditor *editor = newEditor();
    store::Field *party = editor->header()->fieldByName("CustomerID");
    try {
        party->setAsInteger(2);
        ADD_FAILURE() << "a suspended party was taken";
    } catch (const ui::UserError &e) {
        EXPECT_EQ(e.text(), "客户 'C002: 李四' 已经暂停");
    }
    EXPECT_THROW(party->setAsInteger(77), ui::UserError);
    EXPECT_TRUE(party->isNull());

    editor->addLine(1, 1, 100);
    editor->show();
    testsupport::MessageScript script;
    editor->btnOK->click();
    EXPECT_EQ(script.lastMessage().text, "字段 '客户' 必须输入数值");
    EXPECT_EQ(editor->focusWidget(), editor->editCustomerNo);
    // Works in the other direction too: setting the key writes the customer's number into the box.
    party->setAsInteger(1);
    EXPECT_EQ(editor->editCustomerNo->text(), "C001");
}

// With these words a suspended customer is accepted, but once the document has lines the party can
// no longer change. Typing a number and setting the key are refused with separate texts, and the
// old party stays in both cases.
TEST_F(DocumentFrame, APartyMayBeTakenSuspendedAndHeldByTheLines)
{
    auto *editor = new TestInvoiceEditor(db(), testFamily(), [](core::PartyWords &words) {
        words.acceptSuspended = true;
        words.lockedByLinesText = QStringLiteral("先删除单据");
        words.lockedKeyText = QStringLiteral("Remove the lines first");
    });
    editor->newDocument();
    editor->show();
    testsupport::MessageScript script;
    // Enters a number the way a user does who then leaves the box.
    const auto type = [&](const char *number) {
        editor->editCustomerNo->setText(QString::fromLatin1(number));
        emit editor->editCustomerNo->editingFinished();
    };
    store::Field *party = editor->header()->fieldByName("CustomerID");
    type("C002");
    EXPECT_EQ(party->asLargeInt(), 2) << "a suspended party is taken";
    EXPECT_TRUE(script.messages().empty());

    editor->addLine(1, 1, 100);
    type("C001");
    EXPECT_EQ(script.lastMessage().text, "先删除单据");
    EXPECT_EQ(party->asLargeInt(), 2);
    try {
        party->setAsInteger(1);
        ADD_FAILURE() << "a key set from the drop-down was taken";
    } catch (const ui::UserError &e) {
        EXPECT_EQ(e.text(), "Remove the lines first") << "the drop-down's own text";
    }
    type("C009");
    EXPECT_EQ(script.lastMessage().text, "先删除单据") << "held before the number is sought";

    // Removing the last line lifts the lock, and the number refused before is now taken.
    editor->lines()->first();
    editor->lines()->deleteRecord();
    type("C001");
    EXPECT_EQ(party->asLargeInt(), 1);
}

// The given text follows the quoted number as it is, so it has to bring its own leading space.
TEST_F(DocumentFrame, ATypedSuspendedNumberIsRefusedInTheFamilysWords)
{
    auto *editor = new TestInvoiceEditor(db(), testFamily(),
        [](core::PartyWords &words) { words.typedSuspendedText = QStringLiteral(" 已暂停"); });
    editor->newDocument();
    editor->show();
    testsupport::MessageScript script;
    editor->editCustomerNo->setText(QStringLiteral("C002"));
    emit editor->editCustomerNo->editingFinished();
    EXPECT_EQ(script.lastMessage().text, "客户编号 'C002' 已暂停");
    EXPECT_TRUE(editor->header()->fieldByName("CustomerID")->isNull());
}

// Enter checks the number like leaving the box does, and its outcome steers the focus: C009 keeps
// it in the box, C001 sends it to the period set by setPartyEnterTarget.
TEST_F(DocumentFrame, EnterTakesThePartyNumberAndDeleteInADropDownClearsItsField)
{
    addDocument(5, { 1 });
    db()->exec("UPDATE ARInv SET CustomerID = NULL WHERE ARInvoiceID = 5");
    TestInvoiceEditor *editor = openEditor(5);
    editor->show();
    QApplication::setActiveWindow(editor);
    testsupport::MessageScript script;

    editor->editCustomerNo->setFocus();
    editor->editCustomerNo->setText("C009");
    QTest::keyClick(editor->editCustomerNo, Qt::Key_Return);
    EXPECT_EQ(script.lastMessage().text, "客户编号 'C009' 未找到");
    EXPECT_EQ(editor->focusWidget(), editor->editCustomerNo) << "an unknown number keeps the box";

    editor->editCustomerNo->setText("C001");
    QTest::keyClick(editor->editCustomerNo, Qt::Key_Return);
    EXPECT_EQ(editor->header()->fieldByName("CustomerID")->value(), QVariant(1));
    EXPECT_EQ(editor->focusWidget(), editor->editGLPeriod) << "a found party goes on";

    // Storing brings the header back to Browse, so the Edit state seen at the end can only come
    // from the Delete key.
    editor->btnOK->click();
    ASSERT_EQ(editor->header()->state(), store::DatasetState::Browse);
    editor->cboCustomer->setFocus();
    QTest::keyClick(editor->cboCustomer, Qt::Key_Delete);
    EXPECT_TRUE(editor->header()->fieldByName("CustomerID")->isNull());
    EXPECT_EQ(editor->header()->state(), store::DatasetState::Edit);
}

// Several editors at once

TEST_F(DocumentFrame, SeveralEditorsKeepTheirOwnDocumentsAndSnapshots)
{
    addDocument(1, { 1, 2 });
    addDocument(2, { 1 });
    TestInvoiceEditor *first = openEditor(1);
    TestInvoiceEditor *second = openEditor(2);
    // A second window of the same form gets a numbered name, so the two can be told apart in the
    // registry.
    EXPECT_EQ(first->objectName(), "frmTestInvoice");
    EXPECT_EQ(second->objectName(), "frmTestInvoice_1");
    first->addLine(2, 1, 100);
    second->addLine(3, 1, 100);
    // Each snapshot holds the lines of its own document from before the new one: two for the
    // first, one for the second.
    EXPECT_EQ(first->savedLines().size(), 2u);
    EXPECT_EQ(second->savedLines().size(), 1u);

    // Cancelling here restores document 2 only. Document 1 keeps its third line and is stored by
    // its own OK at 200000 + 10000 = 210000.
    second->btnCancel->click();
    EXPECT_EQ(storedLines(2), "1:1:1.0:100000");
    EXPECT_EQ(storedLines(1), "1:1:1.0:100000 2:1:1.0:100000 3:2:1.0:10000");
    first->btnOK->click();
    EXPECT_EQ(storedAmount(1), 210000);
}

// The frame's layout pieces, required fields, read-only state, totals hook and context, tried on
// the test family laid out by the frame itself.

core::DocumentFamily laidOutFamily()
{
    core::DocumentFamily f = testFamily();
    f.formName = QStringLiteral("frmLaidOutInvoice");
    f.periodLabel = QStringLiteral("期间:");
    // Each entry has the field, the name used in the message and the object name of the box that
    // gets the focus. The last must match the name set in the editor's constructor or, for the
    // period, by the frame.
    f.requiredFields = { { "InvoiceNo", "Invoice No", "editInvoiceNo" },
        { "InvoiceDate", "Invoice Date", "editInvoiceDate" },
        { "GLPeriod", "Period", "editGLPeriod" } };
    return f;
}

// Lets the frame build the period line and the button panel, where TestInvoiceEditor places its
// boxes itself. It has no party box; each new document gets customer 1, so the tests reach the
// required fields without choosing a party.
class LaidOutInvoiceEditor : public core::DocumentEditor
{
public:
    explicit LaidOutInvoiceEditor(store::DatabasePtr db)
        : core::DocumentEditor(laidOutFamily(), std::move(db))
    {
        editInvoiceNo = new ui::DbEdit(headerSource(), QStringLiteral("InvoiceNo"), this);
        editInvoiceNo->setObjectName(QStringLiteral("editInvoiceNo"));
        editInvoiceDate = new ui::DbEdit(headerSource(), QStringLiteral("InvoiceDate"), this);
        editInvoiceDate->setObjectName(QStringLiteral("editInvoiceDate"));
        editReference = new ui::DbEdit(headerSource(), QStringLiteral("PurchaseOrderNo"), this);
        editReference->setObjectName(QStringLiteral("editReference"));
        // A mouse helper beside a box: no tab stop.
        btnCustomer = new QPushButton(QStringLiteral("..."), this);
        btnCustomer->setObjectName(QStringLiteral("btnCustomer"));
        DBGrid1 = new ui::DbGrid(lineSource(), this);
        DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
        DBGrid1->setColumns({ ui::GridColumn(QStringLiteral("ItemID"), QStringLiteral("商品"), 80),
            ui::GridColumn(QStringLiteral("Quantity"), QStringLiteral("数量"), 60),
            ui::GridColumn(QStringLiteral("UnitPrice"), QStringLiteral("单价"), 80) });
        auto *layout = new QVBoxLayout(this);
        // The first group stands before the period, the second after it, and the last list holds
        // buttons for the mouse. This call also creates the period and year boxes, so it has to
        // come before periodEdit() and yearEdit() are used below.
        layout->addLayout(makePeriodLine(
            { { QString(), editInvoiceNo }, { QStringLiteral("日期:"), editInvoiceDate } },
            { { QStringLiteral("订单号:"), editReference } }, { btnCustomer }));
        layout->addWidget(DBGrid1);
        layout->addWidget(makeButtonPanel());
        setNumberEdit(editInvoiceNo);
        setLineGrid(DBGrid1, editReference);
        // Needs the finished layout: the tab order is taken from where the controls stand, not
        // from the order they were created in.
        setTabOrderFromLayout();
        // The boxes named here become read-only with a posted document and writable with an open
        // one.
        setDataControls(editInvoiceNo, editInvoiceDate, editReference, periodEdit(), yearEdit());
        openTables();
    }

    using core::DocumentEditor::periodEdit;
    using core::DocumentEditor::yearEdit;
    ui::DbEdit *editInvoiceNo;
    ui::DbEdit *editInvoiceDate;
    ui::DbEdit *editReference;
    QPushButton *btnCustomer;
    ui::DbGrid *DBGrid1;
    std::vector<Money> totals; // what the totals hook heard

    void addLine(qint64 item, double quantity, qint64 cents)
    {
        lines()->append();
        lines()->fieldByName("ItemID")->setAsInteger(item);
        lines()->fieldByName("Quantity")->setAsFloat(quantity);
        lines()->fieldByName("UnitPrice")->setAsMoney(Money::fromRaw(cents * 100));
        lines()->post();
    }

protected:
    void assignNewDocument() override
    {
        store::Database &db = *database();
        header()
            ->fieldByName("ARInvoiceID")
            ->setAsInteger(store::takeCounter(db, "ARInvCtl", "NextInvoiceID"));
        header()->fieldByName("InvoiceNo")->setAsString(QStringLiteral("L1"));
        header()->fieldByName("InvoiceDate")->setAsDate(core::today());
        header()->fieldByName("CustomerID")->setAsInteger(1);
    }
    void checkDocument() override
    {
        if (lines()->isEmpty())
            throw ui::UserError(noLines);
    }
    Money lineAmount() const override
    {
        return lines()->fieldByName("UnitPrice")->asMoney()
            * lines()->fieldByName("Quantity")->asFloat();
    }
    // Keeps each total in turn, so a test can check how often the hook is called as well as the
    // last value.
    void totalsChanged(Money linesTotal) override { totals.push_back(linesTotal); }
};

TEST_F(DocumentFrame, TheFrameLaysOutThePeriodLineAndTheButtonsAndTabsInLayoutOrder)
{
    auto *editor = new LaidOutInvoiceEditor(db());
    editor->newDocument();
    ASSERT_NE(editor->periodEdit(), nullptr);
    EXPECT_EQ(editor->periodEdit()->objectName(), "editGLPeriod");
    EXPECT_EQ(editor->yearEdit()->objectName(), "editGLYear");
    EXPECT_EQ(editor->periodEdit()->maxLength(), 2);
    EXPECT_EQ(editor->periodEdit()->text(), "3");
    EXPECT_EQ(editor->yearEdit()->text(), "2024");
    QStringList labels;
    for (const QLabel *label : editor->findChildren<QLabel *>())
        labels << label->text();
    EXPECT_TRUE(labels.contains("期间:")) << labels.join(u',').toStdString();
    auto *panel = editor->findChild<QWidget *>(QStringLiteral("Panel2"));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isAncestorOf(editor->btnOK));
    EXPECT_TRUE(panel->isAncestorOf(editor->btnCancel));

    // Tab from the number box: the boxes as laid out, the grid, then OK and Cancel; the button
    // beside the boxes is no stop between them.
    QStringList order;
    QWidget *w = editor->editInvoiceNo;
    for (int i = 0; i < 8; ++i, w = w->nextInFocusChain()) {
        // The focus chain also runs through labels and containers. Those without the Tab bit are
        // passed over, as is the helper button, so only the stops of interest are listed.
        while (!(w->focusPolicy() & Qt::TabFocus) || w == editor->btnCustomer)
            w = w->nextInFocusChain();
        order << w->objectName();
    }
    EXPECT_EQ(order,
        (QStringList { "editInvoiceNo", "editInvoiceDate", "editGLPeriod", "editGLYear",
            "editReference", "DBGrid1", "btnOK", "btnCancel" }));
}

struct RequiredCase
{
    const char *name;
    const char *field;
    QVariant value; // what the field is set to
    bool withLine;
    const char *text; // the refusal
    const char *focus; // the box that gets the focus (nullptr: the family's refusal names none)
};

void PrintTo(const RequiredCase &c, std::ostream *os)
{
    *os << c.name;
}

class RequiredFields : public DocumentFrame, public ::testing::WithParamInterface<RequiredCase>
{
};

// Required fields are looked at on OK, after checkDocument. A refusal keeps the window open, moves
// the focus to the box named in the family's entry and leaves no header in the table.
TEST_P(RequiredFields, AreRefusedAfterTheFamilysChecksInOneWording)
{
    const RequiredCase &c = GetParam();
    auto *editor = new LaidOutInvoiceEditor(db());
    editor->newDocument();
    const qint64 id = editor->header()->fieldByName("ARInvoiceID")->asLargeInt();
    // The line lets the family's own check pass, so that the required fields get their turn.
    if (c.withLine)
        editor->addLine(1, 1, 100);
    editor->header()->fieldByName(QLatin1String(c.field))->setValue(c.value);
    testsupport::MessageScript script;
    editor->show();
    editor->btnOK->click();
    EXPECT_EQ(script.lastMessage().text, QString::fromUtf8(c.text));
    if (c.focus) {
        ASSERT_NE(editor->focusWidget(), nullptr);
        EXPECT_EQ(editor->focusWidget()->objectName(), QLatin1String(c.focus));
    }
    EXPECT_TRUE(editor->isVisible());
    EXPECT_FALSE(scalar("SELECT 1 FROM ARInv WHERE ARInvoiceID = ?", { id }).isValid());
}

// A number of blanks counts as missing just as null does. In the last row date and lines are both
// missing, and the message about the lines shows which check comes first.
INSTANTIATE_TEST_SUITE_P(Cases, RequiredFields,
    ::testing::Values(RequiredCase { "NoNumber", "InvoiceNo", QVariant(), true,
                          "Field 'Invoice No' must have a value", "editInvoiceNo" },
        RequiredCase { "BlankNumber", "InvoiceNo", QStringLiteral("  "), true,
            "Field 'Invoice No' must have a value", "editInvoiceNo" },
        RequiredCase { "NoDate", "InvoiceDate", QVariant(), true,
            "Field 'Invoice Date' must have a value", "editInvoiceDate" },
        // The family's own check speaks first.
        RequiredCase {
            "NoDateNoLines", "InvoiceDate", QVariant(), false, "测试单据没有商品", nullptr }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(DocumentFrame, APostedDocumentShowsItsDataControlsAndGridReadOnly)
{
    addDocument(1, { 1 }, true);
    addDocument(2, { 1 });
    // The open document is tried too, which shows that the boxes are not simply read-only in every
    // case.
    for (const auto &[id, posted] : { std::pair { 1, true }, std::pair { 2, false } }) {
        SCOPED_TRACE(id);
        auto *editor = new LaidOutInvoiceEditor(db());
        ASSERT_TRUE(editor->openDocument(id));
        for (const ui::DbEdit *box : { editor->editInvoiceNo, editor->editInvoiceDate,
                 editor->editReference, editor->periodEdit(), editor->yearEdit() })
            EXPECT_EQ(box->isReadOnly(), posted) << box->objectName().toStdString();
        EXPECT_EQ(editor->DBGrid1->isReadOnly(), posted);
        delete editor;
    }
}

TEST_F(DocumentFrame, TheTotalsHookHearsTheLinesTotalAsItChanges)
{
    auto *editor = new LaidOutInvoiceEditor(db());
    editor->newDocument();
    editor->addLine(1, 1, 100); // 1.00
    editor->addLine(2, 2, 250); // 5.00
    ASSERT_TRUE(editor->lines()->locate("Seq", { 1 }));
    editor->lines()->edit();
    editor->lines()->fieldByName("Quantity")->setAsFloat(3);
    editor->lines()->post(); // 3.00
    editor->lines()->deleteRecord();
    ASSERT_TRUE(editor->lines()->locate("Seq", { 2 }));
    editor->lines()->deleteRecord();
    EXPECT_EQ(editor->totals,
        (std::vector<Money> { Money::fromRaw(10000), Money::fromRaw(60000), Money::fromRaw(80000),
            Money::fromRaw(50000), Money() }));
}

TEST_F(DocumentFrame, OkStoresWhatTheOpenCellEditorHolds)
{
    testsupport::MessageScript script;
    auto *editor = new LaidOutInvoiceEditor(db());
    editor->newDocument();
    const qint64 id = editor->header()->fieldByName("ARInvoiceID")->asLargeInt();
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
    editor->addLine(1, 1, 100);
    // In the grid first: entering it puts the cursor on the first column.
    QApplication::setActiveWindow(editor);
    editor->DBGrid1->setFocus();
    QCoreApplication::processEvents();
    const QModelIndex quantity = editor->DBGrid1->model()->index(0, 1);
    editor->DBGrid1->setCurrentIndex(quantity);
    editor->DBGrid1->edit(quantity);
    auto *cell = qobject_cast<QLineEdit *>(editor->DBGrid1->indexWidget(quantity));
    ASSERT_NE(cell, nullptr);
    // No Enter follows: the value exists only in the open cell editor and has not reached the
    // dataset. OK must collect it before it posts the line, giving 4 times 1.00 = 40000.
    cell->setText(QStringLiteral("4"));
    editor->btnOK->click();
    EXPECT_EQ(storedLines(id), "1:1:4.0:10000");
    EXPECT_EQ(storedAmount(id), 40000);
}

// The pickers and the rights check come from the context the editor was given; without a
// context, or without a picker of that kind in it, the family's own picker runs.
TEST_F(DocumentFrame, PickersAndRightsComeFromTheEditorsContext)
{
    QStringList heard;
    // Both callbacks write into the list, so it shows in which order the editor turned to the
    // context and when it did not.
    core::ModuleContext context([this] { return db(); },
        [&](const QString &right, const QString &) {
            heard << "check " + right;
            return right == "Items";
        });
    context.setPicker(QStringLiteral("item"), [&](std::optional<qint64> current, QWidget *) {
        heard << QStringLiteral("context %1").arg(current.value_or(-1));
        return std::optional<qint64>(7);
    });
    // Returns 9 where the context's picker returns 7, so the result alone tells which of them ran.
    const auto fallback = [&](std::optional<qint64> current) {
        heard << QStringLiteral("own %1").arg(current.value_or(-1));
        return std::optional<qint64>(9);
    };
    auto *editor = new LaidOutInvoiceEditor(db());
    EXPECT_EQ(editor->pick(u"item", 1, fallback), std::optional<qint64>(9));
    // Without a context the right is granted and nobody is asked: this call leaves no entry in the
    // list.
    EXPECT_TRUE(editor->checkSecurity("Vendors", "供应商"));
    editor->setContext(&context);
    EXPECT_EQ(editor->pick(u"item", 2, fallback), std::optional<qint64>(7));
    // The context is set but has no picker for accounts, so the choice falls back for this kind
    // alone while items still go to the context.
    EXPECT_EQ(editor->pick(u"account", 3, fallback), std::optional<qint64>(9));
    EXPECT_TRUE(editor->checkSecurity("Items", "商品"));
    EXPECT_FALSE(editor->checkSecurity("Vendors", "供应商"));
    // The editor was given the address of a local context. It has to go before that context does,
    // and TearDown, which removes other editors, runs only after the locals are gone.
    delete editor;
    EXPECT_EQ(
        heard, (QStringList { "own 1", "context 2", "own 3", "check Items", "check Vendors" }));
}

} // namespace

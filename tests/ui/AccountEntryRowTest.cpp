// The account entry row: typed numbers becoming keys (exactly), the refusals, Escape, the combo,
// the key field's guard and the picker button, over a real company.
#include "ui/AccountEntryRow.h"
#include "DbFixture.h"
#include "store/Table.h"
#include "support/FocusTakingBox.h"
#include "support/MessageScript.h"
#include "ui/DataSource.h"
#include "ui/DbLookupCombo.h"
#include "ui/Errors.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using store::DatasetState;

// Each test starts on a currency whose payable account is key 1, number 2121, and whose discount
// account is key 2, number 5503.
class AccountRow : public dbtest::DbFixture
{
protected:
    void SetUp() override
    {
        // The number 21 is also the start of 2121, and A100 has a capital letter, so a prefix or
        // case-blind match would show up in the typed cases.
        sql("INSERT INTO GLAccnt (GLAccountID, GLAccount, AccountName, AccountType) VALUES"
            " (1, '2121', '应付账款', 2), (2, '5503', '应付折扣', 5), (3, 'A100', '大写科目', 1),"
            " (4, '21', '短号科目', 2)");
        sql("INSERT INTO Currency (CurrencyID, CurrencyName, APGLAccountID, APDiscGLAccountID,"
            " ARGLAccountID, ARDiscGLAccountID) VALUES (7, '人民币', 1, 2, 1, 2)");
        accounts = std::make_unique<store::Table>(db(), QStringLiteral("GLAccnt"));
        accounts->setIndexName(QStringLiteral("AccountName1"));
        accounts->open();
        accountSource = std::make_unique<ui::DataSource>(accounts.get());
        currency = std::make_unique<store::Table>(db(), QStringLiteral("Currency"));
        // The number field is added before the currency table opens, and looks its numbers up in
        // the accounts table opened above.
        ui::AccountEntryRow::addNumberField(
            *currency, QStringLiteral("APGLAccount"), QStringLiteral("APGLAccountID"), *accounts);
        currency->open();
        source = std::make_unique<ui::DataSource>(currency.get());
        host = std::make_unique<QWidget>();
        row = new ui::AccountEntryRow(source.get(), QStringLiteral("APGLAccountID"),
            QStringLiteral("APGLAccount"), accountSource.get(), host.get());
    }
    void TearDown() override
    {
        // Several tests end with the record still in Edit; the change is dropped here.
        if (currency->state() != DatasetState::Browse)
            currency->cancel();
        // Deletes the row with its parent while the data sources and tables it was built on still
        // exist.
        host.reset();
    }

    QLineEdit *edit() const
    {
        return host->findChild<QLineEdit *>(QStringLiteral("editAPGLAccount"));
    }
    QVariant key() const { return currency->fieldByName(QStringLiteral("APGLAccountID"))->value(); }
    // Types `number` into the box and leaves it as the data source's update does; the error text,
    // empty when the number was taken.
    QString enter(const QString &number)
    {
        // setText() does not emit editingFinished, so the number stays unjudged until
        // updateRecord() asks for it.
        edit()->setText(number);
        try {
            source->updateRecord();
        } catch (const ui::UserError &e) {
            // The error must also name the box as the widget to return to.
            EXPECT_EQ(e.focusWidget(), edit());
            return e.text();
        }
        return {};
    }

    // Members are destroyed in reverse order, so the widgets go before the sources and each source
    // before its table.
    std::unique_ptr<store::Table> accounts;
    std::unique_ptr<ui::DataSource> accountSource;
    std::unique_ptr<store::Table> currency;
    std::unique_ptr<ui::DataSource> source;
    std::unique_ptr<QWidget> host;
    // Owned by host, as its child widget.
    ui::AccountEntryRow *row = nullptr;
};

TEST_F(AccountRow, ControlsAreNamedAfterTheNumberFieldAndShowTheAccountsNumber)
{
    ASSERT_TRUE(edit());
    EXPECT_TRUE(host->findChild<ui::DbLookupCombo *>(QStringLiteral("cboAPGLAccount")));
    EXPECT_TRUE(host->findChild<QPushButton *>(QStringLiteral("btnAPGLAccount")));
    EXPECT_EQ(edit()->text(), QStringLiteral("2121"));
    EXPECT_EQ(row->combo()->currentText(), QStringLiteral("应付账款"));
    EXPECT_GE(row->combo()->dropDownWidth(), 270);
}

struct TypedCase
{
    const char *name;
    const char *typed;
    // An invalid QVariant stands for a cleared key.
    QVariant key; // the key afterwards
    const char *error; // empty: taken
    DatasetState state;
};

class AccountRowTyped : public AccountRow, public ::testing::WithParamInterface<TypedCase>
{
};

// A number that is taken moves the key and puts the record in Edit: 5503 gives key 2. A refused
// one, such as 9999, must leave key 1 and the record in Browse, so a failed entry never starts an
// edit. Typing the number already there counts as no change and stays in Browse as well.
TEST_P(AccountRowTyped, TypedNumbersAreMatchedExactly)
{
    const TypedCase &c = GetParam();
    EXPECT_EQ(enter(QString::fromUtf8(c.typed)), QString::fromUtf8(c.error));
    EXPECT_EQ(key(), c.key);
    EXPECT_EQ(currency->state(), c.state);
}

// The near misses each differ from a real number in one way: a100 in case, 212 by being cut short,
// and "21 " by its blank. The last case shows that 21 is found as key 4 although 2121 starts with
// it.
INSTANTIATE_TEST_SUITE_P(Numbers, AccountRowTyped,
    ::testing::Values(TypedCase { "Known", "5503", 2, "", DatasetState::Edit },
        TypedCase { "Unchanged", "2121", 1, "", DatasetState::Browse },
        TypedCase { "Empty", "", QVariant(), "", DatasetState::Edit },
        TypedCase { "Unknown", "9999", 1, "科目 '9999' 未找到", DatasetState::Browse },
        TypedCase { "OtherCase", "a100", 1, "科目 'a100' 未找到", DatasetState::Browse },
        TypedCase { "Prefix", "212", 1, "科目 '212' 未找到", DatasetState::Browse },
        TypedCase { "TrailingBlank", "21 ", 1, "科目 '21 ' 未找到", DatasetState::Browse },
        TypedCase { "ShortNumber", "21", 4, "", DatasetState::Edit }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(AccountRow, EscapePutsTheNumberBackAndARefusedNumberStaysUntilCorrected)
{
    host->show();
    edit()->setFocus();
    edit()->setText(QStringLiteral("77"));
    // Escape restores the number of the current key, here 2121 for key 1, without any message.
    QTest::keyClick(edit(), Qt::Key_Escape);
    EXPECT_EQ(edit()->text(), QStringLiteral("2121"));

    // A save after a refused number refuses again; it never stores the old key silently.
    EXPECT_EQ(enter(QStringLiteral("88")), QStringLiteral("科目 '88' 未找到"));
    EXPECT_EQ(edit()->text(), QStringLiteral("88"));
    // Nothing is retyped before this second update: the refused 88 still in the box must be enough
    // to refuse again.
    EXPECT_THROW(source->updateRecord(), ui::UserError);
    EXPECT_EQ(enter(QStringLiteral("A100")), QString());
    EXPECT_EQ(key(), 3);
    EXPECT_EQ(edit()->text(), QStringLiteral("A100"));
}

// The error box of a refused number takes the focus from the box, which finishes its editing
// once more (a real box does so on screen); the user still sees one box, not one per finish.
TEST_F(AccountRow, ARefusedNumberShowsOneBoxWhenTheBoxTakesTheFocus)
{
    struct FocusTakingBoxes : ui::Prompter
    {
        QLineEdit *edit = nullptr;
        QStringList shown;
        ui::Button message(const ui::MessageRequest &request) override
        {
            // Emitting from inside message() re-enters the row while its first report is still
            // running. The limit ends the recursion at three boxes, so a row that reports on every
            // finish fails the comparison below instead of overflowing the stack.
            shown << request.text;
            if (shown.size() < 3)
                emit edit->editingFinished();
            return ui::Button::Ok;
        }
        int exec(QDialog &) override { return 0; }
    };
    FocusTakingBoxes boxes;
    boxes.edit = edit();
    ui::Prompter *previous = ui::setPrompter(&boxes);
    edit()->setText(QStringLiteral("88"));
    emit edit()->editingFinished();
    // The old prompter goes back before the local one leaves scope.
    ui::setPrompter(previous);
    EXPECT_EQ(boxes.shown, QStringList { QStringLiteral("科目 '88' 未找到") });
}

TEST_F(AccountRow, ANumberRefusedOnLeavingTheBoxIsReportedOnceAndTheFocusComesBack)
{
    auto *next = new QLineEdit(host.get());
    host->show();
    // Focus only counts in the active window; without this the hasFocus() checks would not hold.
    QApplication::setActiveWindow(host.get());
    edit()->setFocus();
    ASSERT_TRUE(edit()->hasFocus());
    edit()->setText(QStringLiteral("9999"));

    testsupport::FocusTakingBox box;
    // Moving the focus finishes the editing of the first box, so the refusal is shown before this
    // call returns.
    next->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(box.shown, QStringList { QStringLiteral("科目 '9999' 未找到") });
    EXPECT_TRUE(edit()->hasFocus());
    EXPECT_EQ(key(), 1);
}

TEST_F(AccountRow, AKeyThatNamesNoAccountIsRefusedWhoeverSetsIt)
{
    // The key field is set directly here, past the edit box and the combo, so the refusal has to
    // come from a check on the field itself.
    currency->edit();
    store::Field *field = currency->fieldByName(QStringLiteral("APGLAccountID"));
    try {
        field->setValue(99);
        ADD_FAILURE() << "key 99 was taken";
    } catch (const ui::UserError &e) {
        EXPECT_EQ(e.text(), QStringLiteral("科目不存在"));
    }
    EXPECT_EQ(key(), 1);
    // The new text applies from the next refusal on.
    row->setMissingAccountText(QStringLiteral("科目未找到"));
    try {
        field->setValue(0);
        ADD_FAILURE() << "key 0 was taken";
    } catch (const ui::UserError &e) {
        EXPECT_EQ(e.text(), QStringLiteral("科目未找到"));
    }
    field->clear();
    EXPECT_TRUE(field->isNull());
    // The box follows a key set from code, here key 2 with number 5503.
    field->setValue(2);
    EXPECT_EQ(edit()->text(), QStringLiteral("5503"));
}

TEST_F(AccountRow, TheComboChoosesAndDeleteClearsAndTheButtonPicksAtTheKey)
{
    host->show();
    const int at = row->combo()->findText(QStringLiteral("短号科目"));
    ASSERT_GE(at, 0);
    row->combo()->setCurrentIndex(at);
    // setCurrentIndex() alone does not emit activated, which Qt keeps for choices by the user, so
    // the test emits it.
    emit row->combo()->activated(at);
    EXPECT_EQ(key(), 4);
    EXPECT_EQ(edit()->text(), QStringLiteral("21"));

    std::vector<std::optional<qint64>> picked;
    // The picker records the key it is handed at each click: 4 after the combo's choice, then
    // nothing after Delete.
    row->setPicker([&](std::optional<qint64> k) { picked.push_back(k); });
    row->button()->click();
    QTest::keyClick(row->combo(), Qt::Key_Delete);
    EXPECT_TRUE(key().isNull());
    EXPECT_EQ(edit()->text(), QString());
    row->button()->click();
    // An emptied row picks at no account: 0 would be an account's key.
    EXPECT_EQ(picked, (std::vector<std::optional<qint64>> { 4, std::nullopt }));
}

// No number field was added for the discount account, so the row has to find 5503 from key 2 and,
// the other way, key 3 from the typed A100.
TEST_F(AccountRow, ARowWithoutANumberFieldLooksTheNumberUp)
{
    auto *other = new ui::AccountEntryRow(source.get(), QStringLiteral("APDiscGLAccountID"),
        QStringLiteral("APDiscGLAccount"), accountSource.get(), host.get());
    EXPECT_EQ(other->edit()->text(), QStringLiteral("5503"));
    other->edit()->setText(QStringLiteral("A100"));
    // Called directly in place of leaving the box, since setText() alone does not take the number.
    other->numberEntered();
    EXPECT_EQ(currency->fieldByName(QStringLiteral("APDiscGLAccountID"))->asInteger(), 3);
    EXPECT_EQ(other->accountNumber(), QStringLiteral("A100"));
}

} // namespace

// The item picker: prefix searches by number (case as typed), pinyin code and description (any
// case) with a beep for a key that finds nothing, the boxes that empty each other, the type combo
// against the tree branch, positioning, choosing and the scaled layout.
#include "core/ModuleContext.h"
#include "inventory/ItemSearchForm.h"
#include "store/Table.h"
#include "support/CompanyFixture.h"
#include "support/MessageScript.h"
#include "ui/Beep.h"
#include "ui/DbGrid.h"
#include "ui/DbTree.h"
#include "ui/FormRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using inventory::TfrmItemSearch;

struct TypeRow
{
    int id;
    const char *name;
    int parent;
};

struct ItemRow
{
    int id;
    const char *number;
    const char *description;
    const char *pinyin;
    int type;
    bool suspended;
};

// A three-level branch under 配件 (电源 -> O'Neil线 -> 插头), a second 电源 under 整机 (type 0,
// a real key), and a type of its own for a suspended item.
constexpr TypeRow types[] = { { 0, "整机", 0 }, { 1, "配件", 1 }, { 2, "电源", 1 },
    { 3, "O'Neil线", 2 }, { 4, "插头", 3 }, { 5, "电源", 0 }, { 6, "服务", 6 } };

constexpr ItemRow items[] = { { 1, "AB1", "电源适配器", "DYSPQ", 2, false },
    { 2, "ab2", "插头", "ctou", 4, false }, { 3, "B100", "整机甲", "ZJJ", 0, false },
    { 4, "C7", "线缆", "XL", 3, false }, { 5, "D9", "机箱电源", "JXDY", 5, false },
    { 6, "E1", "安装服务", "AZFW", 6, true }, { 7, "F2", "螺丝 Screw", "LS", 1, false },
    { 8, "G3", "无类别", "WLB", -1, false } }; // -1: no type

class ItemSearchTest : public testsupport::CompanyFixture
{
protected:
    void SetUp() override
    {
        for (const TypeRow &t : types) {
            db()->exec(QStringLiteral("INSERT INTO ItemType (ItemTypeID, TypeName, ItemTypeUpNO) "
                                      "VALUES (?, ?, ?)"),
                { t.id, QString::fromUtf8(t.name), t.parent });
        }
        for (const ItemRow &i : items) {
            db()->exec(QStringLiteral("INSERT INTO Item (ItemID, ItemNo, ItemDescription, "
                                      "ItemDescriptionPinYin, ItemTypeID, Suspended, "
                                      "SalesGLAccountID) VALUES (?, ?, ?, ?, ?, ?, 1)"),
                { i.id, QString::fromUtf8(i.number), QString::fromUtf8(i.description),
                    QString::fromUtf8(i.pinyin), i.type < 0 ? QVariant() : QVariant(i.type),
                    i.suspended ? 1 : 0 });
        }
        previousBeeper = ui::setBeeper([this] { ++beeps; });
        picker = TfrmItemSearch::instance(db());
        picker->SetItemID(0);
        picker->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(picker));
    }

    void TearDown() override
    {
        delete picker;
        ui::setBeeper(previousBeeper);
    }

    QString current() const
    {
        return picker->tblItem->fieldByName(QStringLiteral("ItemNo"))->asString();
    }

    // The item numbers the list shows, in its order.
    QStringList listed() const
    {
        QStringList numbers;
        store::Table *t = picker->tblItem;
        for (t->first(); !t->eof(); t->next())
            numbers << t->fieldByName(QStringLiteral("ItemNo"))->asString();
        return numbers;
    }

    // One key event per character (QTest::keyClicks aborts on Chinese text).
    static void type(QLineEdit *box, const QString &text)
    {
        box->setFocus();
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }

    void clickType(int typeId)
    {
        const QModelIndex node = picker->DBTreeView1->treeModel()->indexOfKey(typeId);
        ASSERT_TRUE(node.isValid()) << typeId;
        picker->DBTreeView1->scrollTo(node);
        QTest::mouseClick(picker->DBTreeView1->viewport(), Qt::LeftButton, {},
            picker->DBTreeView1->visualRect(node).center());
    }

    TfrmItemSearch *picker = nullptr;
    int beeps = 0;
    ui::Beeper previousBeeper;
};

enum class Box { Number, PinYin, Description };

struct SearchCase
{
    const char *name;
    Box box;
    const char *typed;
    const char *text; // what the box holds afterwards
    const char *item; // the number of the row the list is on
    int beeps;
};

class ItemPrefixTest : public ItemSearchTest, public ::testing::WithParamInterface<SearchCase>
{
};

TEST_P(ItemPrefixTest, MovesToThePrefixOrBeepsAndKeepsTheBox)
{
    const SearchCase &c = GetParam();
    QLineEdit *box = c.box == Box::Number ? picker->editFindItemNo
        : c.box == Box::PinYin            ? picker->editFindItemDescriptionPinYin
                                          : picker->editFindItemDescription;
    type(box, QString::fromUtf8(c.typed));
    EXPECT_EQ(box->text(), QString::fromUtf8(c.text));
    EXPECT_EQ(current(), QString::fromUtf8(c.item));
    EXPECT_EQ(beeps, c.beeps);
}

// The list opens in number order, where capitals come first: AB1 B100 C7 D9 E1 F2 G3 ab2.
INSTANTIATE_TEST_SUITE_P(Search, ItemPrefixTest,
    ::testing::Values(SearchCase { "NumberCapitalsAsTyped", Box::Number, "AB", "AB", "AB1", 0 },
        SearchCase { "NumberSmallAsTyped", Box::Number, "ab", "ab", "ab2", 0 },
        SearchCase { "NumberOneCharacter", Box::Number, "C", "C", "C7", 0 },
        SearchCase { "NumberRefusesOnlyTheMissingKey", Box::Number, "AB9", "AB", "AB1", 1 },
        SearchCase { "NumberNothingBegins", Box::Number, "Z", "", "AB1", 1 },
        SearchCase { "NumberCaseDiffers", Box::Number, "aB", "a", "ab2", 1 },
        SearchCase { "PinYinSmallFindsCapitals", Box::PinYin, "jx", "jx", "D9", 0 },
        SearchCase { "PinYinCapitalsFindSmall", Box::PinYin, "CT", "CT", "ab2", 0 },
        SearchCase { "PinYinMissing", Box::PinYin, "dq", "d", "AB1", 1 },
        SearchCase { "DescriptionChinese", Box::Description, "机箱", "机箱", "D9", 0 },
        SearchCase { "DescriptionAnyCase", Box::Description, "螺丝 s", "螺丝 s", "F2", 0 },
        SearchCase { "DescriptionMissing", Box::Description, "电视", "电", "AB1", 1 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ItemSearchTest, BackspaceEditsWithoutSearching)
{
    type(picker->editFindItemNo, QStringLiteral("AB"));
    QTest::keyClick(picker->editFindItemNo, Qt::Key_Backspace);
    QTest::keyClick(picker->editFindItemNo, Qt::Key_Backspace);
    EXPECT_TRUE(picker->editFindItemNo->text().isEmpty());
    EXPECT_EQ(current(), QStringLiteral("AB1"));
    // A text no row begins with may stand after deleting; the next key searches again.
    type(picker->editFindItemNo, QStringLiteral("C"));
    QTest::keyClick(picker->editFindItemNo, Qt::Key_Backspace);
    EXPECT_EQ(current(), QStringLiteral("C7"));
    EXPECT_EQ(beeps, 0);
}

TEST_F(ItemSearchTest, EnteringABoxEmptiesTheOthersAndDownGoesToTheGrid)
{
    picker->editFindItemDescription->show();
    type(picker->editFindItemNo, QStringLiteral("C"));
    type(picker->editFindItemDescriptionPinYin, QStringLiteral("x"));
    EXPECT_TRUE(picker->editFindItemNo->text().isEmpty());
    type(picker->editFindItemNo, QStringLiteral("D"));
    type(picker->editFindItemDescription, QStringLiteral("线"));
    EXPECT_TRUE(picker->editFindItemNo->text().isEmpty());
    EXPECT_EQ(picker->editFindItemDescriptionPinYin->text(), QStringLiteral("x"));
    type(picker->editFindItemNo, QStringLiteral("E"));
    EXPECT_TRUE(picker->editFindItemDescription->text().isEmpty());
    EXPECT_EQ(current(), QStringLiteral("E1"));

    type(picker->editFindItemDescription, QStringLiteral("螺"));
    picker->cboItemType->setFocus();
    EXPECT_TRUE(picker->editFindItemNo->text().isEmpty());
    EXPECT_TRUE(picker->editFindItemDescription->text().isEmpty());
    EXPECT_EQ(picker->editFindItemDescriptionPinYin->text(), QStringLiteral("x"));

    QTest::keyClick(picker->editFindItemDescriptionPinYin, Qt::Key_Down);
    EXPECT_TRUE(picker->DBGrid1->hasFocus());
}

TEST_F(ItemSearchTest, TypeComboListsOneTypeAndTheTreeTheWholeBranch)
{
    struct
    {
        int type;
        QStringList combo; // the items of that one type
        QStringList branch; // the items of the branch, by name
    } const cases[] = {
        // 配件 with its three levels, and the other 电源 by its name.
        { 1, { "F2" }, { "AB1", "C7", "D9", "F2", "ab2" } },
        // Type 0 is a type like any other (G3, without a type, is not of it); the 电源 of 配件
        // comes in by name.
        { 0, { "B100" }, { "AB1", "B100", "D9" } },
        // A name with a quote, and the level below it.
        { 3, { "C7" }, { "C7", "ab2" } },
        { 4, { "ab2" }, { "ab2" } },
        { 6, { "E1" }, { "E1" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        const int entry = picker->cboItemType->findData(c.type);
        ASSERT_GE(entry, 0);
        picker->cboItemTypeChange(entry);
        EXPECT_EQ(listed(), c.combo);
        clickType(c.type);
        EXPECT_EQ(listed(), c.branch);
    }
    picker->cboItemTypeChange(-1);
    EXPECT_EQ(listed().size(), 8);

    picker->cboItemTypeChange(picker->cboItemType->findData(1));
    QTest::keyClick(picker->cboItemType, Qt::Key_Delete);
    EXPECT_EQ(picker->cboItemType->currentIndex(), -1);
    EXPECT_FALSE(picker->tblItem->filtered());
}

// A prefix search within a chosen type seeks only among that type's items: a row of another type
// whose key begins with the text must neither be landed on nor stop the beep.
TEST_F(ItemSearchTest, PrefixSearchStaysWithinTheChosenType)
{
    struct
    {
        const char *name;
        int type; // chosen in the combo
        bool branch; // chosen in the tree instead
        Box box;
        const char *typed;
        const char *text; // what the box holds afterwards
        const char *item; // the row the list is on afterwards (nullptr: the row it was on)
        int beeps;
    } const cases[] = {
        // AB1 (type 2) begins with "A"; the only item of type 4 is ab2.
        { "NumberOfAnotherType", 4, false, Box::Number, "A", "", nullptr, 1 },
        { "NumberOfTheType", 2, false, Box::Number, "AB", "AB", "AB1", 0 },
        // DYSPQ is AB1's (type 2); type 5 holds D9 (JXDY) alone.
        { "PinYinOfAnotherType", 5, false, Box::PinYin, "d", "", nullptr, 1 },
        { "PinYinOfTheType", 5, false, Box::PinYin, "jx", "jx", "D9", 0 },
        // 电源适配器 is of type 2, 螺丝 Screw of type 1.
        { "DescriptionOfAnotherType", 1, false, Box::Description, "电", "", nullptr, 1 },
        // The branch of O'Neil线 holds C7 and ab2, not AB1.
        { "NumberOutsideTheBranch", 3, true, Box::Number, "A", "", nullptr, 1 },
        { "PinYinInsideTheBranch", 3, true, Box::PinYin, "ct", "ct", "ab2", 0 },
    };
    picker->editFindItemDescription->show();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.branch) {
            clickType(c.type);
        } else {
            const int entry = picker->cboItemType->findData(c.type);
            ASSERT_GE(entry, 0);
            picker->cboItemTypeChange(entry);
        }
        picker->tblItem->first();
        const QString before = current();
        for (QLineEdit *box : { picker->editFindItemNo, picker->editFindItemDescription,
                 picker->editFindItemDescriptionPinYin })
            box->clear();
        beeps = 0;
        QLineEdit *box = c.box == Box::Number ? picker->editFindItemNo
            : c.box == Box::PinYin            ? picker->editFindItemDescriptionPinYin
                                              : picker->editFindItemDescription;
        type(box, QString::fromUtf8(c.typed));
        EXPECT_EQ(box->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(current(), c.item ? QString::fromUtf8(c.item) : before);
        EXPECT_EQ(beeps, c.beeps);
    }
}

TEST_F(ItemSearchTest, ShowingAgainStartsUnfilteredWithEmptyBoxesOnTheCallersRow)
{
    type(picker->editFindItemNo, QStringLiteral("B"));
    picker->cboItemTypeChange(picker->cboItemType->findData(0));
    picker->hide();
    db()->exec(QStringLiteral(
        "INSERT INTO ItemType (ItemTypeID, TypeName, ItemTypeUpNO) VALUES (7, '新类', 7)"));

    picker->tblItem->setFiltered(false); // the callers' order
    picker->SetItemID(5);
    picker->show();

    EXPECT_TRUE(picker->editFindItemNo->text().isEmpty());
    EXPECT_EQ(picker->cboItemType->currentIndex(), -1);
    EXPECT_FALSE(picker->tblItem->filtered());
    EXPECT_EQ(picker->focusWidget(), picker->editFindItemDescriptionPinYin);
    EXPECT_EQ(current(), QStringLiteral("D9"));
    // Types added meanwhile show in the combo and the tree.
    EXPECT_GE(picker->cboItemType->findData(7), 0);
    EXPECT_TRUE(picker->DBTreeView1->treeModel()->indexOfKey(7).isValid());
}

TEST_F(ItemSearchTest, PositionsAndReadsBack)
{
    picker->SetItemID(6); // suspended items are listed and can be chosen
    EXPECT_EQ(picker->GetItemID(), 6);
    picker->SetItemID(77);
    EXPECT_EQ(current(), QStringLiteral("AB1"));
    type(picker->editFindItemDescriptionPinYin, QStringLiteral("l"));
    // The first row in the order of the last search, the pinyin code's.
    picker->SetItemID(0);
    EXPECT_EQ(current(), QStringLiteral("E1"));
    picker->SetItemID(-3);
    EXPECT_EQ(picker->GetItemID(), 6);
}

TEST_F(ItemSearchTest, ChoosingAndCancellingThroughTheEditorsEntryPoints)
{
    picker->hide();
    picker->cboItemTypeChange(picker->cboItemType->findData(6));
    testsupport::MessageScript script;
    script.dialogOf<TfrmItemSearch>([](TfrmItemSearch &p) {
        EXPECT_FALSE(p.tblItem->filtered());
        EXPECT_EQ(p.GetItemID(), 4);
        type(p.editFindItemDescriptionPinYin, QStringLiteral("ls"));
        // A double click is a press and release, then the second press.
        const QPoint row = p.DBGrid1->visualRect(p.DBGrid1->currentIndex()).center();
        QTest::mouseClick(p.DBGrid1->viewport(), Qt::LeftButton, {}, row);
        QTest::mouseDClick(p.DBGrid1->viewport(), Qt::LeftButton, {}, row);
    });
    EXPECT_EQ(inventory::chooseItem(db(), 4), std::optional<int>(7));

    script.dialogOf<TfrmItemSearch>([](TfrmItemSearch &p) {
        type(p.editFindItemNo, QStringLiteral("B"));
        QTest::keyClick(&p, Qt::Key_Escape);
    });
    EXPECT_EQ(inventory::chooseItem(db(), 4), std::nullopt);

    // The other modules know the picker by its kind only.
    core::ModuleContext context([this] { return db(); });
    inventory::registerItemSearch(context);
    script.dialogOf<TfrmItemSearch>([](TfrmItemSearch &p) {
        EXPECT_EQ(p.GetItemID(), 3);
        p.btnOK->click();
    });
    EXPECT_EQ(context.pick(inventory::itemPickerKind(), 3, nullptr), std::optional<qint64>(3));
    context.withdrawRegistrations();
    EXPECT_FALSE(core::registry().hasWindow(u"frmItemSearch"));
}

TEST_F(ItemSearchTest, ScalesColumnsBoxesAndWidth)
{
    picker->applyScale(1.5);
    const int columns[] = { 186, 372, 180, 330 };
    int sum = 0;
    for (int column = 0; column < 6; ++column) {
        if (column < 4) {
            EXPECT_EQ(picker->DBGrid1->columnWidth(column), columns[column]) << column;
        }
        sum += picker->DBGrid1->columnWidth(column);
    }
    EXPECT_EQ(picker->editFindItemNo->width(), 186);
    EXPECT_EQ(picker->editFindItemDescription->maximumWidth(), 372);
    EXPECT_EQ(picker->editFindItemDescriptionPinYin->width(), 180);
    EXPECT_EQ(picker->cboItemType->width(), 357);
    EXPECT_EQ(picker->DBGrid1->minimumWidth(), 6 + 24 + 3 + sum);
    EXPECT_GE(picker->width(), picker->DBGrid1->minimumWidth() + picker->grpItemType->width());
    const int rowHeight = picker->DBGrid1->verticalHeader()->defaultSectionSize();
    EXPECT_EQ(picker->DBGrid1->minimumHeight(), 10 * rowHeight + 13);
}

} // namespace

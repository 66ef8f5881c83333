// The inventory editors with "..." buttons beside their boxes (item type, vendor, warehouse,
// handler, count type): under every skin and scale each button shows its three dots (the skins'
// padding once left room for one) and nothing else of the window is cut.
#include "InventoryFixture.h"
#include "inventory/InvAdjustmentForm.h"
#include "inventory/ItemForm.h"
#include "inventory/ReceiptForm.h"
#include "support/ClippedText.h"

#include <QPushButton>

#include <functional>
#include <memory>

namespace {

struct EditorCase
{
    const char *name;
    std::function<std::unique_ptr<QWidget>(const store::DatabasePtr &db)> make;
};

void PrintTo(const EditorCase &c, std::ostream *os)
{
    *os << c.name;
}

class InventoryLookupButtons : public inventorytest::InventoryFixture,
                               public testing::WithParamInterface<EditorCase>
{
};

TEST_P(InventoryLookupButtons, ShowTheirDotsUnderEverySkinAndScale)
{
    testsupport::forEverySkinAndScale([&](const QString &where) {
        const std::unique_ptr<QWidget> editor = GetParam().make(db());
        int dots = 0;
        EXPECT_EQ(testsupport::clippedTextsOnEveryPage(*editor, &dots), QStringList())
            << where.toStdString();
        EXPECT_GT(dots, 0) << where.toStdString();
    });
}

using Db = const store::DatabasePtr &;

INSTANTIATE_TEST_SUITE_P(Editors, InventoryLookupButtons,
    testing::Values(EditorCase { "Item",
                        [](Db db) {
                            auto editor = std::make_unique<inventory::TfrmItem>(db);
                            editor->NewRecord();
                            return editor;
                        } },
        EditorCase { "Receipt",
            [](Db db) {
                auto editor = std::make_unique<inventory::TfrmInvReceipt>(db);
                editor->newReceipt();
                return editor;
            } },
        EditorCase { "Return",
            [](Db db) {
                auto editor = std::make_unique<inventory::TfrmUnInvReceipt>(db);
                editor->newReceipt();
                return editor;
            } },
        EditorCase { "StockCount",
            [](Db db) {
                auto editor = std::make_unique<inventory::TfrmInvAdjustment>(db);
                editor->newCount();
                return editor;
            } }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

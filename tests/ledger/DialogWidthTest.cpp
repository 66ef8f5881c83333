// Every dialog of the ledger shows its Chinese texts whole, under every skin and scale: its
// caption in the title bar, its labels and its buttons.
#include "ledger/GLAccountSearchForm.h"
#include "ledger/GLAccountsFilterForm.h"
#include "ledger/GLAccountsFindForm.h"
#include "ledger/GLAccountsForm.h"
#include "ledger/JVsFilterForm.h"
#include "ledger/JVsFindForm.h"
#include "ledger/JVsForm.h"
#include "ledger/JVsPostForm.h"
#include "support/ClippedText.h"
#include "ui/CalendarForm.h"
#include "ui/HelpBox.h"

#include "LedgerFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct DialogCase
{
    const char *name;
    std::function<std::unique_ptr<QWidget>(const store::DatabasePtr &db, ledger::TfrmJVs *list)>
        make;
};

void PrintTo(const DialogCase &c, std::ostream *os)
{
    *os << c.name;
}

class LedgerDialogWidth : public ledgertest::LedgerFixture,
                          public testing::WithParamInterface<DialogCase>
{
};

TEST_P(LedgerDialogWidth, ShowsEveryTextWhole)
{
    ledger::TfrmJVs list(db());
    testsupport::forEverySkinAndScale([&](const QString &where) {
        const std::unique_ptr<QWidget> dialog = GetParam().make(db(), &list);
        EXPECT_EQ(testsupport::clippedTexts(*dialog), QStringList()) << where.toStdString();
    });
}

using Db = const store::DatabasePtr &;

INSTANTIATE_TEST_SUITE_P(Dialogs, LedgerDialogWidth,
    testing::Values(DialogCase { "AccountsFilter",
                        [](Db, ledger::TfrmJVs *) {
                            return std::make_unique<ledger::TfrmGLAccountsFilter>();
                        } },
        DialogCase { "AccountsFind",
            [](Db db, ledger::TfrmJVs *) {
                return std::make_unique<ledger::TfrmGLAccountsFind>(db);
            } },
        DialogCase { "AccountsHelp",
            [](Db, ledger::TfrmJVs *) {
                return std::make_unique<ui::HelpBox>(QStringLiteral("frmGLAccountsHelp"),
                    QStringLiteral("科目 帮助"),
                    QStringLiteral(
                        "公司的每一笔业务都记录在一系列会计科目中。系统提供的科目是通用的"
                        "科目，您可以删除不需要的科目，也可以增加您需要的科目。"));
            } },
        DialogCase { "AccountSearch",
            [](Db db, ledger::TfrmJVs *) {
                return std::make_unique<ledger::TfrmGLAccountSearch>(db);
            } },
        DialogCase { "VouchersFilter",
            [](Db, ledger::TfrmJVs *list) {
                return std::make_unique<ledger::TfrmJVsFilter>(list);
            } },
        DialogCase { "VouchersFind",
            [](Db, ledger::TfrmJVs *list) { return std::make_unique<ledger::TfrmJVsFind>(list); } },
        DialogCase { "VouchersHelp",
            [](Db, ledger::TfrmJVs *list) {
                return std::make_unique<ui::HelpBox>(QStringLiteral("frmJVsHelp"),
                    list->family().helpCaption, list->family().helpText);
            } },
        DialogCase { "VouchersPost",
            [](Db db, ledger::TfrmJVs *) { return std::make_unique<ledger::TfrmJVsPost>(db); } },
        DialogCase { "DatePicker",
            [](Db, ledger::TfrmJVs *) {
                auto picker = std::make_unique<ui::TfrmCalendar>();
                picker->setWindowTitle(QStringLiteral("交易日期"));
                return picker;
            } }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

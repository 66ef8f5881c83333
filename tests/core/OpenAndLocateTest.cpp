// Opening a list at a record from another window: the rights check, the window found or made
// through the registry, a party list unfiltered before it is positioned, a master list only
// positioned.
#include "core/OpenAndLocate.h"
#include "core/ListWindow.h"
#include "core/ModuleContext.h"
#include "core/Registry.h"
#include "core/WindowCommands.h"
#include "store/Table.h"
#include "support/CompanyFixture.h"
#include "support/MessageScript.h"
#include "ui/Dialog.h"
#include "ui/FormRegistry.h"
#include "ui/ListForm.h"

#include <QAction>
#include <QCoreApplication>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

// A small party list over Vendor, with the filter mark the commands look for.
class PartyList : public ui::ListForm, public core::ListWindow
{
public:
    // The form name and the table's object name below are the same strings partyList() hands to
    // OpenAndLocate, so a change here must be made there too. The table is opened at once; rows
    // added later are what AReusedPartyListIsReadAgain is about.
    explicit PartyList(const store::DatabasePtr &db)
        : ui::ListForm(QStringLiteral("frmTestParties"))
    {
        table = new store::Table(db, QStringLiteral("Vendor"), this);
        table->setObjectName(QStringLiteral("tblVendor"));
        table->open();
        mnuFilter = new QAction(QStringLiteral("筛选(&F)..."), this);
        // AMasterListIsOnlyShownAndPositioned expects this check mark to stay as set, the party
        // list test expects it cleared.
        mnuFilter->setObjectName(QStringLiteral("mnuFilter"));
        mnuFilter->setCheckable(true);
    }
    void FormShow() override
    {
        ++formShows;
        // Gives the list a known starting row, -2 with the vendors of SetUp.
        table->first();
    }
    qint64 currentKey() const
    {
        return table->fieldByName(QStringLiteral("VendorID"))->asLargeInt();
    }

    store::Table *table;
    QAction *mnuFilter;
    int formShows = 0;
};

class PartyFilter : public ui::Dialog, public core::FilterDialog
{
public:
    PartyFilter()
        : ui::Dialog(QStringLiteral("frmTestPartiesFilter"))
    { }
    // Only counts the calls, so a test can tell one reset from none or from two.
    void btnResetClick() override { ++resets; }
    int resets = 0;
};

class OpenAndLocateTest : public testsupport::CompanyFixture
{
protected:
    void SetUp() override
    {
        // The first row (-2) differs from key 0.
        for (int id : { -2, 0, 7, 9 })
            addVendor(id);
        context.setCompanySource([this] { return db(); });
        // The answer is read from allowed at each call, so a test can refuse first and grant later
        // without setting the check again. Each question is kept as right/description, for example
        // "Vendors/供应商".
        context.setCheckSecurity([this](const QString &right, const QString &description) {
            asked << right + QLatin1Char('/') + description;
            return allowed;
        });
        // made grows only when a window is really built, which tells a reused list from a second
        // one.
        context.registerWindow(QStringLiteral("frmTestParties"), [this] {
            ++made;
            return new PartyList(db());
        });
    }
    void TearDown() override
    {
        // Deleting one window may take others with it. The list is therefore copied into QPointers
        // first: a pointer whose widget is already gone reads null, and deleting null does
        // nothing.
        QList<QPointer<QWidget>> windows;
        for (QWidget *w : ui::formRegistry().windows())
            windows.append(w);
        for (const QPointer<QWidget> &w : windows)
            delete w.data();
        // The registered functions capture this, so they are withdrawn while the fixture still
        // exists.
        context.withdrawRegistrations();
    }
    // Number and name are derived from the key: 7 gives VendorNo "7" and VendorName "供应商7".
    void addVendor(qint64 id)
    {
        db()->exec(QStringLiteral("INSERT INTO Vendor (VendorID, VendorNo, VendorName) VALUES "
                                  "(?, ?, ?)"),
            { id, QString::number(id), QStringLiteral("供应商%1").arg(id) });
    }
    core::ListAtRecord partyList() const
    {
        // The first two strings are the right and its description as the security check receives
        // them. The closing true is the partyList flag, which the master list test switches off.
        return { QStringLiteral("Vendors"), QStringLiteral("供应商"),
            QStringLiteral("frmTestParties"), QStringLiteral("tblVendor"),
            QStringLiteral("VendorID"), QStringLiteral("frmTestPartiesFilter"), true };
    }
    PartyList *open(const core::ListAtRecord &list, std::optional<qint64> key)
    {
        // The cast gives null both when nothing was opened and when the window is of another
        // class, so the tests compare the result with the expected list as well.
        return dynamic_cast<PartyList *>(core::OpenAndLocate(context, list, key));
    }

    core::ModuleContext context;
    QStringList asked;
    bool allowed = true;
    int made = 0;
};

TEST_F(OpenAndLocateTest, APartyListIsUnfilteredAndPutOnTheRecordOrItsFirstRow)
{
    // Key 0 must land on 0. If it were taken for "no key" the list would show -2, the same as the
    // two last cases.
    const struct
    {
        const char *name;
        std::optional<qint64> key;
        qint64 shown;
    } cases[] = {
        { "found", 7, 7 },
        { "key 0 is a key", 0, 0 },
        { "not found", 123, -2 },
        { "no key", std::nullopt, -2 },
    };
    auto *filter = new PartyFilter;
    ui::formRegistry().add(filter);
    for (const auto &c : cases) {
        // Each round starts from row 9, which no case expects, so a list that did not move fails.
        PartyList *list = open(partyList(), 9);
        ASSERT_TRUE(list) << c.name;
        // The user filters the list to one vendor, then another window asks for it.
        list->table->setFilter(QStringLiteral("VendorID = 9"));
        // With this filter on, only vendor 9 is in the list; 7, 0 and -2 can be reached only once
        // it is off.
        list->table->setFiltered(true);
        list->mnuFilter->setChecked(true);
        // The one dialog serves all rounds and its count keeps growing, so each round compares
        // with the count before its own call.
        const int resets = filter->resets;

        EXPECT_EQ(open(partyList(), c.key), list) << c.name;
        EXPECT_FALSE(list->table->filtered()) << c.name;
        EXPECT_FALSE(list->mnuFilter->isChecked()) << c.name;
        EXPECT_EQ(filter->resets, resets + 1) << c.name;
        EXPECT_TRUE(list->isVisible()) << c.name;
        EXPECT_EQ(list->currentKey(), c.shown) << c.name;
    }
    EXPECT_EQ(made, 1) << "the open list is reused";
    EXPECT_EQ(asked.value(0), QStringLiteral("Vendors/供应商"));
}

TEST_F(OpenAndLocateTest, AReusedPartyListIsReadAgain)
{
    PartyList *list = open(partyList(), 7);
    ASSERT_TRUE(list);
    // The row goes straight to the database, past the list's open table.
    addVendor(12); // written after the list opened, as by another copy
    EXPECT_EQ(open(partyList(), 12), list);
    EXPECT_EQ(list->currentKey(), 12);
}

TEST_F(OpenAndLocateTest, AMasterListIsOnlyShownAndPositioned)
{
    core::ListAtRecord master = partyList();
    // The description still names the filter dialog, so the flag alone decides that no reset is
    // made.
    master.partyList = false;
    auto *filter = new PartyFilter;
    ui::formRegistry().add(filter);
    PartyList *list = open(master, 7);
    ASSERT_TRUE(list);
    // The filter keeps both 7 and 9, so the list can move to 9 while it stays filtered.
    list->table->setFilter(QStringLiteral("VendorID >= 7"));
    list->table->setFiltered(true);
    list->mnuFilter->setChecked(true);
    EXPECT_EQ(open(master, 9), list);
    EXPECT_TRUE(list->table->filtered());
    EXPECT_TRUE(list->mnuFilter->isChecked());
    EXPECT_EQ(filter->resets, 0);
    EXPECT_EQ(list->currentKey(), 9);
}

TEST_F(OpenAndLocateTest, ARefusedRightOrAMissingModuleOpensNothing)
{
    allowed = false;
    EXPECT_EQ(open(partyList(), 7), nullptr);
    // The refusal comes before the registered function is called, so no window was built and then
    // thrown away.
    EXPECT_EQ(made, 0);
    EXPECT_EQ(core::findWindow(u"frmTestParties"), nullptr);

    // The right is granted again so that the second half fails for the unknown form name and not
    // for the right.
    allowed = true;
    core::ListAtRecord missing = partyList();
    missing.formName = QStringLiteral("frmNoSuchList");
    testsupport::MessageScript script;
    EXPECT_EQ(core::OpenAndLocate(context, missing, 7), nullptr);
    // Asserted, not just expected, because the next line reads the first entry.
    ASSERT_EQ(script.asked().size(), 1u);
    EXPECT_EQ(script.asked()[0].message.text, core::notAvailableText());
}

} // namespace

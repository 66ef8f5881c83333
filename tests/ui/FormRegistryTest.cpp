// The forms registry: finding forms whatever the letter case, naming later copies, and closing
// every window on a company switch.
#include "ui/FormRegistry.h"
#include "support/MessageScript.h"
#include "ui/EditForm.h"
#include "ui/ListForm.h"

#include <QCoreApplication>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Frees the windows a test left behind, sparing those that were there before it.
class RegistryTest : public ::testing::Test
{
protected:
    ~RegistryTest() override
    {
        for (QWidget *w : ui::formRegistry().windows()) {
            if (!before_.contains(w))
                delete w;
        }
    }

    // The registry's windows that the test made, in the registry's order.
    QList<QWidget *> added() const
    {
        QList<QWidget *> list = ui::formRegistry().windows();
        list.removeIf([this](QWidget *w) { return before_.contains(w); });
        return list;
    }

private:
    const QList<QWidget *> before_ = ui::formRegistry().windows();
};

class FindByName : public RegistryTest, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(FindByName, IgnoresLetterCase)
{
    ui::ListForm list(QStringLiteral("frmARInvoices"));
    ui::ListForm other(QStringLiteral("frmARInvoice"));
    EXPECT_EQ(ui::formRegistry().find(QString::fromUtf8(GetParam())), &list);
    EXPECT_EQ(ui::formRegistry().find<ui::ListForm>(QString::fromUtf8(GetParam())), &list);
    EXPECT_EQ(ui::formRegistry().find<ui::EditForm>(QString::fromUtf8(GetParam())), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Spellings, FindByName,
                         ::testing::Values("frmARInvoices", "FRMARINVOICES", "frmarinvoices",
                                           "FrmArInvoices"));

TEST_F(RegistryTest, UnknownAndEmptyNamesFindNothing)
{
    ui::ListForm list(QStringLiteral("frmVendors"));
    EXPECT_EQ(ui::formRegistry().find(u"frmVendor"), nullptr);
    EXPECT_EQ(ui::formRegistry().find(u""), nullptr);
}

TEST_F(RegistryTest, LaterCopiesAreNumberedAndKeptInCreationOrder)
{
    auto *first = new ui::EditForm(QStringLiteral("frmARInvoice"));
    auto *second = new ui::EditForm(QStringLiteral("FRMARINVOICE"));
    auto *third = new ui::EditForm(QStringLiteral("frmARInvoice"));
    EXPECT_EQ(first->objectName(), QStringLiteral("frmARInvoice"));
    EXPECT_EQ(second->objectName(), QStringLiteral("FRMARINVOICE_1"));
    EXPECT_EQ(third->objectName(), QStringLiteral("frmARInvoice_2"));
    EXPECT_EQ(added(), (QList<QWidget *>{ first, second, third }));

    delete second;
    EXPECT_EQ(added(), (QList<QWidget *>{ first, third }));
    auto *fourth = new ui::EditForm(QStringLiteral("frmARInvoice"));
    EXPECT_EQ(fourth->objectName(), QStringLiteral("frmARInvoice_1"));
}

class TfrmStubborn : public ui::EditForm
{
public:
    explicit TfrmStubborn(bool pending)
        : ui::EditForm(QStringLiteral("frmStubborn")), pending(pending)
    {}
    bool hasPendingChanges() const override { return pending; }
    bool pending;
};

// A list that frees another window while it closes.
class TfrmGreedy : public ui::ListForm
{
public:
    TfrmGreedy() : ui::ListForm(QStringLiteral("frmGreedy")) {}
    void closeEvent(QCloseEvent *event) override
    {
        delete victim.data();
        ui::ListForm::closeEvent(event);
    }
    QPointer<QWidget> victim;
};

TEST_F(RegistryTest, CloseAllReportsTheRefusalsAndFreeHiddenClearsTheRest)
{
    auto *persistent = new ui::ListForm(QStringLiteral("frmMain"));
    ui::formRegistry().setPersistent(persistent);
    QPointer<ui::ListForm> list = new ui::ListForm(QStringLiteral("frmItems"));
    QPointer<TfrmGreedy> greedy = new TfrmGreedy;
    QPointer<TfrmStubborn> refuses = new TfrmStubborn(true);
    QPointer<TfrmStubborn> clean = new TfrmStubborn(false);
    QPointer<ui::ListForm> victim = new ui::ListForm(QStringLiteral("frmVictim"));
    QPointer<ui::ListForm> neverShown = new ui::ListForm(QStringLiteral("frmFilter"));
    greedy->victim = victim;
    for (QWidget *w :
         std::initializer_list<QWidget *>{ persistent, list, greedy, refuses, clean, victim })
        w->show();

    testsupport::MessageScript script;
    script.answer(ui::Button::Cancel);
    const QList<QWidget *> refused = ui::formRegistry().closeAll();

    EXPECT_EQ(refused, QList<QWidget *>{ refuses.data() });
    EXPECT_EQ(script.messages().size(), 1u);
    EXPECT_TRUE(persistent->isVisible());
    EXPECT_TRUE(list && list->isHidden());
    EXPECT_TRUE(refuses->isVisible());
    EXPECT_FALSE(victim);

    ui::formRegistry().freeHidden();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(list);
    EXPECT_FALSE(greedy);
    EXPECT_FALSE(clean);
    EXPECT_FALSE(neverShown);
    EXPECT_TRUE(refuses);
    EXPECT_EQ(added(), (QList<QWidget *>{ persistent, refuses.data() }));
}

} // namespace

// The forms registry: finding forms whatever the letter case, naming later copies, and closing
// every window on a company switch.
#include "ui/FormRegistry.h"
#include "support/MessageScript.h"
#include "ui/Dialog.h"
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
    // Runs after the test body's local forms have gone, so what it finds are heap windows still
    // registered.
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
        // Filters a local list, so the registry is untouched and the remaining windows keep their
        // order.
        list.removeIf([this](QWidget *w) { return before_.contains(w); });
        return list;
    }

private:
    // Taken while the fixture is constructed, before the test body can create a window; everything
    // registered later counts as the test's own.
    const QList<QWidget *> before_ = ui::formRegistry().windows();
};

// RegistryTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class FindByName : public RegistryTest, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(FindByName, IgnoresLetterCase)
{
    ui::ListForm list(QStringLiteral("frmARInvoices"));
    // One letter shorter than the name looked for, so a match on the beginning of a name would not
    // be enough.
    ui::ListForm other(QStringLiteral("frmARInvoice"));
    EXPECT_EQ(ui::formRegistry().find(QString::fromUtf8(GetParam())), &list);
    EXPECT_EQ(ui::formRegistry().find<ui::ListForm>(QString::fromUtf8(GetParam())), &list);
    // The name matches but the type does not, and the typed lookup then gives null rather than a
    // wrongly cast pointer.
    EXPECT_EQ(ui::formRegistry().find<ui::EditForm>(QString::fromUtf8(GetParam())), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Spellings, FindByName,
    ::testing::Values("frmARInvoices", "FRMARINVOICES", "frmarinvoices", "FrmArInvoices"));

TEST_F(RegistryTest, UnknownAndEmptyNamesFindNothing)
{
    ui::ListForm list(QStringLiteral("frmVendors"));
    // "frmVendor" is only the beginning of a registered name and must not match.
    EXPECT_EQ(ui::formRegistry().find(u"frmVendor"), nullptr);
    EXPECT_EQ(ui::formRegistry().find(u""), nullptr);
}

TEST_F(RegistryTest, LaterCopiesAreNumberedAndKeptInCreationOrder)
{
    auto *first = new ui::EditForm(QStringLiteral("frmARInvoice"));
    auto *second = new ui::EditForm(QStringLiteral("FRMARINVOICE"));
    auto *third = new ui::EditForm(QStringLiteral("frmARInvoice"));
    EXPECT_EQ(first->objectName(), QStringLiteral("frmARInvoice"));
    // Copies are counted without regard to case, but a copy keeps the spelling it was given:
    // "FRMARINVOICE" becomes "FRMARINVOICE_1".
    EXPECT_EQ(second->objectName(), QStringLiteral("FRMARINVOICE_1"));
    EXPECT_EQ(third->objectName(), QStringLiteral("frmARInvoice_2"));
    EXPECT_EQ(added(), (QList<QWidget *> { first, second, third }));

    delete second;
    EXPECT_EQ(added(), (QList<QWidget *> { first, third }));
    auto *fourth = new ui::EditForm(QStringLiteral("frmARInvoice"));
    // Deleting the second form released suffix 1. The fourth takes that free number although "_2"
    // is still in use, so a suffix does not tell the age of a copy.
    EXPECT_EQ(fourth->objectName(), QStringLiteral("frmARInvoice_1"));
}

// An edit form that can refuse to close: with pending true it raises the save question, and a
// Cancel answer keeps it open.
class TfrmStubborn : public ui::EditForm
{
public:
    explicit TfrmStubborn(bool pending)
        : ui::EditForm(QStringLiteral("frmStubborn"))
        , pending(pending)
    { }
    bool hasPendingChanges() const override { return pending; }
    bool pending;
};

// A list that frees another window while it closes.
class TfrmGreedy : public ui::ListForm
{
public:
    TfrmGreedy()
        : ui::ListForm(QStringLiteral("frmGreedy"))
    { }
    void closeEvent(QCloseEvent *event) override
    {
        // The victim goes at once, not by a deferred delete, so closeAll() can lose a window while
        // it is working. Should this form be closed again, the QPointer is null by then and the
        // delete does nothing.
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
    // Hidden without ever having been shown, so freeHidden() is expected to take it too.
    QPointer<ui::ListForm> neverShown = new ui::ListForm(QStringLiteral("frmFilter"));
    greedy->victim = victim;
    for (QWidget *w :
        std::initializer_list<QWidget *> { persistent, list, greedy, refuses, clean, victim })
        w->show();

    testsupport::MessageScript script;
    // One answer is enough: of the windows here only `refuses` has pending changes, as the message
    // count below confirms.
    script.answer(ui::Button::Cancel);
    const QList<QWidget *> refused = ui::formRegistry().closeAll();

    EXPECT_EQ(refused, QList<QWidget *> { refuses.data() });
    EXPECT_EQ(script.messages().size(), 1u);
    EXPECT_TRUE(persistent->isVisible());
    // Closing a list form only hides it; the object lives on until freeHidden().
    EXPECT_TRUE(list && list->isHidden());
    EXPECT_TRUE(refuses->isVisible());
    EXPECT_FALSE(victim);

    ui::formRegistry().freeHidden();
    // Edit forms free themselves by deferred delete, so the pending deletions are delivered before
    // the pointers are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(list);
    EXPECT_FALSE(greedy);
    EXPECT_FALSE(clean);
    EXPECT_FALSE(neverShown);
    EXPECT_TRUE(refuses);
    EXPECT_EQ(added(), (QList<QWidget *> { persistent, refuses.data() }));
}

// With a main window as owner, every window entered without a parent of its own becomes the main
// window's: still a window of its own, kept in front of it and freed with it; a modeless one is
// first shown in the owner's work area, each further one a step down and right.
TEST_F(RegistryTest, OwnerOwnsAndPlacesTheWindowsEnteredAfterIt)
{
    // Held by a unique_ptr so that the test can destroy the owner midway and look at what went
    // with it.
    auto owner = std::make_unique<QWidget>();
    // The work area is supplied by a callback; its top left corner (100, 150) is where the first
    // window should appear.
    ui::formRegistry().setOwner(owner.get(), [] { return QRect(100, 150, 800, 500); });
    QWidget elsewhere;

    QPointer<ui::ListForm> list = new ui::ListForm(QStringLiteral("frmOwnedList"));
    QPointer<ui::EditForm> editor = new ui::EditForm(QStringLiteral("frmOwnedEditor"));
    QPointer<ui::Dialog> dialog = new ui::Dialog(QStringLiteral("frmOwnedDialog"));
    QPointer<ui::ListForm> placed = new ui::ListForm(QStringLiteral("frmPlacedList"));
    QPointer<ui::ListForm> parented = new ui::ListForm(QStringLiteral("frmParented"), &elsewhere);
    auto *plain = new QWidget;
    // A plain widget does not enter itself as the ui forms do, so it is added by hand.
    ui::formRegistry().add(plain);
    QPointer<QWidget> plainWatch = plain;

    for (QWidget *w :
        std::initializer_list<QWidget *> { list.data(), editor.data(), dialog.data(), plain }) {
        EXPECT_EQ(w->parentWidget(), owner.get()) << w->objectName().toStdString();
        // In Qt a widget given a parent becomes an embedded child unless it keeps its window flag,
        // so having a parent and being a window are checked separately.
        EXPECT_TRUE(w->isWindow()) << w->objectName().toStdString();
    }
    EXPECT_EQ(parented->parentWidget(), &elsewhere);

    // Moved before its first show, which marks it as already placed.
    placed->move(300, 320);
    list->show();
    editor->show();
    placed->show();
    EXPECT_EQ(list->pos(), QPoint(100, 150));
    // One step of 24 in both directions from the first window: (100 + 24, 150 + 24).
    EXPECT_EQ(editor->pos(), QPoint(124, 174));
    EXPECT_EQ(placed->pos(), QPoint(300, 320)) << "a window placed already stays";
    // Shown again after the user moved it: where the user left it.
    list->hide();
    list->move(40, 60);
    list->show();
    EXPECT_EQ(list->pos(), QPoint(40, 60));

    // Destroying the owner frees its children, the hidden dialog and the plain widget included.
    // The form under `elsewhere` survives, and the registry forgets the owner.
    owner.reset();
    EXPECT_TRUE(list.isNull());
    EXPECT_TRUE(editor.isNull());
    EXPECT_TRUE(dialog.isNull());
    EXPECT_TRUE(plainWatch.isNull());
    EXPECT_FALSE(parented.isNull());
    EXPECT_EQ(ui::formRegistry().owner(), nullptr);
    ui::ListForm later(QStringLiteral("frmLater"));
    // With the owner gone, new windows have no parent again and are offered no first position.
    EXPECT_EQ(later.parentWidget(), nullptr);
    EXPECT_FALSE(ui::formRegistry().firstPosition(&later).has_value());
    delete parented;
}

} // namespace

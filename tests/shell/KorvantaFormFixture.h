#pragma once
// A main window on a scratch program folder: its own settings file, companies made through the
// real store, every shell hook recorded, and scripted answers for every box it shows.
#include "FileBytes.h"
#include "core/CompanyTable.h"
#include "core/Registry.h"
#include "shell/Commands.h"
#include "shell/KorvantaForm.h"
#include "shell/KorvantaSettings.h"
#include "shell/Session.h"
#include "shell/ShellHooks.h"
#include "store/Company.h"
#include "store/Database.h"
#include "support/MessageScript.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"
#include "ui/Application.h"
#include "ui/FormRegistry.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace testsupport {

class KorvantaFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        shell::session().reset();
        shell::session().setProgramDir(program.path());
        // Every module counts as built, so the command entries and tiles are enabled; the
        // command hook below records what runs, so no window is ever made.
        for (const shell::Command &c : shell::commands())
            built.push_back(core::registry().registerWindow(
                QString::fromUtf8(c.formName), [] { return nullptr; }));
        shell::resetHooks();
        shell::ShellHooks &h = shell::hooks();
        h.runWelcome = [this](shell::TfrmKorvanta &) {
            ++welcomeCalls;
            return welcomeResult;
        };
        h.runSelectCompany = [this](shell::TfrmKorvanta &) {
            ++selectCalls;
            return int(QDialog::Rejected);
        };
        h.runSampleCompany = [this](shell::TfrmKorvanta &) {
            ++sampleCalls;
            return sampleResult;
        };
        h.runGettingStarted = [this](shell::TfrmKorvanta &, const QString &name) {
            wizardNames.append(name);
            return int(QDialog::Accepted);
        };
        h.logIn = [this](shell::TfrmKorvanta &) {
            ++loginCalls;
            shell::session().CurrentUser = QStringLiteral("张三");
            return loginResult;
        };
        h.checkSecurity = [this](const QString &right, const QString &description) {
            checks.append(right + u'/' + description);
            return securityResult;
        };
        h.runCommand = [this](const QString &handler) { commands.append(handler); };
        h.startBackup = [this](const QString &dir) { backups.append(dir); };
    }

    void TearDown() override
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        shell::resetHooks();
        shell::session().reset();
        core::registry().clear();
    }

    shell::KorvantaSettings settings() const
    {
        return shell::KorvantaSettings(shell::session().settingsPath());
    }
    QByteArray iniBytes() const { return testsupport::fileBytes(shell::session().settingsPath()); }
    void writeIni(const QByteArray &text) const
    {
        testsupport::putFile(shell::session().settingsPath(), text);
    }

    // A company with its 93 tables in a folder of the program's; with a settings row named
    // `companyName` unless that is empty.
    QString makeCompany(const QString &folder, const QString &companyName = {}) const
    {
        const QString dir = program.file(folder);
        QDir().mkpath(dir);
        store::createCompanyTables(dir);
        if (!companyName.isEmpty()) {
            store::Database::open(dir)->exec(
                QStringLiteral("INSERT INTO Company (CompanyNo, CompanyName, FiscalYear) "
                               "VALUES (1, ?, 2024)"),
                { companyName });
        }
        return dir;
    }
    // Registers `name` under `dir` in the settings file.
    void registerCompany(const QString &name, const QString &dir) const
    {
        settings().setCompanyDirectory(name, dir);
    }

    shell::TfrmKorvanta &create(const QStringList &arguments = {})
    {
        window = std::make_unique<shell::TfrmKorvanta>(arguments);
        return *window;
    }
    // Creates and shows the window (its first showing opens the company or welcomes).
    shell::TfrmKorvanta &start(const QStringList &arguments = {})
    {
        create(arguments).show();
        return *window;
    }
    // Lets queued work (a program end, frees) run.
    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QStringList companyCaptions() const
    {
        QStringList captions;
        for (QAction *a : window->companyEntries())
            captions.append(a->text());
        return captions;
    }
    QAction *companyEntry(const QString &caption) const
    {
        for (QAction *a : window->companyEntries()) {
            if (a->text() == caption)
                return a;
        }
        ADD_FAILURE() << "no company entry " << qPrintable(caption);
        return nullptr;
    }
    // The enabled state of the eight module menus and the seven navigator buttons, each the
    // same; fails when they differ.
    bool modulesEnabled() const;

    TempDir program;
    MessageScript script;
    std::unique_ptr<shell::TfrmKorvanta> window;
    std::vector<core::Registration> built;

    int welcomeResult = QDialog::Rejected;
    int sampleResult = QDialog::Rejected;
    bool loginResult = true;
    bool securityResult = true;
    int welcomeCalls = 0;
    int selectCalls = 0;
    int sampleCalls = 0;
    int loginCalls = 0;
    QStringList wizardNames;
    QStringList checks;
    QStringList commands;
    QStringList backups;
};

inline bool KorvantaFormTest::modulesEnabled() const
{
    const shell::TfrmKorvanta &w = *window;
    QList<bool> states;
    for (QMenu *m : { w.mnuGeneral, w.mnuAP, w.mnuAR, w.mnuGL, w.mnuInventory, w.mnuSalesAnalysis,
             w.mnuTimeBilling, w.mnuCRM })
        states.append(m->isEnabled());
    for (QToolButton *b :
        { w.BitBtn1, w.BitBtn2, w.BitBtn3, w.BitBtn4, w.BitBtn5, w.BitBtn6, w.BitBtn7 })
        states.append(b->isEnabled());
    EXPECT_EQ(states.count(states.first()), states.size()) << "module menus and buttons differ";
    return states.first();
}

} // namespace testsupport

#pragma once
#include "core/Registry.h"
#include "store/Database.h"

#include <QString>
#include <QStringView>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QWidget;

namespace core {

// What the program hands each module when the module registers: the open company, the rights
// check of the main window and the pickers the modules offer one another. A module keeps the
// context it was given (its window factories and commands read it each time they run) instead
// of keeping copies of these in statics of its own; so a test hands a module a context over its
// fixture company and a check it scripts.
class ModuleContext
{
public:
    // The database of the company open now.
    using CompanyDatabase = std::function<store::DatabasePtr()>;
    // TfrmKorvanta::CheckSecurity: false, after its own message, when the user lacks `right`.
    using CheckSecurity = std::function<bool(const QString &right, const QString &description)>;
    // Chooses a record of one kind (an account, an item, ...): gets the record shown now (nothing:
    // none; 0 is a key like any other) and returns the chosen key, or nothing when the user
    // cancelled.
    using Picker
        = std::function<std::optional<qint64>(std::optional<qint64> current, QWidget *parent)>;

    // Without a company source the session's open company is used; without a check every
    // right passes, as in a company without users.
    explicit ModuleContext(CompanyDatabase company = {}, CheckSecurity check = {});
    ~ModuleContext();
    ModuleContext(const ModuleContext &) = delete;
    ModuleContext &operator=(const ModuleContext &) = delete;

    // The open company; throws store::Error (code::invalidUse, "没有打开的帐套") when none is.
    store::DatabasePtr company() const;
    bool checkSecurity(const QString &right, const QString &description) const;

    void setCompanySource(CompanyDatabase company) { company_ = std::move(company); }
    void setCheckSecurity(CheckSecurity check) { check_ = std::move(check); }

    // Pickers by the kind of record they choose ("account"). A module offers the pickers of its
    // records when it registers; the modules above it ask for them by kind. Setting an empty
    // picker withdraws it.
    void setPicker(const QString &kind, Picker picker);
    bool hasPicker(QStringView kind) const;
    // Runs the picker of `kind`; nothing when no module offers one or the user cancelled.
    std::optional<qint64> pick(
        QStringView kind, std::optional<qint64> current, QWidget *parent) const;

    // Where the module registers its windows and document openers.
    Registry &registry() const;
    // Registers in registry() and keeps the registration while this context lives (or until
    // withdrawRegistrations()): a module offers its windows and openers for as long as the
    // context it was given.
    // A window the factory makes that keeps a context (core::ContextWindow) and has none yet is
    // given this one.
    void registerWindow(const QString &formName, WindowFactory make);
    void registerDocumentOpener(const QString &source, const QString &type, DocumentOpener open);
    // An opener of the words for the rows that name `partyField` (Registry).
    void registerDocumentOpener(
        const QString &source, const QString &type, const QString &partyField, DocumentOpener open);
    void keep(Registration registration);
    // Withdraws every window and opener registered through this context, newest first.
    void withdrawRegistrations();

private:
    CompanyDatabase company_;
    CheckSecurity check_;
    std::map<QString, Picker, std::less<>> pickers_;
    std::vector<Registration> registrations_;
};

} // namespace core

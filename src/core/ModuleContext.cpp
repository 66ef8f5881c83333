/*
 * Gives a module the open company, the rights check and the pickers through one object, and ties
 * the module's registrations to that object's life. Windows made by a registered factory receive
 * the context, so their commands come back to it. What registerWindow() and
 * registerDocumentOpener() obtain from the registry is stored by keep() and released by
 * withdrawRegistrations().
 */
#include "core/ModuleContext.h"

#include "core/ContextWindow.h"
#include "core/Registry.h"
#include "core/Session.h"
#include "store/Error.h"

#include <QWidget>

namespace core {

ModuleContext::ModuleContext(CompanyDatabase company, CheckSecurity check)
    : company_(std::move(company))
    , check_(std::move(check))
{ }

ModuleContext::~ModuleContext()
{
    withdrawRegistrations();
}

store::DatabasePtr ModuleContext::company() const
{
    // A company source that returns null does not fall back to the session; it ends in the
    // exception.
    store::DatabasePtr db = company_ ? company_() : session().database();
    if (!db)
        throw store::Error(store::code::invalidUse, QStringLiteral("没有打开的帐套"));
    return db;
}

bool ModuleContext::checkSecurity(const QString &right, const QString &description) const
{
    return !check_ || check_(right, description);
}

void ModuleContext::setPicker(const QString &kind, Picker picker)
{
    if (picker)
        pickers_.insert_or_assign(kind, std::move(picker));
    else
        pickers_.erase(kind);
}

bool ModuleContext::hasPicker(QStringView kind) const
{
    return pickers_.find(kind) != pickers_.end();
}

// A missing picker and a cancelled one give the same empty result; hasPicker() tells them apart.
std::optional<qint64> ModuleContext::pick(
    QStringView kind, std::optional<qint64> current, QWidget *parent) const
{
    auto it = pickers_.find(kind);
    if (it == pickers_.end())
        return std::nullopt;
    // A copy: the picker may replace itself while its dialog runs.
    const Picker picker = it->second;
    return picker(current, parent);
}

Registry &ModuleContext::registry() const
{
    return core::registry();
}

void ModuleContext::registerWindow(const QString &formName, WindowFactory make)
{
    // Every window made here learns the context, so its commands check rights and offer
    // pickers through it, and hand it on to what they open.
    WindowFactory inContext = [this, make = std::move(make)]() -> QWidget * {
        QWidget *window = make();
        // A null window fails the cast and is passed through unchanged; a window that already has
        // a context keeps it.
        if (auto *keeper = dynamic_cast<ContextWindow *>(window); keeper && !keeper->context())
            keeper->setContext(this);
        return window;
    };
    keep(registry().registerWindow(formName, std::move(inContext)));
}

void ModuleContext::registerDocumentOpener(
    const QString &source, const QString &type, DocumentOpener open)
{
    keep(registry().registerDocumentOpener(source, type, std::move(open)));
}

void ModuleContext::registerDocumentOpener(
    const QString &source, const QString &type, const QString &partyField, DocumentOpener open)
{
    keep(registry().registerDocumentOpener(source, type, partyField, std::move(open)));
}

void ModuleContext::keep(Registration registration)
{
    registrations_.push_back(std::move(registration));
}

void ModuleContext::withdrawRegistrations()
{
    while (!registrations_.empty()) {
        // Taken out of the vector before it is destroyed at the end of the pass, so the list no
        // longer holds it while it is being withdrawn.
        Registration last = std::move(registrations_.back());
        registrations_.pop_back();
    }
}

bool checkSecurity(const ModuleContext *context, const QString &right, const QString &description)
{
    return !context || context->checkSecurity(right, description);
}

} // namespace core

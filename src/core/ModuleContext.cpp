#include "core/ModuleContext.h"

#include "core/Registry.h"
#include "core/Session.h"
#include "store/Error.h"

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
    keep(registry().registerWindow(formName, std::move(make)));
}

void ModuleContext::registerDocumentOpener(
    const QString &source, const QString &type, DocumentOpener open)
{
    keep(registry().registerDocumentOpener(source, type, std::move(open)));
}

void ModuleContext::keep(Registration registration)
{
    registrations_.push_back(std::move(registration));
}

void ModuleContext::withdrawRegistrations()
{
    while (!registrations_.empty()) {
        Registration last = std::move(registrations_.back());
        registrations_.pop_back();
    }
}

} // namespace core

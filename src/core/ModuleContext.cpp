#include "core/ModuleContext.h"

#include "core/Registry.h"
#include "core/Session.h"
#include "store/Error.h"

namespace core {

ModuleContext::ModuleContext(CompanyDatabase company, CheckSecurity check)
    : company_(std::move(company))
    , check_(std::move(check))
{ }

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

} // namespace core

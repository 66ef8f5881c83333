/*
 * Keeps the run's shared state in one object, built on the first call of session(). database() and
 * companySetting() both ask hasCompany() first, so a table that is set but closed gives a null
 * result.
 */
#include "core/Session.h"

#include "core/CompanyTable.h"
#include "ui/Application.h"

namespace core {

Session &session()
{
    static Session instance;
    return instance;
}

double Session::ScreenScale() const
{
    return ui::screenScale();
}

void Session::setScreenScale(double scale)
{
    ui::setScreenScale(scale);
}

CompanyTable *Session::companyTable() const
{
    return companyTable_;
}

void Session::setCompanyTable(CompanyTable *table)
{
    companyTable_ = table;
}

bool Session::hasCompany() const
{
    return companyTable_ && companyTable_->isOpen();
}

store::DatabasePtr Session::database() const
{
    return hasCompany() ? companyTable_->database() : store::DatabasePtr();
}

QVariant Session::companySetting(const QString &field) const
{
    return hasCompany() ? companyTable_->value(field) : QVariant();
}

void Session::reset()
{
    CompanyDir.clear();
    SecurityOn = false;
    CurrentUser.clear();
    companyTable_.clear();
    // The scale is held by the ui layer, so clearing the members alone would leave it changed.
    ui::setScreenScale(1.0);
}

} // namespace core

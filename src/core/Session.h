#pragma once
#include "store/Database.h"

#include <QPointer>
#include <QString>
#include <QVariant>

namespace core {

class CompanyTable;

// The state of a run that every module reads: the open company, who is logged in and the screen
// scale. One instance (session()) lives for the whole run; tests reset it. The shell sets it
// (the main window opens companies and logs users in); modules only read it.
class Session
{
public:
    // The directory of the open company's tables ("company.DAT"); empty before the first
    // open. It names the directory of the last open tried, even when that failed.
    QString CompanyDir;
    // Whether user rights apply (set by the login).
    bool SecurityOn = false;
    // The user who logged in last; a company switch keeps it until the next login.
    QString CurrentUser;

    // The screen scale factor (pixels per inch / 96); kept by the form layer, which scales
    // every form by it.
    double ScreenScale() const;
    void setScreenScale(double scale);

    // The open company's settings table (the main window's tblCompany); nullptr before one is
    // set. The table belongs to its setter; the session forgets it when it is destroyed.
    CompanyTable *companyTable() const;
    void setCompanyTable(CompanyTable *table);
    // The open company's connection: that of the settings table while it is open, else null.
    store::DatabasePtr database() const;
    // A field of the open company's settings row in stored form; null when no company is open
    // or the row is missing. `field` in any letter case.
    QVariant companySetting(const QString &field) const;
    // True when a company is open.
    bool hasCompany() const;

    // Back to the state at program start (tests). The settings table is forgotten, not closed.
    void reset();

private:
    QPointer<CompanyTable> companyTable_;
};

Session &session();

} // namespace core

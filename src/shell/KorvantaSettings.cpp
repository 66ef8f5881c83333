/*
 * Gives typed access to the values of one ini file held in a single IniFile member. Settings that
 * have a default pass it on the read, so a missing key needs no handling by the caller. The skin
 * number is range-checked on reading alone, while the System text is cut to its byte limit on both
 * reading and writing. Companies sit in a section of their own, where the display name itself is
 * the key.
 */
#include "shell/KorvantaSettings.h"

#include "base/Gbk.h"

namespace shell {

namespace {

    // These texts are the key names in the file itself: after a change to one, values already
    // stored under the old text are no longer found.
    const QString keyDatabase = QStringLiteral("Database");
    const QString keySkin = QStringLiteral("界面");
    const QString keyShowNavigator = QStringLiteral("显示导航窗口");
    const QString keyShowToolbar = QStringLiteral("显示工具栏");
    const QString keyShowCompanyName = QStringLiteral("显示帐套名称");
    const QString keyConfirmExit = QStringLiteral("显示退出确认");
    const QString keySystem = QStringLiteral("System");
    const QString keyDialerPort = QStringLiteral("DialerPort");
    const QString keyPrintRichText = QStringLiteral("PrintRichText");

    // Lets "/opt/app" and "/opt/app/" lead to the same path. An empty directory becomes "/", so
    // the result is then a path at the root.
    QString withTrailingSlash(const QString &dir)
    {
        return dir.endsWith(u'/') ? dir : dir + u'/';
    }

} // namespace

KorvantaSettings::KorvantaSettings(const QString &filePath)
    : file_(filePath)
{ }

QString KorvantaSettings::pathIn(const QString &programDir)
{
    return withTrailingSlash(programDir) + fileName;
}

QStringList KorvantaSettings::companyNames() const
{
    return file_.keys(companiesSection);
}

QString KorvantaSettings::companyDirectory(const QString &name) const
{
    return file_.readString(companiesSection, name);
}

void KorvantaSettings::setCompanyDirectory(const QString &name, const QString &directory)
{
    file_.writeString(companiesSection, name, directory);
}

bool KorvantaSettings::removeCompany(const QString &name)
{
    return file_.deleteKey(companiesSection, name);
}

QString KorvantaSettings::sampleCompanyDirectory(const QString &programDir)
{
    return withTrailingSlash(programDir) + QStringLiteral("Data");
}

bool KorvantaSettings::ensureSampleCompany(const QString &programDir)
{
    // A missing entry and an empty one both read as empty here. Any other text is kept, even if it
    // names a different directory.
    if (!companyDirectory(sampleCompanyName).isEmpty())
        return false;
    setCompanyDirectory(sampleCompanyName, sampleCompanyDirectory(programDir));
    return true;
}

QString KorvantaSettings::database() const
{
    return file_.readString(generalSection, keyDatabase);
}

void KorvantaSettings::setDatabase(const QString &companyDir)
{
    file_.writeString(generalSection, keyDatabase, companyDir);
}

int KorvantaSettings::skin() const
{
    const int n = file_.readInteger(generalSection, keySkin, defaultSkin);
    // Valid numbers are 0 to 95, so a stored 95 is returned as it is, while 96 or -1 gives 46.
    return n >= 0 && n < skinCount ? n : defaultSkin;
}

void KorvantaSettings::setSkin(int skin)
{
    // Stored unchecked; skin() does the range check when the number is read back.
    file_.writeInteger(generalSection, keySkin, skin);
}

bool KorvantaSettings::showNavigator() const
{
    return file_.readBool(generalSection, keyShowNavigator, true);
}

void KorvantaSettings::setShowNavigator(bool on)
{
    file_.writeBool(generalSection, keyShowNavigator, on);
}

bool KorvantaSettings::showToolbar() const
{
    return file_.readBool(generalSection, keyShowToolbar, true);
}

void KorvantaSettings::setShowToolbar(bool on)
{
    file_.writeBool(generalSection, keyShowToolbar, on);
}

bool KorvantaSettings::showCompanyName() const
{
    return file_.readBool(generalSection, keyShowCompanyName, true);
}

void KorvantaSettings::setShowCompanyName(bool on)
{
    file_.writeBool(generalSection, keyShowCompanyName, on);
}

bool KorvantaSettings::confirmExit() const
{
    return file_.readBool(generalSection, keyConfirmExit, false);
}

void KorvantaSettings::setConfirmExit(bool on)
{
    file_.writeBool(generalSection, keyConfirmExit, on);
}

QString KorvantaSettings::system() const
{
    // The cut is repeated on reading because the file may hold a longer text than setSystem would
    // write. The default has four Chinese characters of two GBK bytes each, 8 in all, so it fits
    // the 12.
    return gbk::cut(file_.readString(generalSection, keySystem, defaultSystem), systemMaxBytes);
}

void KorvantaSettings::setSystem(const QString &value)
{
    file_.writeString(generalSection, keySystem, gbk::cut(value, systemMaxBytes));
}

void KorvantaSettings::saveAtExit(const QString &companyDir, const QString &system)
{
    // An empty directory leaves the last remembered company in place. If this write throws, the
    // System text is not written either.
    if (!companyDir.isEmpty())
        setDatabase(companyDir);
    setSystem(system);
}

QString KorvantaSettings::dialerPort() const
{
    return file_.readString(generalSection, keyDialerPort, defaultDialerPort);
}

void KorvantaSettings::setDialerPort(const QString &port)
{
    file_.writeString(generalSection, keyDialerPort, port);
}

int KorvantaSettings::dialerPortNumber(const QString &port)
{
    static const QStringList ports = { QStringLiteral("com1"), QStringLiteral("com2"),
        QStringLiteral("com3"), QStringLiteral("com4") };
    // indexOf gives -1 for a text not in the list, which becomes 0; "com3" is at index 2 and gives
    // 3. The comparison is case-sensitive, so "COM3" gives 0.
    return int(ports.indexOf(port)) + 1;
}

bool KorvantaSettings::printRichText() const
{
    return file_.readBool(generalSection, keyPrintRichText, false);
}

} // namespace shell

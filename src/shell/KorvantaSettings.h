#pragma once
#include "shell/IniFile.h"

#include <QString>
#include <QStringList>

namespace shell {

// The program's machine-wide settings file "Korvanta.ini": the registry of
// companies (section "Companies", display name = directory) and the main
// window's, dialer's and job reports' keys of section "General", each with its
// default. Every call reads or writes the file at once and keeps nothing;
// every setter throws IniWriteError when the file cannot be written (the value
// then does not persist).
class KorvantaSettings
{
public:
    static inline const QString fileName = QStringLiteral("Korvanta.ini");
    static inline const QString companiesSection = QStringLiteral("Companies");
    static inline const QString generalSection = QStringLiteral("General");
    static inline const QString sampleCompanyName = QStringLiteral("演示帐套");

    static constexpr int defaultSkin = 46;
    static constexpr int skinCount = 96;
    static constexpr int systemMaxBytes = 12;
    static inline const QString defaultSystem = QStringLiteral("工作计划");
    static inline const QString defaultDialerPort = QStringLiteral("com1");

    // `filePath` is the full path of the file (see pathIn).
    explicit KorvantaSettings(const QString &filePath);
    // The settings file in the program's directory.
    static QString pathIn(const QString &programDir);

    IniFile &file() { return file_; }
    const IniFile &file() const { return file_; }

    // --- Companies
    // Registered display names in file order (the menu sorts them itself).
    QStringList companyNames() const;
    // The directory registered under `name`; empty when there is none.
    QString companyDirectory(const QString &name) const;
    // Throws std::invalid_argument for a name IniFile::isValidKey rejects.
    void setCompanyDirectory(const QString &name, const QString &directory);
    // Removes the entry only; the company's directory is not touched. Returns
    // false when no such entry existed.
    bool removeCompany(const QString &name);
    // The sample company's directory: the program's directory followed by "Data".
    static QString sampleCompanyDirectory(const QString &programDir);
    // Run at every start before anything reads the registry: when the sample
    // company's entry is missing or empty, registers it under
    // sampleCompanyDirectory. Returns whether it wrote.
    bool ensureSampleCompany(const QString &programDir);

    // --- General
    // "Database": the company opened last; empty when unknown.
    QString database() const;
    void setDatabase(const QString &companyDir);
    // "界面": the skin number 0..95; 46 when missing, not a number or out of
    // that range (no skins menu entry exists for other numbers).
    int skin() const;
    void setSkin(int skin);
    // "显示导航窗口", "显示工具栏", "显示帐套名称" (default true) and
    // "显示退出确认" (default false): the main window's view switches.
    bool showNavigator() const;
    void setShowNavigator(bool on);
    bool showToolbar() const;
    void setShowToolbar(bool on);
    bool showCompanyName() const;
    void setShowCompanyName(bool on);
    bool confirmExit() const;
    void setConfirmExit(bool on);
    // "System": "工作计划" when missing, empty when present but empty, and at
    // most its first 12 GBK bytes (never half a character) either way.
    QString system() const;
    // Writes the value cut the same way.
    void setSystem(const QString &value);
    // What the main window writes when it closes: `companyDir` to "Database"
    // unless it is empty, then `system` to "System".
    void saveAtExit(const QString &companyDir, const QString &system);
    // "DialerPort": "com1" when missing; any other text is kept as it stands.
    QString dialerPort() const;
    void setDialerPort(const QString &port);
    // 1 to 4 for exactly "com1" to "com4" (lower case), else 0.
    static int dialerPortNumber(const QString &port);
    // "PrintRichText" (default false): job notes printed as formatted text.
    bool printRichText() const;

private:
    IniFile file_;
};

} // namespace shell

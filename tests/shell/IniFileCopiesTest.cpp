// Two running copies of the program writing the settings file at once. The
// copies are this test program forked; each writes its own keys through its
// own IniFile and reads the sample company's entry back after every write.
#include "shell/IniFile.h"
#include "support/TempDir.h"

#include <QString>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <system_error>
#include <unistd.h>
#include <vector>

using shell::IniFile;

namespace {

constexpr int writesPerCopy = 300;

// Runs `copies` forked processes that wait on one pipe, so they start
// writing together; returns their exit codes.
template <typename Work> std::vector<int> runCopies(int copies, Work work)
{
    int go[2];
    if (::pipe(go) != 0)
        throw std::system_error(errno, std::generic_category(), "pipe");
    std::vector<pid_t> pids;
    for (int c = 0; c < copies; ++c) {
        const pid_t pid = ::fork();
        if (pid < 0)
            throw std::system_error(errno, std::generic_category(), "fork");
        if (pid == 0) {
            ::close(go[1]);
            char byte = 0;
            (void)!::read(go[0], &byte, 1); // returns when the parent closes its end
            ::_exit(work(c));
        }
        pids.push_back(pid);
    }
    ::close(go[0]);
    ::close(go[1]);
    std::vector<int> codes;
    for (const pid_t pid : pids) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        codes.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : 255);
    }
    return codes;
}

TEST(IniFileCopies, TwoCopiesWritingAtOnceLoseNothing)
{
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("Korvanta.ini"));
    {
        IniFile ini(path);
        ini.writeString("Companies", "演示帐套", "/p/Data");
        ini.writeString("General", "Database", "/p/Data");
        ini.writeInteger("General", "界面", 12);
    }

    const std::vector<int> codes = runCopies(2, [&](int copy) {
        IniFile ini(path);
        int missed = 0;
        for (int i = 0; i < writesPerCopy; ++i) {
            // Both copies write one shared key too, and a section of their own.
            ini.writeInteger(QStringLiteral("Copy%1").arg(copy), QStringLiteral("键%1").arg(i), i);
            ini.writeInteger("General", "Last", copy);
            if (ini.readString("Companies", "演示帐套") != "/p/Data")
                ++missed;
        }
        return missed > 0 ? 1 : 0;
    });
    EXPECT_EQ(codes, std::vector<int>({ 0, 0 })) << "a copy saw the file without its entries";

    const IniFile ini(path);
    for (int copy = 0; copy < 2; ++copy) {
        const QString section = QStringLiteral("Copy%1").arg(copy);
        ASSERT_EQ(ini.keys(section).size(), writesPerCopy) << qPrintable(section);
        for (int i = 0; i < writesPerCopy; ++i)
            EXPECT_EQ(ini.readInteger(section, QStringLiteral("键%1").arg(i), -1), i);
    }
    EXPECT_EQ(ini.readString("Companies", "演示帐套"), "/p/Data");
    EXPECT_EQ(ini.readString("General", "Database"), "/p/Data");
    EXPECT_EQ(ini.readInteger("General", "界面", 0), 12);
    const int last = ini.readInteger("General", "Last", -1);
    EXPECT_TRUE(last == 0 || last == 1);
    QStringList sections = ini.sections();
    ASSERT_EQ(sections.size(), 4);
    EXPECT_EQ(sections.mid(0, 2), QStringList({ "Companies", "General" }));
}

} // namespace

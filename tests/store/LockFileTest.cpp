/*
 * Exercises the locking of a company and its tables, where each table maps to a byte in one lock
 * file per directory. Competing holders are played either by a forked process or by a second
 * LockFile in the same process, because both must conflict in the same way. A test usually lets
 * one holder take a lock, asks for it from another LockFile, then ends the holder and asks again.
 * The guard tests build on the same locks and check what is still held after a scope ends, an
 * exception is thrown or a lock is refused.
 */
#include "store/LockFile.h"
#include "store/LockError.h"
#include "store/LockGuard.h"
#include "support/TempDir.h"

#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

using namespace std::chrono_literals;
using store::LockError;
using store::LockFile;
using store::LockMode;
using store::TableLockGuard;

namespace {

constexpr LockMode S = LockMode::Shared;
constexpr LockMode X = LockMode::Exclusive;

// Another copy of the program: a forked process with its own LockFile on the
// directory. It takes its locks, says whether it got them, and holds them
// until it is told to quit, its hold time runs out, or it is killed.
// (Forking is fine here: the test program runs a single thread.)
class OtherProcess
{
public:
    using Take = std::function<bool(LockFile &)>;

    OtherProcess(const QString &dir, const Take &take, std::chrono::milliseconds holdFor = {})
    {
        // The ready pipe carries the child's one-byte answer to the parent. Nothing is ever
        // written to the quit pipe: closing its write end is the message.
        int ready[2];
        int quit[2];
        if (::pipe(ready) != 0 || ::pipe(quit) != 0)
            throw std::system_error(errno, std::generic_category(), "pipe");
        pid_ = ::fork();
        if (pid_ < 0)
            throw std::system_error(errno, std::generic_category(), "fork");
        // The child must close its copy of quit[1]. While it held a write end itself, the parent's
        // close would cause no hang-up, and end(0) would wait forever in waitpid.
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(quit[1]);
            // The answer starts as a refusal, so an exception from the LockFile constructor or
            // from take is reported as 'n'.
            char answer = 'n';
            // Declared outside the try block so that the file, and with it the locks, stays alive
            // during the poll below.
            std::optional<LockFile> file;
            try {
                file.emplace(dir);
                answer = take(*file) ? 'y' : 'n';
            } catch (...) { }
            (void)!::write(ready[1], &answer, 1);
            // poll returns when the parent closes its end of the pipe or when the hold time is
            // over. A holdFor of 200 ms gives a timeout of 200; the default of zero becomes -1,
            // which waits without limit. _exit then skips the destructors and exit handlers of the
            // test program that fork copied.
            pollfd wait = { quit[0], POLLIN, 0 };
            ::poll(&wait, 1, holdFor.count() > 0 ? static_cast<int>(holdFor.count()) : -1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(quit[0]);
        quitPipe_ = quit[1];
        char answer = 'n';
        // Blocks until the child has tried its locks, so the constructor returns with the outcome
        // settled. The parent has closed its own ready[1] by now, so a child that dies without
        // answering yields end of file and took_ stays false.
        took_ = ::read(ready[0], &answer, 1) == 1 && answer == 'y';
        ::close(ready[0]);
    }

    ~OtherProcess() { end(SIGKILL); }

    bool took() const { return took_; }

    // Ends the process: 0 asks it to exit by itself, else the signal kills it.
    // Returns once it is gone.
    void end(int signal = 0)
    {
        // Makes a second call harmless: after an explicit end() the destructor finds pid_ at -1,
        // and neither signals a reaped process nor closes the pipe twice.
        if (pid_ <= 0)
            return;
        if (signal != 0)
            ::kill(pid_, signal);
        ::close(quitPipe_);
        // Reaping the child is what lets callers check for free locks right after end(), without
        // sleeping.
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

private:
    // Positive only while there is a child that has not been reaped.
    pid_t pid_ = -1;
    // Write end of the quit pipe, held by the parent for as long as the child should keep running.
    int quitPipe_ = -1;
    bool took_ = false;
};

class LockFileTest : public ::testing::Test
{
protected:
    // Whether another open could take `table` in `mode` right now.
    bool freeForOthers(const QString &table, LockMode mode)
    {
        LockFile probe(dir.path());
        return probe.tryLockTable(table, mode);
    }

    testsupport::TempDir dir;
};

} // namespace

TEST(LockTableByte, EveryCompanyTableHasItsOwnByte)
{
    // The company tables in their creation order.
    const QStringList tables = QStringLiteral(
        "APCheq APChqCtl APInv APInvChq APInvCtl APInvDet ARInv ARInvCtl ARInvDet "
        "ARInvPmt ARPmt ARPmtCtl UnARInv UnARInvCtl UnARInvDet CUnBalance UnARExInv "
        "UnARExInvCtl UnARExInvDet CARInv CARInvCtl CARInvDet ARInvPOS ARInvCtlPOS "
        "ARInvDetPOS ARInvPmtPOS ARPmtPOS ARPmtCtlPOS ARInvPOSPAY ARInvCtlPOSPAY "
        "ARInvDetPOSPAY ARInvPAY ARInvCtlPAY ARInvDetPAY Bank CBalance CContact BBalance "
        "BContact Company Currency CustCtl Customer CusType BuyerCtl Buyer BuyerType "
        "Department Employee FStmt FStmtCtl FStmtLAc FStmtLin FStmtLTo GLAccnt GLActual "
        "GLBudget GLHist IAdjDet IAdjust IAdjustType IBalance IHist CIAdjDet CIAdjust "
        "CIBalance IRecDet IReceipt UnIRecDet UnIReceipt CIRecDet CIReceipt Item ItemCtl "
        "ItemType ItemCarNameCode Job JobCtl JV JVCtl JVDet Salesman Task TaskType Tax "
        "TimeSht Users VBalance VContact VendCtl VendorType Vendor Warehse ")
                                   .split(u' ', Qt::SkipEmptyParts);
    // Adjacent literals join without a separator, so a lost trailing space would glue two names
    // together and the count would fall to 92.
    ASSERT_EQ(tables.size(), 93);
    // The set drops duplicates, so its size equals the list's only if no two tables share a byte.
    QSet<qint64> bytes;
    for (const QString &table : tables) {
        const qint64 byte = LockFile::tableByte(table);
        EXPECT_GT(byte, 0) << table.toStdString() << " would share the company byte";
        bytes.insert(byte);
    }
    EXPECT_EQ(bytes.size(), tables.size());
}

TEST(LockTableByte, NameIsCaseAndSuffixBlind)
{
    const qint64 byte = LockFile::tableByte(u"Customer");
    for (const char16_t *name : { u"customer", u"CUSTOMER", u"Customer.DAT", u"customer.dat" })
        EXPECT_EQ(LockFile::tableByte(name), byte) << QString::fromUtf16(name).toStdString();
    EXPECT_NE(LockFile::tableByte(u"CustCtl"), byte);
    // Without its suffix this name is empty, and an empty name has no byte.
    EXPECT_THROW(LockFile::tableByte(u".DAT"), std::invalid_argument);
}

TEST(LockFileOpen, UnwritableDirectoryIsAnError)
{
    testsupport::TempDir dir;
    // The constructor itself reports the failure, before any lock is asked for.
    EXPECT_THROW(LockFile(dir.file("missing/company")), std::system_error);
    LockFile file(dir.path());
    EXPECT_EQ(file.path(), dir.file("company.LCK"));
}

TEST(LockErrorText, NamesTheTable)
{
    const LockError error = LockError::forTable("Customer");
    EXPECT_EQ(error.table(), "Customer");
    EXPECT_EQ(error.text(), QStringLiteral("无法锁定表 Customer：另一个用户正在使用。"));
    // what() carries the text as UTF-8, so the Chinese message survives the plain char interface
    // of std::exception.
    EXPECT_EQ(QString::fromUtf8(error.what()), error.text());
    // An empty table name is how a handler tells a company error from a table error.
    EXPECT_TRUE(LockError::forCompany().table().isEmpty());
}

// Who holds a lock while this copy asks for one: another process, or a
// second LockFile (a second connection) in this process.
enum class Holder { OtherProcess, OtherOpen };
enum class Target { Company, Table };

// One pair of modes. Only shared beside shared gets along; as soon as either side is exclusive,
// conflicts is true.
struct ModeCase
{
    LockMode held;
    LockMode wanted;
    bool conflicts;
};

// Readable parameters in the names gtest prints for a failing case.
const char *word(LockMode mode)
{
    return mode == S ? "Shared" : "Exclusive";
}
// gtest finds PrintTo through the namespace of its argument, so these overloads must stay in the
// same namespace as the types they print.
void PrintTo(const ModeCase &c, std::ostream *out)
{
    *out << word(c.held) << " held, " << word(c.wanted) << " wanted";
}
void PrintTo(Target target, std::ostream *out)
{
    *out << (target == Target::Company ? "company" : "table");
}
void PrintTo(Holder holder, std::ostream *out)
{
    *out << (holder == Holder::OtherProcess ? "other process" : "other open");
}

class LockModeTest : public ::testing::TestWithParam<std::tuple<ModeCase, Target, Holder>>
{
protected:
    testsupport::TempDir dir;
};

TEST_P(LockModeTest, ConflictsAsTheModesSayUntilTheHolderGoes)
{
    const auto [mode, target, holder] = GetParam();
    // The init capture is needed because a structured binding cannot be captured directly before
    // C++20.
    const auto take = [target = target](LockFile &file, LockMode how) {
        return target == Target::Company ? file.tryLockCompany(how)
                                         : file.tryLockTable(u"Customer", how);
    };

    // Just one of these two is filled. Both outlive the if block, so the holder keeps its lock
    // until it is ended on purpose or the test returns.
    std::unique_ptr<OtherProcess> process;
    std::optional<LockFile> open;
    if (holder == Holder::OtherProcess) {
        process = std::make_unique<OtherProcess>(
            dir.path(), [&, held = mode.held](LockFile &file) { return take(file, held); });
        // If the holder got nothing, the checks below would say nothing about conflicts, so the
        // test stops here.
        ASSERT_TRUE(process->took());
    } else {
        open.emplace(dir.path());
        ASSERT_TRUE(take(*open, mode.held));
    }

    LockFile mine(dir.path());
    mine.setBusyTime(150ms);
    // The holder locked "Customer" and this asks for "customer.DAT", so the answer also depends on
    // both spellings reaching the same byte.
    const bool seen = target == Target::Company
        ? mine.companyLockedElsewhere(mode.wanted)
        : mine.tableLockedElsewhere(u"customer.DAT", mode.wanted);
    EXPECT_EQ(seen, mode.conflicts);
    // Asked in the strictest mode, and also while the company is held exclusively: a company lock
    // does not block the tables.
    EXPECT_FALSE(mine.tableLockedElsewhere(u"Vendor", X)) << "another byte stays free";

    if (mode.conflicts) {
        EXPECT_FALSE(take(mine, mode.wanted));
        const auto start = std::chrono::steady_clock::now();
        try {
            if (target == Target::Company)
                mine.lockCompany(mode.wanted);
            else
                mine.lockTable(u"Customer.DAT", mode.wanted);
            // Records the failure without throwing a LockError, so the handler below does not run
            // for it.
            ADD_FAILURE() << "the waiting lock succeeded against a held lock";
        } catch (const LockError &error) {
            // The lock was asked for as "Customer.DAT", but the error gives the name without the
            // suffix.
            EXPECT_EQ(error.table(), target == Target::Company ? QString() : QString("Customer"));
        }
        // Only the lower bound is checked, since a busy machine may take longer than 150 ms. The
        // steady clock is not moved by changes to the system time.
        EXPECT_GE(std::chrono::steady_clock::now() - start, mine.busyTime());

        if (process)
            process->end(SIGKILL);
        else
            open.reset();
    }
    // Reached in two situations: after the conflicting holder has gone, or, for shared beside
    // shared, while it still holds its lock.
    EXPECT_TRUE(take(mine, mode.wanted));
}

std::string modeCaseName(const ::testing::TestParamInfo<LockModeTest::ParamType> &info)
{
    const auto [mode, target, holder] = info.param;
    // gtest accepts only letters, digits and underscores here, and each name must be unique.
    // Example: TableSharedThenExclusiveFromOtherProcess.
    return std::string(target == Target::Company ? "Company" : "Table") + word(mode.held) + "Then"
        + word(mode.wanted)
        + (holder == Holder::OtherProcess ? "FromOtherProcess" : "FromOtherOpen");
}

// Four mode pairs, two targets and two holders make 16 cases.
INSTANTIATE_TEST_SUITE_P(Modes, LockModeTest,
    ::testing::Combine(::testing::Values(ModeCase { S, S, false }, ModeCase { S, X, true },
                           ModeCase { X, S, true }, ModeCase { X, X, true }),
        ::testing::Values(Target::Company, Target::Table),
        ::testing::Values(Holder::OtherProcess, Holder::OtherOpen)),
    modeCaseName);

// How the copy that has the company open goes away: it exits, or is killed
// and has no chance to clean up.
class CompanyProbeTest : public ::testing::TestWithParam<int>
{
protected:
    testsupport::TempDir dir;
};

TEST_P(CompanyProbeTest, ExclusiveProbeSucceedsOnlyWhenNoOtherCopyHasTheCompany)
{
    const auto openCompany = [](LockFile &file) { return file.tryLockCompany(S); };
    OtherProcess other(dir.path(), openCompany);
    ASSERT_TRUE(other.took());

    LockFile mine(dir.path());
    mine.lockCompany(S);
    // Called without a mode, this counts even a shared hold elsewhere. This copy's own shared hold
    // does not count, as the same call shows once the other copy has ended.
    EXPECT_TRUE(mine.companyLockedElsewhere());
    EXPECT_FALSE(mine.tryExclusiveCompany());

    // 0 lets the child leave its poll and exit; the other two values kill it while it holds the
    // lock.
    other.end(GetParam());
    EXPECT_FALSE(mine.companyLockedElsewhere());
    // The failed probe left this copy's own shared hold in place.
    EXPECT_FALSE(
        OtherProcess(dir.path(), [](LockFile &file) { return file.tryExclusiveCompany(); }).took());
    // Raises this copy's shared hold to exclusive, which works only now that no other copy shares
    // the company.
    ASSERT_TRUE(mine.tryExclusiveCompany());

    // While the probe holds the company nobody can open it ...
    EXPECT_FALSE(OtherProcess(dir.path(), openCompany).took());
    // ... and going back to shared lets them in again.
    mine.unlockCompany(X);
    EXPECT_TRUE(OtherProcess(dir.path(), openCompany).took());
}

INSTANTIATE_TEST_SUITE_P(
    Endings, CompanyProbeTest, ::testing::Values(0, SIGTERM, SIGKILL), [](const auto &info) {
        return std::string(info.param == 0 ? "Exit"
                : info.param == SIGTERM    ? "Sigterm"
                                           : "Sigkill");
    });

TEST_F(LockFileTest, WaitingLockGetsTheTableWhenTheOtherCopyLetsGoInTime)
{
    OtherProcess other(
        dir.path(), [](LockFile &file) { return file.tryLockTable(u"JVCtl", X); }, 200ms);
    ASSERT_TRUE(other.took());
    LockFile mine(dir.path());
    // Far longer than the 200 ms the child holds on, so a slow machine does not turn the wait into
    // a LockError.
    mine.setBusyTime(10s);
    EXPECT_FALSE(mine.tryLockTable(u"JVCtl", X));
    EXPECT_NO_THROW(mine.lockTable(u"JVCtl", X));
}

TEST_F(LockFileTest, LocksOfOneOpenCountAndFallBackToTheWeakerMode)
{
    LockFile mine(dir.path());

    ASSERT_TRUE(mine.tryLockTable(u"ARInv", X));
    // Both spellings add to one count, so the table needs two unlocks before others can have it.
    ASSERT_TRUE(mine.tryLockTable(u"ARInv.DAT", X));
    mine.unlockTable(u"ARInv", X);
    EXPECT_FALSE(freeForOthers("ARInv", S)) << "one exclusive hold is left";
    mine.unlockTable(u"ARInv", X);
    EXPECT_TRUE(freeForOthers("ARInv", X));

    ASSERT_TRUE(mine.tryLockTable(u"CBalance", S));
    // The same open may go from shared to exclusive; its own shared hold is no obstacle and is
    // still counted underneath.
    ASSERT_TRUE(mine.tryLockTable(u"CBalance", X));
    mine.unlockTable(u"CBalance", X);
    EXPECT_TRUE(freeForOthers("CBalance", S));
    EXPECT_FALSE(freeForOthers("CBalance", X)) << "back to the shared hold";
    mine.unlockTable(u"CBalance", X); // not held: no effect
    // The surplus exclusive unlock must not use up the shared hold.
    EXPECT_FALSE(freeForOthers("CBalance", X));

    // A moved LockFile keeps its locks; destroying it drops them.
    auto moved = std::make_unique<LockFile>(std::move(mine));
    EXPECT_FALSE(freeForOthers("CBalance", X));
    // The moved-from LockFile is still in scope here, so the table coming free also shows that it
    // kept no lock of its own.
    moved.reset();
    EXPECT_TRUE(freeForOthers("CBalance", X));
}

TEST_F(LockFileTest, GuardLocksTheListAndReleasesItOnAnException)
{
    const QStringList order = { "JVCtl", "ARInv", "CBalance", "IBalance" };
    LockFile mine(dir.path());
    try {
        TableLockGuard locks(mine, order);
        EXPECT_EQ(locks.tables(), order);
        for (const QString &table : order)
            EXPECT_FALSE(freeForOthers(table, S)) << table.toStdString();
        // Unwinding destroys the guard before the handler runs, while the LockFile lives on. The
        // tables found free below were therefore released by the guard.
        throw std::runtime_error("posting failed");
    } catch (const std::runtime_error &) { }
    for (const QString &table : order)
        EXPECT_TRUE(freeForOthers(table, X)) << table.toStdString();
}

TEST_F(LockFileTest, GuardThatCannotHaveATableReleasesWhatItTook)
{
    LockFile other(dir.path());
    // A shared hold is enough to stop the guard, because it locks its list exclusively.
    ASSERT_TRUE(other.tryLockTable(u"CBalance", S));
    LockFile mine(dir.path());
    mine.setBusyTime(50ms);

    try {
        // The exception leaves the constructor, so the caller never has a guard to release. The
        // constructor has to give back JVCtl and ARInv, taken before CBalance was refused.
        TableLockGuard locks(mine, { "JVCtl", "ARInv", "CBalance", "IBalance" });
        ADD_FAILURE() << "the guard locked a table held elsewhere";
    } catch (const LockError &error) {
        EXPECT_EQ(error.table(), "CBalance");
    }
    EXPECT_TRUE(freeForOthers("JVCtl", X));
    EXPECT_TRUE(freeForOthers("ARInv", X));
    EXPECT_TRUE(freeForOthers("IBalance", X));
}

TEST_F(LockFileTest, GuardFilledStepByStepKeepsItsLocksWhenOneFails)
{
    LockFile other(dir.path());
    ASSERT_TRUE(other.tryLockTable(u"CBalance", X));
    LockFile mine(dir.path());
    mine.setBusyTime(50ms);

    // Declared after the LockFile it works on, so it is destroyed first.
    TableLockGuard locks(mine);
    locks.lock(u"ARInv");
    EXPECT_TRUE(locks.tryLock(u"JV", S));
    EXPECT_FALSE(locks.tryLock(u"CBalance"));
    EXPECT_THROW(locks.lock(u"CBalance"), LockError);
    // Neither the refused try nor the lock that threw leaves an entry; the list names only tables
    // really held.
    EXPECT_EQ(locks.tables(), QStringList({ "ARInv", "JV" }));
    EXPECT_FALSE(freeForOthers("ARInv", S));
    // JV was taken shared, so others can share it but not have it exclusively, unlike ARInv above.
    EXPECT_FALSE(freeForOthers("JV", X));
    EXPECT_TRUE(freeForOthers("JV", S));

    // Retry after the other copy lets go.
    other.unlockTable(u"CBalance", X);
    locks.lock(u"CBalance");
    // Gives back all the tables at once while the guard itself is still in scope.
    locks.release();
    EXPECT_TRUE(locks.tables().isEmpty());
    for (const char *table : { "ARInv", "JV", "CBalance" })
        EXPECT_TRUE(freeForOthers(table, X)) << table;
}

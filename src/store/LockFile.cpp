#include "store/LockFile.h"

#include "store/LockError.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

namespace store {

namespace {

    constexpr std::int64_t companyByte = 0;

    std::system_error systemError(const char *what, const QString &path)
    {
        return std::system_error(errno, std::generic_category(),
            std::string(what) + " " + QDir::toNativeSeparators(path).toStdString());
    }

    struct flock byteRange(std::int64_t byte, short type)
    {
        struct flock lock = {};
        lock.l_type = type;
        lock.l_whence = SEEK_SET;
        lock.l_start = static_cast<off_t>(byte);
        lock.l_len = 1;
        lock.l_pid = 0; // must be 0 for OFD locks
        return lock;
    }

    short kernelType(LockMode mode)
    {
        return mode == LockMode::Exclusive ? F_WRLCK : F_RDLCK;
    }

} // namespace

LockFile::LockFile(const QString &companyDir)
    : path_(pathFor(companyDir))
{
    // 0666 before the umask: another user's copy must be able to lock it too.
    do {
        fd_ = ::open(QFile::encodeName(path_).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0)
        throw systemError("cannot open lock file", path_);
}

LockFile::~LockFile()
{
    if (fd_ >= 0)
        ::close(fd_); // drops every lock of this open
}

LockFile::LockFile(LockFile &&other) noexcept
    : path_(std::move(other.path_))
    , fd_(std::exchange(other.fd_, -1))
    , busyTime_(other.busyTime_)
    , holds_(std::move(other.holds_))
{
    other.holds_.clear();
}

LockFile &LockFile::operator=(LockFile &&other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        path_ = std::move(other.path_);
        fd_ = std::exchange(other.fd_, -1);
        busyTime_ = other.busyTime_;
        holds_ = std::move(other.holds_);
        other.holds_.clear();
    }
    return *this;
}

QString LockFile::pathFor(const QString &companyDir)
{
    return QDir(companyDir).filePath(fileName());
}

bool LockFile::tryLockCompany(LockMode mode)
{
    return acquire(companyByte, mode);
}

void LockFile::lockCompany(LockMode mode)
{
    if (!acquireWaiting(companyByte, mode))
        throw LockError::forCompany();
}

void LockFile::unlockCompany(LockMode mode)
{
    release(companyByte, mode);
}

bool LockFile::companyLockedElsewhere(LockMode mode) const
{
    return conflictElsewhere(companyByte, mode);
}

bool LockFile::tryLockTable(QStringView table, LockMode mode)
{
    return acquire(tableByte(table), mode);
}

void LockFile::lockTable(QStringView table, LockMode mode)
{
    if (!acquireWaiting(tableByte(table), mode))
        throw LockError::forTable(plainTableName(table));
}

void LockFile::unlockTable(QStringView table, LockMode mode)
{
    release(tableByte(table), mode);
}

bool LockFile::tableLockedElsewhere(QStringView table, LockMode mode) const
{
    return conflictElsewhere(tableByte(table), mode);
}

bool LockFile::holdsTable(QStringView table, LockMode mode) const
{
    const auto it = holds_.find(tableByte(table));
    if (it == holds_.end())
        return false;
    return it->second.exclusive > 0 || (mode == LockMode::Shared && it->second.shared > 0);
}

bool LockFile::holdsAnyTable() const
{
    return std::any_of(
        holds_.begin(), holds_.end(), [](const auto &entry) { return entry.first != companyByte; });
}

QString LockFile::plainTableName(QStringView table)
{
    const QStringView suffix = u".DAT";
    if (table.endsWith(suffix, Qt::CaseInsensitive))
        table.chop(suffix.size());
    return table.toString();
}

std::int64_t LockFile::tableByte(QStringView table)
{
    const QString name = plainTableName(table).toLower();
    if (name.isEmpty())
        throw std::invalid_argument("empty table name");
    std::uint64_t hash = 14695981039346656037ull;
    for (const QChar unit : name) {
        hash ^= unit.unicode();
        hash *= 1099511628211ull;
    }
    constexpr std::uint64_t span = std::uint64_t { 1 } << 40;
    return 1 + static_cast<std::int64_t>(hash % span);
}

// The kernel lock of a byte is the strongest mode any count asks for; only a
// change of that strongest mode touches the kernel.
bool LockFile::acquire(std::int64_t byte, LockMode mode)
{
    const auto it = holds_.find(byte);
    const Hold hold = it == holds_.end() ? Hold {} : it->second;
    const bool stronger = mode == LockMode::Exclusive ? hold.exclusive == 0
                                                      : hold.shared == 0 && hold.exclusive == 0;
    if (stronger && !setKernelLock(byte, kernelType(mode)))
        return false;
    Hold &held = holds_[byte];
    ++(mode == LockMode::Exclusive ? held.exclusive : held.shared);
    return true;
}

bool LockFile::acquireWaiting(std::int64_t byte, LockMode mode)
{
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + busyTime_;
    milliseconds pause { 5 };
    for (;;) {
        if (acquire(byte, mode))
            return true;
        const auto now = steady_clock::now();
        if (now >= deadline)
            return false;
        std::this_thread::sleep_for(std::min<steady_clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, milliseconds { 50 });
    }
}

void LockFile::release(std::int64_t byte, LockMode mode) noexcept
{
    const auto it = holds_.find(byte);
    if (it == holds_.end())
        return;
    Hold &hold = it->second;
    int &count = mode == LockMode::Exclusive ? hold.exclusive : hold.shared;
    if (count == 0)
        return;
    --count;
    if (hold.exclusive > 0)
        return;
    if (hold.shared > 0) {
        // Back from exclusive to shared: converting our own lock can not
        // conflict with anybody.
        if (mode == LockMode::Exclusive)
            weakenKernelLock(byte, F_RDLCK);
        return;
    }
    weakenKernelLock(byte, F_UNLCK);
    holds_.erase(it);
}

bool LockFile::setKernelLock(std::int64_t byte, short type)
{
    struct flock lock = byteRange(byte, type);
    for (;;) {
        if (::fcntl(fd_, F_OFD_SETLK, &lock) == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EACCES)
            return false;
        throw systemError("cannot lock", path_);
    }
}

// Giving up (part of) a lock can not conflict; should the kernel still refuse
// (out of lock records), the lock stays stronger than asked, which is safe,
// and releases run from destructors, so nothing is thrown here.
void LockFile::weakenKernelLock(std::int64_t byte, short type) noexcept
{
    struct flock lock = byteRange(byte, type);
    while (::fcntl(fd_, F_OFD_SETLK, &lock) != 0 && errno == EINTR) { }
}

bool LockFile::conflictElsewhere(std::int64_t byte, LockMode mode) const
{
    // F_OFD_GETLK ignores the locks of this open, so this asks about others only.
    struct flock lock = byteRange(byte, kernelType(mode));
    while (::fcntl(fd_, F_OFD_GETLK, &lock) != 0) {
        if (errno != EINTR)
            throw systemError("cannot test lock", path_);
    }
    return lock.l_type != F_UNLCK;
}

} // namespace store

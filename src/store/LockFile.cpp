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
    : CompanyLocks(std::move(other))
    , path_(std::move(other.path_))
    , fd_(std::exchange(other.fd_, -1))
{
    other.forgetHolds();
}

LockFile &LockFile::operator=(LockFile &&other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        CompanyLocks::operator=(std::move(other));
        path_ = std::move(other.path_);
        fd_ = std::exchange(other.fd_, -1);
        other.forgetHolds();
    }
    return *this;
}

QString LockFile::pathFor(const QString &companyDir)
{
    return QDir(companyDir).filePath(fileName());
}

bool LockFile::takeLock(std::int64_t byte, LockMode mode)
{
    struct flock lock = byteRange(byte, kernelType(mode));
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
void LockFile::weakenLock(std::int64_t byte, bool keepShared) noexcept
{
    struct flock lock = byteRange(byte, keepShared ? F_RDLCK : F_UNLCK);
    while (::fcntl(fd_, F_OFD_SETLK, &lock) != 0 && errno == EINTR) { }
}

bool LockFile::conflictElsewhere(std::int64_t byte, LockMode mode) const
{
    struct flock lock = byteRange(byte, kernelType(mode));
    while (::fcntl(fd_, F_OFD_GETLK, &lock) != 0) {
        if (errno != EINTR)
            throw systemError("cannot test lock", path_);
    }
    return lock.l_type != F_UNLCK;
}

} // namespace store

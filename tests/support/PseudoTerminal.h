#pragma once
// A pseudo-terminal standing in for a serial device: the code under test opens its terminal side
// (device()), the test reads what was written there from the master.
//
// Header-only, so any test program can use it.
#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

namespace testsupport {

class PseudoTerminal
{
public:
    PseudoTerminal()
        : master_(posix_openpt(O_RDWR | O_NOCTTY))
    {
        if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0)
            device_ = QString::fromLocal8Bit(ptsname(master_));
    }
    ~PseudoTerminal()
    {
        if (master_ >= 0)
            ::close(master_);
    }
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    // False when the system gave no pseudo-terminal; device() is empty then.
    bool ok() const { return !device_.isEmpty(); }
    // The terminal side's path, e.g. /dev/pts/7.
    const QString &device() const { return device_; }

    // Everything written to the terminal side so far: waits up to two seconds for `expected`
    // bytes, then briefly for anything that follows them.
    QByteArray received(qsizetype expected)
    {
        QByteArray bytes;
        QElapsedTimer timer;
        timer.start();
        while (true) {
            const int wait = bytes.size() < expected ? 2000 - int(timer.elapsed()) : 50;
            pollfd pfd { master_, POLLIN, 0 };
            if (wait <= 0 || poll(&pfd, 1, wait) <= 0 || !(pfd.revents & POLLIN))
                return bytes;
            char buffer[256];
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0)
                return bytes;
            bytes.append(buffer, n);
        }
    }

private:
    int master_;
    QString device_;
};

} // namespace testsupport

#include "store/ServerLocks.h"

#include "store/Error.h"
#include "store/ServerConnection.h"

namespace store {

namespace {

    // "VE" in the top bits: above every lock number (at most 2^40).
    constexpr qint64 keyPrefix = qint64(0x5645) << 48;

} // namespace

ServerLocks::ServerLocks(ServerConnection &connection)
    : connection_(connection)
{ }

ServerLocks::~ServerLocks()
{
    // The session may outlive this object (a Database closing its locks but
    // keeping the connection), so give back what is held.
    if (!connection_.isConnected())
        return;
    for (const auto &[byte, held] : held_) {
        try {
            if (held.exclusive)
                call("pg_advisory_unlock", byte);
            if (held.shared)
                call("pg_advisory_unlock_shared", byte);
        } catch (const Error &) {
            return;
        }
    }
}

qint64 ServerLocks::key(std::int64_t byte)
{
    return keyPrefix + byte;
}

void ServerLocks::connectionLost()
{
    held_.clear();
    forgetHolds();
}

bool ServerLocks::call(const char *function, std::int64_t byte) const
{
    const ServerResult r = connection_.exec(
        QStringLiteral("SELECT %1($1::bigint)").arg(QLatin1String(function)), { key(byte) });
    return r.rowCount() == 1 && r.value(0, 0).toLongLong() != 0;
}

bool ServerLocks::takeLock(std::int64_t byte, LockMode mode)
{
    Held &held = held_[byte];
    if (mode == LockMode::Exclusive) {
        if (!held.exclusive && !call("pg_try_advisory_lock", byte))
            return false;
        held.exclusive = true;
    } else {
        // Asked only when nothing is held here yet.
        if (!call("pg_try_advisory_lock_shared", byte))
            return false;
        held.shared = true;
    }
    return true;
}

void ServerLocks::weakenLock(std::int64_t byte, bool keepShared) noexcept
{
    const auto it = held_.find(byte);
    if (it == held_.end())
        return;
    Held &held = it->second;
    try {
        if (keepShared && !held.shared) {
            // Our own exclusive hold never conflicts with our shared one.
            held.shared = call("pg_try_advisory_lock_shared", byte);
        }
        if (held.exclusive) {
            call("pg_advisory_unlock", byte);
            held.exclusive = false;
        }
        if (!keepShared && held.shared) {
            call("pg_advisory_unlock_shared", byte);
            held.shared = false;
        }
    } catch (const Error &) {
        // A lost connection took the locks with it; any other failure leaves
        // the lock stronger than asked, which is safe.
    }
    if (!held.shared && !held.exclusive)
        held_.erase(it);
}

bool ServerLocks::conflictElsewhere(std::int64_t byte, LockMode mode) const
{
    const qint64 k = key(byte);
    static const QString sql = QStringLiteral(
        "SELECT 1 FROM pg_locks WHERE locktype = 'advisory'"
        " AND database = (SELECT oid FROM pg_database WHERE datname = current_database())"
        " AND classid = $1::bigint::oid AND objid = $2::bigint::oid AND objsubid = 1"
        " AND pid <> pg_backend_pid() AND granted AND ($3::integer = 1 OR mode = 'ExclusiveLock')"
        " LIMIT 1");
    const ServerResult r = connection_.exec(sql,
        { qint64(quint64(k) >> 32), qint64(quint64(k) & 0xffffffffu),
            qint64(mode == LockMode::Exclusive ? 1 : 0) });
    return r.rowCount() > 0;
}

} // namespace store

#pragma once
#include "store/CompanyLocks.h"

#include <map>

namespace store {

class ServerConnection;

// Locks between copies of the program on a server company, kept as the
// server's advisory locks of the company connection's session. They belong
// to the database, so copies on any computer that use the company meet in
// them, and the server drops them when the session ends: a copy that dies,
// or whose computer drops off the network, leaves no lock behind (once the
// server notices the connection is gone).
//
// Keys: the lock number of CompanyLocks (0 for the company, tableByte() for a
// table) above a fixed prefix, so other users of advisory locks on the same
// database do not collide with ours. See CompanyLocks for the counting.
class ServerLocks : public CompanyLocks
{
public:
    explicit ServerLocks(ServerConnection &connection);
    ~ServerLocks() override;

    // The advisory lock key of a lock number.
    static qint64 key(std::int64_t byte);

    // The connection was lost and its session's locks with it: forgets the
    // holds without asking the server.
    void connectionLost();

protected:
    bool takeLock(std::int64_t byte, LockMode mode) override;
    void weakenLock(std::int64_t byte, bool keepShared) noexcept override;
    bool conflictElsewhere(std::int64_t byte, LockMode mode) const override;

private:
    struct Held
    {
        bool shared = false;
        bool exclusive = false;
    };

    bool call(const char *function, std::int64_t byte) const;

    ServerConnection &connection_;
    std::map<std::int64_t, Held> held_; // what the session holds on the server
};

} // namespace store

/*
 * Picks the kind of lock from the form of the company string: a connection text gets a server
 * connection of its own with locks on it, anything else is taken as a directory for a lock file.
 */
#include "support/OtherCopyLocks.h"

#include "store/LockFile.h"
#include "store/ServerConnection.h"
#include "store/ServerLocks.h"

namespace testsupport {

struct OtherCopyLocks::Server
{
    explicit Server(const QString &text)
        : connection(text)
    { }
    store::ServerConnection connection;
};

OtherCopyLocks::OtherCopyLocks(const QString &companyDir)
{
    if (store::isConnectionText(companyDir)) {
        server_ = std::make_unique<Server>(companyDir);
        locks_ = std::make_unique<store::ServerLocks>(server_->connection);
    } else {
        locks_ = std::make_unique<store::LockFile>(companyDir);
    }
}

OtherCopyLocks::~OtherCopyLocks()
{
    // The locks speak through the connection: they go first.
    locks_.reset();
}

} // namespace testsupport

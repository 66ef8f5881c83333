/*
 * Creates a uniquely named directory under the system's temporary path.
 */
#include "support/TempDir.h"

namespace testsupport {

TempDir::TempDir()
    : dir_(QDir::tempPath() + QStringLiteral("/velmora-XXXXXX"))
{ }

} // namespace testsupport

#pragma once
#include <QString>

namespace testsupport {

// The database server the tests may use: the connection text in the
// environment variable VELMORA_TEST_SERVER (set by .ci/run after
// scripts/pg-test-server.sh start), empty when there is none.
QString testServer();

// The message a server test skips with when there is no server.
inline constexpr const char *noServerMessage
    = "no database server: start one with scripts/pg-test-server.sh start DIR and set "
      "VELMORA_TEST_SERVER to the connection text it prints";

// A fresh, empty database on the test server for one test, dropped again
// (with every connection to it) when the object goes. Requires testServer().
class TempServerDatabase
{
public:
    // Empty, or a copy of the database named `copyOf`.
    explicit TempServerDatabase(const QString &copyOf = {});
    ~TempServerDatabase();
    TempServerDatabase(TempServerDatabase &&other) noexcept;
    TempServerDatabase(const TempServerDatabase &) = delete;
    TempServerDatabase &operator=(const TempServerDatabase &) = delete;

    // The connection text of the new database (keyword form).
    QString connectionText() const { return text_; }
    QString name() const { return name_; }

private:
    QString name_;
    QString text_;
};

} // namespace testsupport

#pragma once

namespace store {

// The SQL dialect of a company's database: SQLite for a company directory,
// PostgreSQL for a company on a database server. Only the store looks at it;
// modules write the SQL both take and call the store's helpers where the two
// differ.
enum class Dialect { sqlite, server };

} // namespace store

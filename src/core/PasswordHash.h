#pragma once
#include <QString>

namespace core {

// Passwords of the `Users` table at rest: PBKDF2-HMAC-SHA256 with a random
// salt, stored as one ASCII text that names its own algorithm and work factor:
//
//     pbkdf2-sha256$<iterations>$<salt, base64>$<key, base64>
//
// Values that are not in this form are plain passwords of older data (the
// import, the sample company); they are compared exactly and should be
// replaced by their hash after the first successful login (needsUpgrade).
// No function here logs or keeps a password.

// Work factor of new hashes. Raising it makes older hashes report
// needsUpgrade, so they are rehashed at their owner's next login.
inline constexpr int passwordHashIterations = 100000;
// Stored hashes claiming more than this are refused as malformed, so a
// doctored row cannot stall the login for hours.
inline constexpr int passwordHashMaxIterations = 10000000;
inline constexpr int passwordSaltBytes = 16;
inline constexpr int passwordKeyBytes = 32;
// Longest stored form: prefix (14) + up to 8 digits + "$" + salt (24) + "$" +
// key (44). A `Password` field must hold at least this many characters.
inline constexpr int passwordHashMaxLength = 92;

// A new stored form of `plain` with a fresh salt. `iterations` must lie in
// 1..passwordHashMaxIterations (std::invalid_argument otherwise); only tests
// should pass anything but the default.
QString hashPassword(const QString &plain, int iterations = passwordHashIterations);

// Whether `stored` is a well-formed stored hash (anything else is plain).
bool isHashed(const QString &stored);

// Whether `plain`, as typed, is the password `stored` holds. Against a hash
// the keys are compared in constant time; against a plain value the texts
// must be equal exactly: letter case and every blank count, and a null value
// counts as empty (the sample company's user has an empty password).
bool verifyPassword(const QString &plain, const QString &stored);

// Whether `stored` should be replaced by hashPassword(typed) once the typed
// password has been verified: a plain value, or a hash weaker than
// `iterations`.
bool needsUpgrade(const QString &stored, int iterations = passwordHashIterations);

} // namespace core

/*
 * Turns a typed password into a salted PBKDF2 text and checks typed passwords against the stored
 * value. isHashed, verifyPassword and needsUpgrade share parse, which accepts just the form
 * hashPassword writes; a value that fails it is handled as plain text.
 */
#include "core/PasswordHash.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QList>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <array>
#include <stdexcept>

namespace core {

namespace {

    const QByteArray prefix = QByteArrayLiteral("pbkdf2-sha256");
    constexpr char separator = '$';

    struct ParsedHash
    {
        int iterations = 0;
        QByteArray salt;
        QByteArray key;
    };

    // Hashing and verifying share this derivation. Changing the digest, the UTF-8 encoding or the
    // key length would stop existing hashes from matching.
    QByteArray deriveKey(const QString &plain, const QByteArray &salt, int iterations)
    {
        return QPasswordDigestor::deriveKeyPbkdf2(
            QCryptographicHash::Sha256, plain.toUtf8(), salt, iterations, passwordKeyBytes);
    }

    // Strict base64: only the canonical padded encoding of exactly `size` bytes.
    bool decodeBase64(const QByteArray &text, qsizetype size, QByteArray &out)
    {
        // Encoding the result again and comparing it with the input leaves one spelling per value,
        // whatever the decoder lets pass. A 16-byte salt must thus be 24 characters long.
        auto decoded
            = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || decoded.decoded.size() != size || decoded.decoded.toBase64() != text)
            return false;
        out = std::move(decoded.decoded);
        return true;
    }

    bool parseIterations(const QByteArray &text, int &out)
    {
        // Digits only, no sign, no leading zero: one spelling per number.
        if (text.isEmpty() || text.size() > 8 || text.front() == '0')
            return false;
        for (char c : text) {
            if (c < '0' || c > '9')
                return false;
        }
        // At most 8 digits fit an int, so this cannot overflow; 99999999 gets this far and is
        // refused by the limit of 10000000.
        const int value = text.toInt();
        if (value < 1 || value > passwordHashMaxIterations)
            return false;
        out = value;
        return true;
    }

    // On failure `out` may be partly filled, for example with the iterations when the salt is bad,
    // so callers use it only after true.
    bool parse(const QString &stored, ParsedHash &out)
    {
        if (stored.size() > passwordHashMaxLength)
            return false;
        for (QChar c : stored) {
            if (c.unicode() > 0x7f)
                return false;
        }
        // The prefix, the digits and base64 contain no '$', so a well-formed value splits into
        // exactly four parts.
        const QList<QByteArray> parts = stored.toLatin1().split(separator);
        return parts.size() == 4 && parts[0] == prefix && parseIterations(parts[1], out.iterations)
            && decodeBase64(parts[2], passwordSaltBytes, out.salt)
            && decodeBase64(parts[3], passwordKeyBytes, out.key);
    }

    // Equal sizes are compared without an early exit; only the size may show.
    bool constantTimeEqual(const QByteArray &a, const QByteArray &b)
    {
        if (a.size() != b.size())
            return false;
        unsigned char diff = 0;
        for (qsizetype i = 0; i < a.size(); ++i)
            diff |= static_cast<unsigned char>(a[i] ^ b[i]);
        return diff == 0;
    }

} // namespace

QString hashPassword(const QString &plain, int iterations)
{
    if (iterations < 1 || iterations > passwordHashMaxIterations)
        throw std::invalid_argument("hashPassword: iterations out of range");
    // The 16 salt bytes are four 32-bit words. passwordSaltBytes must stay a multiple of 4, or the
    // copy below would read past this array.
    std::array<quint32, passwordSaltBytes / sizeof(quint32)> random;
    QRandomGenerator::system()->fillRange(random.data(), random.size());
    const QByteArray salt(reinterpret_cast<const char *>(random.data()), passwordSaltBytes);
    const QByteArray key = deriveKey(plain, salt, iterations);
    return QString::fromLatin1(prefix + separator + QByteArray::number(iterations) + separator
        + salt.toBase64() + separator + key.toBase64());
}

bool isHashed(const QString &stored)
{
    ParsedHash parsed;
    return parse(stored, parsed);
}

bool verifyPassword(const QString &plain, const QString &stored)
{
    ParsedHash parsed;
    // The stored iteration count is used, not the current default, so older hashes still verify
    // after the default is raised.
    if (parse(stored, parsed))
        return constantTimeEqual(deriveKey(plain, parsed.salt, parsed.iterations), parsed.key);
    return constantTimeEqual(plain.toUtf8(), stored.toUtf8());
}

bool needsUpgrade(const QString &stored, int iterations)
{
    ParsedHash parsed;
    // With the default of 100000, a hash of 50000 iterations is due for replacement and one of
    // 200000 is kept.
    return !parse(stored, parsed) || parsed.iterations < iterations;
}

} // namespace core

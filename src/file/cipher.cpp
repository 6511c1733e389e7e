/*
 * Derives and applies the page key of an encrypted household using libsodium's HMAC-SHA512.
 * derive, forFile and fresh all run pbkdf2Sha512 over the password and a 16-byte salt, which is
 * read from the file's first bytes or drawn at random. apply hands the key and salt to the
 * connection as raw-key text, and opens checks page 1's HMAC straight from the file without
 * SQLite. Keys and intermediate buffers are wiped with sodium_memzero once used.
 */
#include "file/cipher.h"

#include "file/error.h"

#include <QFile>
#include <cstring>
#include <sodium.h>
#include <sqlite3.h>

namespace vx::store {

namespace {
constexpr int kPageSize = 4096;
constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;
constexpr int kIvBytes = 16;
constexpr int kHmacBytes = 64;
constexpr int kReserve = kIvBytes + kHmacBytes;
constexpr quint32 kKdfIterations = 256000;
constexpr quint32 kHmacKdfIterations = 2;
constexpr unsigned char kHmacSaltMask = 0x3a;

void initSodium()
{
    // sodium_init runs once per process through the static, and a failed start throws again on
    // every later call.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw StoreError(QStringLiteral("Не удалось подготовить шифрование базы данных."));
}

// PBKDF2 over HMAC-SHA512. The keyed states are made once and copied for every round, so a round
// costs two compressions, as in SQLCipher's own derivation.
QByteArray pbkdf2Sha512(const QByteArray& password, const QByteArray& salt, quint32 iterations, int length)
{
    initSodium();
    crypto_auth_hmacsha512_state keyed;
    crypto_auth_hmacsha512_init(&keyed, reinterpret_cast<const unsigned char*>(password.constData()),
                                size_t(password.size()));
    QByteArray out;
    // Each block gives 64 bytes; for the 32-byte key one block is enough, and only its first 32
    // bytes are kept.
    for (quint32 block = 1; out.size() < length; ++block) {
        const unsigned char index[4] = {static_cast<unsigned char>(block >> 24), static_cast<unsigned char>(block >> 16),
                                        static_cast<unsigned char>(block >> 8), static_cast<unsigned char>(block)};
        unsigned char u[crypto_auth_hmacsha512_BYTES];
        unsigned char t[crypto_auth_hmacsha512_BYTES];
        crypto_auth_hmacsha512_state state = keyed;
        crypto_auth_hmacsha512_update(&state, reinterpret_cast<const unsigned char*>(salt.constData()),
                                      size_t(salt.size()));
        crypto_auth_hmacsha512_update(&state, index, sizeof index);
        crypto_auth_hmacsha512_final(&state, u);
        std::memcpy(t, u, sizeof t);
        // The first HMAC counts as round one, so 256000 iterations run 255999 more rounds here.
        for (quint32 i = 1; i < iterations; ++i) {
            state = keyed;
            crypto_auth_hmacsha512_update(&state, u, sizeof u);
            crypto_auth_hmacsha512_final(&state, u);
            for (size_t j = 0; j < sizeof t; ++j)
                t[j] ^= u[j];
        }
        out.append(reinterpret_cast<const char*>(t), int(std::min<size_t>(sizeof t, size_t(length - out.size()))));
        sodium_memzero(u, sizeof u);
        sodium_memzero(t, sizeof t);
        sodium_memzero(&state, sizeof state);
    }
    sodium_memzero(&keyed, sizeof keyed);
    return out;
}

QByteArray readStart(const QString& path, int bytes)
{
    QFile f(path);
    // An unreadable file yields an empty array, which the callers reject by its size.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(bytes);
}
} // namespace

FileKey FileKey::derive(const QString& password, const QByteArray& salt)
{
    FileKey key;
    key.m_salt = salt;
    QByteArray utf8 = password.toUtf8();
    key.m_key = pbkdf2Sha512(utf8, salt, kKdfIterations, kKeyBytes);
    sodium_memzero(utf8.data(), size_t(utf8.size()));
    return key;
}

FileKey FileKey::forFile(const QString& path, const QString& password)
{
    const QByteArray salt = readStart(path, kSaltBytes);
    // A file shorter than the salt yields an empty, plain key, so encrypts() is false for it.
    if (salt.size() != kSaltBytes)
        return {};
    return derive(password, salt);
}

FileKey FileKey::fresh(const QString& password)
{
    initSodium();
    QByteArray salt(kSaltBytes, '\0');
    randombytes_buf(salt.data(), size_t(salt.size()));
    return derive(password, salt);
}

FileKey::~FileKey()
{
    // QByteArray shares its data between copies, so only a copy that alone owns its bytes wipes
    // them; another FileKey still holding the key keeps it.
    if (!m_key.isEmpty() && m_key.isDetached())
        sodium_memzero(m_key.data(), size_t(m_key.size()));
}

QByteArray FileKey::rawKeyText() const
{
    // A 32-byte key and a 16-byte salt give 64 plus 32 hex digits inside x'…', 99 characters in
    // all.
    return "x'" + m_key.toHex() + m_salt.toHex() + "'";
}

void FileKey::apply(sqlite3* connection) const
{
    if (!encrypts())
        return;
    // The raw-key text holds the key itself, so it is wiped as soon as SQLite has taken it.
    QByteArray text = rawKeyText();
    const int rc = sqlite3_key_v2(connection, "main", text.constData(), int(text.size()));
    sodium_memzero(text.data(), size_t(text.size()));
    if (rc != SQLITE_OK)
        throw StoreError(QStringLiteral("Не удалось подготовить шифрование базы данных."));
}

bool FileKey::opens(const QString& path) const
{
    if (!encrypts())
        return false;
    const QByteArray page = readStart(path, kPageSize);
    // The salt at the start of the file must match this key's before any hashing is spent on it.
    if (page.size() != kPageSize || page.left(kSaltBytes) != m_salt)
        return false;
    QByteArray hmacSalt = m_salt;
    for (char& c : hmacSalt)
        c = char(static_cast<unsigned char>(c) ^ kHmacSaltMask);
    QByteArray hmacKey = pbkdf2Sha512(m_key, hmacSalt, kHmacKdfIterations, kKeyBytes);
    // Page 1 past the salt, up to and with its IV, then the page number little-endian.
    const int signedEnd = kPageSize - kReserve + kIvBytes;
    const unsigned char pageNumber[4] = {1, 0, 0, 0};
    crypto_auth_hmacsha512_state state;
    crypto_auth_hmacsha512_init(&state, reinterpret_cast<const unsigned char*>(hmacKey.constData()),
                                size_t(hmacKey.size()));
    crypto_auth_hmacsha512_update(&state, reinterpret_cast<const unsigned char*>(page.constData()) + kSaltBytes,
                                  size_t(signedEnd - kSaltBytes));
    crypto_auth_hmacsha512_update(&state, pageNumber, sizeof pageNumber);
    unsigned char mac[kHmacBytes];
    crypto_auth_hmacsha512_final(&state, mac);
    sodium_memzero(hmacKey.data(), size_t(hmacKey.size()));
    // sodium_memcmp takes the same time however many bytes match.
    return sodium_memcmp(mac, page.constData() + signedEnd, kHmacBytes) == 0;
}

bool mayBeEncrypted(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = f.size();
    // A plain SQLite file begins with its 16-byte header string, so only files without it and
    // sized in whole pages qualify.
    return size >= kPageSize && size % kPageSize == 0 && !f.read(16).startsWith(QByteArrayLiteral("SQLite format 3\0"));
}

QString sqliteVersionText()
{
    return QStringLiteral("SQLite %1, %2").arg(QString::fromLatin1(sqlite3_libversion()), QString::fromLatin1(sqlite3mc_version()));
}

} // namespace vx::store

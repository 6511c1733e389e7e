#pragma once

#include <QByteArray>
#include <QString>

struct sqlite3;

// A household with a password is encrypted page by page in the SQLCipher 4 scheme (AES-256,
// HMAC-SHA512, a key made from the password with PBKDF2-HMAC-SHA512 256,000 times and the
// file's 16-byte salt, 4096-byte pages), so SQLCipher tools open it with the password. A
// household without one is a plain SQLite file.
namespace vx::store {

// What the pass table holds in an encrypted household: the file's key is the password, and
// nothing else of it is stored.
inline const QString kPasswordIsKey = QStringLiteral("*");

// The raw key of one encrypted file. Deriving it takes a noticeable moment, so it is made once
// per opening and handed to every connection (readers, backups) as it is. Empty: a plain file.
class FileKey {
public:
    FileKey() = default;
    // The key the password gives for the file at path (its salt is the first 16 bytes).
    static FileKey forFile(const QString& path, const QString& password);
    // A key with a new random salt, for a file written anew.
    static FileKey fresh(const QString& password);
    static FileKey derive(const QString& password, const QByteArray& salt);
    ~FileKey();
    FileKey(const FileKey&) = default;
    FileKey& operator=(const FileKey&) = default;

    bool encrypts() const { return !m_key.isEmpty(); }
    const QByteArray& salt() const { return m_salt; }
    // SQLCipher's raw-key form, x'KEY SALT' in hex, which bypasses the derivation.
    QByteArray rawKeyText() const;
    // Keys connection's main database; a plain key leaves it unencrypted.
    void apply(sqlite3* connection) const;
    // Whether this key opens the file at path: page 1's HMAC checked without SQLite, so a wrong
    // password reads nothing more and writes nothing.
    bool opens(const QString& path) const;

    bool operator==(const FileKey& other) const { return m_key == other.m_key && m_salt == other.m_salt; }

private:
    QByteArray m_key;
    QByteArray m_salt;
};

// A file that does not start with the SQLite header but could be an encrypted household: a
// whole number of 4096-byte pages. Only a password can tell.
bool mayBeEncrypted(const QString& path);

// The version of the linked SQLite and of its encryption, for the About window and tests.
QString sqliteVersionText();

} // namespace vx::store

#include "file/password.h"

#include "file/error.h"

#include <sodium.h>

namespace vx::store {

namespace {
void initSodium()
{
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw StoreError(QStringLiteral("Не удалось подготовить шифрование пароля."));
}
} // namespace

QString hashPassword(const QString& password)
{
    initSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw StoreError(QStringLiteral("Недостаточно памяти, чтобы установить пароль."));
    return QString::fromLatin1(out);
}

bool isPasswordHash(const QString& stored)
{
    return stored.startsWith(QLatin1String(crypto_pwhash_STRPREFIX));
}

bool passwordMatches(const QString& stored, const QString& typed)
{
    if (stored == kNoPassword)
        return true;
    initSodium();
    const QByteArray utf8 = typed.toUtf8();
    if (isPasswordHash(stored)) {
        const QByteArray hash = stored.toLatin1();
        return crypto_pwhash_str_verify(hash.constData(), utf8.constData(),
                                        static_cast<unsigned long long>(utf8.size())) == 0;
    }
    // A value that is not a hash is a password kept in the clear by an older file: compare it
    // exactly, in constant time; the caller replaces it with a hash once the file is open.
    const QByteArray plain = stored.toUtf8();
    return plain.size() == utf8.size() && sodium_memcmp(plain.constData(), utf8.constData(), size_t(plain.size())) == 0;
}

} // namespace vx::store

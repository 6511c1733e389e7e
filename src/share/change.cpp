/*
 * Turns a Change into the bytes of a change file and back. encodeFile writes the magic, a header
 * from header(), the body from encodeBody and a checksum over all of it. The body is sealed by
 * seal when a secret is given, with the header bytes as associated data. decodeFile checks these
 * pieces in reverse order before it trusts any field. sodiumReady must succeed before libsodium is
 * used.
 */
#include "share/change.h"

#include <QDataStream>
#include <QIODevice>
#include <sodium.h>

namespace vx::share {

namespace {

const QByteArray kMagic = QByteArrayLiteral("VXC1");
constexpr int kChecksumBytes = 32;
constexpr int kStreamVersion = QDataStream::Qt_6_0;

bool sodiumReady()
{
    // A function-local static, so sodium_init runs once; a failure is remembered, and every later
    // call reports it too.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

QByteArray checksum(const QByteArray& bytes)
{
    QByteArray out(kChecksumBytes, Qt::Uninitialized);
    // Unkeyed BLAKE2b over the whole buffer: it tells a cut-short or altered file from a whole
    // one, not who wrote it.
    crypto_generichash(reinterpret_cast<unsigned char*>(out.data()), kChecksumBytes,
                       reinterpret_cast<const unsigned char*>(bytes.constData()), quint64(bytes.size()), nullptr, 0);
    return out;
}

QByteArray header(const Change& c, bool sealed)
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setVersion(kStreamVersion);
    // These bytes are both the stored header and the seal's associated data, so altering any
    // header field, the sealed flag included, makes open fail.
    s << c.household << c.device << c.seq << c.hlc << c.seen << sealed;
    return out;
}

QByteArray seal(const QByteArray& plain, const QByteArray& ad, const QByteArray& key)
{
    // The layout is the nonce, then the ciphertext with its tag: a 100-byte body gives 24 + 100 +
    // 16 = 140 bytes.
    QByteArray out(crypto_aead_xchacha20poly1305_ietf_NPUBBYTES + plain.size()
                       + crypto_aead_xchacha20poly1305_ietf_ABYTES,
                   Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    randombytes_buf(nonce, crypto_aead_xchacha20poly1305_ietf_NPUBBYTES);
    unsigned long long written = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        nonce + crypto_aead_xchacha20poly1305_ietf_NPUBBYTES, &written,
        reinterpret_cast<const unsigned char*>(plain.constData()), quint64(plain.size()),
        reinterpret_cast<const unsigned char*>(ad.constData()), quint64(ad.size()), nullptr, nonce,
        reinterpret_cast<const unsigned char*>(key.constData()));
    out.resize(crypto_aead_xchacha20poly1305_ietf_NPUBBYTES + qsizetype(written));
    return out;
}

std::optional<QByteArray> open(const QByteArray& sealed, const QByteArray& ad, const QByteArray& key)
{
    const int nonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
    // Input shorter than nonce plus tag cannot hold even an empty body, and a key of another
    // length is refused.
    if (key.size() != kSecretBytes || sealed.size() < nonceBytes + int(crypto_aead_xchacha20poly1305_ietf_ABYTES))
        return std::nullopt;
    QByteArray plain(sealed.size() - nonceBytes, Qt::Uninitialized);
    unsigned long long length = 0;
    const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.constData());
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            reinterpret_cast<unsigned char*>(plain.data()), &length, nullptr, nonce + nonceBytes,
            quint64(sealed.size() - nonceBytes), reinterpret_cast<const unsigned char*>(ad.constData()),
            quint64(ad.size()), nonce, reinterpret_cast<const unsigned char*>(key.constData()))
        != 0)
        return std::nullopt;
    plain.resize(qsizetype(length));
    return plain;
}

} // namespace

QByteArray encodeBody(const Change& c)
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setVersion(kStreamVersion);
    s << c.changeset << qint32(c.renames.size());
    for (const Rename& r : c.renames)
        s << r.what << r.from << r.to;
    s << qint32(c.updated.size());
    for (const RowImage& r : c.updated)
        s << r.table << r.id << r.columns << r.values;
    return out;
}

bool decodeBody(const QByteArray& body, Change& c)
{
    QDataStream s(body);
    s.setVersion(kStreamVersion);
    qint32 renames = 0, updated = 0;
    s >> c.changeset >> renames;
    // A negative count only comes from damaged bytes, and it is refused rather than read as zero.
    if (s.status() != QDataStream::Ok || renames < 0)
        return false;
    c.renames.clear();
    // The loop stops as soon as the stream fails, and the status checks after it turn that into
    // false.
    for (qint32 i = 0; i < renames && s.status() == QDataStream::Ok; ++i) {
        Rename r;
        s >> r.what >> r.from >> r.to;
        c.renames << r;
    }
    s >> updated;
    if (s.status() != QDataStream::Ok || updated < 0)
        return false;
    c.updated.clear();
    for (qint32 i = 0; i < updated && s.status() == QDataStream::Ok; ++i) {
        RowImage r;
        s >> r.table >> r.id >> r.columns >> r.values;
        if (r.columns.size() != r.values.size())
            return false;
        c.updated << r;
    }
    return s.status() == QDataStream::Ok && s.atEnd();
}

QByteArray encodeFile(const Change& c, const QByteArray& secret)
{
    if (!sodiumReady())
        throw std::runtime_error("libsodium");
    // An empty secret writes the body in the clear, and the header's sealed flag records that.
    const bool sealed = !secret.isEmpty();
    const QByteArray head = header(c, sealed);
    const QByteArray body = encodeBody(c);
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setVersion(kStreamVersion);
    s.writeRawData(kMagic.constData(), int(kMagic.size()));
    s << head << (sealed ? seal(body, head, secret) : body);
    // The checksum covers the magic, header and body, and is appended raw as the last 32 bytes.
    out += checksum(out);
    return out;
}

std::optional<Change> decodeFile(const QByteArray& bytes, const QByteArray& secret, const QString& household)
{
    // The smallest possible file is the 4-byte magic plus the 32-byte checksum.
    if (!sodiumReady() || bytes.size() < kMagic.size() + kChecksumBytes || !bytes.startsWith(kMagic))
        return std::nullopt;
    const QByteArray content = bytes.left(bytes.size() - kChecksumBytes);
    if (checksum(content) != bytes.right(kChecksumBytes))
        return std::nullopt;
    QDataStream s(content.mid(kMagic.size()));
    s.setVersion(kStreamVersion);
    QByteArray head, payload;
    s >> head >> payload;
    if (s.status() != QDataStream::Ok || !s.atEnd())
        return std::nullopt;
    Change c;
    bool sealed = false;
    QDataStream h(head);
    h.setVersion(kStreamVersion);
    h >> c.household >> c.device >> c.seq >> c.hlc >> c.seen >> sealed;
    // The file must belong to the given household, have a seq of at least 1, and be sealed exactly
    // when a secret is given, so an unsealed file is refused while a secret is set, and the other
    // way round.
    if (h.status() != QDataStream::Ok || c.household != household || c.seq < 1 || sealed != !secret.isEmpty())
        return std::nullopt;
    if (sealed) {
        // Decryption also authenticates the header bytes read above, so a header moved from
        // another file is refused.
        const auto plain = open(payload, head, secret);
        if (!plain)
            return std::nullopt;
        payload = *plain;
    }
    if (!decodeBody(payload, c))
        return std::nullopt;
    return c;
}

QByteArray randomSecret()
{
    if (!sodiumReady())
        throw std::runtime_error("libsodium");
    QByteArray out(kSecretBytes, Qt::Uninitialized);
    randombytes_buf(out.data(), size_t(out.size()));
    return out;
}

QString randomHousehold()
{
    // Hex of the first 16 random bytes, so a household name is 32 characters from 0-9 and a-f.
    return QString::fromLatin1(randomSecret().left(16).toHex());
}

} // namespace vx::share

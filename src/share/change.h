#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace vx::share {

// An account or a kind renamed, with every row that carried the old name (store/change_listener.h).
struct Rename {
    QString what;
    QString from;
    QString to;
};

// A whole row of a household table as it stood after a change (an updated row, so a computer
// that deleted it can still keep the change as a conflict).
struct RowImage {
    QString table;
    qint64 id = 0;
    QStringList columns;
    QVariantList values;
};

// One committed action of one computer, as its change file carries it.
struct Change {
    QString household;           // which shared household
    qint64 device = 0;           // the computer's number
    qint64 seq = 0;              // its place in that computer's series, from 1
    qint64 hlc = 0;              // clock.h
    QMap<qint64, qint64> seen;   // the others' changes it had taken in (computer -> last seq)
    QByteArray changeset;        // SQLite's session changeset of the household's tables
    QList<Rename> renames;
    QList<RowImage> updated;
};

// The change without its header, as this computer keeps its own until they are written out.
QByteArray encodeBody(const Change& change);
bool decodeBody(const QByteArray& body, Change& into);

// A change file: "VXC1", the header, the body (sealed with the household's sharing key:
// XChaCha20-Poly1305, over the header too), and a BLAKE2b checksum of all of it, so a
// copy the sync tool has not finished is told from a whole one.
QByteArray encodeFile(const Change& change, const QByteArray& secret);
// Nothing for a file cut short, damaged, sealed with another key, or of another household.
std::optional<Change> decodeFile(const QByteArray& bytes, const QByteArray& secret, const QString& household);

inline constexpr int kSecretBytes = 32;
QByteArray randomSecret();
QString randomHousehold();

} // namespace vx::share

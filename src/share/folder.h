#pragma once

#include "share/change.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace vx::share {

// The sync folder's layout: each computer's change files in a folder named by its number
// (DEVICE/000000000001.vxc ...) and starting copies of the household in start/ (HLC-DEVICE.vxl).
// Files are written under a temporary name and renamed when whole; the sync tool may still
// deliver them late, twice, cut short or out of order, which the reader tells.
QString changePath(const QString& folder, qint64 device, qint64 seq);
QString startFolder(const QString& folder);
// Writes a change file whole or not at all; throws StoreError with a Russian message.
void writeChangeFile(const QString& folder, const Change& change, const QByteArray& secret);
// The file's bytes; empty when it is missing or unreadable.
QByteArray readChangeFile(const QString& folder, qint64 device, qint64 seq);
// The computers with a folder of change files.
std::vector<qint64> devicesIn(const QString& folder);
// The highest seq whose file is present for a computer (0 for none).
qint64 lastSeqIn(const QString& folder, qint64 device);
// Starting copies, newest first.
QStringList startingCopies(const QString& folder);
// A computer's report of what it has taken in (DEVICE/seen), so whole series can be removed.
void writeSeenFile(const QString& folder, qint64 device, const QMap<qint64, qint64>& seen, const QByteArray& secret,
                   const QString& household);
QMap<qint64, qint64> readSeenFile(const QString& folder, qint64 device, const QByteArray& secret, const QString& household);

} // namespace vx::share

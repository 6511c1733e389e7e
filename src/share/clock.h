#pragma once

#include <QDateTime>
#include <QtGlobal>

namespace vx::share {

// A hybrid logical clock: milliseconds since the epoch above kCounterBits, a counter below. A
// computer's stamps only grow, and a change made after seeing another's is stamped later than
// it, whatever the two computers' clocks say.
inline constexpr int kCounterBits = 16;

// The stamp for a change made here, after the last one this computer made or saw.
qint64 tick(qint64 last, qint64 nowMs);
// The clock after seeing another computer's stamp.
qint64 received(qint64 last, qint64 remote);
// When a stamp was made (by its computer's clock), in local time.
QDateTime timeOf(qint64 stamp);
qint64 nowMs();

// What orders two versions: the stamp, and the computer's number between equal stamps.
struct Stamp {
    qint64 hlc = 0;
    qint64 device = 0;
    friend bool operator<(const Stamp& a, const Stamp& b)
    {
        return a.hlc != b.hlc ? a.hlc < b.hlc : a.device < b.device;
    }
    friend bool operator==(const Stamp& a, const Stamp& b) { return a.hlc == b.hlc && a.device == b.device; }
};

} // namespace vx::share

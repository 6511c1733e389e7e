/*
 * Stamps keep milliseconds above 16 counter bits; tick raises the counter when the wall clock has
 * not passed the last stamp.
 */
#include "share/clock.h"

#include <algorithm>

namespace vx::share {

qint64 tick(qint64 last, qint64 now)
{
    return std::max(last + 1, now << kCounterBits);
}

qint64 received(qint64 last, qint64 remote)
{
    return std::max(last, remote);
}

QDateTime timeOf(qint64 stamp)
{
    return QDateTime::fromMSecsSinceEpoch(stamp >> kCounterBits);
}

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace vx::share

/*
 * Builds store::Entry values the way the editor panel hands them in: moneyEntry sets the fields
 * every type shares, and transferEntry builds on it.
 */
#pragma once

#include "store/entries.h"

namespace vx::test {

// An entry as the editor panel hands it in.
inline store::Entry moneyEntry(store::EntryType type, const QDate& date, const QString& kind, store::Money amount,
                               const QString& comment = QString())
{
    store::Entry e;
    e.type = type;
    e.date = date;
    e.kind = kind;
    e.amount = amount;
    e.comment = comment;
    return e;
}

inline store::Entry transferEntry(const QDate& date, const QString& source, const QString& target, store::Money amount)
{
    // A transfer has an empty kind and no comment; only source and target are set on top.
    store::Entry e = moneyEntry(store::EntryType::Transfer, date, QString(), amount);
    e.source = source;
    e.target = target;
    return e;
}

} // namespace vx::test

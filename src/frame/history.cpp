/*
 * Keeps the visited entries in a vector with an index to the current one, which is -1 when the
 * history is empty. push cuts off everything after the index before appending. Back and Forward
 * are first read with peek, then taken with step.
 */
#include "frame/history.h"

namespace vx::frame {

void History::clear()
{
    m_entries.clear();
    m_index = -1;
}

const HistoryEntry* History::current() const
{
    return m_index >= 0 && m_index < size() ? &m_entries[size_t(m_index)] : nullptr;
}

QString History::currentKey() const
{
    const HistoryEntry* e = current();
    return e ? e->key : QString();
}

void History::dropForward()
{
    // Keeps entries 0 to m_index: with 5 entries at index 2, three remain, and at -1 the vector
    // empties.
    m_entries.resize(size_t(m_index + 1));
}

void History::push(const HistoryEntry& entry)
{
    dropForward();
    m_entries.push_back(entry);
    m_index = size() - 1;
}

bool History::sectionLink(const QString& key)
{
    if (currentKey() == key)
        return false;
    push({key, QString()});
    return true;
}

bool History::home()
{
    // The forward entries are dropped even when home returns false.
    dropForward();
    if (currentKey() == QLatin1String("main"))
        return false;
    push({QStringLiteral("main"), QString()});
    return true;
}

std::optional<HistoryEntry> History::peekBack() const
{
    if (!canGoBack())
        return std::nullopt;
    return m_entries[size_t(m_index - 1)];
}

std::optional<HistoryEntry> History::peekForward() const
{
    if (!canGoForward())
        return std::nullopt;
    return m_entries[size_t(m_index + 1)];
}

void History::stepBack()
{
    if (canGoBack())
        --m_index;
}

void History::stepForward()
{
    if (canGoForward())
        ++m_index;
}

} // namespace vx::frame

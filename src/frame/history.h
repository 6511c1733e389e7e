#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace vx::frame {

// One visited page: its key (win), title (opt) and the report parameters (opt1–opt3).
struct HistoryEntry {
    QString key;
    QString title;
    QString opt1 = {}, opt2 = {}, opt3 = {};
    bool operator==(const HistoryEntry&) const = default;
};

// The browser-like page history. Plain data: the frame decides what to show from the answers.
class History {
public:
    void clear();
    int index() const { return m_index; } // winindex; -1 when empty
    int size() const { return int(m_entries.size()); }
    const std::vector<HistoryEntry>& entries() const { return m_entries; }
    const HistoryEntry* current() const;
    QString currentKey() const;

    bool canGoBack() const { return m_index > 0; }
    bool canGoForward() const { return m_index >= 0 && m_index < size() - 1; }

    // Forward navigation: drops the entries after the current one and appends this one.
    void push(const HistoryEntry& entry);
    // Section link: false (nothing happens) when the current entry already has this key.
    bool sectionLink(const QString& key);
    // Home: drops the forward entries; false when the current entry is already the home page.
    bool home();
    // The entry Back or Forward would show, without moving.
    std::optional<HistoryEntry> peekBack() const;
    std::optional<HistoryEntry> peekForward() const;
    // Moves after the frame has shown the entry.
    void stepBack();
    void stepForward();

private:
    void dropForward();
    std::vector<HistoryEntry> m_entries;
    int m_index = -1;
};

} // namespace vx::frame

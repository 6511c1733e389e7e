#pragma once

#include "store/import/statement.h"

#include <QHash>
#include <QString>
#include <array>
#include <vector>

// Kinds proposed for statement rows from what the household did before: the kind used most for the
// same counterpart, else the kind of the most alike earlier text. Imported entries keep the bank's
// text as their comment, so a statement filed once (and every correction made in its preview)
// teaches the next one without a table of its own.
namespace vx::store {

class Database;

// The counterpart a bank's text names, for comparing: letters in lower case, ё as е, digits and
// card masks ("*1234", "XX1234"), the city and country words banks append, punctuation and extra
// spaces gone. "ПЯТЁРОЧКА 4512 МОСКВА RUS" and "Пятерочка 118" give "пятерочка".
QString counterpartKey(const QString& text);

class KindHistory {
public:
    // One earlier entry: its text (a bank's or the user's comment), side and kind.
    void add(const QString& text, bool income, const QString& kind, int times = 1);

    struct Guess {
        QString kind;     // empty when nothing is known
        bool exact = false; // the same counterpart; else an alike text
        QString like;     // the alike text's counterpart (for "похоже на ...")
    };
    Guess guess(const QString& text, bool income) const;
    bool empty() const { return m_byKey[0].isEmpty() && m_byKey[1].isEmpty(); }

private:
    using Counts = QHash<QString, int>; // kind → times
    std::array<QHash<QString, Counts>, 2> m_byKey;          // per side (income = 1): counterpart → kinds
    std::array<QHash<QString, QStringList>, 2> m_byWord;   // per side: a word → counterparts holding it
};

// The household's income and expense entries with a comment, the latest first and at most
// kHistoryEntries of them (so that a household of millions of rows answers as fast as a small one).
// Transfers and debt rows teach nothing. control may stop it (StatementCancelled).
inline constexpr int kHistoryEntries = 200'000;
KindHistory loadKindHistory(const Database& db, ReadControl* control = nullptr);

} // namespace vx::store

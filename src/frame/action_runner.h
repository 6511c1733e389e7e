#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <type_traits>

namespace vx::store { class Database; }

namespace vx::frame {

class Prompter;

// Runs every user action. An action that writes runs in one transaction on the open file; if
// it fails, everything it wrote is rolled back and the error's message is shown. No slot needs
// a try/catch of its own. What a completed action wrote is kept in the file's undo history
// under the action's name ("создание записи"), shown in the "Правка" menu.
class ActionRunner {
public:
    explicit ActionRunner(Prompter& prompter) : m_prompter(prompter) {}

    // Returns true when the action completed. Without a database the action only reads, and a
    // failure says that reading failed. A write is kept in the file's undo history under name;
    // without one the step is called "изменение".
    bool run(store::Database* db, const std::function<void()>& action);
    bool run(store::Database* db, const QString& name, const std::function<void()>& action);
    // As run with a database, the action on another thread while the caller's event loop turns, so
    // that the window is drawn and a "Отмена" of the caller's can be pressed. Nothing else may use
    // db until it returns (a modal dialog calls it with its own buttons disabled).
    bool runOffThread(store::Database& db, const QString& name, const std::function<void()>& action);
    // True while runOffThread's action runs: the database is its alone.
    bool isBusy() const { return m_offThread > 0; }
    // A read that gives back what f returns; nothing when it failed, the failure said as for run
    // without a database.
    template <typename F>
    [[nodiscard]] auto read(F&& f) -> std::optional<std::invoke_result_t<F&>>
    {
        std::optional<std::invoke_result_t<F&>> out;
        guardedRead([&] { out.emplace(f()); });
        return out;
    }
    // A read whose failure the caller gathers with others into one message: the failure's text
    // (the store's Russian message, or the database engine's own words), nothing when it worked.
    [[nodiscard]] static std::optional<QString> tryRead(const std::function<void()>& action);
    // Says that a read failed, with tryRead's words as the detail (a read run on another thread).
    void readFailed(const QString& detail);
    // For actions that change which file is open: no transaction, the same error handling.
    bool runFileCommand(const std::function<void()>& action);

    // Take back or do again the last step of db's undo history; a refusal is said. True when applied.
    bool undo(store::Database* db);
    bool redo(store::Database* db);
    // Called whenever an undo history gained or lost a step.
    void setHistoryListener(std::function<void()> listener) { m_historyChanged = std::move(listener); }

private:
    bool guarded(const std::function<void()>& action, const QString& engineFailure);
    bool guardedRead(const std::function<void()>& action);
    bool step(store::Database* db, bool back); // undo or redo
    void historyChanged();
    Prompter& m_prompter;
    std::function<void()> m_historyChanged;
    int m_offThread = 0;
};

} // namespace vx::frame

#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace vx::store { class Database; }

namespace vx::frame {

class Prompter;

// Runs every user action. An action that writes runs in one transaction on the open file; if
// it fails, everything it wrote is rolled back and the error's message is shown. No slot needs
// a try/catch of its own.
class ActionRunner {
public:
    explicit ActionRunner(Prompter& prompter) : m_prompter(prompter) {}

    // Returns true when the action completed. Without a database the action only reads, and a
    // failure says that reading failed.
    bool run(store::Database* db, const std::function<void()>& action);
    // A read whose failure the caller gathers with others into one message: the failure's text
    // (the store's Russian message, or the database engine's own words), nothing when it worked.
    static std::optional<QString> tryRead(const std::function<void()>& action);
    // For actions that change which file is open: no transaction, the same error handling.
    bool runFileCommand(const std::function<void()>& action);

private:
    bool guarded(const std::function<void()>& action, const QString& engineFailure);
    Prompter& m_prompter;
};

} // namespace vx::frame

/*
 * Answers the prompter's dialogs from queues a test fills in advance. Each asking method records
 * what it was shown, then pops the next reply through take. A dialog with no reply left is logged
 * in unexpected and cancelled. allUsed then tells whether the script matched the run exactly.
 */
#include "support/scripted_prompter.h"

namespace vx::test {

namespace {
// Replies are taken front first, so a test queues them in the order the dialogs come up. An empty
// queue returns fallback, for example false, meaning No, for a question.
template <typename T>
T take(std::deque<T>& q, QStringList& unexpected, const QString& what, T fallback)
{
    if (q.empty()) {
        unexpected << what;
        return fallback;
    }
    T v = q.front();
    q.pop_front();
    return v;
}
} // namespace

void ScriptedPrompter::message(const QString& title, const QString& text, Icon)
{
    messages << title + QLatin1Char('|') + text;
}

bool ScriptedPrompter::question(const QString& title, const QString& text)
{
    questions << title + QLatin1Char('|') + text;
    return take(answers, unexpected, QStringLiteral("question: ") + text, false);
}

std::optional<QString> ScriptedPrompter::askPassword(const QString& typedBefore)
{
    passwordsShownAgain << typedBefore;
    // The hook runs before the reply is taken, so it can still queue the reply for this very
    // prompt.
    if (beforePassword)
        beforePassword();
    return take(passwords, unexpected, QStringLiteral("password"), std::optional<QString>());
}

std::optional<QString> ScriptedPrompter::askNewPassword()
{
    return take(newPasswords, unexpected, QStringLiteral("new password"), std::optional<QString>());
}

QString ScriptedPrompter::openFileName(const QString& title, const QString&)
{
    return take(openFiles, unexpected, QStringLiteral("open: ") + title, QString());
}

QString ScriptedPrompter::saveFileName(const QString& title, const QString&, const QString& preset)
{
    savePresets << preset;
    return take(saveFiles, unexpected, QStringLiteral("save: ") + title, QString());
}

QString ScriptedPrompter::folderName(const QString& title, const QString&)
{
    return take(folders, unexpected, QStringLiteral("folder: ") + title, QString());
}

bool ScriptedPrompter::allUsed() const
{
    return passwords.empty() && newPasswords.empty() && answers.empty() && openFiles.empty() && saveFiles.empty()
        && folders.empty() && unexpected.isEmpty();
}

} // namespace vx::test

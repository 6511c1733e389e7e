#pragma once

#include "frame/prompter.h"

#include <QStringList>
#include <deque>
#include <functional>

namespace vx::test {

// Answers given in advance, in order. A prompt with no answer left is recorded in unexpected
// and cancelled, so a test sees it instead of hanging on a modal dialog.
class ScriptedPrompter : public frame::Prompter {
public:
    std::deque<std::optional<QString>> passwords;    // enterpassword replies; nullopt = Отмена
    std::deque<std::optional<QString>> newPasswords; // enterpass replies
    std::deque<bool> answers;                        // questions: true = Yes
    std::deque<QString> openFiles, saveFiles;        // file choosers; "" = cancelled
    std::deque<QString> folders;                     // folder choosers; "" = cancelled

    QStringList messages;      // "title|text" of every message shown
    QStringList questions;
    QStringList passwordsShownAgain; // what enterpassword showed as already typed
    QStringList unexpected;
    QStringList savePresets; // what each save chooser was told to propose
    std::function<void()> beforePassword; // runs as enterpassword comes up

    void message(const QString& title, const QString& text, Icon icon) override;
    bool question(const QString& title, const QString& text) override;
    std::optional<QString> askPassword(const QString& typedBefore) override;
    std::optional<QString> askNewPassword() override;
    QString openFileName(const QString& title, const QString& filter) override;
    QString saveFileName(const QString& title, const QString& filter, const QString& preset) override;
    QString folderName(const QString& title, const QString& start) override;

    bool allUsed() const;
};

} // namespace vx::test

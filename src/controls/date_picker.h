#pragma once

#include <QDate>
#include <QDateEdit>
#include <QPointer>
#include <QValidator>
#include <functional>
#include <optional>

namespace vx::controls {

// A date typed whole: "29.02.2024", "29022024", "29.2.24", "290224", "5.3" (this year),
// "7" (a day of the shown month). Any of ".,/- " separates. Nothing or an impossible date
// (31.04.2025) gives nullopt. shown supplies the month and year a short form leaves out.
std::optional<QDate> parseTypedDate(const QString& typed, const QDate& shown);

// The date field of the editors: "dd.MM.yyyy" with a drop-down calendar in Russian, whatever the
// system's language. Digits and separators typed into it build a whole date, taken when the
// field is left (Tab, Enter, a click elsewhere); an impossible date is refused with a message and
// the field keeps the focus. The arrow keys still step the day, month or year under the caret;
// Tab leaves the field for the next one.
class DatePicker : public QDateEdit {
    Q_OBJECT
public:
    explicit DatePicker(QWidget* parent = nullptr);

    // Shows a refusal (title, text) over the field; the frame routes it through its Prompter.
    using MessageHandler = std::function<void(QWidget* field, const QString& title, const QString& text)>;
    static void setMessageHandler(MessageHandler handler);

    // Takes what was typed, if anything; false (after the message) when it is no date.
    bool commitTyped();
    bool isTyping() const { return !m_typed.isEmpty(); }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void showTyped();
    void dropTyped();
    void refuse(const QString& typed);
    // What was typed as a date within the field's range; nothing when it is none.
    std::optional<QDate> typedDate() const;
    void restoreValidator();
    void showDate(const QDate& before, const QDate& after);

    QString m_typed; // what the user typed since entering the field or the last date taken
    QPointer<const QValidator> m_validator; // the field's own, set aside while typing
};

} // namespace vx::controls

#include "controls/date_picker.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTimer>

namespace vx::controls {

namespace {
DatePicker::MessageHandler& messageHandler()
{
    static DatePicker::MessageHandler handler;
    return handler;
}

bool isSeparator(QChar c)
{
    return c == u'.' || c == u',' || c == u'/' || c == u'-' || c == u' ';
}

int yearOf(const QString& digits)
{
    // Two digits mean this century, as people write "29.02.24".
    return digits.size() == 2 ? 2000 + digits.toInt() : digits.toInt();
}
} // namespace

std::optional<QDate> parseTypedDate(const QString& typed, const QDate& shown)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    int day = 0, month = shown.month(), year = shown.year();
    bool separated = false;
    for (QChar c : text)
        separated = separated || isSeparator(c);
    if (separated) {
        const QStringList parts = text.split(QRegularExpression(QStringLiteral("[.,/\\- ]")));
        if (parts.size() < 2 || parts.size() > 3)
            return std::nullopt;
        if (parts[0].isEmpty() || parts[0].size() > 2 || parts[1].isEmpty() || parts[1].size() > 2)
            return std::nullopt;
        day = parts[0].toInt();
        month = parts[1].toInt();
        if (parts.size() == 3) {
            if (parts[2].size() != 2 && parts[2].size() != 4)
                return std::nullopt;
            year = yearOf(parts[2]);
        }
    } else {
        switch (text.size()) {
        case 1:
        case 2: day = text.toInt(); break;
        case 4: day = text.left(2).toInt(); month = text.mid(2, 2).toInt(); break;
        case 6: day = text.left(2).toInt(); month = text.mid(2, 2).toInt(); year = yearOf(text.mid(4)); break;
        case 8: day = text.left(2).toInt(); month = text.mid(2, 2).toInt(); year = text.mid(4).toInt(); break;
        default: return std::nullopt;
        }
    }
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

DatePicker::DatePicker(QWidget* parent) : QDateEdit(parent)
{
    // The calendar takes its month and day names from this locale.
    setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    setCalendarPopup(true);
    // What is typed stays text until it is taken whole: Qt would otherwise read "29.02.2" as
    // the 28th of a common year while the user is still typing.
    setKeyboardTracking(false);
}

void DatePicker::setMessageHandler(MessageHandler handler)
{
    messageHandler() = std::move(handler);
}

void DatePicker::showTyped()
{
    // The field's own validator would mend the text as it is shown (31.04 into 30.04).
    if (lineEdit()->validator()) {
        m_validator = lineEdit()->validator();
        lineEdit()->setValidator(nullptr);
    }
    lineEdit()->setText(m_typed);
    lineEdit()->setCursorPosition(int(m_typed.size()));
}

void DatePicker::dropTyped()
{
    if (m_typed.isEmpty())
        return;
    m_typed.clear();
    showDate(date(), date());
}

// Draws the date anew through the field's own path, so its idea of the text and of the day,
// month and year sections matches what is shown; dateChanged comes only for a new date.
void DatePicker::showDate(const QDate& before, const QDate& after)
{
    lineEdit()->setText(textFromDateTime(dateTime()));
    restoreValidator();
    {
        const QSignalBlocker quiet(this);
        setDate(after.addDays(after < maximumDate() ? 1 : -1));
        if (before == after)
            setDate(after);
    }
    setDate(after);
    setSelectedSection(QDateTimeEdit::DaySection);
}

void DatePicker::restoreValidator()
{
    if (m_validator && !lineEdit()->validator())
        lineEdit()->setValidator(m_validator);
}

void DatePicker::refuse(const QString& typed)
{
    const QString title = QStringLiteral("Внимание!");
    const QString text = QStringLiteral("Такой даты нет: %1.\nВведите дату в виде ДД.ММ.ГГГГ, например 29.02.2024 или 29022024.")
                             .arg(typed);
    if (messageHandler())
        messageHandler()(this, title, text);
    else
        QMessageBox::information(this, title, text);
}

std::optional<QDate> DatePicker::typedDate() const
{
    const auto parsed = parseTypedDate(m_typed, date());
    if (!parsed || *parsed < minimumDate() || *parsed > maximumDate())
        return std::nullopt;
    return parsed;
}

bool DatePicker::commitTyped()
{
    if (m_typed.isEmpty())
        return true;
    const QString typed = m_typed;
    const auto parsed = typedDate();
    if (!parsed) {
        refuse(typed);
        // Back to what was typed, to mend it.
        m_typed = typed;
        if (!hasFocus())
            setFocus();
        showTyped();
        return false;
    }
    m_typed.clear();
    showDate(date(), *parsed);
    return true;
}

bool DatePicker::event(QEvent* event)
{
    // Enter and Esc are also the editors' shortcuts: a typed date is taken (or refused) first.
    if (event->type() == QEvent::ShortcutOverride && isTyping()) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (typedDate()) {
                commitTyped(); // the shortcut runs with the new date
            } else {
                event->accept(); // the key comes here and is refused in keyPressEvent
                return true;
            }
        } else if (key->key() == Qt::Key_Escape) {
            dropTyped();
        }
    }
    return QDateEdit::event(event);
}

void DatePicker::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    const bool plain = !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
    if (plain && text.size() == 1 && (text[0].isDigit() || isSeparator(text[0]))) {
        if (m_typed.size() < 10 && !(m_typed.isEmpty() && isSeparator(text[0])))
            m_typed += text;
        showTyped();
        event->accept();
        return;
    }
    if (isTyping()) {
        switch (event->key()) {
        case Qt::Key_Backspace:
            m_typed.chop(1);
            if (m_typed.isEmpty())
                dropTyped();
            else
                showTyped();
            event->accept();
            return;
        case Qt::Key_Escape:
            dropTyped();
            break;
        default:
            if (!commitTyped()) {
                event->accept();
                return;
            }
        }
    }
    QDateEdit::keyPressEvent(event);
}

void DatePicker::focusOutEvent(QFocusEvent* event)
{
    // Left by the mouse or by a window coming up: the typed date is taken, or the field takes
    // the focus back once the refusal has been read.
    if (isTyping() && event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason) {
        if (typedDate()) {
            commitTyped();
        } else {
            QTimer::singleShot(0, this, [this] {
                if (isTyping())
                    commitTyped();
            });
        }
    }
    QDateEdit::focusOutEvent(event);
}

bool DatePicker::focusNextPrevChild(bool next)
{
    // Tab leaves the field rather than stepping through its day, month and year.
    if (!commitTyped())
        return true;
    return QWidget::focusNextPrevChild(next);
}

} // namespace vx::controls

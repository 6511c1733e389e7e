#include "controls/date_picker.h"

#include <QLocale>

namespace vx::controls {

DatePicker::DatePicker(QWidget* parent) : QDateEdit(parent)
{
    // The calendar takes its month and day names from this locale.
    setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    setCalendarPopup(true);
}

bool DatePicker::focusNextPrevChild(bool next)
{
    return QWidget::focusNextPrevChild(next);
}

} // namespace vx::controls

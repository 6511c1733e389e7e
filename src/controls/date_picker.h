#pragma once

#include <QDateEdit>

namespace vx::controls {

// The date field of the editors: "dd.MM.yyyy" with a drop-down calendar in Russian, whatever the
// system's language. Tab leaves it for the next field; the arrow keys move between day, month
// and year.
class DatePicker : public QDateEdit {
    Q_OBJECT
public:
    explicit DatePicker(QWidget* parent = nullptr);

protected:
    bool focusNextPrevChild(bool next) override;
};

} // namespace vx::controls

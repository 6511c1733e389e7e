#pragma once

#include "store/import/statement_import.h"

#include <QGroupBox>
#include <vector>

class QComboBox;
class QLineEdit;
class QTableWidget;

namespace vx::frame {
class Frame;
}

namespace vx::pages {

// The import's rules, "описание содержит → вид" per side: listed, added and removed, kept in the
// user's settings (Import/Rules) at every change; the starter rules until the user has any.
class RulesPanel : public QGroupBox {
    Q_OBJECT
public:
    RulesPanel(frame::Frame& frame, QWidget* parent);
    const std::vector<store::KindRule>& rules() const { return m_rules; }

Q_SIGNALS:
    void rulesChanged();

private:
    void fill();
    void add();
    void remove();
    void save() const;

    frame::Frame& m_frame;
    std::vector<store::KindRule> m_rules;
    QTableWidget* m_table;
    QComboBox* m_side;
    QLineEdit* m_text;
    QLineEdit* m_kind;
};

} // namespace vx::pages

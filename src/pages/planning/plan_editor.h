#pragma once

#include "pages/register/editor_panel.h"
#include "store/plans.h"

class QCheckBox;
class QDateEdit;
class QRadioButton;

namespace vx::pages {

// new_record of the planning page: creates and changes a planned income or expense with its
// account, date and periodicity. The page opens it (startCreate, startChange) after switching to
// the own currencies; it writes through the store and reports saved(id) or cancelled().
class PlanEditor final : public EditorPanel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlanEditor)
public:
    explicit PlanEditor(frame::Frame& frame, QWidget* parent = nullptr);

    void startCreate();
    void startChange(qint64 id, const store::PlanEntry& entry);

    store::PlanType type() const { return m_type; }

    // OK (also Enter anywhere in the panel).
    void ok() override;

private:
    void chooseType(store::PlanType type);
    void setPeriodicity(store::Periodicity p);
    store::Periodicity periodicity() const;
    store::PlanEntry entry() const;

    store::PlanType m_type = store::PlanType::Income;

    QRadioButton* m_periods[4]; // Option3–Option6
    QCheckBox* m_automatic;     // Check1, never shown
    QDateEdit* m_date;          // DTPicker1
};

} // namespace vx::pages

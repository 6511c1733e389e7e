#pragma once

#include "store/plans.h"

#include <QStringList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;

namespace vx::controls {
class Button;
class TextLineDecimal;
} // namespace vx::controls
namespace vx::frame {
class Frame;
}

namespace vx::pages {

// new_record of the planning page: creates and changes a planned income or expense with its
// account, date and periodicity. The page opens it (startCreate, startChange) after switching to
// the own currencies; it writes through the store and reports saved(id) or cancelled().
class PlanEditor : public QWidget {
    Q_OBJECT
public:
    explicit PlanEditor(frame::Frame& frame, QWidget* parent = nullptr);

    // Every account, in the order of the list (Combo4).
    void setAccounts(const QStringList& names);

    void startCreate();
    void startChange(qint64 id, const store::PlanEntry& entry);

    bool isChanging() const { return m_changing; }
    store::PlanType type() const { return m_type; }
    QString title() const;

    // OK and Отмена (also Enter and Esc anywhere in the panel).
    void ok();
    void cancel();

Q_SIGNALS:
    void saved(qint64 id);
    void cancelled();

private:
    void chooseType(store::PlanType type);
    void updateTitle();
    void reloadKinds();
    void accountChosen();
    void setPeriodicity(store::Periodicity p);
    store::Periodicity periodicity() const;
    store::PlanEntry entry() const;
    void focusField(store::PlanField field);
    bool wantsNewKind(const store::PlanEntry& e);

    frame::Frame& m_frame;
    qint64 m_editingId = 0;
    bool m_changing = false;
    store::PlanType m_type = store::PlanType::Income;

    QLabel* m_title;                     // Label3
    QPushButton* m_income;               // Option1
    QPushButton* m_expense;              // Option2
    QRadioButton* m_periods[4];          // Option3–Option6
    QCheckBox* m_automatic;              // Check1, never shown
    QDateEdit* m_date;                   // DTPicker1
    QComboBox* m_account;                // Combo4
    QLabel* m_balance;                   // Label1
    QComboBox* m_kind;                   // Combo2
    controls::TextLineDecimal* m_amount; // TextLineDecimal1
    QLabel* m_sign;                      // valuta1
    controls::Button* m_ok;              // Command5
    controls::Button* m_cancel;          // Command4
};

} // namespace vx::pages

#pragma once

#include "pages/register/editor_panel.h"
#include "store/loans.h"

class QCheckBox;
class QDateEdit;
class QLabel;

namespace vx::controls {
class TextLine;
}

namespace vx::pages {

// new_record on the debt register: creates and changes a debt of the page's kind. The page
// opens it (startCreate, startChange) and routes Enter and Esc to enter() and cancel(); the panel
// writes through the store and reports saved(id) or cancelled().
class DebtEditor final : public EditorPanel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DebtEditor)
public:
    explicit DebtEditor(frame::Frame& frame, QWidget* parent = nullptr);

    void setKind(store::DebtKind kind) { m_kind = kind; }

    void startCreate();
    void startChange(qint64 id, const store::Debt& debt);

    void ok() override;

protected:
    // The sign of the account's currency, as the debt register shows it.
    AccountShown readAccount(store::Database& db, const QString& account) const override;

private:
    void noTermToggled();
    store::Debt debt() const;

    store::DebtKind m_kind = store::DebtKind::OwedToYou;

    QDateEdit* m_lent;                 // DTPicker1
    QDateEdit* m_return;               // DTPicker2
    QLabel* m_noTermCaption;           // Label27
    controls::TextLine* m_description; // Text1
    QCheckBox* m_repaid;               // Check1
    QCheckBox* m_noTerm;               // Check2
    QCheckBox* m_spent;                // Check3
    QWidget* m_spentHint;              // Picture16
};

} // namespace vx::pages

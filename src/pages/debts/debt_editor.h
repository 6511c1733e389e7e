#pragma once

#include "store/loans.h"

#include <QStringList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;

namespace vx::controls {
class Button;
class TextLine;
class TextLineDecimal;
} // namespace vx::controls
namespace vx::frame {
class Frame;
}

namespace vx::pages {

// new_record on the debt register: creates and changes a debt of the page's kind. The page
// opens it (startCreate, startChange) and routes Enter and Esc to ok() and cancel(); the panel
// writes through the store and reports saved(id) or cancelled().
class DebtEditor final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DebtEditor)
public:
    explicit DebtEditor(frame::Frame& frame, QWidget* parent = nullptr);

    // Every account, in name order (Combo2).
    void setAccounts(const QStringList& names);
    void setKind(store::DebtKind kind) { m_kind = kind; }

    void startCreate();
    void startChange(qint64 id, const store::Debt& debt);

    bool isChanging() const { return m_changing; }
    QString title() const;

    void ok();
    void cancel();
    // Enter on the page: OK, or Отмена when that button has the focus.
    void enter();

Q_SIGNALS:
    void saved(qint64 id);
    void cancelled();

private:
    void accountChosen();
    void noTermToggled();
    store::Debt debt() const;
    void focusField(store::DebtField field);

    frame::Frame& m_frame;
    store::DebtKind m_kind = store::DebtKind::OwedToYou;
    bool m_changing = false;
    qint64 m_editingId = 0;

    QLabel* m_title;                     // Label3
    QDateEdit* m_lent;                   // DTPicker1
    QDateEdit* m_return;                 // DTPicker2
    QLabel* m_noTermCaption;             // Label27
    QComboBox* m_account;                // Combo2
    controls::TextLine* m_description;   // Text1
    controls::TextLineDecimal* m_amount; // TextLineDecimal1
    QLabel* m_sign;                      // valuta
    QCheckBox* m_repaid;                 // Check1
    QCheckBox* m_noTerm;                 // Check2
    QCheckBox* m_spent;                  // Check3
    QWidget* m_spentHint;                // Picture16
    controls::Button* m_ok;              // Command5
    controls::Button* m_cancel;          // Command4
};

} // namespace vx::pages

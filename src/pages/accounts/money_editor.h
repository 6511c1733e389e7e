#pragma once

#include "store/entries.h"

#include <QStringList>
#include <QWidget>

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vx::controls {
class Button;
class TextLineDecimal;
} // namespace vx::controls
namespace vx::frame {
class Frame;
}

namespace vx::pages {

// new_record: the panel under the account register that creates and changes income, expense and
// transfers. The register opens it (startCreate, startChange) after switching to the account's
// own currency; the panel writes through the store and reports saved(id) or cancelled().
class MoneyEditor : public QWidget {
    Q_OBJECT
public:
    explicit MoneyEditor(frame::Frame& frame, QWidget* parent = nullptr);

    // The register's account; its currency sign is shown beside the income/expense amount.
    void setAccount(const QString& account, const QString& sign);
    // Every account, in the order of the lists (Combo4, Combo3).
    void setAccounts(const QStringList& names);

    void startCreate();
    // The entry as store::loadEntryForEdit gave it.
    void startChange(qint64 id, const store::Entry& entry);

    bool isChanging() const { return m_changing; }
    // The IDs of every row the last save wrote, changed or removed (for the register to apply).
    const std::vector<qint64>& written() const { return m_written; }
    store::EntryType type() const { return m_type; }
    QString title() const;

    // OK and Отмена (also Enter and Esc anywhere in the panel).
    void ok();
    void cancel();

Q_SIGNALS:
    // The ID of the written row that stands on the register's account, 0 when none does.
    void saved(qint64 id);
    void cancelled();

private:
    void chooseType(store::EntryType type);
    void updateTitle();
    void reloadKinds();
    // A transfer account was chosen (or set): signs, the received amount, its fields shown or not.
    void transferAccountsChosen();
    void sourceAmountTyped();
    void targetAmountTyped();
    store::Entry entry() const;
    void focusField(store::EntryField field);
    QString chosenAccount(const QComboBox* combo) const;
    // Asks whether to add a kind the book lacks; true when the user wants it added.
    bool wantsNewKind(const store::Entry& e);

    frame::Frame& m_frame;
    QString m_account;
    qint64 m_editingId = 0;
    bool m_changing = false;
    std::vector<qint64> m_written;
    store::EntryType m_type = store::EntryType::Income;
    store::TransferCurrencies m_currencies;
    bool m_typingSource = false; // the "edit" tags of the two transfer amounts
    bool m_typingTarget = false;

    QLabel* m_title;                           // Label3
    QPushButton* m_income;                     // Option1
    QPushButton* m_expense;                    // Option2
    QPushButton* m_transfer;                   // Option3
    QWidget* m_plainFields;                    // Picture4
    QDateEdit* m_date;                         // DTPicker1
    QComboBox* m_kind;                         // Combo2
    controls::TextLineDecimal* m_amount;       // TextLineDecimal1
    QLabel* m_sign;                            // valuta
    QLineEdit* m_comment;                      // Text1
    QWidget* m_transferFields;                 // Picture3
    QDateEdit* m_transferDate;                 // DTPicker3
    QComboBox* m_source;                       // Combo4
    QComboBox* m_target;                       // Combo3
    controls::TextLineDecimal* m_sourceAmount; // TextLineDecimal3
    QLabel* m_sourceSign;                      // valuta1
    QLabel* m_equals;                          // ravno
    controls::TextLineDecimal* m_targetAmount; // TextLineDecimal4
    QLabel* m_targetSign;                      // valuta2
    controls::Button* m_ok;                    // Command5
    controls::Button* m_cancel;                // Command4
};

} // namespace vx::pages

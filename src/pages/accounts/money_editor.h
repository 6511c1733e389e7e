#pragma once

#include "pages/register/editor_panel.h"
#include "store/entries.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;

namespace vx::controls {
class TextLineDecimal;
}

namespace vx::pages {

// new_record: the panel under the account register that creates and changes income, expense and
// transfers. The register opens it (startCreate, startChange) after switching to the account's
// own currency; the panel writes through the store and reports saved(id) or cancelled().
class MoneyEditor final : public EditorPanel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MoneyEditor)
public:
    explicit MoneyEditor(frame::Frame& frame, QWidget* parent = nullptr);

    // The register's account; its currency sign is shown beside the income/expense amount.
    void setAccount(const QString& account, const QString& sign);

    void startCreate();
    // The entry as store::loadEntryForEdit gave it.
    void startChange(qint64 id, const store::Entry& entry);

    // The IDs of every row the last save wrote, changed or removed (for the register to apply).
    const std::vector<qint64>& written() const { return m_written; }
    store::EntryType type() const { return m_type; }
    // The entry as the fields hold it.
    store::Entry entry() const;

    // OK (also Enter anywhere in the panel). saved(id) gives the ID of the written row that
    // stands on the register's account, 0 when none does.
    void ok() override;

private:
    void chooseType(store::EntryType type);
    void updateTitle();
    // A transfer account was chosen (or set): signs, the received amount, its fields shown or not.
    void transferAccountsChosen();
    void sourceAmountTyped();
    void targetAmountTyped();

    QString m_account;
    std::vector<qint64> m_written;
    store::EntryType m_type = store::EntryType::Income;
    store::TransferCurrencies m_currencies;
    bool m_typingSource = false; // the "edit" tags of the two transfer amounts
    bool m_typingTarget = false;

    QWidget* m_plainFields;                    // Picture4
    QDateEdit* m_date;                         // DTPicker1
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
};

} // namespace vx::pages

#pragma once

#include "store/accounts.h"

#include <QDialog>

class QComboBox;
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

// add_acc: creates an account or changes one. OK (Enter) runs the checks and the write; a refused
// input or a failed write keeps the dialog open with its contents, the focus on the field at
// fault. Отмена (Esc) writes nothing.
class AccountDialog : public QDialog {
    Q_OBJECT
public:
    // The caption as the caller sets it: "Создать счет" from the home page and the no-accounts
    // link, "Создать" and "Изменить" from the accounts page.
    enum class Mode { CreateFirst, Create, Change };

    AccountDialog(frame::Frame& frame, Mode mode, QWidget* parent = nullptr);
    // Change mode: the account whose values the fields show and OK rewrites.
    void setAccount(const store::Account& account);
    Mode mode() const { return m_mode; }
    // After OK: the name as stored (trimmed).
    QString savedName() const { return m_savedName; }

    void accept() override;

    // The registered "add_acc": a new account from the home page or the no-accounts panel.
    static void runCreate(frame::Frame& frame, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    qint64 chosenCurrency() const;
    void focusField(store::AccountField field);

    frame::Frame& m_frame;
    Mode m_mode;
    qint64 m_accountId = 0;
    QString m_savedName;
    QLabel* m_title;
    controls::TextLine* m_name;
    controls::TextLineDecimal* m_amount;
    QComboBox* m_currency;
};

} // namespace vx::pages

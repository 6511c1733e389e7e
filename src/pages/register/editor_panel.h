#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vx::controls {
class Button;
class TextLineDecimal;
} // namespace vx::controls
namespace vx::frame {
class Frame;
}
namespace vx::store {
class Database;
enum class KindBook;
} // namespace vx::store

// The bottom of an editor panel that opens under a register's grid: the sunken rule, the
// OK/Отмена pair, and Enter/Esc anywhere in the panel. The names are the caller's, since each
// panel's tests find these widgets by them.
namespace vx::pages::editor_panel {

struct Buttons {
    controls::Button* ok;
    controls::Button* cancel;
};

struct Names {
    QString rule;
    QString ok;
    QString cancel;
};

// Adds the rule and the right-aligned OK and Отмена (84 px at least) to column; trailingSpace is
// the gap kept right of Отмена.
Buttons addRuleAndButtons(QVBoxLayout* column, QWidget* parent, const Names& names, int trailingSpace = 4);

// Enter (both keys, shortcut enterName) and Esc (escapeName) anywhere in panel. Enter on a
// focused Отмена presses Отмена, as in any dialog.
void installEnterEscape(QWidget* panel, const QString& enterName, const QString& escapeName,
                        const controls::Button* cancelButton, std::function<void()> accept,
                        std::function<void()> reject);

} // namespace vx::pages::editor_panel

namespace vx::pages {

// new_record, the editor panel a register opens under its grid to create or change one record.
// A panel derives from it and builds its fields top down in its own constructor from the pieces
// below (the creation order is the tab order): the title strip, the type buttons, the account
// chooser with its sign and balance line, the kind chooser, the amount with its currency sign,
// OK and Отмена. What is the panel's own (a transfer's second account, a plan's periodicity, a
// debt's term) it builds beside them. The page opens it with the panel's startCreate or
// startChange and hears saved(id) or cancelled().
class EditorPanel : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EditorPanel)
public:
    // Every account, in the order of the lists (the account chooser and any other account list).
    void setAccounts(const QStringList& names);

    bool isChanging() const { return m_changing; }
    QString title() const;

    // OK: the panel's check, then its write (save()).
    virtual void ok() = 0;
    // Отмена.
    void cancel();
    // Enter: OK, or Отмена when that button has the focus.
    void enter();

Q_SIGNALS:
    void saved(qint64 id);
    void cancelled();

protected:
    explicit EditorPanel(frame::Frame& frame, QWidget* parent = nullptr);

    frame::Frame& frame() const { return m_frame; }
    qint64 editingId() const { return m_editingId; }
    // The start of startCreate and startChange: which record the next save writes.
    void beginCreate();
    void beginChange(qint64 id);

    // ---- Building, top down ----
    QVBoxLayout* column() const { return m_column; }
    // The bold title strip (Label3): "Создать запись - " or "Изменить запись - " and what.
    void addTitle();
    void showTitle(const QString& what);
    // "Выберите тип записи:" (Label4), gap, and a checkable button per caption (Option1, Option2,
    // ...) in one exclusive group, the first checked; a click calls chosen with the button's
    // index. The row is in the column already; the panel ends it with a stretch.
    QHBoxLayout* addTypeButtons(const QStringList& captions, int gap, std::function<void(int)> chosen);
    QPushButton* typeButton(int index) const { return m_types[size_t(index)]; }
    void checkType(int index);
    // A list of the accounts, filled by setAccounts.
    QComboBox* makeAccountList(const QString& name, QWidget* parent);
    // The account of the record: choosing one shows its currency sign beside the amount and, with a
    // balance line, its balance ("Остаток на счете: ...").
    QComboBox* makeAccountChooser(const QString& name, QWidget* parent);
    QLabel* makeBalanceLine(const QString& name, QWidget* parent);
    // The kinds of one book (Combo2), any other kind typed in.
    QComboBox* makeKindChooser(QWidget* parent);
    // The amount (TextLineDecimal1) and its currency sign after it.
    QHBoxLayout* makeAmountRow(const QString& signName, QWidget* parent);
    // An income's or expense's kind and amount: the caption with its hint (picture) at row and
    // column of grid, the field in the next column.
    void placeKindChooser(QGridLayout* grid, int row, int column, const char* picture);
    void placeAmount(QGridLayout* grid, int row, int column, const char* picture, const QString& signName);
    // The rule with OK (Command5) and Отмена (Command4).
    void addButtons();
    // Enter and Esc anywhere in the panel, under the shortcut names given.
    void installEnterEscape(const QString& enterName, const QString& escapeName);

    QComboBox* accountChooser() const { return m_account; }
    QComboBox* kindChooser() const { return m_kind; }
    controls::TextLineDecimal* amount() const { return m_amount; }
    QLabel* sign() const { return m_sign; }
    controls::Button* okButton() const { return m_ok; }
    controls::Button* cancelButton() const { return m_cancel; }

    // The chosen item's text; empty while none is chosen (a typed text is no account).
    static QString chosenText(const QComboBox* list);
    // The account chooser's sign and balance line for the account chosen now.
    void accountChosen();
    // What accountChosen shows: by default the sign of the account's currency and its balance.
    struct AccountShown {
        QString sign;
        QString balance;
    };
    virtual AccountShown readAccount(store::Database& db, const QString& account) const;
    // The book's kinds in the kind chooser; the typed kind stays.
    void showKinds(store::KindBook book);

    // ---- Saving ----
    // A check's refusal: the message and the field (the store's field enum) to take the focus.
    struct Refusal {
        QString message;
        int field;
    };
    template <class Problem>
    static std::optional<Refusal> refusal(const std::optional<Problem>& problem)
    {
        if (!problem)
            return std::nullopt;
        return Refusal{problem->message, int(problem->field)};
    }
    // The widget that takes the focus when a check refuses field.
    template <class Field>
    void focusOnRefusal(Field field, QWidget* widget)
    {
        m_refusalFocus.emplace_back(int(field), widget);
    }
    struct Save {
        // The store's check, run first; a refusal is said and its field takes the focus.
        std::function<std::optional<Refusal>(store::Database&)> check;
        // The write, which gives the ID saved() reports, and the name of its undo step.
        std::function<qint64(store::Database&)> create;
        QString created;
        std::function<qint64(store::Database&)> change;
        QString changed;
        // A kind its book lacks is offered to it, and added in the write's action when wanted.
        std::optional<store::KindBook> kindBook = std::nullopt;
        QString kind = {};
    };
    // Checks, offers the new kind, writes in one action and reports saved(id).
    void save(const Save& s);

private:
    frame::Frame& m_frame;
    qint64 m_editingId = 0;
    bool m_changing = false;
    std::vector<std::pair<int, QWidget*>> m_refusalFocus;
    std::vector<QComboBox*> m_accountLists;
    std::vector<QPushButton*> m_types; // Option1, Option2, ...

    QVBoxLayout* m_column;
    QLabel* m_title = nullptr;                     // Label3
    QComboBox* m_account = nullptr;                // the record's account
    QLabel* m_balance = nullptr;                   // its balance line
    QComboBox* m_kind = nullptr;                   // Combo2
    controls::TextLineDecimal* m_amount = nullptr; // TextLineDecimal1
    QLabel* m_sign = nullptr;                      // beside it
    controls::Button* m_ok = nullptr;              // Command5
    controls::Button* m_cancel = nullptr;          // Command4
};

} // namespace vx::pages

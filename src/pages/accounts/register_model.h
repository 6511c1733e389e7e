#pragma once

#include "pages/register/register_table_model.h"
#include "store/entries.h"

namespace vx::pages {

// The grid of the account register over a loaded store::Register. Cells are made when the view
// asks for them, so a register of any size costs no text or widget per row up front.
class RegisterModel final : public RegisterTableModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RegisterModel)
public:
    enum Column { Id, Account, Date, Description, Income, Expense, Balance, Comment, ColumnCount };

    explicit RegisterModel(QObject* parent = nullptr);

    // Takes the register's rows in place of the ones shown (a model reset).
    void setRegister(store::Register reg);
    const store::Register& reg() const { return m_reg; }
    // Drops the rows held, so a new read never holds two registers at once.
    void clear() { setRegister(store::Register()); }
    // The order and the currency view switched in memory (a model reset, no read).
    void setOrder(store::SortOrder order);
    void showIn(const std::optional<store::ShownCurrency>& currency);
    // A write applied to the rows held (store::Register::applyWritten); false: read the account again.
    bool applyWritten(store::Database& db, const std::vector<qint64>& ids);

    qint64 idAt(int row) const override { return m_reg.id(size_t(row)); }
    std::optional<std::size_t> indexOf(qint64 id) const override { return m_reg.indexOf(id); }

    // The longest text the income, expense or balance column holds: the text of its largest
    // and of its most negative amount, whichever is wider (one pass, no text per row).
    QString widestAmountText(Column column) const;

    // Rows dated after this day are drawn lighter.
    void setToday(const QDate& today) { m_today = today; }

    // The rows are red while the balance is below zero.
    static inline const QColor kNegative = QColor(255, 0, 0);

private:
    int rows() const override { return int(m_reg.size()); }
    QVariant cell(int row, int column) const override;
    bool red(int row, int column) const override;
    bool later(int row) const override;
    bool rightAligned(int column) const override;
    QVariant headerAlignment(int section) const override;

    store::Register m_reg;
    QDate m_today;
};

} // namespace vx::pages

#pragma once

#include "store/entries.h"

#include <QAbstractTableModel>
#include <QColor>

namespace vx::pages {

// The grid of the account register over a loaded store::Register. Cells are made when the view
// asks for them, so a register of any size costs no text or widget per row up front.
class RegisterModel : public QAbstractTableModel {
    Q_OBJECT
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

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The longest text the income, expense or balance column holds: the text of its largest
    // and of its most negative amount, whichever is wider (one pass, no text per row).
    QString widestAmountText(Column column) const;

    // The rows are red while the balance is below zero.
    static inline const QColor kNegative = QColor(255, 0, 0);

private:
    store::Register m_reg;
};

} // namespace vx::pages

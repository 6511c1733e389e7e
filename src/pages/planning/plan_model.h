#pragma once

#include "pages/register/register_table_model.h"
#include "store/plans.h"

namespace vx::pages {

// The plan grid over a loaded store::PlanRegister; cells are made when the view asks for them.
class PlanModel final : public RegisterTableModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlanModel)
public:
    enum Column { Id, Date, Account, Kind, Income, Expense, Param, DaysLeft, Sign, ColumnCount };

    explicit PlanModel(QObject* parent = nullptr);

    void setRegister(store::PlanRegister reg);
    const store::PlanRegister& reg() const { return m_reg; }

    qint64 idAt(int row) const override { return m_reg.rows[size_t(row)].id; }
    std::optional<std::size_t> indexOf(qint64 id) const override { return m_reg.indexOf(id); }

    // The longest text of the income or expense column.
    QString widestAmountText(Column column) const;

    // Entries due today or overdue.
    static inline const QColor kDue = QColor(255, 0, 0);

private:
    int rows() const override { return int(m_reg.rows.size()); }
    QVariant cell(int row, int column) const override;
    bool red(int row, int column) const override;
    bool rightAligned(int column) const override;
    QVariant headerAlignment(int section) const override;

    store::PlanRegister m_reg;
};

} // namespace vx::pages

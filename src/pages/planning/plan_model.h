#pragma once

#include "store/plans.h"

#include <QAbstractTableModel>
#include <QColor>

namespace vx::pages {

// The plan grid over a loaded store::PlanRegister; cells are made when the view asks for them.
class PlanModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Id, Date, Account, Kind, Income, Expense, Param, DaysLeft, Sign, ColumnCount };

    explicit PlanModel(QObject* parent = nullptr);

    void setRegister(store::PlanRegister reg);
    const store::PlanRegister& reg() const { return m_reg; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The longest text of the income or expense column.
    QString widestAmountText(Column column) const;

    // Entries due today or overdue.
    static inline const QColor kDue = QColor(255, 0, 0);

private:
    store::PlanRegister m_reg;
};

} // namespace vx::pages

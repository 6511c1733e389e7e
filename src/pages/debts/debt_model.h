/*
 * Declares the models behind the debt register page: DebtModel, a RegisterTableModel holding one
 * loaded store::DebtRegister and its kind, and RepaymentModel, a table over one debt's
 * store::RepaymentList. The Column enums fix each column's position, and the header names, the red
 * and alignment ranges and the page's list of column widths all rely on that order. idAt and
 * indexOf let the base class map grid rows to debt ids and back.
 */
#pragma once

#include "pages/register/register_table_model.h"
#include "store/loans.h"

#include <QAbstractTableModel>
#include <QColor>

namespace vx::pages {

// The debt grid over a loaded store::DebtRegister: the register's columns in their order, the
// header holding the column names, due rows red.
class DebtModel final : public RegisterTableModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DebtModel)
public:
    // Order matters: red() tests the range Lent..Status and rightAligned() the range Sum..Status,
    // so a column inserted inside either range joins it.
    enum Column {
        Id,
        Kind,
        Lent,
        Return,
        Account,
        PostingId,
        Description,
        Sum,
        Returned,
        Owed,
        Status,
        Sign,
        ColumnCount
    };

    DebtModel(store::DebtKind kind, QObject* parent = nullptr);

    void setRegister(store::DebtKind kind, store::DebtRegister reg);
    const store::DebtRegister& reg() const { return m_reg; }
    // No bounds check: i must be below rows().
    const store::DebtRow& row(int i) const { return m_reg.rows[size_t(i)]; }

    qint64 idAt(int row) const override { return this->row(row).id; }
    std::optional<std::size_t> indexOf(qint64 id) const override { return m_reg.indexOf(id); }

    static inline const QColor kDue = QColor(255, 0, 0);

private:
    int rows() const override { return int(m_reg.rows.size()); }
    QVariant cell(int row, int column) const override;
    bool red(int row, int column) const override;
    bool rightAligned(int column) const override;
    QVariant headerAlignment(int section) const override;

    store::DebtKind m_kind;
    store::DebtRegister m_reg;
};

// Grid2 of the repayments panel: ID, Счет_ID, ID_loan, Дата, Сумма.
class RepaymentModel final : public QAbstractTableModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RepaymentModel)
public:
    // Matches the names[] table in headerData entry for entry.
    enum Column { Id, PostingId, DebtId, Date, Amount, ColumnCount };

    explicit RepaymentModel(QObject* parent = nullptr);

    void setList(qint64 debtId, store::RepaymentList list);
    const store::RepaymentList& list() const { return m_list; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    // 0 until setList is called; shown in the DebtId column of every row.
    qint64 m_debtId = 0;
    store::RepaymentList m_list;
};

} // namespace vx::pages

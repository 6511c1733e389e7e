#pragma once

#include "store/import/statement_import.h"

#include <QAbstractTableModel>
#include <memory>
#include <vector>

namespace vx::pages {

// The preview grid of a statement: a tick, the row's number in the statement, date, amount, the
// bank's text, the kind the entry will get (editable), the account it goes to and the mark (a
// duplicate, a zero amount, a row without a kind, or where its kind came from). Cells are plain
// text; the mark and the colour follow every change of a kind at once.
class ImportModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Tick, Line, Date, Amount, Text, Kind, Account, Mark, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    // The rows with the history their kinds were proposed from (kept for applyRules).
    void setRows(std::vector<store::ImportRow> rows, std::shared_ptr<const store::KindHistory> history = {});
    const std::vector<store::ImportRow>& rows() const { return m_rows; }
    // New rules give new kinds, except where the user typed one.
    void applyRules(const std::vector<store::KindRule>& rules);

    int tickedCount() const;
    int duplicateCount() const;
    // Ticked rows without a kind, and giving them all one (as if typed into each).
    int blankKindCount() const;
    void setBlankKinds(const QString& kind);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    void ticksChanged();

private:
    void allChanged();

    std::vector<store::ImportRow> m_rows;
    std::vector<bool> m_kindTyped;
    std::shared_ptr<const store::KindHistory> m_history;
};

} // namespace vx::pages

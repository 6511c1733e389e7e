/*
 * Holds the statement rows for the preview grid, next to a parallel vector of flags that marks
 * each row whose kind the user typed, so that re-running the rules never overwrites it. setRows
 * resets the whole model. applyRules and setBlankKinds change rows in place and then call
 * allChanged, which repaints every cell. setData repaints only the edited row. Every change emits
 * ticksChanged, so anything that shows the counts can read them again.
 */
#include "pages/import/import_model.h"

#include "store/amounts.h"
#include "store/kinds.h"

#include <QBrush>
#include <QColor>

namespace vx::pages {

void ImportModel::setRows(std::vector<store::ImportRow> rows, std::shared_ptr<const store::KindHistory> history)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_history = std::move(history);
    // m_kindTyped must stay the same length as m_rows, since every method indexes both with one
    // index. It is seeded from each row's source, so kinds typed before the reset stay protected.
    m_kindTyped.assign(m_rows.size(), false);
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        m_kindTyped[i] = m_rows[i].source == store::KindSource::Typed;
    endResetModel();
    // Emitted after endResetModel, so listeners count the new rows rather than the old ones.
    Q_EMIT ticksChanged();
}

void ImportModel::allChanged()
{
    // With no rows, index(-1, ...) would be invalid, so only the signal about the counts goes out.
    if (!m_rows.empty())
        Q_EMIT dataChanged(index(0, 0), index(int(m_rows.size()) - 1, ColumnCount - 1));
    Q_EMIT ticksChanged();
}

void ImportModel::applyRules(const std::vector<store::KindRule>& rules)
{
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (!m_kindTyped[i]) {
            const store::KindProposal p = store::proposeKind(rules, m_history.get(), m_rows[i].row);
            m_rows[i].kind = p.kind;
            m_rows[i].source = p.source;
            m_rows[i].like = p.like;
        }
    allChanged();
}

int ImportModel::tickedCount() const
{
    return int(std::count_if(m_rows.begin(), m_rows.end(), [](const store::ImportRow& r) { return r.ticked; }));
}

int ImportModel::duplicateCount() const
{
    return int(std::count_if(m_rows.begin(), m_rows.end(), [](const store::ImportRow& r) { return r.duplicate; }));
}

namespace {
// A ticked row whose kind is empty or only spaces; unticked rows never count. data() repeats the
// same test to colour these rows.
bool blankKind(const store::ImportRow& r)
{
    return r.ticked && r.kind.trimmed().isEmpty();
}
} // namespace

int ImportModel::blankKindCount() const
{
    return int(std::count_if(m_rows.begin(), m_rows.end(), blankKind));
}

void ImportModel::setBlankKinds(const QString& kind)
{
    // Trimmed and clipped to the same length as an edit through setData. Input of only spaces
    // changes nothing and emits no signal.
    const QString k = kind.trimmed().left(store::kKindMaxLength);
    if (k.isEmpty())
        return;
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (blankKind(m_rows[i])) {
            m_rows[i].kind = k;
            // Marked as typed, so a later applyRules leaves these rows alone.
            m_rows[i].source = store::KindSource::Typed;
            m_kindTyped[i] = true;
        }
    allChanged();
}

int ImportModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ImportModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ImportModel::data(const QModelIndex& index, int role) const
{
    // Rejects invalid indexes, indexes of another model and child indexes before m_rows is
    // indexed.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const store::ImportRow& r = m_rows[std::size_t(index.row())];
    if (role == Qt::CheckStateRole && index.column() == Tick)
        return r.ticked ? Qt::Checked : Qt::Unchecked;
    // The order of these checks sets priority: a duplicate is greyed in every column before the
    // blank-kind and negative-amount colours are considered.
    if (role == Qt::ForegroundRole && r.duplicate)
        return QBrush(QColor(0x80, 0x80, 0x80));
    if (role == Qt::ForegroundRole && (index.column() == Mark || index.column() == Kind) && r.ticked &&
        r.kind.trimmed().isEmpty())
        return QBrush(QColor(0xc0, 0x60, 0x00));
    // The background covers every column of a ticked row with no kind.
    if (role == Qt::BackgroundRole && r.ticked && r.kind.trimmed().isEmpty())
        return QBrush(QColor(0xff, 0xf0, 0xd8));
    if (role == Qt::ForegroundRole && index.column() == Amount && r.row.amount.isNegative())
        return QBrush(Qt::red);
    if (role == Qt::TextAlignmentRole && (index.column() == Amount || index.column() == Line))
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    // Every other role stops here, before the switch by column.
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    case Line: // the file's line means nothing to the user; the row's place in the statement does
        return index.row() + 1;
    case Date:
        return store::shortDate(r.row.date);
    case Amount:
        return r.row.amount.text();
    case Text:
        return r.row.text;
    case Kind:
        return r.kind;
    case Account:
        return r.account;
    case Mark:
        // The mark picks one reason, first match wins: a transfer that is already recorded, a
        // duplicate held on another account, a plain duplicate, a zero amount, a missing kind, and
        // otherwise where the kind came from. Unlike the colours, the "Без вида" test here does
        // not require a tick.
        if (r.duplicate && !r.transferWith.isEmpty())
            return QStringLiteral("Перевод, уже есть (%1)").arg(r.transferWith);
        if (r.duplicate && r.heldOn != r.account)
            return QStringLiteral("Дубликат (на счете \"%1\")").arg(r.heldOn);
        if (r.duplicate)
            return QStringLiteral("Дубликат");
        if (r.row.amount.isZero())
            return QStringLiteral("Нулевая сумма");
        if (r.kind.trimmed().isEmpty())
            return QStringLiteral("Без вида");
        return store::kindSourceText({r.kind, r.source, r.like});
    default:
        return {};
    }
}

bool ImportModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    store::ImportRow& r = m_rows[std::size_t(index.row())];
    if (index.column() == Tick && role == Qt::CheckStateRole) {
        // Any value other than Checked, partial included, unticks the row.
        r.ticked = value.toInt() == Qt::Checked;
        // The whole row is repainted because the colours and the mark in other columns depend on
        // the tick.
        Q_EMIT dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnCount - 1));
        Q_EMIT ticksChanged();
        return true;
    }
    if (index.column() == Kind && role == Qt::EditRole) {
        // An empty kind is accepted, but the row still becomes typed, so applyRules will not
        // refill it afterwards.
        r.kind = value.toString().trimmed().left(store::kKindMaxLength);
        r.source = store::KindSource::Typed;
        m_kindTyped[std::size_t(index.row())] = true;
        Q_EMIT dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnCount - 1));
        Q_EMIT ticksChanged();
        return true;
    }
    return false;
}

Qt::ItemFlags ImportModel::flags(const QModelIndex& index) const
{
    // Invalid indexes get no flags; only the tick column is checkable and only the kind column is
    // editable.
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == Tick)
        f |= Qt::ItemIsUserCheckable;
    if (index.column() == Kind)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant ImportModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal display headers are given; the tick column's header is left blank.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Tick:
        return QString();
    case Line:
        return QStringLiteral("№");
    case Date:
        return QStringLiteral("Дата");
    case Amount:
        return QStringLiteral("Сумма");
    case Text:
        return QStringLiteral("Описание");
    case Kind:
        return QStringLiteral("Вид");
    case Account:
        return QStringLiteral("Счет");
    case Mark:
        return QStringLiteral("Отметка");
    default:
        return {};
    }
}

} // namespace vx::pages

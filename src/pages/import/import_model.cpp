#include "pages/import/import_model.h"

#include "store/amounts.h"
#include "store/kinds.h"

#include <QBrush>
#include <QColor>

namespace vx::pages {

void ImportModel::setRows(std::vector<store::ImportRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_kindTyped.assign(m_rows.size(), false);
    endResetModel();
    Q_EMIT ticksChanged();
}

void ImportModel::applyRules(const std::vector<store::KindRule>& rules)
{
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (!m_kindTyped[i])
            m_rows[i].kind = store::kindFor(rules, m_rows[i].row);
    if (!m_rows.empty())
        Q_EMIT dataChanged(index(0, Kind), index(int(m_rows.size()) - 1, Kind));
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
    const QString k = kind.trimmed().left(store::kKindMaxLength);
    if (k.isEmpty())
        return;
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (blankKind(m_rows[i])) {
            m_rows[i].kind = k;
            m_kindTyped[i] = true;
        }
    if (!m_rows.empty())
        Q_EMIT dataChanged(index(0, Kind), index(int(m_rows.size()) - 1, Mark));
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
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const store::ImportRow& r = m_rows[std::size_t(index.row())];
    if (role == Qt::CheckStateRole && index.column() == Tick)
        return r.ticked ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::ForegroundRole && r.duplicate)
        return QBrush(QColor(0x80, 0x80, 0x80));
    if (role == Qt::ForegroundRole && index.column() == Mark && r.kind.trimmed().isEmpty())
        return QBrush(QColor(0xc0, 0x60, 0x00));
    if (role == Qt::ForegroundRole && index.column() == Amount && r.row.amount.isNegative())
        return QBrush(Qt::red);
    if (role == Qt::TextAlignmentRole && (index.column() == Amount || index.column() == Line))
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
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
    case Mark:
        if (r.duplicate)
            return QStringLiteral("Дубликат");
        if (r.row.amount.isZero())
            return QStringLiteral("Нулевая сумма");
        if (r.kind.trimmed().isEmpty())
            return QStringLiteral("Без вида");
        return QString();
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
        r.ticked = value.toInt() == Qt::Checked;
        Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
        Q_EMIT ticksChanged();
        return true;
    }
    if (index.column() == Kind && role == Qt::EditRole) {
        r.kind = value.toString().trimmed().left(store::kKindMaxLength);
        m_kindTyped[std::size_t(index.row())] = true;
        Q_EMIT dataChanged(index, this->index(index.row(), Mark));
        return true;
    }
    return false;
}

Qt::ItemFlags ImportModel::flags(const QModelIndex& index) const
{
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
    case Mark:
        return QStringLiteral("Отметка");
    default:
        return {};
    }
}

} // namespace vx::pages

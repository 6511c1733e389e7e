#include "pages/budget/budget_model.h"

#include "controls/text_line.h"
#include "documents/budget_document.h"

#include <QPainter>
#include <cmath>

namespace vx::pages {

using store::LimitState;

QColor overLimitColor() { return QColor(200, 0, 0); }
QColor nearLimitColor() { return QColor(200, 120, 0); }

void BudgetModel::reset(store::BudgetView view)
{
    beginResetModel();
    m_view = std::move(view);
    endResetModel();
}

int BudgetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_view.rows.size());
}

int BudgetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant BudgetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const store::BudgetRow& r = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return documents::budgetCells(r).value(index.column());
    case Qt::EditRole:
        return r.limit ? r.limit->text() : QStringLiteral("0.00");
    case Qt::TextAlignmentRole:
        return int(index.column() >= Limit ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        // A kind of expense past its limit is red, one near it amber; income over plan is good news.
        if (r.side == store::MoneySide::Expense && r.state() == LimitState::Over)
            return overLimitColor();
        if (r.side == store::MoneySide::Expense && r.state() == LimitState::Near)
            return nearLimitColor();
        return {};
    case Qt::ToolTipRole:
        if (r.side == store::MoneySide::Expense && r.state() == LimitState::Over)
            return QStringLiteral("Лимит превышен");
        if (r.side == store::MoneySide::Expense && r.state() == LimitState::Near)
            return QStringLiteral("Израсходовано 90 % лимита и больше");
        return {};
    case Qt::UserRole:
        return int(r.state());
    default:
        return {};
    }
}

QVariant BudgetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return documents::budgetColumns().value(section);
    if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole)
        return int(section >= Limit ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags BudgetModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.column() == Limit)
        f |= Qt::ItemIsEditable;
    return f;
}

bool BudgetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || index.column() != Limit || index.row() >= rowCount())
        return false;
    const auto amount = store::Money::parse(value.toString());
    if (!amount)
        return false;
    Q_EMIT limitEdited(index.row(), *amount);
    return true;
}

void BudgetDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (index.column() != BudgetModel::Share) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const auto* model = qobject_cast<const BudgetModel*>(index.model());
    if (model && index.row() < model->rowCount()) {
        const store::BudgetRow& r = model->rowAt(index.row());
        if (const auto share = r.share()) {
            const QRect box = option.rect.adjusted(3, 4, -3, -4);
            const double part = std::isinf(*share) ? 1.0 : std::clamp(*share, 0.0, 1.0);
            const bool expense = r.side == store::MoneySide::Expense;
            const QColor colour = expense && r.state() == LimitState::Over   ? overLimitColor().lighter(150)
                                  : expense && r.state() == LimitState::Near ? nearLimitColor().lighter(160)
                                                                             : QColor(150, 200, 150);
            painter->save();
            if (option.state & QStyle::State_Selected)
                painter->fillRect(option.rect, option.palette.highlight());
            painter->fillRect(box, QColor(235, 235, 230));
            painter->fillRect(QRect(box.topLeft(), QSize(int(box.width() * part), box.height())), colour);
            painter->restore();
        }
    }
    QStyleOptionViewItem plain(option);
    plain.state &= ~QStyle::State_Selected;
    QStyledItemDelegate::paint(painter, plain, index);
}

QWidget* BudgetDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    if (index.column() != BudgetModel::Limit)
        return nullptr;
    auto* field = new controls::TextLineDecimal(parent);
    field->setObjectName(QStringLiteral("limitField"));
    field->setMaxDecimals(2);
    return field;
}

void BudgetDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* field = qobject_cast<controls::TextLineDecimal*>(editor))
        field->setText(index.data(Qt::EditRole).toString());
}

void BudgetDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* field = qobject_cast<controls::TextLineDecimal*>(editor))
        model->setData(index, field->money().text(), Qt::EditRole);
}

} // namespace vx::pages

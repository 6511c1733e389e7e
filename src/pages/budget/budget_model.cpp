/*
 * Serves the monthly budget grid from a store::BudgetView, which reset replaces as a whole.
 * Display cells come from the same helper the budget document uses, so the grid and the printed
 * page match. Only the limit column can be edited. setData does not change the model: it parses
 * the text and emits limitEdited, and the page writes the limit and reloads. The delegate draws
 * the share column as a coloured bar with the percentage on top, and gives the limit column a
 * decimal field. The colour helpers and contrastRatio keep the bar and its text readable on each
 * other.
 */
#include "pages/budget/budget_model.h"

#include "controls/text_line.h"
#include "documents/budget_document.h"

#include <QPainter>
#include <algorithm>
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
    // Asking for a row past the view gives an empty value rather than an out-of-range at().
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const store::BudgetRow& r = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        // value() gives a default for a column past the cell list instead of failing.
        return documents::budgetCells(r).value(index.column());
    case Qt::EditRole:
        // The editor starts from the current limit text, or from "0.00" for a row that only shows
        // entries.
        return r.limit ? r.limit->text() : QStringLiteral("0.00");
    case Qt::TextAlignmentRole:
        // Columns from Limit onward hold amounts, so they are right-aligned; Side and Kind are
        // left-aligned.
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
    // The limit state is returned as an int for code that needs the state rather than a colour.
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
    // Only edits to the limit column in a row that exists are accepted; any other edit reports
    // failure.
    if (role != Qt::EditRole || index.column() != Limit || index.row() >= rowCount())
        return false;
    const auto amount = store::Money::parse(value.toString());
    // Text that does not parse as money is rejected, and the edit is dropped.
    if (!amount)
        return false;
    // The view is left as it is; the page writes the limit and then reloads the month.
    Q_EMIT limitEdited(index.row(), *amount);
    return true;
}

void BudgetDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Columns other than Share are drawn by the grid's own delegate.
    if (index.column() != BudgetModel::Share) {
        GridDelegate::paint(painter, option, index);
        return;
    }
    const auto* model = qobject_cast<const BudgetModel*>(index.model());
    if (model && index.row() < model->rowCount()) {
        const store::BudgetRow& r = model->rowAt(index.row());
        if (const auto share = r.share()) {
            // The bar is set in 3 px from the sides and 4 px from the top and bottom of the cell.
            const QRect box = option.rect.adjusted(3, 4, -3, -4);
            // An infinite share fills the bar; other shares are clamped to 0..1. Example: a 106 px
            // cell gives a 100 px box, and a share of 0.4 fills 40 px; 1.35 fills all of it.
            const double part = std::isinf(*share) ? 1.0 : std::clamp(*share, 0.0, 1.0);
            const QColor colour = shareBarColor(r);
            painter->save();
            // The selection background is drawn here, under the bar, because the text pass below
            // runs with the selected state turned off.
            if (option.state & QStyle::State_Selected)
                painter->fillRect(option.rect, option.palette.highlight());
            painter->fillRect(box, kShareTrack);
            painter->fillRect(QRect(box.topLeft(), QSize(int(box.width() * part), box.height())), colour);
            painter->restore();
        }
    }
    // The text is drawn on top of the bar with the selection cleared, so the default selection
    // fill does not cover the bar.
    QStyleOptionViewItem plain(option);
    plain.state &= ~QStyle::State_Selected;
    GridDelegate::paint(painter, plain, index);
}

void BudgetDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    GridDelegate::initStyleOption(option, index);
    // The percentage stands on its bar: a dark text of the bar's hue, not the row's red.
    const auto* model = qobject_cast<const BudgetModel*>(index.model());
    if (index.column() == BudgetModel::Share && model && index.row() < model->rowCount()) {
        // Both roles get the dark bar colour, so the percentage stays readable when the row is
        // selected.
        option->palette.setColor(QPalette::Text, shareTextColor(model->rowAt(index.row())));
        option->palette.setColor(QPalette::HighlightedText, shareTextColor(model->rowAt(index.row())));
    }
}

QColor shareBarColor(const store::BudgetRow& r)
{
    const bool expense = r.side == store::MoneySide::Expense;
    // Pale red for an expense over its limit, pale amber near it, pale green for everything else,
    // income included.
    if (expense && r.state() == LimitState::Over)
        return QColor(255, 196, 196);
    if (expense && r.state() == LimitState::Near)
        return QColor(255, 222, 160);
    return QColor(196, 228, 196);
}

QColor shareTextColor(const store::BudgetRow& r)
{
    const bool expense = r.side == store::MoneySide::Expense;
    if (expense && r.state() == LimitState::Over)
        return QColor(128, 0, 0);
    if (expense && r.state() == LimitState::Near)
        return QColor(100, 50, 0);
    return QColor(0, 70, 0);
}

double contrastRatio(const QColor& a, const QColor& b)
{
    // WCAG 2: relative luminance of the sRGB colours.
    const auto luminance = [](const QColor& c) {
        // Turns an sRGB channel in 0..1 into linear light before the channels are weighted.
        const auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    // The lighter luminance goes over the darker one. Example: white against black gives (1 +
    // 0.05) / (0 + 0.05) = 21, and any colour against itself gives 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QWidget* BudgetDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    // Only the limit column gets an editor; the other columns get none.
    if (index.column() != BudgetModel::Limit)
        return nullptr;
    auto* field = new controls::TextLineDecimal(parent);
    field->setObjectName(QStringLiteral("limitField"));
    // Limits are typed with at most two decimals.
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
    // The editor's amount goes back as text through setData, which parses it again and emits
    // limitEdited.
    if (auto* field = qobject_cast<controls::TextLineDecimal*>(editor))
        model->setData(index, field->money().text(), Qt::EditRole);
}

} // namespace vx::pages

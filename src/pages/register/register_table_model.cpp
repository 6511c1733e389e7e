/*
 * Answers the view's questions for every register grid (row and column counts, a cell's text,
 * colour, alignment and tooltip, the header titles) by asking the derived model's hooks (rows,
 * cell, red, later, rightAligned, headerAlignment) one cell at a time. An index with a valid
 * parent gets no rows and no columns, so the table stays flat.
 */
#include "pages/register/register_table_model.h"

namespace vx::pages {

RegisterTableModel::RegisterTableModel(std::vector<const char*> header, QObject* parent)
    : QAbstractTableModel(parent), m_header(std::move(header))
{
}

int RegisterTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows();
}

int RegisterTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_header.size());
}

QVariant RegisterTableModel::data(const QModelIndex& index, int role) const
{
    // An index from another model, out of range or with a parent gets an empty value, so cell() is
    // only ever asked for a row and column that exist.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return cell(index.row(), index.column());
    // Red wins over the later grey, and a row that is both later and red gets the lighter red, so
    // both facts show at once.
    case Qt::ForegroundRole: {
        const bool isLater = later(index.row());
        if (red(index.row(), index.column()))
            return isLater ? kRedLater : kRed;
        if (isLater)
            return kLater;
        return {};
    }
    case Qt::TextAlignmentRole:
        return alignment(rightAligned(index.column()));
    case Qt::ToolTipRole:
        if (later(index.row()))
            return kLaterHint;
        return {};
    default:
        return {};
    }
}

QVariant RegisterTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and sections outside the header list fall back to the base class, which
    // numbers them.
    if (orientation != Qt::Horizontal || section < 0 || section >= int(m_header.size()))
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return QString::fromUtf8(m_header[size_t(section)]);
    if (role == Qt::TextAlignmentRole)
        return headerAlignment(section);
    return {};
}

bool RegisterTableModel::later(int) const
{
    return false;
}

QVariant RegisterTableModel::headerAlignment(int) const
{
    return {};
}

QVariant RegisterTableModel::alignment(bool right)
{
    return int((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
}

} // namespace vx::pages

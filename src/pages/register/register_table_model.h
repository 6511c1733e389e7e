#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QString>

#include <optional>
#include <vector>

namespace vx::pages {

// What the grid models of the registers (accounts, debts, plans) share: a row per record over the
// rows a store read gave, the columns named by the header, cells made only when the view asks for
// them, the rows red where the register says so, amounts right-aligned. A model derives from it,
// holds its register and answers for one cell at a time.
class RegisterTableModel : public QAbstractTableModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RegisterTableModel)
public:
    int rowCount(const QModelIndex& parent = QModelIndex()) const final;
    int columnCount(const QModelIndex& parent = QModelIndex()) const final;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const final;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const final;

    // The ID of a row, and the row of an ID (the register page keeps the selection by them).
    virtual qint64 idAt(int row) const = 0;
    virtual std::optional<std::size_t> indexOf(qint64 id) const = 0;

    // Due records and balances below zero.
    static inline const QColor kRed = QColor(255, 0, 0);
    // Rows dated after today, lighter: counted in the balance, not yet come to pass.
    static inline const QColor kLater = QColor(128, 128, 128);
    static inline const QColor kRedLater = QColor(240, 140, 140);
    static inline const QString kLaterHint = QStringLiteral("Дата записи еще не наступила, но ее сумма уже учтена в остатке.");
    // A cell's or title's alignment: amounts right, texts left.
    static QVariant alignment(bool right);

protected:
    // header: the column names, one per column.
    RegisterTableModel(std::vector<const char*> header, QObject* parent);

    virtual int rows() const = 0;
    virtual QVariant cell(int row, int column) const = 0;
    virtual bool red(int row, int column) const = 0;
    // A row dated after today (drawn lighter); none unless a model says.
    virtual bool later(int row) const;
    virtual bool rightAligned(int column) const = 0;
    // The header's alignment of a column; none (the style's) unless a model says.
    virtual QVariant headerAlignment(int section) const;

    // A change of the rows held, as a model reset.
    template <class Change>
    void reset(Change&& change)
    {
        beginResetModel();
        change();
        endResetModel();
    }

private:
    std::vector<const char*> m_header;
};

} // namespace vx::pages

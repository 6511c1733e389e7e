#pragma once

#include "refbooks/book_dialog.h"
#include "store/currencies.h"

class QLabel;

namespace vx::controls {
class TextLine;
class TextLineDecimal;
} // namespace vx::controls

namespace vx::refbooks {

// valut: the currencies in stored order, the base currency first with "По умолчанию" as its
// rate; opens on the last row. The rate field takes up to 6 decimals and starts from the stored
// rate, so an edit that leaves it keeps every digit.
class CurrencyDialog : public BookDialog {
    Q_OBJECT
public:
    CurrencyDialog(frame::Frame& frame, QWidget* parent = nullptr);

protected:
    std::vector<BookRow> readRows(store::Database& db) override;
    int firstSelectedRow(int rowCount) const override { return rowCount - 1; }
    QWidget* fillEditor(int row) override;
    std::optional<Refusal> check(store::Database& db, qint64 editingId) override;
    qint64 write(store::Database& db, qint64 editingId) override;
    void checkDeletable(store::Database& db, qint64 id) override;
    void deleteRow(store::Database& db, qint64 id) override;

private:
    store::CurrencyInput input() const;

    std::vector<store::Currency> m_currencies;   // as in the grid
    controls::TextLine* m_name = nullptr;        // TextLine1
    controls::TextLine* m_sign = nullptr;        // Combo2
    controls::TextLineDecimal* m_rate = nullptr; // TextLineDecimal1
    QLabel* m_baseNote = nullptr;                // Label5
};

} // namespace vx::refbooks

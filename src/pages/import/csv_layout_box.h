#pragma once

#include "store/import/statement.h"

#include <QGroupBox>

class QComboBox;
class QSpinBox;

namespace vx::pages {

// "Настройки CSV": the separator, code page, header lines and columns of a CSV statement.
// edited() is emitted for the user's changes only, not for showOptions().
class CsvLayoutBox : public QGroupBox {
    Q_OBJECT
public:
    explicit CsvLayoutBox(QWidget* parent);
    store::CsvOptions options() const;
    void showOptions(const store::CsvOptions& options);

Q_SIGNALS:
    void edited();

private:
    void changed();
    void enableAmountColumns(bool twoColumns);

    bool m_filling = false;
    QComboBox* m_separator;
    QComboBox* m_encoding;
    QSpinBox* m_header;
    QSpinBox* m_dateColumn;
    QComboBox* m_amountMode;
    QSpinBox* m_amountColumn;
    QSpinBox* m_incomeColumn;
    QSpinBox* m_expenseColumn;
    QSpinBox* m_descriptionColumn;
    QSpinBox* m_balanceColumn;
};

} // namespace vx::pages

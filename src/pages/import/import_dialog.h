#pragma once

#include "store/import/statement_import.h"

#include <QDialog>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableView;
class QTableWidget;

namespace vx::frame {
class Frame;
}

namespace vx::pages {

class ImportModel;

// "Файл" → "Импорт...": a bank statement (OFX/QFX, QIF, CSV) read into a preview grid for one
// account, kinds given by the user's rules, rows the account already holds unticked; nothing is
// written until "Импортировать", which writes the ticked rows in one action.
//
// The rules live in the user's settings (Import/Rules), not in the household: they describe the
// bank's texts, which are the same for every household the user keeps, and a table for them would
// make a new file version, which earlier releases of the program refuse to open. The CSV layout is
// remembered per account name (Import/Csv_<name in hex>).
class ImportDialog : public QDialog {
    Q_OBJECT
public:
    ImportDialog(frame::Frame& frame, QWidget* parent = nullptr);

    // The registered "import".
    static void run(frame::Frame& frame, QWidget* parent);

    // Reads the statement at path into the preview (the file chooser ends here).
    void setFile(const QString& path);
    ImportModel* model() const { return m_model; }
    // Writes the ticked rows; true when they were written.
    bool importTicked();

private:
    void chooseFile();
    void readStatement();
    void updatePreview();
    void updateSummary();
    void accountChosen();
    store::CsvOptions csvOptions() const;
    void showCsvOptions(const store::CsvOptions& options);
    void csvOptionsEdited();
    void fillRules();
    void addRule();
    void removeRule();
    void saveRules() const;
    QString account() const;

    frame::Frame& m_frame;
    QString m_path;
    std::vector<store::StatementRow> m_statement;
    std::vector<store::KindRule> m_rules;
    bool m_filling = false;

    QLineEdit* m_file;
    QComboBox* m_account;
    QGroupBox* m_csvBox;
    QComboBox* m_separator;
    QComboBox* m_encoding;
    QSpinBox* m_header;
    QSpinBox* m_dateColumn;
    QComboBox* m_amountMode;
    QSpinBox* m_amountColumn;
    QSpinBox* m_incomeColumn;
    QSpinBox* m_expenseColumn;
    QSpinBox* m_descriptionColumn;
    QLabel* m_error;
    QTableView* m_grid;
    ImportModel* m_model;
    QLabel* m_summary;
    QTableWidget* m_rulesTable;
    QComboBox* m_ruleSide;
    QLineEdit* m_ruleText;
    QLineEdit* m_ruleKind;
    QPushButton* m_import;
};

} // namespace vx::pages

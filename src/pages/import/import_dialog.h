#pragma once

#include "store/import/statement_import.h"

#include <QDialog>
#include <QFutureWatcher>
#include <QTimer>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;

namespace vx::frame {
class Frame;
}

namespace vx::pages {

class CsvLayoutBox;
class ImportModel;
class RulesPanel;

// "Файл" → "Импорт...": a bank statement (OFX/QFX, QIF, CSV) read into a preview grid for one
// account, kinds given by the user's rules, rows the account already holds unticked; nothing is
// written until "Импортировать", which writes the ticked rows in one action.
//
// The rules live in the user's settings (Import/Rules), not in the household: they describe the
// bank's texts, which are the same for every household the user keeps, and a table for them would
// make a new file version, which earlier releases of the program refuse to open. The CSV layout is
// remembered per account name (Import/Csv_<name in hex>), and the household account a statement's
// own account (its OFX account number, its QIF account name) went to last (Import/Statement_<id in
// hex>), which is then chosen for it.
//
// The statement is read on another thread, with a progress bar and "Отмена", so the dialog stays
// usable whatever the file; a read asked for while one runs (the CSV layout edited) stops the
// running one and starts again.
class ImportDialog : public QDialog {
    Q_OBJECT
public:
    ImportDialog(frame::Frame& frame, QWidget* parent = nullptr);
    ~ImportDialog() override;

    // The registered "import".
    static void run(frame::Frame& frame, QWidget* parent);

    // Starts reading the statement at path into the preview (the file chooser ends here).
    void setFile(const QString& path);
    bool isReading() const { return m_control != nullptr; }
    // Stops the running read ("Отмена"): the preview stays empty and says so.
    void cancelRead();
    // Waits until no read runs and its rows are shown (tests).
    void waitForRead();
    ImportModel* model() const { return m_model; }
    // Writes the ticked rows; true when they were written.
    bool importTicked();

private:
    // What the reading thread hands back.
    struct Read {
        std::vector<store::StatementRow> rows;
        QString accountId; // the bank's account the statement names; empty when none
        QString error;
        bool cancelled = false;
    };

    void chooseFile();
    void readStatement();
    void readFinished();
    void showReading(bool reading);
    void updatePreview();
    void updateSummary();
    void updateBlankKinds();
    void setBlankKinds();
    void accountChosen();
    void csvOptionsEdited();
    void rulesChanged();
    QString account() const;

    frame::Frame& m_frame;
    QString m_path;
    std::vector<store::StatementRow> m_statement;
    QString m_statementAccount; // Read::accountId of the statement shown
    QFutureWatcher<Read> m_reading;
    std::shared_ptr<store::ReadControl> m_control; // while a read runs
    bool m_readAgain = false;
    QTimer m_progressTimer;

    QLineEdit* m_file;
    QComboBox* m_account;
    CsvLayoutBox* m_csvBox;
    QLabel* m_error;
    QProgressBar* m_progress;
    QPushButton* m_cancelRead;
    QTableView* m_grid;
    ImportModel* m_model;
    QLabel* m_summary;
    QLabel* m_blankLabel;
    QComboBox* m_blankKind;
    QPushButton* m_blankButton;
    RulesPanel* m_rulesPanel;
    QPushButton* m_import;
};

} // namespace vx::pages

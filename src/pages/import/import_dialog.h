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

namespace vx::store {
class Database;
}

namespace vx::frame {
class Frame;
}

namespace vx::pages {

class CsvLayoutBox;
class ImportModel;
class RulesPanel;

// "Файл" → "Импорт...": a bank statement (OFX/QFX, QIF, CSV) read into a preview grid, kinds given
// by the user's rules or else by the household's history, rows the household already holds
// unticked; nothing is written until "Импортировать", which asks before rows without a kind and
// writes the ticked rows in one action.
//
// The rules live in the user's settings (Import/Rules), not in the household: they describe the
// bank's texts, which are the same for every household the user keeps, and a table for them would
// make a new file version, which earlier releases of the program refuse to open. A user who never
// had rules starts with the starter table. The CSV layout is remembered per account name
// (Import/Csv_<name in hex>), and the household account a statement's own account (its OFX account
// number, its QIF account name, a CSV file's name) went to last (Import/Statement_<id in hex>),
// which is then chosen for it; a statement never imported gets the account whose name matches,
// or none, and "Импортировать" asks for one.
//
// Reading the statement, the preview (history, duplicates) and the write all run on other threads,
// with a progress bar and "Отмена", so the dialog stays usable whatever the file; a read asked for
// while one runs (the CSV layout edited, another account) stops the running one and starts again.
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
    // Stops the running read or write ("Отмена"): the preview stays empty and says so.
    void cancelRead();
    // Waits until no read runs and its rows are shown (tests).
    void waitForRead();
    ImportModel* model() const { return m_model; }
    // Writes the ticked rows; true when they were written.
    bool importTicked();
    void reject() override;

private:
    // What the reading thread hands back.
    struct Read {
        bool fileRead = false; // rows and the rest below are the file's; else only the preview
        std::vector<store::StatementRow> rows;
        QString accountId; // the bank's account the statement names; empty when none
        store::StatementFacts facts;
        std::vector<store::ImportRow> preview;
        std::shared_ptr<const store::KindHistory> history;
        std::optional<store::Money> balance; // the chosen account's balance now
        QString error;
        bool cancelled = false;
    };

    void chooseFile();
    void readStatement();
    void startJob(bool readFile);
    void readFinished();
    void showReading(bool reading, const QString& format = QString());
    void updatePreview();
    void updateSummary();
    void updateBlankKinds();
    void setBlankKinds();
    void accountChosen();
    void chooseStatementAccount();
    void csvOptionsEdited();
    void rulesChanged();
    QString account() const;
    QString balanceText() const;

    frame::Frame& m_frame;
    QString m_path;
    std::vector<store::StatementRow> m_statement;
    QString m_statementAccount; // Read::accountId of the statement shown
    store::StatementFacts m_facts;
    std::optional<store::Money> m_balance;
    std::shared_ptr<store::Database> m_reader;               // the preview's own connection
    std::shared_ptr<const store::KindHistory> m_history;      // read once per dialog
    QFutureWatcher<Read> m_reading;
    std::shared_ptr<store::ReadControl> m_control; // while a read or a write runs
    bool m_readAgain = false;
    bool m_readFileAgain = false;
    bool m_writing = false;
    QTimer m_progressTimer;

    QLineEdit* m_file;
    QComboBox* m_account;
    QLabel* m_accountsNote;
    CsvLayoutBox* m_csvBox;
    QLabel* m_error;
    QProgressBar* m_progress;
    QPushButton* m_cancelRead;
    QTableView* m_grid;
    ImportModel* m_model;
    QLabel* m_summary;
    QLabel* m_balanceLabel;
    QLabel* m_blankLabel;
    QComboBox* m_blankKind;
    QPushButton* m_blankButton;
    RulesPanel* m_rulesPanel;
    QPushButton* m_import;
    QPushButton* m_close;
};

} // namespace vx::pages
